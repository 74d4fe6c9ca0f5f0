#pragma once
// The general allocator: a boundary-tag heap with binned free lists (in the manner of
// Doug Lea's allocator 2.7). Memory comes from the system as large reserved core blocks
// that are committed piecewise; very large requests get system blocks of their own.
//
// The chunk format lives only in memory and is laid out in native words (8 bytes here):
//   word 0  previous size (valid while the preceding chunk is free; for a large block,
//           the distance from the start of its system allocation to the chunk)
//   word 1  size | flags (bit 0 previous in use, bit 1 large block, bit 2 + top bit: in a fast list)
//   word 2,3 list links while free (user data while in use)
// The user pointer is the chunk plus two words and chunks are 16-byte aligned. A chunk in
// use also owns the previous-size word of the chunk after it, so a request of n bytes
// needs a chunk of max(4 words, (n + 1 word) rounded up to 16). An aligned request whose
// alignment offset is an odd multiple of 8 gets a user pointer 8 bytes further in.
//
// With the thread-cache option (kOptionThreadCache) each thread keeps its own short lists of
// in-use chunks of up to 32 KB in front of the heap: Malloc and Free with flags 0 are served
// from them without the lock. Chunks of up to 1 KB are cached at their own size; larger
// requests are rounded up to one of four sizes per power of two so that cached chunks fit
// any request of their class. An empty list is refilled with half a list at once, in one
// short turn of the lock: a batch another thread left with the heap if there is one, else
// chunks cut from the thread's run, one in-use chunk of 64 KB it takes from the heap, so
// that a thread's chunks lie beside each other and not beside other threads'. A list grown
// past its limit leaves half as one batch with the heap (up to 4 MB of batches in all, then
// chunk by chunk into the heap), and its limit doubles (from 8-32 chunks up to 128 chunks or
// 256 KB), so that a class a thread keeps using seldom goes to the heap and its chunks stay
// with that thread; a thread holding more than 4 MB gives half of every list back and its
// limits start again. A cached chunk, a batch and a run are in use as far as the heap is
// concerned (layout and tags untouched); a thread's lists and run go back to the heap at
// thread exit and on FlushThreadCache, which also gives back the batches left with the
// heap. Statistics count the cached allocations and frees too.
//
// A freed large block's mapping is kept for reuse, most recent first, up to a bound of
// blocks and bytes (kOptionKeptLargeBlocks, kOptionKeptLargeBytes; 16 blocks and 32 MB by
// default, 0 keeps none): a large request takes the smallest kept mapping that holds it and
// is at most twice its size, so that a block freed and asked for again (a list regrown, an
// array of the same size made again) finds its pages already there. Beyond the bound the
// oldest mappings go back to the system; all of them go at Shutdown.

#include <cstddef>
#include <cstdint>

class GeneralAllocator
{
public:
    // Allocation flags.
    enum : int
    {
        kFlagHigh = 0x1,
        kFlagPlaceSearchA = 0x2,
        kFlagPlaceSearchB = 0x4,
        kFlagLargeBlock = 0x8,
        kFlagPlaceLow = 0x100,
        kFlagTopFirst = 0x200,
        kFlagAlignedPath = 0x400,
    };

    // Options of SetOption.
    enum : int
    {
        kOptionLock = 1,
        kOptionSystemAllocation = 3,
        kOptionCoreReserveSize = 4,
        kOptionCoreCommitIncrement = 5,
        kOptionFastLimit = 6,
        kOptionTrimThreshold = 7,
        kOptionTrimKeep = 8,
        kOptionLargeBlockThreshold = 9,
        kOptionMaxLargeBlocks = 10,
        kOptionReserveTopDown = 11,
        kOptionThreadCache = 12,   // non-zero: per-thread caches in front of the heap (default off)
        kOptionKeptLargeBlocks = 13,   // freed large mappings kept for reuse, at most (default 16)
        kOptionKeptLargeBytes = 14,    // their bytes, at most (default 32 MB)
    };

