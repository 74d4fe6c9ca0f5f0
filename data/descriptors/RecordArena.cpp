/*
 * Hands out blocks from one reserved address range and names them by 32-bit offsets, with a header
 * before each payload. An allocation tries the calling thread's cache (process-wide arena only),
 * then the shared free list of its size class, and last carves new space at the top. Free puts a
 * block back into the cache or the shared list. Blocks never move and the top never falls, so an
 * offset stays within the arena until the arena is destroyed. Each free list has its own lock, and
 * another guards carving.
 */
#include "data/descriptors/RecordArena.h"

#include <sys/mman.h>

#include <bit>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_ARENA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QM_ARENA_ASAN 1
#endif
#if defined(QM_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
// Only payloads are poisoned; headers stay readable because the free lists are linked through
// them.
#define QM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QM_POISON(p, n) ((void)(p), (void)(n))
#define QM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace OV {

namespace {

constexpr uint32_t kMagicLive = 0xA7E4A001u;
constexpr uint32_t kMagicFree = 0xA7E4A0F3u;
constexpr uint32_t kMagicImmortal = 0xA7E4A1CEu;
constexpr uint32_t kFirstOffset = 16; // offset 0 is null; the first header starts here
constexpr uint32_t kMinClass = 4;     // 16-byte blocks
constexpr size_t kGlobalReserve = size_t(1) << 30;

// Each thread keeps a few freed blocks of each small class of the process-wide arena, so that
// the usual pattern (a thread frees what it allocated, then allocates again) takes no lock.
constexpr uint32_t kCachedClasses = 12; // blocks up to 4 KiB
constexpr size_t kCacheBytesPerClass = 32 * 1024;
// Halves with each larger class: 2048 blocks of 16 bytes, but 16 blocks of 2 KiB.
constexpr uint16_t CacheLimit(uint32_t cls) { return uint16_t(kCacheBytesPerClass >> cls); }

} // namespace

struct cRecordArena::ThreadCache
{
    uint32_t mHead[kCachedClasses] = {};
    uint16_t mCount[kCachedClasses] = {};
    // Returns the blocks at thread exit; otherwise no other thread could reuse them.
    ~ThreadCache() { Global().FlushThreadCache(*this); }
};

// Precedes every block; the payload follows it, 8-byte aligned.
struct cRecordArena::Header
{
    // The header takes 16 bytes and block totals are multiples of 16, so every payload offset is a
    // multiple of 16, as HeaderOf demands.
    uint32_t mMagic;
    uint32_t mClass;    // block size 1 << mClass, header included; 0 for immortal blocks
    uint32_t mNextFree; // offset of the next free block's payload in its class
    uint32_t mSize;     // payload bytes
};


