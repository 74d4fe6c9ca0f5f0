/*
 * Keeps texts in counted buffers that come from two block pools or, when long, straight from the
 * core allocator. Allocate picks the size class and fills the header in front of the characters;
 * copies add a reference, and Release drops one and gives the buffer back at zero. AssignCopy and
 * Reserve write in place for a sole holder with room; other changes build a new buffer before the
 * old one goes, so other holders keep their text. A header exists only behind a non-null pointer,
 * hence the IsEmpty checks before HeaderOf.
 */
#include "simulator/assets/RefString.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <algorithm>
#include <cstring>

namespace OV {
namespace {

constexpr uint32_t kMarker = 0xfafafafau;
constexpr size_t kHeaderBytes = 16;

struct BufferHeader
{
    uint32_t mMarker;
    uint32_t mRefCount;
    uint32_t mLength;
    uint32_t mCapacity;
};
static_assert(sizeof(BufferHeader) == kHeaderBytes);

// A free block's first bytes hold the link to the next free block.
struct FreeBlock
{
    FreeBlock* mNext;
};

// A chunk: the link to the previous chunk, then the blocks.
struct Chunk
{
    Chunk* mPrevious;
};
constexpr size_t kChunkHeaderBytes = 16; // keeps the blocks 16-byte aligned

// State of one size class. Free blocks carry the list links themselves, so the list costs no extra
// memory. The third pool, with block size -1, has no blocks and just counts large buffers.
struct Pool
{
    FreeBlock* mFreeHead = nullptr;
    Chunk* mChunkHead = nullptr;
    uint32_t mBlocksPerChunk = 0;
    uint32_t mLive = 0;
    int32_t mBlockSize = -1;
};

constexpr uint32_t kBlocksPerChunk[2] = {16384, 1024};
constexpr int32_t kBlockSizes[2] = {32, 256};
Pool gPools[3] = {
    {nullptr, nullptr, kBlocksPerChunk[0], 0, kBlockSizes[0]},
    {nullptr, nullptr, kBlocksPerChunk[1], 0, kBlockSizes[1]},
    {nullptr, nullptr, 0, 0, -1},
};

Zo::ICoreAllocator& Allocator() { return *Zo::GetDefaultCoreAllocator(); }

// Callers come here with an empty free list. Blocks are linked from last to first, so they are
// handed out in rising address order. A failed allocation leaves the pool as it was.
bool AddChunk(Pool& pool)
{
    const size_t blockSize = size_t(pool.mBlockSize);
    void* memory = Allocator().Alloc(kChunkHeaderBytes + pool.mBlocksPerChunk * blockSize, "OV_Simulator/cRefString", 0);
    if (!memory)
        return false;
    auto* chunk = static_cast<Chunk*>(memory);
    chunk->mPrevious = pool.mChunkHead;
    pool.mChunkHead = chunk;
    uint8_t* blocks = static_cast<uint8_t*>(memory) + kChunkHeaderBytes;
    for (uint32_t i = pool.mBlocksPerChunk; i-- > 0;)
    {
        auto* block = reinterpret_cast<FreeBlock*>(blocks + i * blockSize);
        block->mNext = pool.mFreeHead;
        pool.mFreeHead = block;
    }
    return true;
}

// The 17 is the 16-byte header plus the terminator. Length 15 gives 32 and is small, 16 gives 33
// and is medium, 239 gives 256 and is still medium, 240 is large.
int ClassOfLength(size_t length)
{
    const size_t total = length + 17;
    if (total <= 32)
        return cRefString::kSmall;
    if (total <= 256)
        return cRefString::kMedium;
    return cRefString::kLarge;
}

// Finds the class again from the stored capacity: 16 + 16 is 32, 240 + 16 is 256. A large buffer
// has a capacity of at least 241, so its sum cannot be taken for a pool block.
int ClassOfCapacity(uint32_t capacity)
{
    const size_t block = size_t(capacity) + kHeaderBytes;
    if (block == 32)
        return cRefString::kSmall;
    if (block == 256)
        return cRefString::kMedium;
    return cRefString::kLarge;
}

BufferHeader* HeaderOf(char* chars) { return reinterpret_cast<BufferHeader*>(chars - kHeaderBytes); }

} // namespace

void cRefString::InitPools()
{
    for (int i = 0; i < 2; ++i)
    {
        gPools[i].mBlocksPerChunk = kBlocksPerChunk[i];
        gPools[i].mBlockSize = kBlockSizes[i];
        if (!gPools[i].mChunkHead)
            AddChunk(gPools[i]);
    }
    gPools[2].mBlockSize = -1;
}

void cRefString::FreeAllChunks()
{
    for (int i = 0; i < 2; ++i)
    {
        Pool& pool = gPools[i];
        while (Chunk* chunk = pool.mChunkHead)
        {
            // The link lies inside the chunk, so it is read before the chunk is freed.
            pool.mChunkHead = chunk->mPrevious;
            Allocator().Free(chunk);
        }
        pool.mFreeHead = nullptr;
        pool.mLive = 0;
    }
    gPools[2].mLive = 0;
}

uint32_t cRefString::LiveCount(int sizeClass)
{
    return sizeClass >= 0 && sizeClass < 3 ? gPools[sizeClass].mLive : 0;
}

cRefString::cRefString(const char* text)
{
    Assign(text);
}

cRefString::cRefString(const cRefString& other) : mChars(other.IsEmpty() ? nullptr : other.mChars)
{
    if (mChars)
        ++HeaderOf(mChars)->mRefCount;
}

cRefString& cRefString::operator=(const cRefString& other)
{
    if (c_str() == other.c_str() || (IsEmpty() && other.IsEmpty()))
        return *this;
    char* shared = other.IsEmpty() ? nullptr : other.mChars;
    if (shared)
        ++HeaderOf(shared)->mRefCount; // before the release, in case both share one buffer
    Release();
    mChars = shared;
    return *this;
}

uint32_t cRefString::Length() const { return IsEmpty() ? 0 : HeaderOf(mChars)->mLength; }
uint32_t cRefString::Capacity() const { return IsEmpty() ? 0 : HeaderOf(mChars)->mCapacity; }
uint32_t cRefString::RefCount() const { return IsEmpty() ? 0 : HeaderOf(mChars)->mRefCount; }

bool cRefString::Equals(const char* text) const
{
    return std::strcmp(c_str(), text ? text : kEmpty) == 0;
}

// Overwrites mChars without releasing it, so callers run it on a fresh string and then take its
// buffer over.
void cRefString::Allocate(size_t n)
{
    const int sizeClass = ClassOfLength(n);
    Pool& pool = gPools[sizeClass];
    uint8_t* block = nullptr;
    uint32_t capacity = 0;
    if (sizeClass == kLarge)
    {
        block = static_cast<uint8_t*>(Allocator().Alloc(n + 17, "OV_Simulator/cRefString", 0));
        capacity = uint32_t(n + 1);
    }
    else
    {
        if (!pool.mFreeHead)
            AddChunk(pool);
        if (FreeBlock* head = pool.mFreeHead)
        {
            // The link shares its bytes with the header, so the list moves on before the header is
            // written.
            pool.mFreeHead = head->mNext;
            block = reinterpret_cast<uint8_t*>(head);
        }
        capacity = uint32_t(pool.mBlockSize) - uint32_t(kHeaderBytes);
    }
    if (!block)
    {
        mChars = nullptr; // out of memory: the string stays empty
        return;
    }
    ++pool.mLive;
    auto* header = reinterpret_cast<BufferHeader*>(block);
    *header = {kMarker, 1, uint32_t(n), capacity};
    mChars = reinterpret_cast<char*>(block + kHeaderBytes);
    mChars[n] = 0;
}

void cRefString::Release()
{
    if (IsEmpty())
    {
        mChars = nullptr;
        return;
    }
    BufferHeader* header = HeaderOf(mChars);
    mChars = nullptr;
    if (--header->mRefCount != 0)
        return;
    // The capacity decides, not the length, because AssignCopy and Reserve can shorten a text in
    // place: a 256-byte block now holding 3 characters must still return to the medium pool.
    const int sizeClass = ClassOfCapacity(header->mCapacity);
    Pool& pool = gPools[sizeClass];
    --pool.mLive;
    if (sizeClass == kLarge)
    {
        Allocator().Free(header);
        return;
    }
    auto* block = reinterpret_cast<FreeBlock*>(header);
    block->mNext = pool.mFreeHead;
    pool.mFreeHead = block;
}

void cRefString::Assign(const char* text)
{
    AssignN(text, text ? std::strlen(text) : 0);
}

void cRefString::AssignN(const char* text, size_t n)
{
    // A leading zero byte means empty whatever n says, in line with IsEmpty.
    if (!text || n == 0 || text[0] == 0)
    {
        Release();
        return;
    }
    // The new characters are taken before the old buffer goes, as text may lie in it.
    cRefString fresh;
    fresh.Allocate(n);
    if (fresh.mChars)
        std::memcpy(fresh.mChars, text, n);
    Release();
    mChars = fresh.mChars;
    // The buffer now belongs to this string; without the reset, fresh's destructor would release
    // it too.
    fresh.mChars = nullptr;
}

void cRefString::AssignCopy(const char* text)
{
    if (text == mChars && mChars)
        return;
    if (!text || text[0] == 0)
    {
        Release();
        return;
    }
    const size_t n = std::strlen(text);
    // Other holders would see a change made in place, so the buffer must be unshared. It also
    // needs room for the terminator: capacity 240 takes up to 239 characters.
    if (!IsEmpty() && HeaderOf(mChars)->mRefCount <= 1 && HeaderOf(mChars)->mCapacity >= n + 1)
    {
        // The text may be a tail of this same buffer, so the ranges can overlap.
        std::memmove(mChars, text, n + 1);
        HeaderOf(mChars)->mLength = uint32_t(n);
        return;
    }
    AssignN(text, n);
}

void cRefString::Reserve(size_t n, bool keep)
{
    if (!IsEmpty() && HeaderOf(mChars)->mRefCount <= 1 && HeaderOf(mChars)->mCapacity >= n + 1)
    {
        HeaderOf(mChars)->mLength = uint32_t(n);
        mChars[n] = 0;
        return;
    }
    cRefString fresh;
    fresh.Allocate(n);
    if (fresh.mChars && keep && !IsEmpty())
        std::memcpy(fresh.mChars, mChars, std::min<size_t>(Length(), n));
    Release();
    mChars = fresh.mChars;
    fresh.mChars = nullptr;
}

void cRefString::Trim(const char* set)
{
    if (IsEmpty() || !set || !set[0])
        return;
    const size_t length = Length();
    size_t i = 0;
    while (i < length && std::strchr(set, mChars[i]))
        ++i;
    if (i == length)
    {
        Release();
        return;
    }
    size_t end = length; // one past the last kept character
    // The character at i is not in set, so this stops at i + 1 at the latest. For "  ab " and a
    // set of one space, i is 2 and end is 4, so AssignN takes 2 characters from offset 2.
    while (end > i && std::strchr(set, mChars[end - 1]))
        --end;
    if (i == 0 && end == length)
        return;
    AssignN(mChars + i, end - i);
}

} // namespace OV