    static constexpr size_t kWord = sizeof(size_t);
    static constexpr size_t kAlignment = 2 * kWord;
    static constexpr size_t kMinChunk = 4 * kWord;
    static constexpr size_t kMaxRequest = size_t(1) << 60;
    static constexpr unsigned kCachedClasses = 83;   // size classes of the thread caches

    // Called instead of the system release for a core block that has one.
    using FreeFunction = void (*)(GeneralAllocator* allocator, void* block, size_t reservedSize, void* context);

    struct Stats
    {
        size_t coreBlocks = 0;
        size_t coreCommitted = 0;
        size_t coreReserved = 0;
        size_t largeBlocks = 0;
        size_t largeBytes = 0;
        size_t keptLargeBlocks = 0;   // freed large mappings kept for reuse
        size_t keptLargeBytes = 0;
        size_t topSize = 0;
        uint64_t mallocCount = 0;   // successful allocations
        uint64_t freeCount = 0;     // non-null frees
    };

    GeneralAllocator(void* coreMemory = nullptr, size_t coreSize = 0, bool shouldFree = true,
                     bool shouldTrim = false, FreeFunction freeFunction = nullptr, void* context = nullptr);
    ~GeneralAllocator();
    GeneralAllocator(const GeneralAllocator&) = delete;
    GeneralAllocator& operator=(const GeneralAllocator&) = delete;

    bool Init(void* coreMemory, size_t coreSize, bool shouldFree, bool shouldTrim,
              FreeFunction freeFunction, void* context);
    void Shutdown();
    bool AddCore(void* memory, size_t size, bool shouldFree, bool shouldTrim,
                 FreeFunction freeFunction, void* context);
    bool SetOption(int option, int64_t value);

    void* Malloc(size_t size, int flags = 0);
    void* MallocAligned(size_t size, size_t alignment, size_t alignmentOffset, int flags = 0);
    void* Realloc(void* p, size_t size, int flags = 0);
    void Free(void* p);

    // Bytes the caller may use at p (a pointer of this heap).
    size_t UsableSize(const void* p) const;
    // True when p is a user pointer inside one of this heap's core or large blocks.
    bool Owns(const void* p);
    Stats GetStats();
    // Walks every core block, bin and list and checks the heap's invariants.
    bool CheckConsistency();
    // Gives the calling thread's cached chunks back to the heap.
    void FlushThreadCache();
    bool IsInitialised() const { return mInitialised; }
    const char* Name() const { return mName; }

    // A heap over caller memory. Without object memory (or when it is too small) the
    // object itself is allocated under the tag "CustomHeap"; DestroyCustomHeap undoes both.
    static GeneralAllocator* CreateCustomHeap(void* objectMemory, size_t objectSize, void* coreMemory,
                                              size_t coreSize, bool shouldFree, bool shouldTrim,
                                              const char* name);
    static void DestroyCustomHeap(GeneralAllocator* heap);

    // A chunk header (see above); public so that the heap walker's helpers can name it.
    struct Chunk
    {
        size_t prevSize;
        size_t size;
        Chunk* fd;
        Chunk* bk;
    };
    struct CoreBlock;
    struct LargeTrailer;
    struct ThreadCache;
    struct ThreadCacheOwner;

private:
    class cHeapLock;
    class cLockGuard;