// Reserves addresses without access; Carve opens them step by step. If the reservation fails,
// mBase stays null and Carve refuses every request.
cRecordArena::cRecordArena(size_t reserveBytes, size_t commitStep)
{
    if (reserveBytes > UINT32_MAX)
        reserveBytes = UINT32_MAX;
    const size_t page = 4096;
    reserveBytes = reserveBytes / page * page;
    if (reserveBytes < page)
        return;
    void* p = mmap(nullptr, reserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return;
    mBase = static_cast<uint8_t*>(p);
    mReserved = reserveBytes;
    mCommitStep = commitStep < page ? page : (commitStep + page - 1) / page * page;
    mTop.store(kFirstOffset, std::memory_order_release);
}

cRecordArena::~cRecordArena()
{
    if (mBase) {
        // Clears the poison marks so that they do not outlast the mapping and hit a later one at
        // the same addresses.
        QM_UNPOISON(mBase, mCommitted);
        munmap(mBase, mReserved);
    }
}

cRecordArena& cRecordArena::Global()
{
    static cRecordArena arena(kGlobalReserve);
    return arena;
}

size_t cRecordArena::Committed() const
{
    std::lock_guard<std::mutex> lock(mCarveLock);
    return mCommitted;
}

uint32_t cRecordArena::Carve(size_t total, uint32_t classIndex)
{
    std::lock_guard<std::mutex> lock(mCarveLock);
    const uint32_t top = mTop.load(std::memory_order_relaxed);
    if (!mBase || total > mReserved - top)
        return 0;
    const size_t end = top + total;
    if (end > mCommitted) {
        // Rounds up to whole commit steps: with a step of 65536, an end of 70000 commits 131072
        // bytes, capped at the reservation.
        size_t want = (end + mCommitStep - 1) / mCommitStep * mCommitStep;
        if (want > mReserved)
            want = mReserved;
        if (mprotect(mBase + mCommitted, want - mCommitted, PROT_READ | PROT_WRITE) != 0)
            return 0;
        mCommitted = want;
    }
    Header* h = reinterpret_cast<Header*>(mBase + top);
    h->mMagic = kMagicLive;
    h->mClass = classIndex;
    h->mNextFree = 0;
    h->mSize = uint32_t(total - sizeof(Header));
    // Published after the header is written, so a thread that sees the new top in HeaderOf also
    // sees that header.
    mTop.store(uint32_t(end), std::memory_order_release);
    return top + uint32_t(sizeof(Header));
}

uint32_t cRecordArena::Allocate(size_t bytes)
{
    if (bytes == 0 || bytes > mReserved)
        return 0;
    // The size class includes the header: 20 bytes + 16 = 36 rounds up to 64, class 6, leaving 48
    // payload bytes.
    const size_t total = std::bit_ceil(bytes + sizeof(Header));
    uint32_t cls = uint32_t(std::countr_zero(total));
    if (cls < kMinClass)
        cls = kMinClass;
    if (cls >= kClassCount)
        return 0;
    // A thread has one cache, not one per arena, and flushes it into the process-wide arena, so
    // other arenas must not use it.
    if (this == &Global() && cls < kCachedClasses) {
        ThreadCache& cache = LocalCache();
        if (const uint32_t offset = cache.mHead[cls]) {
            Header* h = HeaderOf(offset);
            cache.mHead[cls] = h->mNextFree;
            --cache.mCount[cls];
            h->mMagic = kMagicLive;
            h->mNextFree = 0;
            // Unpoisons only the bytes asked for, so an overrun into the rest of a reused block is
            // still reported.
            QM_UNPOISON(mBase + offset, bytes);
            return offset;
        }
    }
    FreeList& list = mFree[cls];
    {
        std::lock_guard<std::mutex> lock(list.mLock);
        if (list.mHead) {
            const uint32_t offset = list.mHead;
            Header* h = HeaderOf(offset);
            list.mHead = h->mNextFree;
            h->mMagic = kMagicLive;
            h->mNextFree = 0;
            QM_UNPOISON(mBase + offset, bytes);
            return offset;
        }
    }
    return Carve(size_t(1) << cls, cls);
}

// Class 0 makes Free refuse the block, so it is never reused. Sizes round up to 16 rather than to
// a power of two.
uint32_t cRecordArena::AllocateImmortal(size_t bytes)
{
    if (bytes == 0 || bytes > mReserved)
        return 0;
    const size_t total = (bytes + sizeof(Header) + 15) / 16 * 16;
    const uint32_t offset = Carve(total, 0);
    if (offset)
        HeaderOf(offset)->mMagic = kMagicImmortal;
    return offset;
}

// Checks range and alignment only. An aligned offset inside a live payload passes too, so callers
// also test the class or magic.
cRecordArena::Header* cRecordArena::HeaderOf(uint32_t offset) const
{
    if (offset < kFirstOffset + sizeof(Header) || offset >= mTop.load(std::memory_order_acquire) ||
        offset % 16 != 0)
        return nullptr;
    Header* h = reinterpret_cast<Header*>(mBase + offset - sizeof(Header));
#if defined(QM_ARENA_ASAN)
    // An offset inside a freed block's payload: not a header, and not to be read.
    if (__asan_region_is_poisoned(h, sizeof(Header)))
        return nullptr;
#endif
    return h;
}

bool cRecordArena::Free(uint32_t offset)
{
    Header* h = HeaderOf(offset);
    if (!h || h->mClass < kMinClass || h->mClass >= kClassCount)
        return false;
    if (this == &Global() && h->mClass < kCachedClasses) {
        ThreadCache& cache = LocalCache();
        if (cache.mCount[h->mClass] < CacheLimit(h->mClass)) {
            uint32_t expected = kMagicLive;
            // The exchange lets just one caller turn a live block free; a second free of the same
            // block returns false before touching the links.
            if (!std::atomic_ref<uint32_t>(h->mMagic).compare_exchange_strong(expected, kMagicFree))
                return false;
            h->mNextFree = cache.mHead[h->mClass];
            cache.mHead[h->mClass] = offset;
            ++cache.mCount[h->mClass];
            QM_POISON(mBase + offset, (size_t(1) << h->mClass) - sizeof(Header));
            return true;
        }
    }
    FreeList& list = mFree[h->mClass];
    std::lock_guard<std::mutex> lock(list.mLock);
    uint32_t expected = kMagicLive;
    if (!std::atomic_ref<uint32_t>(h->mMagic).compare_exchange_strong(expected, kMagicFree))
        return false;
    h->mNextFree = list.mHead;
    list.mHead = offset;
    QM_POISON(mBase + offset, (size_t(1) << h->mClass) - sizeof(Header));
    return true;
}

cRecordArena::ThreadCache& cRecordArena::LocalCache()
{
    thread_local ThreadCache cache;
    return cache;
}

// Only the links change hands: the blocks keep their free magic and their poisoned payloads.
void cRecordArena::FlushThreadCache(ThreadCache& cache)
{
    for (uint32_t cls = 0; cls < kCachedClasses; ++cls) {
        FreeList& list = mFree[cls];
        std::lock_guard<std::mutex> lock(list.mLock);
        while (const uint32_t offset = cache.mHead[cls]) {
            Header* h = HeaderOf(offset);
            cache.mHead[cls] = h->mNextFree;
            h->mNextFree = list.mHead;
            list.mHead = offset;
        }
        cache.mCount[cls] = 0;
    }
}

// Gives the usable size, not the size requested: a 20-byte request reports 48. Freed blocks and
// invalid offsets report 0.
size_t cRecordArena::BlockSize(uint32_t offset) const
{
    const Header* h = HeaderOf(offset);
    if (!h)
        return 0;
    if (h->mMagic == kMagicImmortal)
        return h->mSize;
    if (h->mMagic == kMagicLive && h->mClass >= kMinClass && h->mClass < kClassCount)
        return (size_t(1) << h->mClass) - sizeof(Header);
    return 0;
}

uint32_t cRecordArena::OffsetOf(const void* address) const
{
    const auto a = reinterpret_cast<uintptr_t>(address);
    const auto b = reinterpret_cast<uintptr_t>(mBase);
    // The base address itself maps to 0, the null offset. Addresses inside a block are accepted,
    // not just payload starts.
    if (!address || !mBase || a <= b || a - b >= mTop.load(std::memory_order_acquire))
        return 0;
    return uint32_t(a - b);
}

// A negative length means the text is terminated; otherwise exactly length characters are copied
// and need no terminator. Empty text still gets a block of its own, so 0 means null text or a
// failed allocation.
uint32_t cRecordArena::NewText(const char* text, ptrdiff_t length)
{
    if (!text)
        return 0;
    const size_t n = length < 0 ? std::strlen(text) : size_t(length);
    const uint32_t offset = Allocate(n + 1);
    if (offset) {
        std::memcpy(mBase + offset, text, n);
        mBase[offset + n] = 0;
    }
    return offset;
}

// Each call carves a new block, even for equal text, so callers keep the offset instead of asking
// again.
uint32_t cRecordArena::NewImmortalText(const char* text)
{
    if (!text)
        return 0;
    const size_t n = std::strlen(text);
    const uint32_t offset = AllocateImmortal(n + 1);
    if (offset)
        std::memcpy(mBase + offset, text, n + 1);
    return offset;
}

} // namespace OV
