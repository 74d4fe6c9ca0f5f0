/*
 * Manages memory as chunks laid end to end in large core blocks, each with a size word that also
 * carries flags; very large requests get a mapping of their own. Small requests without flags go
 * first to a cache that each thread keeps and uses without the lock; when one of its lists runs
 * empty or overflows, chunks move between it and the heap in groups under the lock. The heap
 * itself looks in fast lists, then in bins by size, then cuts from the top chunk, and last maps
 * more memory. Freed chunks merge with free neighbours, found through sizes stored at both ends.
 */
#include "Core/AxlKernel/memory/GeneralAllocator.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

using Chunk = GeneralAllocator::Chunk;

// Header at the start of every core block; chunks start at the next 16-byte boundary.
struct GeneralAllocator::CoreBlock
{
    Chunk* firstChunk;
    size_t committed;        // bytes usable from the start of the block header
    size_t reserved;         // bytes reserved for the block (committed when full)
    uint8_t committedAtOnce;
    // Trim passes over a block without this flag.
    uint8_t releasable;
    uint8_t owned;
    uint8_t trimmable;
    // GrowCore and Trim resize such blocks alone; memory from a caller keeps the size it came
    // with.
    uint8_t systemMapped;    // the allocator mapped the block itself
    FreeFunction freeFunction;
    void* context;
    CoreBlock* next;
    CoreBlock* prev;
    // Can differ from the header's address, because aligning may move the header up; releasing the
    // block needs the pointer as it was given.
    void* memory;            // what the block was made from, as given or mapped
    size_t mapSize;          // bytes of that memory
};

// Trailer at the end of a large block's system allocation.
struct GeneralAllocator::LargeTrailer
{
    // Distance back to the chunk's header. PlaceInChunk shortens it when it moves the header
    // forward for alignment.
    size_t chunkSize;
    size_t marker;
    LargeTrailer* next;
    LargeTrailer* prev;
};

// Written at the start of a freed large block's mapping while it is kept for reuse.
struct GeneralAllocator::KeptMapping
{
    size_t size;   // bytes of the mapping
    KeptMapping* next;
};

namespace {

constexpr size_t kWord = GeneralAllocator::kWord;
constexpr size_t kAlign = GeneralAllocator::kAlignment;
constexpr size_t kMinChunk = GeneralAllocator::kMinChunk;
// Chunk sizes are multiples of 16, so low bits of the size word are free for flags. This one
// speaks of the chunk before, not of the chunk that holds it.
constexpr size_t kPrevInUse = 1;
constexpr size_t kIsLarge = 2;
// Set while a chunk waits in a fast list, and cleared before it is handed out again or merged.
constexpr size_t kFastBits = 4 | (size_t(1) << 63);
constexpr size_t kFlagBits = 7 | (size_t(1) << 63);
constexpr size_t kMinLarge = 64 * kAlign;          // smallest chunk of the sorted bins
constexpr size_t kFenceChunk = kAlign;             // size of each of the two fence pseudo-chunks
constexpr size_t kFenceSize = 2 * kFenceChunk;
constexpr size_t kChunkHeader = 2 * kWord;
constexpr size_t kLargeMarker = 0x13;
constexpr size_t kDefaultFastRequest = 16 * kWord;   // requests up to this size use fast lists
constexpr size_t kMaxFastRequest = 20 * kWord;
constexpr size_t kTrimSlack = 64;
constexpr size_t kFarBelowTop = 0x1400000;


inline size_t SizeOf(const Chunk* c) { return c->size & ~kFlagBits; }
inline Chunk* At(const void* p, ptrdiff_t offset)
{
    return reinterpret_cast<Chunk*>(const_cast<char*>(static_cast<const char*>(p)) + offset);
}
inline Chunk* NextOf(const Chunk* c) { return At(c, ptrdiff_t(SizeOf(c))); }
inline size_t PrevBit(const Chunk* c) { return c->size & kPrevInUse; }
// A chunk's own state is kept in the header after it, so there must always be a following header
// to read. At the end of a core block the fence supplies it.
inline bool InUse(const Chunk* c) { return NextOf(c)->size & kPrevInUse; }
inline void SetHead(Chunk* c, size_t value) { c->size = value; }
// The previous-in-use bit of the chunk after one that changes hands. That chunk may be in
// use by a thread that reads its own header without the lock (its size and large bit never
// change meanwhile), so the bit is set and cleared atomically, and such reads are atomic.
inline void MarkPrevInUse(Chunk* c) { std::atomic_ref<size_t>(c->size).fetch_or(kPrevInUse, std::memory_order_relaxed); }
inline void MarkPrevFree(Chunk* c) { std::atomic_ref<size_t>(c->size).fetch_and(~kPrevInUse, std::memory_order_relaxed); }
inline size_t LoadHead(const Chunk* c)
{
    return std::atomic_ref<size_t>(const_cast<Chunk*>(c)->size).load(std::memory_order_relaxed);
}
// A free chunk repeats its size in the first word of the next chunk, where FreeChunk reads it to
// step back to a free neighbour. While the chunk is in use, the same word belongs to its user.
inline void SetFoot(Chunk* c, size_t size) { At(c, ptrdiff_t(size))->prevSize = size; }
inline void* ToUser(Chunk* c) { return reinterpret_cast<char*>(c) + kChunkHeader; }
inline size_t UserBias(const void* p) { return reinterpret_cast<uintptr_t>(p) & kWord; }
// User memory starts two words into the chunk, or three where an aligned request had a bias of one
// word. With 8-byte words a chunk at 0x1000 gives 0x1010 or 0x1018; the bit of value 8 in the
// pointer tells which, so the way back is 16 or 24 bytes.
inline Chunk* FromUser(const void* p) { return At(p, -ptrdiff_t(kChunkHeader + UserBias(p))); }
inline size_t AlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }
inline size_t AlignDown(size_t v, size_t a) { return v & ~(a - 1); }
inline void Unlink(Chunk* c)
{
    c->fd->bk = c->bk;
    c->bk->fd = c->fd;
}

// Chunk size for a request; false when the request is too large to be rounded.
inline bool RequestToSize(size_t n, size_t& s)
{
    if (n > GeneralAllocator::kMaxRequest)
        return false;
    // The overhead is one word and not two, since a chunk in use also owns the first word of the
    // next one. With 8-byte words a request of 24 gives a chunk of 32, 25 gives 48, and 0 gives
    // the minimum of 32.
    s = std::max(kMinChunk, AlignUp(n + kWord, kAlign));
    return true;
}

// Chunks of 32 bytes use list 0, those of 48 list 1, and so on.
inline unsigned FastIndex(size_t s) { return unsigned(s / kAlign - 2); }

// The bins get wider as sizes grow, but the index never falls as the size rises; SearchFree relies
// on that when it moves to higher bins for larger chunks. The numbers carry on from the small
// bins: 1,008 bytes is bin 63, and 1,024 gives 48 + 16 = 64. Neighbouring ranges may share a bin:
// 45,040 gives 110 + 10 and 45,056 gives 119 + 1, both 120.
unsigned LargeIndex(size_t s)
{
    if (s < 3136)
        return unsigned(48 + s / 64);
    if (s < 10752)
        return unsigned(91 + s / 512);
    if (s < 45056)
        return unsigned(110 + s / 4096);
    if (s < 163840)
        return unsigned(119 + s / 32768);
    if (s < 786432)
        return unsigned(124 + s / 262144);
    return 126;
}

inline unsigned BinIndex(size_t s) { return s < kMinLarge ? unsigned(s / kAlign) : LargeIndex(s); }

GeneralAllocator::Chunk* FenceOf(GeneralAllocator::CoreBlock* b)
{
    return At(b, ptrdiff_t(b->committed - kFenceSize));
}

// Ends a block with two pseudo-chunks of 16 bytes, smaller than a real chunk can be. The flag in
// the first tells whether the last real chunk is in use. The flag in the second marks the first as
// in use, so a chunk freed at the end does not merge with the fence. The first one's prevSize is
// not written here: it is the foot of the last chunk, which callers fill with SetFoot.
void WriteFence(GeneralAllocator::CoreBlock* b, bool lastInUse)
{
    Chunk* f1 = FenceOf(b);
    f1->size = kFenceChunk | (lastInUse ? kPrevInUse : 0);
    Chunk* f2 = At(f1, kFenceChunk);
    f2->prevSize = kFenceChunk;
    f2->size = kFenceChunk | kPrevInUse;
}

inline bool IsFence(const Chunk* c) { return SizeOf(c) == kFenceChunk; }

size_t CoreHeaderSize() { return AlignUp(sizeof(GeneralAllocator::CoreBlock), kAlign); }

bool Commit(void* p, size_t n) { return mprotect(p, n, PROT_READ | PROT_WRITE) == 0; }

// Drops the contents before closing the pages. The address range stays reserved, so Commit can
// open it again, with zeroed pages.
void Decommit(void* p, size_t n)
{
    madvise(p, n, MADV_DONTNEED);
    mprotect(p, n, PROT_NONE);
}