    void SetDefaults();
    void ResetLists();
    void* MallocCore(size_t n, int flags);
    void* MallocAlignedCore(size_t n, size_t alignment, size_t offset, int flags);
    void* ReallocCore(void* p, size_t n, int flags);
    void FreeCore(void* p);
    void FreeChunk(Chunk* c, bool mayTrim);   // coalescing free of a heap chunk
    void* SearchFree(size_t s, bool high);
    void* CarveTop(size_t s, bool high);
    void* PlaceInChunk(Chunk* c, Chunk* start, size_t need, size_t bias);
    void* LargeBlockAlloc(size_t n);
    void LargeBlockFree(Chunk* c);
    void* TakeKeptMapping(size_t total);            // null when none fits
    void KeepMapping(void* memory, size_t total);   // or gives it back beyond the bound
    void ReleaseKeptMappings(size_t blocks, size_t bytes);   // down to the bound given
    Chunk* GrowCore(size_t s);
    CoreBlock* NewCoreBlock(size_t need, bool commitAll);
    void LinkCoreBlock(CoreBlock* block);
    void ReleaseCoreBlock(CoreBlock* block);
    void MakeTop(Chunk* c);
    void UpdateFence();
    bool Qualifies(const Chunk* c, bool high) const;
    void ConsolidateFast();
    void PlaceInBin(Chunk* c);
    void InsertUnsorted(Chunk* c);
    void MarkBin(unsigned index);
    void* SplitAndReturn(Chunk* c, size_t s);
    size_t Trim(size_t keep);
    void CreateLock();
    void DeleteLock();
    Chunk* Bin(unsigned index);
    bool IsTopEmpty() const;
    ThreadCache* CacheOfThisThread();
    ThreadCache* AttachThreadCache();   // binds the thread's cache to this heap when it can
    void* CacheMalloc(ThreadCache* cache, unsigned cls);
    Chunk* CarveFromSlab(ThreadCache* cache, size_t size);           // under the lock
    void* CacheMallocFromHeap(ThreadCache* cache, size_t size);      // under the lock
    void ReleaseSlab(ThreadCache* cache);                            // under the lock
    void CacheDrain(ThreadCache* cache, unsigned cls, uint32_t keep, bool share);   // under the lock
    void DetachCache(ThreadCache* cache);                              // under the lock
    static void ReleaseThreadCache(ThreadCache* cache);   // at thread exit

    static constexpr unsigned kFastLists = 10;
    static constexpr unsigned kBins = 128;

    // Read on every Malloc and Free without the lock (atomically): a cache line of its own,
    // apart from the fields the heap writes under the lock.
    alignas(64) bool mThreadCacheOn = false;
    alignas(64) bool mInitialised = false;
    size_t mFastLimit = 0;
    bool mHaveFast = false;
    Chunk* mFast[kFastLists] = {};
    Chunk mBins[kBins] = {};   // list heads: only fd and bk are used
    uint32_t mBinMap[kBins / 32] = {};
    Chunk* mTop = nullptr;
    Chunk* mLastRemainder = nullptr;
    CoreBlock* mCoreHead = nullptr;
    char* mFence = nullptr;
    bool mMultipleCores = false;
    bool mSystemAllowed = true;
    size_t mLargeCount = 0;
    size_t mLargeBytes = 0;
    size_t mMaxLarge = 65536;
    size_t mLargeThreshold = 0x20000;
    bool mTopDown = false;
    LargeTrailer* mLargeHead = nullptr;
    LargeTrailer* mLargeTail = nullptr;
    struct KeptMapping;
    KeptMapping* mKept = nullptr;   // freed large mappings, most recent first
    size_t mKeptCount = 0;
    size_t mKeptBytes = 0;
    size_t mMaxKept = 16;
    size_t mMaxKeptBytes = size_t(32) << 20;
    size_t mTrimThreshold = 0x40000;
    size_t mTrimKeep = 0x10000;
    size_t mPageSize = 4096;
    size_t mCoreReserveSize = 0x1000000;
    size_t mCoreCommitIncrement = 0x400000;
    void* mLock = nullptr;
    alignas(16) unsigned char mLockStorage[80];
    int32_t mLockRecursion = 0;
    const char* mName = nullptr;
    bool mObjectAllocated = false;
    uint64_t mMallocCount = 0;
    uint64_t mFreeCount = 0;
    Chunk mEmptyTop = {};     // the top while the heap has no free space of its own
    ThreadCache* mCaches = nullptr;     // the threads' caches of this heap, under the lock
    Chunk* mShared[kCachedClasses] = {};   // batches drained by the caches, per class, under the lock
    size_t mSharedBytes = 0;
};