void* MapReadWrite(size_t n)
{
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Thread caches: classes of chunk sizes. Chunks of up to 1 KB each have a class of their
// own size; above that, four classes per power of two up to 32 KB, each holding chunks of
// exactly its upper bound.
constexpr unsigned kCacheSmallShift = 10;
constexpr size_t kCacheSmallMax = size_t(1) << kCacheSmallShift;
constexpr size_t kCacheMax = 32768;
constexpr unsigned kCacheSmallClasses = unsigned(kCacheSmallMax / kAlign) - 1;   // 32 to 1,024 bytes
constexpr unsigned kCacheStepsPerDoubling = 4;
constexpr unsigned kCacheClasses =
    kCacheSmallClasses + kCacheStepsPerDoubling * unsigned(std::bit_width(kCacheMax / kCacheSmallMax) - 1);
constexpr size_t kCacheBudget = size_t(4) << 20;   // bytes one thread keeps before it gives half back
static_assert(kMinChunk == 2 * kAlign, "the small classes start at the smallest chunk");

// The class of a chunk size (a multiple of the granularity, at most kCacheMax).
inline unsigned CacheClass(size_t s)
{
    if (s <= kCacheSmallMax)
        return unsigned(s / kAlign - 2);
    // Rounds up to a class whose chunks can hold the size. For 1,040 bytes b is 10, the step 256
    // and the index (16 + 255) / 256 - 1 = 0, so class 63, whose chunks have 1,280 bytes. For
    // 32,768 bytes b is 14 and the index 3, which gives class 82, the last.
    const unsigned b = unsigned(std::bit_width(s - 1) - 1);   // 2^b < s <= 2^(b+1)
    const size_t step = (size_t(1) << b) / kCacheStepsPerDoubling;
    const unsigned index = unsigned((s - (size_t(1) << b) + step - 1) / step - 1);
    return kCacheSmallClasses + (b - kCacheSmallShift) * kCacheStepsPerDoubling + index;
}

// The chunk size of a class.
inline size_t CacheClassSize(unsigned cls)
{
    if (cls < kCacheSmallClasses)
        return (cls + 2) * kAlign;
    // Undoes CacheClass for sizes that match a class exactly: class 63 has m = 0 and base 1,024,
    // hence 1,024 + 256 = 1,280.
    const unsigned m = cls - kCacheSmallClasses;
    const size_t base = kCacheSmallMax << (m / kCacheStepsPerDoubling);
    return base + (m % kCacheStepsPerDoubling + 1) * (base / kCacheStepsPerDoubling);
}

// Chunks of one class a thread keeps at first: 32 up to 4 KB, fewer of the larger, at least 8.
inline uint32_t CacheLimit(size_t size) { return uint32_t(std::clamp<size_t>(4 * kCacheMax / size, 8, 32)); }

// A class's limit doubles each time its list overflows, up to 128 chunks or 256 KB: a class
// a thread keeps freeing and allocating then goes to the heap far less often (a list that
// wanders at random between empty and full meets an end about a quarter as often for each
// doubling), and its chunks stay with the thread instead of going round the others.
inline uint32_t CacheMaxLimit(size_t size)
{
    // Chunks of 2,048 bytes can reach a limit of 128 and those of 4,096 a limit of 64. For 32,768
    // bytes both bounds are 8, so that limit does not move.
    return std::max(CacheLimit(size), uint32_t(std::min<size_t>((size_t(256) << 10) / size, 128)));
}

// A thread's run: one in-use chunk of the heap that its cache cuts new chunks from (twice
// the largest cached chunk, well below the large-block threshold).
constexpr size_t kCacheRun = 2 * kCacheMax;

// Bytes of drained batches the heap keeps for any thread's refill before it frees them.
constexpr size_t kSharedBudget = size_t(4) << 20;
static_assert(kCacheClasses == GeneralAllocator::kCachedClasses, "one shared list per class");

// A batch on a shared list: its chunks linked through fd, the next batch through the first
// chunk's bk, and the count in the first chunk's last user word (the next chunk's
// previous-size word, which an in-use chunk owns).
inline void SetBatchCount(Chunk* first, size_t size, uint32_t n) { At(first, ptrdiff_t(size))->prevSize = n; }
inline uint32_t BatchCount(const Chunk* first, size_t size) { return uint32_t(At(first, ptrdiff_t(size))->prevSize); }

// A plain load and store rather than an atomic addition: the owning thread is the single writer,
// and readers merely need a whole value.
inline void Bump(std::atomic<uint64_t>& counter)
{
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

} // namespace

// On cache lines of its own: its owner writes it on every call, and another thread's cache
// beside it would share those lines.
struct alignas(64) GeneralAllocator::ThreadCache
{
    GeneralAllocator* heap = nullptr;   // null while it serves no heap
    ThreadCache* next = nullptr;        // the heap's list of caches
    ThreadCache* prev = nullptr;
    std::atomic<uint64_t> mallocCount{0};   // written by the owning thread only
    std::atomic<uint64_t> freeCount{0};
    // Sum of the chunks on the lists, without the slab. Free compares it with kCacheBudget.
    size_t bytes = 0;
    Chunk* slab = nullptr;              // the rest of the run, in use to the heap; or null
    Chunk* head[kCacheClasses] = {};    // linked through fd
    uint32_t count[kCacheClasses] = {};
    uint16_t limit[kCacheClasses] = {};  // chunks a list keeps before half leaves
};

namespace {

// The calling thread's cache (of at most one heap), constant-initialised so that it works
// during static initialisation; released by a thread-exit destructor.
thread_local GeneralAllocator::ThreadCache* tCache = nullptr;
thread_local bool tCacheReleased = false;   // after thread exit: the lock path only

} // namespace

// Hooks the end of the thread through its destructor. AttachThreadCache fills in the pointer; a
// thread that got no cache has nothing to release.
struct GeneralAllocator::ThreadCacheOwner
{
    ThreadCache* cache = nullptr;
    ~ThreadCacheOwner()
    {
        if (cache)
            ReleaseThreadCache(cache);
    }
};

namespace {

thread_local GeneralAllocator::ThreadCacheOwner tCacheOwner;   // touched only when a cache is made

} // namespace

// The heap's lock: re-entrant, over an adaptive mutex that spins briefly before it sleeps
// (as a critical section with a spin count does).
class GeneralAllocator::cHeapLock
{
public:
    cHeapLock()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
#ifdef PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
#endif
        pthread_mutex_init(&mMutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~cHeapLock() { pthread_mutex_destroy(&mMutex); }
    cHeapLock(const cHeapLock&) = delete;
    cHeapLock& operator=(const cHeapLock&) = delete;

    // A thread that already holds the mutex finds itself as the owner and just deepens the count.
    // Nested locking does occur: SetOption holds the lock when it calls FlushThreadCache, which
    // takes it again.
    void Lock()
    {
        const pthread_t self = pthread_self();
        if (mHeld.load(std::memory_order_relaxed) && pthread_equal(mOwner.load(std::memory_order_relaxed), self))
        {
            ++mDepth;
            return;
        }
        pthread_mutex_lock(&mMutex);
        mOwner.store(self, std::memory_order_relaxed);
        mHeld.store(true, std::memory_order_relaxed);
        mDepth = 1;
    }
    void Unlock()
    {
        if (--mDepth == 0)
        {
            mHeld.store(false, std::memory_order_relaxed);
            pthread_mutex_unlock(&mMutex);
        }
    }

private:
    pthread_mutex_t mMutex;
    std::atomic<pthread_t> mOwner{};
    std::atomic<bool> mHeld{false};
    // Not atomic, because the thread that holds the mutex is the one that touches it.
    int mDepth = 0;
};

class GeneralAllocator::cLockGuard
{
public:
    // Does nothing when the lock option is off and mLock is null. The pointer is read once, so the
    // destructor releases the very lock that was taken.
    explicit cLockGuard(GeneralAllocator& a) : mLock(static_cast<cHeapLock*>(a.mLock)), mAllocator(a)
    {
        if (mLock)
        {
            mLock->Lock();
            ++mAllocator.mLockRecursion;
        }
    }
    ~cLockGuard()
    {
        if (mLock)
        {
            --mAllocator.mLockRecursion;
            mLock->Unlock();
        }
    }
    cLockGuard(const cLockGuard&) = delete;
    cLockGuard& operator=(const cLockGuard&) = delete;

private:
    cHeapLock* mLock;
    GeneralAllocator& mAllocator;
};

// ---------------------------------------------------------------------------------------
// Construction, options and lifecycle

GeneralAllocator::GeneralAllocator(void* coreMemory, size_t coreSize, bool shouldFree, bool shouldTrim,
                                   FreeFunction freeFunction, void* context)
{
    SetDefaults();
    ResetLists();
    // A failure here is not reported by the constructor. The heap is then without a first core
    // block, but it can still grow on demand while system allocation is allowed.
    Init(coreMemory, coreSize, shouldFree, shouldTrim, freeFunction, context);
}

GeneralAllocator::~GeneralAllocator() { Shutdown(); }

void GeneralAllocator::SetDefaults()
{
    // The limit is stored as a chunk size, not as a request size: with 8-byte words a request of
    // 128 becomes 144.
    RequestToSize(kDefaultFastRequest, mFastLimit);
    mSystemAllowed = true;
    mMaxLarge = 65536;
    mLargeThreshold = 0x20000;
    mMaxKept = 16;
    mMaxKeptBytes = size_t(32) << 20;
    mTopDown = false;
    mTrimThreshold = 0x40000;
    mTrimKeep = 0x10000;
    mCoreReserveSize = 0x1000000;
    mCoreCommitIncrement = 0x400000;
}

// Forgets everything without freeing it, so the memory must have been given back before, or there
// must be none yet. An empty bin is a ring that points at itself, which spares the link code null
// checks. mEmptyTop stands in for a missing top, and IsTopEmpty recognises it by its address.
void GeneralAllocator::ResetLists()
{
    mHaveFast = false;
    std::fill(std::begin(mFast), std::end(mFast), nullptr);
    for (unsigned i = 0; i < kBins; ++i)
    {
        mBins[i].fd = &mBins[i];
        mBins[i].bk = &mBins[i];
    }
    std::fill(std::begin(mBinMap), std::end(mBinMap), 0u);
    std::fill(std::begin(mShared), std::end(mShared), nullptr);
    mSharedBytes = 0;
    mEmptyTop = {};
    mTop = &mEmptyTop;
    mLastRemainder = nullptr;
    mCoreHead = nullptr;
    mFence = nullptr;
    mMultipleCores = false;
    mLargeHead = mLargeTail = nullptr;
    mLargeCount = mLargeBytes = 0;
    mKept = nullptr;
    mKeptCount = mKeptBytes = 0;
}

void GeneralAllocator::CreateLock()
{
    if (!mLock)
    {
        static_assert(sizeof(cHeapLock) <= sizeof(mLockStorage), "lock storage too small");
        mLock = new (mLockStorage) cHeapLock();
    }
}

void GeneralAllocator::DeleteLock()
{
    if (mLock)
    {
        static_cast<cHeapLock*>(mLock)->~cHeapLock();
        mLock = nullptr;
    }
}

// May be called again. The set-up part runs when the heap is new or was shut down, and it brings
// the options back to their defaults; later calls just add a core block. Given memory becomes that
// block, a size alone has a block of that size mapped, and with neither the heap grows on demand.
bool GeneralAllocator::Init(void* coreMemory, size_t coreSize, bool shouldFree, bool shouldTrim,
                            FreeFunction freeFunction, void* context)
{
    if (!mInitialised)
    {
        CreateLock();
        ResetLists();
        SetDefaults();
        const long page = sysconf(_SC_PAGESIZE);
        mPageSize = page > 0 ? size_t(page) : 4096;
        mInitialised = true;
    }
    if (coreMemory)
        return AddCore(coreMemory, coreSize, shouldFree, shouldTrim, freeFunction, context);
    if (coreSize)
    {
        cLockGuard guard(*this);
        return NewCoreBlock(coreSize, true) != nullptr;
    }
    return true;
}

// mInitialised falls first, so that calls which win the lock later give up. The inner scope ends
// the guard before DeleteLock destroys the mutex that the guard holds.
void GeneralAllocator::Shutdown()
{
    {
        cLockGuard guard(*this);
        if (mInitialised)
        {
            mInitialised = false;
            // Cached chunks go with the core blocks; the caches serve no heap any more.
            while (mCaches)
            {
                ThreadCache* cache = mCaches;
                mCaches = cache->next;
                mMallocCount += cache->mallocCount.load(std::memory_order_relaxed);
                mFreeCount += cache->freeCount.load(std::memory_order_relaxed);
                // The cache object stays with its thread, which sees the null and can attach it to
                // a heap again.
                cache->heap = nullptr;
            }
            ConsolidateFast();
            while (mLargeHead)
                LargeBlockFree(At(mLargeHead, -ptrdiff_t(mLargeHead->chunkSize)));
            ReleaseKeptMappings(0, 0);
            // New blocks are linked in at the front, so starting at the tail releases them in the
            // order they were added. Each header lies inside its own block, which is why prev is
            // read before the block goes.
            CoreBlock* tail = mCoreHead;
            while (tail && tail->next)
                tail = tail->next;
            while (tail)
            {
                CoreBlock* prev = tail->prev;
                if (prev)
                    prev->next = nullptr;
                else
                    mCoreHead = nullptr;
                ReleaseCoreBlock(tail);
                tail = prev;
            }
            ResetLists();
        }
    }
    DeleteLock();
}

bool GeneralAllocator::SetOption(int option, int64_t value)
{
    if (option == kOptionLock)
    {
        if (value)
        {
            CreateLock();
            return true;
        }
        if (mLock)
        {
            { cLockGuard guard(*this); }
            // The empty guard above waits for a thread that is still inside the heap before the
            // mutex is destroyed.
            DeleteLock();
        }
        return true;
    }
    cLockGuard guard(*this);
    const size_t v = value < 0 ? 0 : size_t(value);
    switch (option)
    {
    case kOptionSystemAllocation: mSystemAllowed = value != 0; return true;
    case kOptionCoreReserveSize:
        // Zero restores the default of 16 MB. The commit increment is cut down with the reserve,
        // since it must not exceed it.
        mCoreReserveSize = v ? std::max(mPageSize, AlignUp(std::min(v, kMaxRequest), mPageSize)) : 0x1000000;
        mCoreCommitIncrement = std::min(mCoreCommitIncrement, mCoreReserveSize);
        return true;
    case kOptionCoreCommitIncrement:
        mCoreCommitIncrement = v ? std::min(mCoreReserveSize, std::max(mPageSize, AlignUp(std::min(v, kMaxRequest), mPageSize)))
                                 : std::min<size_t>(0x400000, mCoreReserveSize);
        return true;
    case kOptionFastLimit:
        // Waiting chunks go back first: after the limit is lowered, MallocCore no longer looks at
        // the lists above it.
        ConsolidateFast();
        if (v == 0)
            mFastLimit = 0;
        else
            RequestToSize(std::min(v, kMaxFastRequest), mFastLimit);
        return true;
    case kOptionTrimThreshold: mTrimThreshold = v; return true;
    case kOptionTrimKeep: mTrimKeep = v; return true;
    case kOptionLargeBlockThreshold: mLargeThreshold = v; return true;
    case kOptionMaxLargeBlocks: mMaxLarge = v; return true;
    case kOptionKeptLargeBlocks:
        mMaxKept = v;
        ReleaseKeptMappings(mMaxKept, mMaxKeptBytes);
        return true;
    case kOptionKeptLargeBytes:
        mMaxKeptBytes = v;
        ReleaseKeptMappings(mMaxKept, mMaxKeptBytes);
        return true;
    case kOptionReserveTopDown: mTopDown = value != 0; return true;   // the system chooses addresses here
    case kOptionThreadCache:
        // Switching off empties the calling thread's cache alone. Other threads stop using theirs
        // once they see the flag, and the chunks in those caches go back when their thread ends or
        // the heap shuts down.
        std::atomic_ref<bool>(mThreadCacheOn).store(value != 0, std::memory_order_relaxed);
        if (!value)
            FlushThreadCache();
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// Core blocks

void GeneralAllocator::LinkCoreBlock(CoreBlock* block)
{
    block->prev = nullptr;
    block->next = mCoreHead;
    if (mCoreHead)
    {
        // With a second block the low and high halves that mFence separates no longer apply.
        // mMultipleCores then stays set until ResetLists.
        mCoreHead->prev = block;
        mMultipleCores = true;
        mFence = nullptr;
    }
    mCoreHead = block;
}

// Turns a caller's memory into a core block made of a header, one free chunk and the fence. The
// memory is used where it lies, so it must stay valid until Shutdown. Start and size are trimmed
// to 16 bytes; if what remains cannot hold header, fence and one smallest chunk, the result is
// false and nothing has been written.
bool GeneralAllocator::AddCore(void* memory, size_t size, bool shouldFree, bool shouldTrim,
                               FreeFunction freeFunction, void* context)
{
    if (!memory)
        return false;
    cLockGuard guard(*this);
    if (!mInitialised)
        return false;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(memory);
    const size_t lost = AlignUp(raw, kAlign) - raw;
    if (size < lost)
        return false;
    const size_t usable = AlignDown(size - lost, kAlign);
    if (usable < CoreHeaderSize() + kFenceSize + kMinChunk)
        return false;
    CoreBlock* b = reinterpret_cast<CoreBlock*>(raw + lost);
    *b = CoreBlock{};
    b->firstChunk = At(b, ptrdiff_t(CoreHeaderSize()));
    b->committed = b->reserved = usable;
    b->committedAtOnce = 1;
    b->releasable = b->owned = shouldFree;
    b->trimmable = shouldTrim;
    b->freeFunction = freeFunction;
    b->context = context;
    b->memory = memory;
    b->mapSize = size;
    LinkCoreBlock(b);
    Chunk* c = b->firstChunk;
    const size_t cs = usable - CoreHeaderSize() - kFenceSize;
    // The first chunk claims that the one before it is in use. Nothing lies there but the block
    // header, and the flag keeps FreeChunk from stepping back into it.
    SetHead(c, cs | kPrevInUse);
    WriteFence(b, false);
    SetFoot(c, cs);
    // The old top is still free memory, so it moves to the unsorted list before the new chunk
    // takes its place.
    if (!IsTopEmpty())
        InsertUnsorted(mTop);
    MakeTop(c);
    return true;
}

// Maps a block and makes its chunk the top. With commitAll, need is the size of the whole block.
// Otherwise it is the chunk size wanted, and more addresses are reserved than are opened: with the
// default options a need of 4,096 bytes reserves 16 MB and commits 4 MB, which GrowCore extends
// later. Null when nothing can be mapped.
GeneralAllocator::CoreBlock* GeneralAllocator::NewCoreBlock(size_t need, bool commitAll)
{
    const size_t overhead = CoreHeaderSize() + kFenceSize;
    const size_t plain = AlignUp(need + overhead, mPageSize);
    size_t reserve, commit;
    if (commitAll)
    {
        reserve = commit = AlignUp(std::max(need, overhead + kMinChunk), mPageSize);
    }
    else
    {
        reserve = AlignUp(std::max(plain, mCoreReserveSize), 0x10000);
        commit = std::min(reserve, AlignUp(std::max(need + overhead, mCoreCommitIncrement), mPageSize));
    }
    // Catches sizes that wrapped round in the sums above.
    if (reserve < need)
        return nullptr;
    bool atOnce = commit == reserve;
    void* mem = nullptr;
    if (atOnce)
    {
        mem = MapReadWrite(reserve);
    }
    else
    {
        mem = mmap(nullptr, reserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mem == MAP_FAILED)
            mem = nullptr;
        else if (!Commit(mem, commit))
        {
            munmap(mem, reserve);
            mem = nullptr;
        }
    }
    if (!mem)
    {
        // When the mapping above fails, a block just large enough for the need is tried, open from
        // the start.
        mem = MapReadWrite(plain);
        if (!mem)
            return nullptr;
        reserve = commit = plain;
        atOnce = true;
    }
    CoreBlock* b = static_cast<CoreBlock*>(mem);
    *b = CoreBlock{};
    b->firstChunk = At(b, ptrdiff_t(CoreHeaderSize()));
    b->committed = commit;
    b->reserved = reserve;
    b->committedAtOnce = atOnce;
    // A block mapped while the heap has no other gets neither flag, so Trim leaves it whole. The
    // owned flag still lets Shutdown release it.
    b->releasable = b->trimmable = mCoreHead != nullptr;
    b->owned = 1;
    b->systemMapped = 1;
    b->memory = mem;
    b->mapSize = reserve;
    LinkCoreBlock(b);
    Chunk* c = b->firstChunk;
    const size_t cs = commit - overhead;
    SetHead(c, cs | kPrevInUse);
    WriteFence(b, false);
    SetFoot(c, cs);
    if (!IsTopEmpty())
        InsertUnsorted(mTop);
    MakeTop(c);
    return b;
}

void GeneralAllocator::ReleaseCoreBlock(CoreBlock* b)
{
    if (!b->releasable && !b->owned)
        return;
    // The free function takes precedence over munmap and gets the pointer and size from before any
    // alignment.
    if (b->freeFunction)
        b->freeFunction(this, b->memory, b->mapSize, b->context);
    else if (b->systemMapped)
        munmap(b->memory, b->mapSize);
    // Caller memory without a free function stays with the caller.
}

// Returns a free chunk of at least s bytes that is in no list, or the top, for MallocCore to cut
// from. Opening more of a block that is already reserved comes first, mapping a new block second.
Chunk* GeneralAllocator::GrowCore(size_t s)
{
    for (CoreBlock* b = mCoreHead; b; b = b->next)
    {
        if (!b->systemMapped || b->reserved - b->committed < s)
            continue;
        const size_t room = b->reserved - b->committed;
        const size_t inc = std::min(room, AlignUp(std::max(s, mCoreCommitIncrement), mPageSize));
        if (!Commit(reinterpret_cast<char*>(b) + b->committed, inc))
        {
            // mapSize keeps the full length, so the block is still unmapped as a whole later.
            b->reserved = b->committed;   // full from now on
            continue;
        }
        Chunk* f1 = FenceOf(b);
        Chunk* c;
        // A free last chunk grows over the old fence. If the last chunk is in use, the old fence's
        // place becomes the header of a new chunk, which is exactly inc bytes long because the
        // fence moves up by inc as well.
        if (!(f1->size & kPrevInUse))
        {
            c = At(f1, -ptrdiff_t(f1->prevSize));
            if (c != mTop)
                Unlink(c);
            SetHead(c, (SizeOf(c) + inc) | PrevBit(c));
        }
        else
        {
            c = f1;
            SetHead(c, inc | kPrevInUse);
        }
        b->committed += inc;
        WriteFence(b, false);
        SetFoot(c, SizeOf(c));
        if (c == mTop)
            UpdateFence();
        return c;
    }
    if (!NewCoreBlock(s, false))
        return nullptr;
    return mTop;
}

// Closes pages at the end of blocks whose last chunk is free, and leaves more than keep + 64 bytes
// of that chunk. The amount is a whole number of steps: with the default increment of 4 MB a step
// is 2 MB, so a last chunk of 5 MB with a keep of 64 KB gives up 4 MB. Returns the total number of
// bytes closed.
size_t GeneralAllocator::Trim(size_t keep)
{
    size_t total = 0;
    const size_t step = AlignUp(std::max<size_t>(mCoreCommitIncrement / 2, 1), 0x10000);
    for (CoreBlock* b = mCoreHead; b; b = b->next)
    {
        if (!b->releasable || !b->trimmable || !b->systemMapped)
            continue;
        Chunk* f1 = FenceOf(b);
        if (f1->size & kPrevInUse)
            continue;
        Chunk* last = At(f1, -ptrdiff_t(f1->prevSize));
        const size_t size = SizeOf(last);
        if (size <= keep + kTrimSlack)
            continue;
        const size_t d = (size - (keep + kTrimSlack) - 1) / step * step;
        if (d == 0)
            continue;
        // The chunk is off its list while its size changes, since the size decides which bin it
        // belongs to. It goes back through the unsorted list below.
        if (last != mTop)
            Unlink(last);
        Decommit(reinterpret_cast<char*>(b) + b->committed - d, d);
        b->committed -= d;
        SetHead(last, (size - d) | PrevBit(last));
        WriteFence(b, false);
        SetFoot(last, size - d);
        if (last == mTop)
            UpdateFence();
        else
            InsertUnsorted(last);
        total += d;
    }
    return total;
}

// ---------------------------------------------------------------------------------------
// Lists, top and fence

Chunk* GeneralAllocator::Bin(unsigned index) { return &mBins[index]; }

bool GeneralAllocator::IsTopEmpty() const { return mTop == &mEmptyTop; }

void GeneralAllocator::MakeTop(Chunk* c)
{
    mTop = c;
    UpdateFence();
}

// For a heap with a single core block, sets the line between low and high requests at the middle
// of the top: a top of 1 MB puts it 512 KB above the top's start. It has to be called whenever the
// top's address or size changes.
void GeneralAllocator::UpdateFence()
{
    if (mMultipleCores || IsTopEmpty())
        mFence = nullptr;
    else
        mFence = reinterpret_cast<char*>(mTop) + AlignDown(SizeOf(mTop) / 2, kAlign);
}

// A low request wants a chunk that starts below the line, a high one a chunk that ends at or above
// it. A chunk that spans the line suits both.
bool GeneralAllocator::Qualifies(const Chunk* c, bool high) const
{
    if (!mFence)
        return true;
    const char* p = reinterpret_cast<const char*>(c);
    return high ? p + SizeOf(c) >= mFence : p < mFence;
}

void GeneralAllocator::MarkBin(unsigned index) { mBinMap[index / 32] |= 1u << (index % 32); }

// Freed chunks land here first and move to their bin when a search passes by. They join at the
// tail while SearchFree takes from the front, so the oldest is looked at first. The chunk must not
// be in another list.
void GeneralAllocator::InsertUnsorted(Chunk* c)
{
    Chunk* b = Bin(1);
    c->fd = b;
    c->bk = b->bk;
    b->bk->fd = c;
    b->bk = c;
}

void GeneralAllocator::PlaceInBin(Chunk* c)
{
    const size_t size = SizeOf(c);
    const unsigned index = BinIndex(size);
    Chunk* b = Bin(index);
    Chunk* after = b->bk;   // small bins: first in, first out
    // Large bins run from the smallest chunk at fd to the largest at bk, so the first that fits is
    // the tightest in its bin. Once the front has been checked, the walk back from the tail needs
    // no end test: the front is known to be smaller than the new chunk and stops it.
    if (size >= kMinLarge && b->fd != b)
    {
        if (size <= SizeOf(b->fd))
            after = b;
        else
            while (SizeOf(after) > size)
                after = after->bk;
    }
    c->bk = after;
    c->fd = after->fd;
    after->fd->bk = c;
    after->fd = c;
    MarkBin(index);
}

// Chunks in fast lists still count as in use to their neighbours and therefore cannot merge. This
// frees them for real, which may yield a chunk large enough for a request that found none.
void GeneralAllocator::ConsolidateFast()
{
    if (!mHaveFast)
        return;
    mHaveFast = false;
    for (Chunk*& head : mFast)
    {
        Chunk* c = head;
        head = nullptr;
        while (c)
        {
            // Read before FreeChunk, which reuses the links for the unsorted list.
            Chunk* next = c->bk;
            c->size &= ~kFastBits;
            FreeChunk(c, false);
            c = next;
        }
    }
}

// Expects a free chunk that is already off its list. A rest of 32 bytes or more becomes a free
// chunk of its own; a smaller one stays with the block, so 96 bytes wanted from a chunk of 112
// hand out all 112.
void* GeneralAllocator::SplitAndReturn(Chunk* c, size_t s)
{
    const size_t size = SizeOf(c);
    if (size - s >= kMinChunk)
    {
        Chunk* r = At(c, ptrdiff_t(s));
        SetHead(c, s | PrevBit(c));
        SetHead(r, (size - s) | kPrevInUse);
        SetFoot(r, size - s);
        InsertUnsorted(r);
        if (s < kMinLarge)
            mLastRemainder = r;
    }
    else
    {
        // Without a split the following chunk must learn that c is now in use. After a split it
        // still has a free chunk before it, and its flag stays clear.
        MarkPrevInUse(NextOf(c));
    }
    return ToUser(c);
}

// Takes s bytes from the low or the high end of the top, which must hold at least that many. If
// less than a smallest chunk would be left over, the whole top is handed out and the heap is left
// with the empty one.
void* GeneralAllocator::CarveTop(size_t s, bool high)
{
    Chunk* t = mTop;
    const size_t ts = SizeOf(t);
    if (ts < s + kMinChunk)
    {
        MarkPrevInUse(NextOf(t));   // the whole top
        MakeTop(&mEmptyTop);
        return ToUser(t);
    }
    if (!high)
    {
        Chunk* r = At(t, ptrdiff_t(s));
        SetHead(t, s | PrevBit(t));
        SetHead(r, (ts - s) | kPrevInUse);
        SetFoot(r, ts - s);
        MakeTop(r);
        return ToUser(t);
    }
    Chunk* c = At(t, ptrdiff_t(ts - s));
    SetHead(t, (ts - s) | PrevBit(t));
    SetFoot(t, ts - s);
    // Carries no previous-in-use flag, because the shortened top lies right before this chunk and
    // is free. The foot written above lets a later free step back to it.
    SetHead(c, s);
    MarkPrevInUse(NextOf(c));
    UpdateFence();
    return ToUser(c);
}

// ---------------------------------------------------------------------------------------
// Core operations (called with the lock held)

void* GeneralAllocator::MallocCore(size_t n, int flags)
{
    // Sources are tried roughly from cheap to dear: a fast list, the exact small bin, the other
    // bins, the top, a mapping of its own, the other side of mFence, and last more core memory.
    // Null means that the request is too large, that the system gave nothing, or that it may not
    // be asked.
    size_t s;
    if (!RequestToSize(n, s))
        return nullptr;
    if (flags & kFlagLargeBlock)
        return mSystemAllowed ? LargeBlockAlloc(n) : nullptr;
    bool high = flags & kFlagHigh;
    bool topFirst = flags & kFlagTopFirst;
    bool firstPass = true;
    for (;;)
    {
        if (!topFirst && !high && s <= mFastLimit)
        {
            Chunk*& head = mFast[FastIndex(s)];
            if (Chunk* c = head)
            {
                head = c->bk;
                // The chunk never stopped counting as in use, so the flag in the next chunk needs
                // no change.
                c->size &= ~kFastBits;
                return ToUser(c);
            }
        }
        if (!topFirst)
        {
            if (s < kMinLarge)
            {
                Chunk* b = Bin(BinIndex(s));
                Chunk* c = b->fd;
                if (c != b && Qualifies(c, high))
                {
                    Unlink(c);
                    MarkPrevInUse(NextOf(c));
                    return ToUser(c);
                }
            }
            else
            {
                // Small chunks waiting in fast lists could together make up the room a large
                // request needs, so they are merged first.
                ConsolidateFast();
            }
        }
        for (;;)
        {
            if (!topFirst)
                if (void* p = SearchFree(s, high))
                    return p;
            if (!IsTopEmpty() && SizeOf(mTop) >= s + kMinChunk)
                return CarveTop(s, high);
            if (!mHaveFast)
                break;
            // Merged chunks may fit now, so the bins and the top get one more try. mHaveFast is
            // false after this, which ends the loop the next time.
            ConsolidateFast();
        }
        if (topFirst)
        {
            topFirst = false;
            continue;
        }
        if (mSystemAllowed && s >= mLargeThreshold && mLargeCount < mMaxLarge)
            if (void* p = LargeBlockAlloc(n))
                return p;
        // The line at mFence may have hidden chunks that fit, so the other side is tried before
        // memory is added. With several core blocks there is no such line, and a second pass would
        // gain nothing.
        if (firstPass && !mMultipleCores)
        {
            firstPass = false;
            high = !high;
            flags &= ~kFlagPlaceSearchA;
            continue;
        }
        break;
    }
    if (!mSystemAllowed)
        return nullptr;
    Chunk* c = GrowCore(s);
    if (!c)
        return nullptr;
    // A chunk other than the top comes from GrowCore free and off its list, as SplitAndReturn
    // requires.
    if (c == mTop)
        return CarveTop(s, false);
    return SplitAndReturn(c, s);
}

// Steps through the unsorted list, the exact large bin and the bin map.
void* GeneralAllocator::SearchFree(size_t s, bool high)
{
    // Works the unsorted list empty: a chunk is either handed out as an exact fit or filed in its
    // bin, so sorting is paid for by the searches that need it.
    Chunk* u = Bin(1);
    while (u->fd != u)
    {
        Chunk* c = u->fd;
        const size_t size = SizeOf(c);
        // When the remainder of the last split is the sole chunk in the list, small requests go on
        // cutting from it, so blocks allocated in a row end up side by side.
        if (s < kMinLarge && c == mLastRemainder && c->fd == u && size > s + kMinChunk && Qualifies(c, high))
        {
            Unlink(c);
            Chunk* r = At(c, ptrdiff_t(s));
            SetHead(c, s | PrevBit(c));
            SetHead(r, (size - s) | kPrevInUse);
            SetFoot(r, size - s);
            InsertUnsorted(r);
            mLastRemainder = r;
            return ToUser(c);
        }
        Unlink(c);
        if (size == s && Qualifies(c, high))
        {
            MarkPrevInUse(NextOf(c));
            return ToUser(c);
        }
        PlaceInBin(c);
    }
    const unsigned index = BinIndex(s);
    if (s >= kMinLarge)
    {
        Chunk* b = Bin(index);
        // The bin is sorted, so the first hit wastes least. Small requests skip their own bin:
        // MallocCore has already looked there, and exact fits were caught in the loop above.
        for (Chunk* c = b->fd; c != b; c = c->fd)
            if (SizeOf(c) >= s && Qualifies(c, high))
            {
                Unlink(c);
                return SplitAndReturn(c, s);
            }
    }
    for (unsigned i = index + 1; i < kBins;)
    {
        const unsigned word = i / 32;
        // Masks off the bins below i. For i = 41 the word is 1 and bits 0 to 8 are dropped; if
        // nothing is left, the search jumps on to bin 64.
        const uint32_t bits = mBinMap[word] & (~0u << (i % 32));
        if (!bits)
        {
            i = (word + 1) * 32;
            continue;
        }
        const unsigned bin = word * 32 + unsigned(std::countr_zero(bits));
        Chunk* b = Bin(bin);
        // Taking the last chunk from a bin does not clear its bit. A stale bit is dropped here,
        // when a search comes across it.
        if (b->fd == b)
            mBinMap[word] &= ~(1u << (bin % 32));
        else
            for (Chunk* c = b->fd; c != b; c = c->fd)
                if (SizeOf(c) >= s && Qualifies(c, high))
                {
                    Unlink(c);
                    return SplitAndReturn(c, s);
                }
        i = bin + 1;
    }
    return nullptr;
}

// Puts the chunk at the front of a mapping and the trailer at its end. With 8-byte words and 4 KB
// pages, 200,000 bytes come to 200,063 with overhead and rounding, hence 49 pages or 200,704
// bytes, the last 32 of which hold the trailer. A reused mapping still has its old contents,
// whereas a fresh one is zeroed.
void* GeneralAllocator::LargeBlockAlloc(size_t n)
{
    if (n > kMaxRequest)
        return nullptr;
    size_t total = AlignUp(n + kChunkHeader + sizeof(LargeTrailer) + kAlign - 1, mPageSize);
    void* mem = TakeKeptMapping(total);
    // A kept mapping can be larger than was asked for. Its true size must be carried on, or
    // unmapping it later would leave pages behind.
    if (mem)
        total = static_cast<KeptMapping*>(mem)->size;
    else
        mem = MapReadWrite(total);
    if (!mem)
        return nullptr;
    Chunk* c = static_cast<Chunk*>(mem);
    const size_t cs = total - sizeof(LargeTrailer);
    // In a large chunk prevSize counts the bytes of the mapping that lie before the header. It is
    // 0 until PlaceInChunk moves the header forward.
    c->prevSize = 0;
    c->size = cs | kIsLarge;
    LargeTrailer* t = reinterpret_cast<LargeTrailer*>(static_cast<char*>(mem) + cs);
    t->chunkSize = cs;
    t->marker = kLargeMarker;
    t->next = nullptr;
    t->prev = mLargeTail;
    if (mLargeTail)
        mLargeTail->next = t;
    else
        mLargeHead = t;
    mLargeTail = t;
    ++mLargeCount;
    mLargeBytes += total;
    return ToUser(c);
}

void GeneralAllocator::LargeBlockFree(Chunk* c)
{
    const size_t size = SizeOf(c);
    LargeTrailer* t = reinterpret_cast<LargeTrailer*>(reinterpret_cast<char*>(c) + size);
    (t->prev ? t->prev->next : mLargeHead) = t->next;
    (t->next ? t->next->prev : mLargeTail) = t->prev;
    // Adds the lead, the chunk and the trailer back up to the full mapping, whose start lies
    // prevSize bytes before the chunk.
    const size_t total = c->prevSize + size + sizeof(LargeTrailer);
    --mLargeCount;
    mLargeBytes -= total;
    KeepMapping(reinterpret_cast<char*>(c) - c->prevSize, total);
}

// Picks the smallest kept mapping that fits, but none of much more than twice the size: for
// 200,704 bytes, one of 409,600 is passed over because its half is still larger than the request.
// The mapping leaves the list and belongs to the caller.
void* GeneralAllocator::TakeKeptMapping(size_t total)
{
    KeptMapping** best = nullptr;
    for (KeptMapping** at = &mKept; *at; at = &(*at)->next)
        if ((*at)->size >= total && (*at)->size / 2 <= total && (!best || (*at)->size < (*best)->size))
            best = at;
    if (!best)
        return nullptr;
    KeptMapping* m = *best;
    *best = m->next;
    --mKeptCount;
    mKeptBytes -= m->size;
    return m;
}

// Takes over the mapping: it is either unmapped at once or put at the front of the kept list, with
// the record written over its first bytes. Older mappings may have to go to make room for it.
void GeneralAllocator::KeepMapping(void* memory, size_t total)
{
    if (mMaxKept == 0 || total > mMaxKeptBytes)
    {
        munmap(memory, total);
        return;
    }
    KeptMapping* m = static_cast<KeptMapping*>(memory);
    m->size = total;
    m->next = mKept;
    mKept = m;
    ++mKeptCount;
    mKeptBytes += total;
    ReleaseKeptMappings(mMaxKept, mMaxKeptBytes);
}

void GeneralAllocator::ReleaseKeptMappings(size_t blocks, size_t bytes)
{
    // The oldest go first: cut the list after the newest that fit the bound.
    KeptMapping** at = &mKept;
    size_t count = 0, sum = 0;
    // Stops at the first mapping that breaks a bound; those behind it go as well, even if they are
    // small enough by themselves. Bounds of 0 and 0 release the whole list.
    while (*at && count < blocks && sum + (*at)->size <= bytes)
    {
        ++count;
        sum += (*at)->size;
        at = &(*at)->next;
    }
    KeptMapping* rest = *at;
    *at = nullptr;
    mKeptCount = count;
    mKeptBytes = sum;
    while (rest)
    {
        // The record lies in the memory about to be unmapped, so the link is read first.
        KeptMapping* next = rest->next;
        munmap(rest, rest->size);
        rest = next;
    }
}

void GeneralAllocator::FreeCore(void* p)
{
    if (!p)
        return;
    Chunk* c = FromUser(p);
    if (c->size & kIsLarge)
    {
        LargeBlockFree(c);
        return;
    }
    const size_t size = SizeOf(c);
    // A small chunk below mFence just joins a fast list. To its neighbours it stays in use, so
    // nothing merges with it until ConsolidateFast runs.
    if (size <= mFastLimit && (!mFence || reinterpret_cast<char*>(c) < mFence))
    {
        c->size |= kFastBits;
        Chunk*& head = mFast[FastIndex(size)];
        c->bk = head;
        head = c;
        mHaveFast = true;
        return;
    }
    FreeChunk(c, true);
}

// Joins c with the free chunks on either side and files the result as the top or in the unsorted
// list. Because this happens on each real free, two free chunks never lie next to each other,
// which CheckConsistency tests.
void GeneralAllocator::FreeChunk(Chunk* c, bool mayTrim)
{
    size_t size = SizeOf(c);
    Chunk* next = At(c, ptrdiff_t(size));
    bool toTop = false;
    // With the flag clear, the first word of the header is the foot of a free chunk and may be
    // used to step back. With the flag set, that word is the neighbour's user data.
    if (!PrevBit(c))
    {
        Chunk* prev = At(c, -ptrdiff_t(c->prevSize));
        if (prev == mTop)
            toTop = true;
        else
            Unlink(prev);
        size += SizeOf(prev);
        c = prev;
    }
    if (next == mTop)
    {
        toTop = true;
        size += SizeOf(next);
    }
    else if (!InUse(next))
    {
        Unlink(next);
        size += SizeOf(next);
    }
    SetHead(c, size | PrevBit(c));
    SetFoot(c, size);
    Chunk* after = At(c, ptrdiff_t(size));
    MarkPrevFree(after);
    if (toTop)
        MakeTop(c);
    else
        InsertUnsorted(c);
    // Tried when the merged chunk has at least 64 KB and reaches the end of its core block, the
    // place where Trim takes pages away.
    if (mayTrim && size > 0xFFFF && IsFence(after) && size >= mTrimThreshold)
        Trim(mTrimKeep);
}

// Gives back the part of in-use chunk c before 'start' and the part after 'need' bytes.
void* GeneralAllocator::PlaceInChunk(Chunk* c, Chunk* start, size_t need, size_t bias)
{
    const size_t gap = size_t(reinterpret_cast<char*>(start) - reinterpret_cast<char*>(c));
    if (c->size & kIsLarge)
    {
        if (gap)
        {
            // Moves the header forward inside the mapping. The gap is added to prevSize so that
            // LargeBlockFree still finds the start of the mapping, and the trailer gets the new
            // distance to the header. Spare room at the end stays with the block.
            const size_t prevSize = c->prevSize + gap;
            const size_t size = SizeOf(c) - gap;
            start->prevSize = prevSize;
            start->size = size | kIsLarge;
            reinterpret_cast<LargeTrailer*>(reinterpret_cast<char*>(start) + size)->chunkSize = size;
        }
        return reinterpret_cast<char*>(start) + kChunkHeader + bias;
    }
    if (gap)
    {
        const size_t size = SizeOf(c);
        // The new header must stand before c is freed, because FreeChunk walks through it to the
        // chunk after and then clears its previous-in-use flag. Callers see to it that the gap is
        // at least 32 bytes here, enough for a chunk.
        SetHead(start, (size - gap) | kPrevInUse);
        SetHead(c, gap | PrevBit(c));
        FreeChunk(c, false);
        c = start;
    }
    const size_t size = SizeOf(c);
    if (size - need >= kMinChunk)
    {
        Chunk* tail = At(c, ptrdiff_t(need));
        // PrevBit is read afresh, since freeing the gap above has cleared it.
        SetHead(c, need | PrevBit(c));
        SetHead(tail, (size - need) | kPrevInUse);
        FreeChunk(tail, false);
    }
    return reinterpret_cast<char*>(c) + kChunkHeader + bias;
}

namespace {

// First chunk position at or after 'from' whose user pointer (plus bias and offset) is aligned.
char* AlignedChunkAt(char* from, size_t alignment, size_t bias, size_t offset)
{
    // With 8-byte words, a position of 0x1000 and an alignment of 64, the user pointer would be
    // 0x1010. Raising it to 0x1040 moves the chunk to 0x1030.
    const uintptr_t x = reinterpret_cast<uintptr_t>(from) + kChunkHeader + bias + offset;
    return from + (AlignUp(x, alignment) - x);
}

// Position inside [begin, end) for an aligned chunk of 'need' bytes leaving either nothing or a
// whole chunk before and after it: the lowest, or the highest when atEnd. Null when none fits.
char* FitAligned(char* begin, char* end, size_t need, size_t alignment, size_t bias, size_t offset, bool atEnd)
{
    if (size_t(end - begin) < need)
        return nullptr;
    auto fits = [&](char* p) {
        if (p < begin || p + need > end)
            return false;
        const size_t lead = size_t(p - begin);
        const size_t tail = size_t(end - (p + need));
        // A lead or tail of 16 bytes could not carry a chunk header and links. MallocAlignedCore
        // passes alignments of at least 32, so the next position turns a lead that was too short
        // into a whole chunk.
        return (lead == 0 || lead >= kMinChunk) && (tail == 0 || tail >= kMinChunk);
    };
    if (!atEnd)
    {
        for (char* p = AlignedChunkAt(begin, alignment, bias, offset); p + need <= end; p += alignment)
            if (fits(p))
                return p;
        return nullptr;
    }
    // Starts near the end, climbs to the last aligned place where the request fits, then steps
    // down a few times to find one whose tail is empty or a whole chunk.
    char* from = size_t(end - begin) >= need + alignment ? end - need - alignment : begin;
    uintptr_t p = reinterpret_cast<uintptr_t>(AlignedChunkAt(from, alignment, bias, offset));
    const uintptr_t b = reinterpret_cast<uintptr_t>(begin), e = reinterpret_cast<uintptr_t>(end);
    while (p + alignment + need <= e)
        p += alignment;
    for (int tries = 0; tries < 4 && p >= b; ++tries, p -= alignment)
        if (p + need <= e && fits(reinterpret_cast<char*>(p)))
            return reinterpret_cast<char*>(p);
    return nullptr;
}

} // namespace

void* GeneralAllocator::MallocAlignedCore(size_t n, size_t alignment, size_t offset, int flags)
{
    // Chunks already lie on 16-byte boundaries, so such requests need no special placing.
    if (alignment <= kAlign && offset == 0 && !(flags & kFlagAlignedPath))
        return MallocCore(n, flags);
    if (n > kMaxRequest || alignment > (size_t(1) << 40) || offset > kMaxRequest)
        return nullptr;
    // AlignUp works with a mask and needs a power of two, so an alignment of 48 becomes 64. The
    // lower bound of 32 makes one step wide enough to turn a short gap into a chunk.
    alignment = std::bit_ceil(std::max(alignment, kMinChunk));
    offset = AlignUp(offset, kWord);
    // Together with the offset the bias makes a multiple of 16, which keeps the chunk itself on
    // its boundary: an offset of 8 gets a bias of 8. UserBias later reads it back from the
    // pointer.
    const size_t bias = offset & kWord;
    size_t need = 0;
    if (!RequestToSize(n + bias, need))
        return nullptr;

    if ((flags & (kFlagPlaceSearchA | kFlagPlaceSearchB)) == (kFlagPlaceSearchA | kFlagPlaceSearchB))
    {
        const bool high = flags & kFlagHigh;
        bool low = flags & kFlagPlaceLow;
        char* top = reinterpret_cast<char*>(mTop);
        // A top of more than 20 MB rules out the low search for a high request; a request that is
        // not high searches low in any case.
        if (!IsTopEmpty() && SizeOf(mTop) > kFarBelowTop)
            low = false;
        Chunk* best = nullptr;
        char* bestPos = nullptr;
        const bool searchHigh = high && !IsTopEmpty();
        const bool searchLow = !high || low;
        for (unsigned i = 1; i < kBins && (searchHigh || searchLow); ++i)
        {
            Chunk* b = Bin(i);
            for (Chunk* c = b->fd; c != b; c = c->fd)
            {
                char* begin = reinterpret_cast<char*>(c);
                char* end = begin + SizeOf(c);
                if (searchHigh)
                {
                    // The high search wants the highest chunk above the top in which the request
                    // fits, and places it at the chunk's end. The low search below wants the
                    // lowest such chunk and uses its start; while there is a top, the chunk must
                    // begin more than 20 MB below it.
                    if (begin >= top && (!best || begin > reinterpret_cast<char*>(best)))
                        if (char* p = FitAligned(begin, end, need, alignment, bias, offset, true))
                            best = c, bestPos = p;
                }
                else if (!IsTopEmpty() ? top - begin > ptrdiff_t(kFarBelowTop) : true)
                {
                    if (!best || begin < reinterpret_cast<char*>(best))
                        if (char* p = FitAligned(begin, end, need, alignment, bias, offset, false))
                            best = c, bestPos = p;
                }
            }
        }
        if (!best && searchHigh && searchLow)
        {
            // nothing above the top: look for the lowest chunk far below it
            for (unsigned i = 1; i < kBins; ++i)
            {
                Chunk* b = Bin(i);
                for (Chunk* c = b->fd; c != b; c = c->fd)
                {
                    char* begin = reinterpret_cast<char*>(c);
                    if (top - begin > ptrdiff_t(kFarBelowTop) && (!best || begin < reinterpret_cast<char*>(best)))
                        if (char* p = FitAligned(begin, begin + SizeOf(c), need, alignment, bias, offset, false))
                            best = c, bestPos = p;
                }
            }
        }
        if (best)
        {
            // The chunk counts as in use from here on, as PlaceInChunk expects, which then frees
            // what is not needed at either end.
            Unlink(best);
            MarkPrevInUse(NextOf(best));
            return PlaceInChunk(best, reinterpret_cast<Chunk*>(bestPos), need, bias);
        }
        if (high && !low && !IsTopEmpty())
        {
            // Carve at the end of the top, keeping at least a chunk of top below the block.
            char* tb = top;
            char* te = tb + SizeOf(mTop);
            char* p = FitAligned(tb + kMinChunk, te, need, alignment, bias, offset, true);
            if (p)
            {
                const size_t below = size_t(p - tb);
                Chunk* t = mTop;
                const size_t ts = SizeOf(t);
                Chunk* c = reinterpret_cast<Chunk*>(p);
                SetHead(t, below | PrevBit(t));
                SetFoot(t, below);
                // Takes everything from p to the end of the top for the moment; PlaceInChunk gives
                // the surplus back. The top below is free, hence no previous-in-use flag.
                SetHead(c, ts - below);
                MarkPrevInUse(NextOf(c));
                UpdateFence();
                return PlaceInChunk(c, c, need, bias);
            }
        }
    }

    // Asks for enough slack to shift the block to an aligned place. With 8-byte words, 100 bytes
    // aligned to 64 ask for 196 and get a chunk of 208. If it lies at 0x1000, the block's chunk
    // starts at 0x1030 and needs 112 bytes, so 48 bytes before it and 48 after it go back.
    const size_t request = n + bias + alignment + offset + kMinChunk;
    void* p = MallocCore(request, flags & ~(kFlagPlaceSearchA | kFlagPlaceSearchB));
    if (!p)
        return nullptr;
    Chunk* c = FromUser(p);
    char* start = AlignedChunkAt(reinterpret_cast<char*>(c), alignment, bias, offset);
    const size_t gap = size_t(start - reinterpret_cast<char*>(c));
    // A gap of 16 bytes cannot be freed as a chunk, so the block moves on by one whole alignment,
    // for which there is slack. A large block can bear any gap, since it is merely counted in
    // prevSize.
    if (gap != 0 && gap < kMinChunk && !(c->size & kIsLarge))
        start += alignment;
    return PlaceInChunk(c, reinterpret_cast<Chunk*>(start), need, bias);
}

// Resizes in place where it can, by shrinking, by growing into the top or by taking in a free
// neighbour, and copies otherwise. When no memory is found the result is null and the old block is
// untouched. A size of 0 does not free the block, and a block that moves gets the ordinary
// alignment of MallocCore.
void* GeneralAllocator::ReallocCore(void* p, size_t n, int flags)
{
    if (!p)
        return MallocCore(n, flags);
    const size_t bias = UserBias(p);
    Chunk* c = FromUser(p);
    size_t s;
    if (n > kMaxRequest || !RequestToSize(n + bias, s))
        return nullptr;
    size_t size = SizeOf(c);
    if (c->size & kIsLarge)
    {
        const size_t usable = size - kChunkHeader - bias;
        // A large block that is still big enough stays as it is and gives no pages back.
        if (usable >= n)
            return p;
        void* q = MallocCore(n, flags);
        if (!q)
            return nullptr;
        std::memcpy(q, p, usable);
        LargeBlockFree(c);
        return q;
    }
    Chunk* next = At(c, ptrdiff_t(size));
    if (size < s)
    {
        // What is left becomes the new top and must be at least a smallest chunk.
        if (next == mTop && size + SizeOf(next) >= s + kMinChunk)
        {
            const size_t total = size + SizeOf(next);
            SetHead(c, s | PrevBit(c));
            Chunk* t = At(c, ptrdiff_t(s));
            SetHead(t, (total - s) | kPrevInUse);
            SetFoot(t, total - s);
            MakeTop(t);
            return p;
        }
        if (next != mTop && !InUse(next) && size + SizeOf(next) >= s)
        {
            Unlink(next);
            size += SizeOf(next);
            SetHead(c, size | PrevBit(c));
            // The neighbour was free, so the chunk behind it still had its flag clear.
            MarkPrevInUse(At(c, ptrdiff_t(size)));
        }
        else
        {
            void* q = MallocCore(n, flags);
            if (!q)
                return nullptr;
            // The new chunk may be the very one that follows the old, for instance when it was cut
            // from the top. The two are then joined and the data stays where it is, without a
            // copy.
            Chunk* nc = FromUser(q);
            if (nc != next)
            {
                std::memcpy(q, p, size - kWord - bias);
                FreeCore(p);
                return q;
            }
            size += SizeOf(nc);
            SetHead(c, size | PrevBit(c));
        }
    }
    if (size - s >= kMinChunk)
    {
        Chunk* tail = At(c, ptrdiff_t(s));
        SetHead(c, s | PrevBit(c));
        SetHead(tail, (size - s) | kPrevInUse);
        FreeChunk(tail, true);
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// Public entry points

// The calling thread's cache of this heap, or null: the common case inline, the rest in
// AttachThreadCache.
inline GeneralAllocator::ThreadCache* GeneralAllocator::CacheOfThisThread()
{
    if (!std::atomic_ref<bool>(mThreadCacheOn).load(std::memory_order_relaxed))
        return nullptr;
    ThreadCache* cache = tCache;
    if (cache && cache->heap == this) [[likely]]
        return cache;
    return AttachThreadCache();
}

void* GeneralAllocator::Malloc(size_t size, int flags)
{
    // Flags ask for a placement that the caches do not provide. With 8-byte words the bound is
    // 32,760 bytes, the most that a chunk of 32,768 can hold.
    if (flags == 0 && size <= kCacheMax - kWord)
    {
        if (ThreadCache* cache = CacheOfThisThread())
        {
            size_t s = 0;
            RequestToSize(size, s);
            const unsigned cls = CacheClass(s);
            void* p = nullptr;
            if (Chunk* c = cache->head[cls])
            {
                cache->head[cls] = c->fd;
                --cache->count[cls];
                cache->bytes -= LoadHead(c) & ~kFlagBits;
                p = ToUser(c);
            }
            else
            {
                // The list is empty. A null from here is final and is not tried again on the
                // locked path below.
                p = CacheMalloc(cache, cls);
            }
            if (p)
                Bump(cache->mallocCount);
            return p;
        }
    }
    cLockGuard guard(*this);
    if (!mInitialised)
        return nullptr;
    void* p = MallocCore(size, flags);
    mMallocCount += p != nullptr;
    return p;
}

void* GeneralAllocator::MallocAligned(size_t size, size_t alignment, size_t alignmentOffset, int flags)
{
    cLockGuard guard(*this);
    if (!mInitialised)
        return nullptr;
    void* p = MallocAlignedCore(size, alignment, alignmentOffset, flags);
    mMallocCount += p != nullptr;
    return p;
}

void* GeneralAllocator::Realloc(void* p, size_t size, int flags)
{
    cLockGuard guard(*this);
    if (!mInitialised)
        return nullptr;
    void* q = ReallocCore(p, size, flags);
    // Counts a block when p was null. A move changes neither total, as the caller still holds one
    // block.
    mMallocCount += q != nullptr && !p;
    return q;
}

void GeneralAllocator::Free(void* p)
{
    if (!p)
        return;
    if (ThreadCache* cache = CacheOfThisThread())
    {
        Chunk* c = FromUser(p);
        const size_t head = LoadHead(c);
        const size_t size = head & ~kFlagBits;
        if (!(head & kIsLarge) && size <= kCacheMax)
        {
            const unsigned cls = CacheClass(size);
            // A chunk of 1,040 bytes would round up to the class of 1,280 and be too short for it,
            // so chunks that match no class take the locked path. The others go to the cache of
            // the thread that frees them, whichever thread allocated them.
            if (CacheClassSize(cls) == size)
            {
                // To the heap the chunk is still in use, so its neighbours do not merge with it
                // while it sits here.
                c->fd = cache->head[cls];
                cache->head[cls] = c;
                cache->bytes += size;
                Bump(cache->freeCount);
                const uint32_t limit = cache->limit[cls];
                if (++cache->count[cls] > limit || cache->bytes > kCacheBudget)
                {
                    cLockGuard guard(*this);
                    // Another thread may have shut the heap down while this one waited for the
                    // lock; the chunk then went with its core block.
                    if (cache->heap != this)
                        return;
                    if (cache->bytes > kCacheBudget)
                    {
                        // Over budget: half of every list goes, and the limits start again.
                        for (unsigned k = 0; k < kCacheClasses; ++k)
                        {
                            CacheDrain(cache, k, cache->count[k] / 2, true);
                            cache->limit[k] = uint16_t(CacheLimit(CacheClassSize(k)));
                        }
                    }
                    else
                    {
                        // For 32-byte chunks the limit starts at 32: the 33rd chunk cuts the list
                        // to 16 and raises the limit to 64, and the next overflow raises it to
                        // 128, where it stays.
                        CacheDrain(cache, cls, limit / 2, true);
                        cache->limit[cls] = uint16_t(std::min(2 * limit, CacheMaxLimit(size)));
                    }
                }
                return;
            }
        }
    }
    cLockGuard guard(*this);
    if (!mInitialised)
        return;
    ++mFreeCount;
    FreeCore(p);
}

size_t GeneralAllocator::UsableSize(const void* p) const
{
    if (!p)
        return 0;
    const Chunk* c = FromUser(p);
    const size_t head = LoadHead(c);
    // An ordinary chunk lends its user the first word of the chunk behind it. A large one has no
    // chunk behind it, so both header words count. With 8-byte words a chunk of 32 bytes offers
    // 24.
    const size_t overhead = (head & kIsLarge) ? kChunkHeader : kWord;
    return (head & ~kFlagBits) - overhead - UserBias(p);
}

// Answers by address range, not by whether a block is live: free and cached memory inside a core
// block counts as owned, while mappings kept for reuse do not.
bool GeneralAllocator::Owns(const void* p)
{
    cLockGuard guard(*this);
    const char* q = static_cast<const char*>(p);
    for (CoreBlock* b = mCoreHead; b; b = b->next)
        if (q >= reinterpret_cast<char*>(b->firstChunk) && q < reinterpret_cast<char*>(FenceOf(b)))
            return true;
    for (LargeTrailer* t = mLargeHead; t; t = t->next)
        if (q < reinterpret_cast<char*>(t) && q >= reinterpret_cast<char*>(t) - t->chunkSize)
            return true;
    return false;
}

GeneralAllocator::Stats GeneralAllocator::GetStats()
{
    cLockGuard guard(*this);
    Stats st;
    for (CoreBlock* b = mCoreHead; b; b = b->next)
    {
        ++st.coreBlocks;
        st.coreCommitted += b->committed;
        st.coreReserved += b->reserved;
    }
    st.largeBlocks = mLargeCount;
    st.largeBytes = mLargeBytes;
    st.keptLargeBlocks = mKeptCount;
    st.keptLargeBytes = mKeptBytes;
    st.topSize = IsTopEmpty() ? 0 : SizeOf(mTop);
    st.mallocCount = mMallocCount;
    st.freeCount = mFreeCount;
    // Each cache counts on its own. Its numbers join the heap's totals when it is detached or the
    // heap shuts down, so the sum holds after threads have ended.
    for (ThreadCache* cache = mCaches; cache; cache = cache->next)
    {
        st.mallocCount += cache->mallocCount.load(std::memory_order_relaxed);
        st.freeCount += cache->freeCount.load(std::memory_order_relaxed);
    }
    return st;
}

// Walks the core blocks from chunk to chunk, then goes through the lists and compares the two. A
// free chunk met in the walk must be the top or in a bin, and one with the fast flags must be in a
// fast list. Chunks in thread caches appear as ordinary chunks in use. The lock is held for the
// whole walk, whose length grows with the number of chunks.
bool GeneralAllocator::CheckConsistency()
{
    cLockGuard guard(*this);
    size_t freeInWalk = 0, fastInWalk = 0;
    bool topSeen = IsTopEmpty();
    for (CoreBlock* b = mCoreHead; b; b = b->next)
    {
        if (b->next && b->next->prev != b)
            return false;
        Chunk* fence = FenceOf(b);
        Chunk* c = b->firstChunk;
        if (!PrevBit(c))
            return false;
        while (c < fence)
        {
            const size_t size = SizeOf(c);
            if (size < kMinChunk || size % kAlign || (c->size & kIsLarge))
                return false;
            Chunk* next = NextOf(c);
            if (next > fence)
                return false;
            const bool fast = (c->size & kFastBits) == kFastBits;
            if (!InUse(c))
            {
                if (fast || !PrevBit(c) || next->prevSize != size)
                    return false;   // free chunks never touch each other
                ++freeInWalk;
                topSeen |= c == mTop;
            }
            else if (fast)
            {
                ++fastInWalk;
            }
            c = next;
        }
        if (c != fence || SizeOf(fence) != kFenceChunk)
            return false;
    }
    if (!topSeen)
        return false;
    // The top is free but in no bin, so it is counted here to let the totals match.
    size_t inLists = IsTopEmpty() ? 0 : 1;
    for (unsigned i = 1; i < kBins; ++i)
    {
        Chunk* b = Bin(i);
        size_t prevSize = 0;
        for (Chunk* c = b->fd; c != b; c = c->fd)
        {
            if (c->fd->bk != c || InUse(c) || c == mTop)
                return false;
            const size_t size = SizeOf(c);
            // List 1 is the unsorted one, so the rules on order, index and bitmap begin with bin
            // 2.
            if (i >= 2)
            {
                if (BinIndex(size) != i || !(mBinMap[i / 32] & (1u << (i % 32))))
                    return false;
                if (size < prevSize)
                    return false;
                prevSize = size;
            }
            ++inLists;
        }
    }
    if (inLists != freeInWalk)
        return false;
    size_t fastInLists = 0;
    for (unsigned i = 0; i < kFastLists; ++i)
        for (Chunk* c = mFast[i]; c; c = c->bk)
        {
            if ((c->size & kFastBits) != kFastBits || FastIndex(SizeOf(c)) != i)
                return false;
            ++fastInLists;
        }
    if (fastInLists != fastInWalk || (fastInLists && !mHaveFast))
        return false;
    size_t largeCount = 0, largeBytes = 0;
    for (LargeTrailer* t = mLargeHead; t; t = t->next)
    {
        Chunk* c = At(t, -ptrdiff_t(t->chunkSize));
        if (t->marker != kLargeMarker || !(c->size & kIsLarge) || SizeOf(c) != t->chunkSize)
            return false;
        ++largeCount;
        largeBytes += c->prevSize + t->chunkSize + sizeof(LargeTrailer);
    }
    size_t keptCount = 0, keptBytes = 0;
    for (const KeptMapping* m = mKept; m; m = m->next)
    {
        if (m->size % mPageSize)
            return false;
        ++keptCount;
        keptBytes += m->size;
    }
    return largeCount == mLargeCount && largeBytes == mLargeBytes && keptCount == mKeptCount &&
           keptBytes == mKeptBytes && keptCount <= mMaxKept && keptBytes <= mMaxKeptBytes;
}

// Builds the heap in the caller's object memory if that is large and aligned enough, and allocates
// the object otherwise; mObjectAllocated records which, so that DestroyCustomHeap frees just what
// was allocated here. Without core memory, coreSize is ignored and the heap starts empty. Null
// when the object cannot be allocated or the core memory is refused.
GeneralAllocator* GeneralAllocator::CreateCustomHeap(void* objectMemory, size_t objectSize, void* coreMemory,
                                                     size_t coreSize, bool shouldFree, bool shouldTrim,
                                                     const char* name)
{
    void* mem = objectMemory;
    bool allocated = false;
    if (!mem || objectSize < sizeof(GeneralAllocator) ||
        reinterpret_cast<uintptr_t>(mem) % alignof(GeneralAllocator))
    {
        mem = Zo::TaggedAllocAligned(sizeof(GeneralAllocator), alignof(GeneralAllocator), 0, "CustomHeap", 0);
        if (!mem)
            return nullptr;
        allocated = true;
    }
    GeneralAllocator* heap = new (mem) GeneralAllocator(nullptr, 0, shouldFree, shouldTrim, nullptr, nullptr);
    heap->mObjectAllocated = allocated;
    heap->mName = name;
    if (coreMemory && !heap->AddCore(coreMemory, coreSize, shouldFree, shouldTrim, nullptr, nullptr))
    {
        DestroyCustomHeap(heap);
        return nullptr;
    }
    return heap;
}

void GeneralAllocator::DestroyCustomHeap(GeneralAllocator* heap)
{
    if (!heap)
        return;
    // Read before the destructor runs, since the object's members may not be used afterwards.
    const bool allocated = heap->mObjectAllocated;
    heap->~GeneralAllocator();
    if (allocated)
        Zo::TaggedFree(heap);
}

// ---------------------------------------------------------------------------------------
// Thread caches

GeneralAllocator::ThreadCache* GeneralAllocator::AttachThreadCache()
{
    // A thread has one cache, which goes to the first heap that asks for it. Until that heap shuts
    // down, the thread's calls to other heaps take the locked path.
    ThreadCache* cache = tCache;
    if (cache ? cache->heap != nullptr : tCacheReleased)
        return nullptr;   // the thread's cache serves another heap, or the thread is ending
    if (!cache)
    {
        // From the C library's heap: the cache outlives any one heap of ours. The thread's
        // owner record releases it at thread exit (a C++ thread-exit destructor, which also
        // keeps a plug-in that holds this code loaded until then).
        void* memory = std::aligned_alloc(alignof(ThreadCache), sizeof(ThreadCache));
        if (!memory)
            return nullptr;
        cache = new (memory) ThreadCache();
        tCacheOwner.cache = cache;
        tCache = cache;
    }
    cLockGuard guard(*this);
    if (!mInitialised)
        return nullptr;
    // Lists left over from a heap that was shut down point into memory that is gone, so the cache
    // starts afresh. Its limits are 0 after that and are set below.
    cache->~ThreadCache();
    new (cache) ThreadCache();
    for (unsigned k = 0; k < kCacheClasses; ++k)
        cache->limit[k] = uint16_t(CacheLimit(CacheClassSize(k)));
    cache->heap = this;
    cache->next = mCaches;
    if (mCaches)
        mCaches->prev = cache;
    mCaches = cache;
    return cache;
}

// Called when the list of the class is empty. It returns one chunk and stocks the list for the
// next calls, from a shared batch, the thread's present run, a new run or, if no run is to be had,
// single chunks of the heap.
void* GeneralAllocator::CacheMalloc(ThreadCache* cache, unsigned cls)
{
    const size_t size = CacheClassSize(cls);
    cLockGuard guard(*this);
    if (!mInitialised || cache->heap != this)
        return nullptr;
    if (Chunk* batch = mShared[cls])
    {
        // A batch another thread drained (or this one), taken whole.
        const uint32_t n = BatchCount(batch, size);
        mShared[cls] = batch->bk;
        mSharedBytes -= n * size;
        cache->head[cls] = batch->fd;   // the list is empty here
        cache->count[cls] = n - 1;
        cache->bytes += (n - 1) * size;
        return ToUser(batch);
    }
    Chunk* first = CarveFromSlab(cache, size);
    if (!first)
    {
        // The rest of the old run goes back; a new one comes from the heap.
        ReleaseSlab(cache);
        if (void* p = MallocCore(kCacheRun - kWord, 0))
        {
            Chunk* c = FromUser(p);
            if (c->size & kIsLarge)
                FreeCore(p);   // a large-block threshold set below the run's size
            else
                cache->slab = c;
        }
        first = CarveFromSlab(cache, size);
        if (!first)
            return CacheMallocFromHeap(cache, size);   // no run to be had: chunk by chunk
    }
    // Half a list more from the same run, next to each other and to no other thread's.
    for (uint32_t i = 1; i < cache->limit[cls] / 2u; ++i)
    {
        // With a limit of 32 this loop adds up to 15 chunks, 16 together with the one returned.
        Chunk* c = CarveFromSlab(cache, size);
        if (!c)
            break;
        c->fd = cache->head[cls];
        cache->head[cls] = c;
        ++cache->count[cls];
        cache->bytes += size;
    }
    return ToUser(first);
}

// Cuts from the front of the run, and returns null if the run could not give the chunk and still
// leave a whole one behind. Cut into 1,280-byte chunks, 65,536 bytes give 51 and leave 256, which
// ReleaseSlab hands back. The whole run counts as in use, so the flag in the chunk behind it needs
// no change.
GeneralAllocator::Chunk* GeneralAllocator::CarveFromSlab(ThreadCache* cache, size_t size)
{
    Chunk* c = cache->slab;
    if (!c)
        return nullptr;
    const size_t have = SizeOf(c);
    if (have == size)
    {
        cache->slab = nullptr;
        return c;
    }
    if (have < size + kMinChunk)
        return nullptr;
    Chunk* rest = At(c, ptrdiff_t(size));
    SetHead(rest, (have - size) | kPrevInUse);
    SetHead(c, size | PrevBit(c));
    cache->slab = rest;
    return c;
}

void* GeneralAllocator::CacheMallocFromHeap(ThreadCache* cache, size_t size)
{
    void* first = MallocCore(size - kWord, 0);
    if (!first)
        return nullptr;
    // Half a list more, taken under the same lock.
    for (uint32_t i = 1; i < cache->limit[CacheClass(size)] / 2u; ++i)
    {
        void* p = MallocCore(size - kWord, 0);
        if (!p)
            break;
        Chunk* c = FromUser(p);
        // A chunk comes out larger than asked for when the rest was too small to split off, so its
        // real size picks the list. One that matches no class is freed, and the stocking ends. The
        // first chunk needs no such check, since Free judges it by its size later.
        const size_t got = SizeOf(c);
        const unsigned k = got <= kCacheMax ? CacheClass(got) : 0;
        if ((c->size & kIsLarge) || got > kCacheMax || CacheClassSize(k) != got)
        {
            FreeCore(p);
            break;
        }
        c->fd = cache->head[k];
        cache->head[k] = c;
        ++cache->count[k];
        cache->bytes += got;
    }
    return first;
}

void GeneralAllocator::ReleaseSlab(ThreadCache* cache)
{
    if (cache->slab)
        FreeCore(ToUser(cache->slab));
    cache->slab = nullptr;
}

// Brings a list down to keep chunks. Sharing moves the surplus in one piece and leaves it in use
// to the heap, ready for any thread's refill. Without sharing, or when the shared lists would pass
// 4 MB, the chunks are freed one by one and can merge. Needs the lock.
void GeneralAllocator::CacheDrain(ThreadCache* cache, unsigned cls, uint32_t keep, bool share)
{
    if (cache->count[cls] <= keep)
        return;
    const size_t size = CacheClassSize(cls);
    const uint32_t n = cache->count[cls] - keep;
    if (share && mSharedBytes + n * size <= kSharedBudget)
    {
        // The n most recently freed chunks, as they are, onto the class's shared list.
        Chunk* first = cache->head[cls];
        Chunk* last = first;
        for (uint32_t i = 1; i < n; ++i)
            last = last->fd;
        cache->head[cls] = last->fd;
        cache->count[cls] = keep;
        cache->bytes -= n * size;
        last->fd = nullptr;
        first->bk = mShared[cls];
        SetBatchCount(first, size, n);
        mShared[cls] = first;
        mSharedBytes += n * size;
        return;
    }
    while (cache->count[cls] > keep)
    {
        Chunk* c = cache->head[cls];
        cache->head[cls] = c->fd;
        --cache->count[cls];
        cache->bytes -= SizeOf(c);
        FreeCore(ToUser(c));
    }
}

// Empties the cache into the heap and takes it off the heap's list; the caller holds the lock. The
// counts move to the heap first, so GetStats still includes them when the thread is gone.
void GeneralAllocator::DetachCache(ThreadCache* cache)
{
    for (unsigned k = 0; k < kCacheClasses; ++k)
        CacheDrain(cache, k, 0, false);
    ReleaseSlab(cache);
    mMallocCount += cache->mallocCount.load(std::memory_order_relaxed);
    mFreeCount += cache->freeCount.load(std::memory_order_relaxed);
    if (cache->prev)
        cache->prev->next = cache->next;
    else
        mCaches = cache->next;
    if (cache->next)
        cache->next->prev = cache->prev;
    cache->heap = nullptr;
}

// Empties the calling thread's cache, which stays attached, and frees the shared batches. Caches
// of other threads are left alone. A thread without a cache of this heap returns at once, and the
// shared batches then stay too.
void GeneralAllocator::FlushThreadCache()
{
    ThreadCache* cache = tCache;
    if (!cache || cache->heap != this)
        return;
    cLockGuard guard(*this);
    if (cache->heap != this)
        return;
    for (unsigned k = 0; k < kCacheClasses; ++k)
        CacheDrain(cache, k, 0, false);
    ReleaseSlab(cache);
    // The batches other threads drained go back too.
    for (unsigned k = 0; k < kCacheClasses; ++k)
    {
        const size_t size = CacheClassSize(k);
        while (Chunk* batch = mShared[k])
        {
            mShared[k] = batch->bk;
            mSharedBytes -= BatchCount(batch, size) * size;
            for (Chunk* c = batch; c;)
            {
                // Freeing overwrites the links, so the next chunk is read first. For the same
                // reason the link to the next batch and the count are read above, before the first
                // chunk goes.
                Chunk* next = c->fd;
                FreeCore(ToUser(c));
                c = next;
            }
        }
    }
}

// Runs when the thread ends. With tCacheReleased set, AttachThreadCache makes no new cache, so
// blocks freed by destructors that run later in this thread take the locked path.
void GeneralAllocator::ReleaseThreadCache(ThreadCache* cache)
{
    if (GeneralAllocator* heap = cache->heap)
    {
        cLockGuard guard(*heap);
        // A shutdown may have cleared the link while this thread waited for the lock; there is
        // nothing to give back then.
        if (cache->heap == heap)
            heap->DetachCache(cache);
    }
    tCache = nullptr;
    tCacheReleased = true;
    cache->~ThreadCache();
    std::free(cache);
}
