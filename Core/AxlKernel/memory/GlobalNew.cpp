// The global allocator and the tagged allocation functions. The program-wide operator new and
// delete and the tagged forms of new[] are in GlobalNewOperators.cpp, which every program links
// (see the folder's CMakeLists).

#include "Core/AxlKernel/memory/GlobalNew.h"

#include "Core/AxlKernel/memory/GeneralAllocator.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#if defined(QM_SYSTEM_HEAP) && QM_SYSTEM_HEAP
#define QM_USE_SYSTEM_HEAP 1
#else
#define QM_USE_SYSTEM_HEAP 0
#endif

namespace Zo {
namespace {

// The record comes from the process heap, never from the allocator it holds.
struct cAllocatorRecord : GlobalAllocatorRecordHeader
{
    GeneralAllocator mAllocator{nullptr, 0, true, false, nullptr, nullptr};
};

StdC::OSGlobal* CreateAllocatorRecord()
{
    constexpr size_t align = std::max<size_t>(16, alignof(cAllocatorRecord));
    void* mem = std::aligned_alloc(align, (sizeof(cAllocatorRecord) + align - 1) & ~(align - 1));
    if (!mem)
        return nullptr;
    cAllocatorRecord* record = new (mem) cAllocatorRecord();
    record->mVersion = kGlobalAllocatorVersion;
    record->mFlag = 0;
    // Every thread of the program allocates here: small blocks go through per-thread caches.
    record->mAllocator.SetOption(GeneralAllocator::kOptionThreadCache, 1);
    return record;
}

// Constant-initialised: usable before any static constructor has run.
std::atomic<GeneralAllocator*> gGlobalAllocator{nullptr};
std::mutex gGlobalLock;
bool gGlobalRefused = false;

// Created at start-up even when nothing allocates before main.
[[maybe_unused]] const bool gGlobalAtStartUp = GetGlobalAllocator() != nullptr;

#if QM_USE_SYSTEM_HEAP
// The table's own nodes come straight from malloc: it is consulted inside operator delete.
template <class T>
struct tMallocAllocator
{
    using value_type = T;
    tMallocAllocator() = default;
    template <class U>
    tMallocAllocator(const tMallocAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        void* p = std::malloc(n * sizeof(T));
        if (!p)
            ReportAllocationFailure(n * sizeof(T), "GlobalNew/OffsetBlocks");
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <class U>
    bool operator==(const tMallocAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Blocks with an alignment offset are not where malloc put them: remember their bases.
struct cOffsetBlocks
{
    struct Entry
    {
        void* base;
        size_t size;
    };
    std::mutex lock;
    std::map<void*, Entry, std::less<void*>, tMallocAllocator<std::pair<void* const, Entry>>> blocks;
    std::atomic<size_t> count{0};
};

cOffsetBlocks& OffsetBlocks()
{
    static cOffsetBlocks* table = new (std::malloc(sizeof(cOffsetBlocks))) cOffsetBlocks();   // never destroyed
    return *table;
}

// Set while this thread holds the table's lock. The table's malloc may be an interposed one
// (a heap profiler's) that frees its own blocks through operator delete: such a free never
// names an offset block and must not wait for the lock this thread already holds.
thread_local bool tInOffsetTable = false;

struct cOffsetTableLock
{
    explicit cOffsetTableLock(cOffsetBlocks& t) : guard(t.lock) { tInOffsetTable = true; }
    ~cOffsetTableLock() { tInOffsetTable = false; }
    std::lock_guard<std::mutex> guard;
};

bool TakeOffsetBlock(void* p, cOffsetBlocks::Entry& entry)
{
    cOffsetBlocks& t = OffsetBlocks();
    if (tInOffsetTable || t.count.load(std::memory_order_acquire) == 0)
        return false;
    cOffsetTableLock guard(t);
    auto it = t.blocks.find(p);
    if (it == t.blocks.end())
        return false;
    entry = it->second;
    t.blocks.erase(it);
    t.count.fetch_sub(1);
    return true;
}

void* SystemAlloc(size_t size, size_t alignment, size_t offset)
{
    if (size > GeneralAllocator::kMaxRequest || alignment > (size_t(1) << 40) || offset > GeneralAllocator::kMaxRequest)
        return nullptr;
    const size_t n = std::max<size_t>(size, 1);
    if (alignment <= alignof(std::max_align_t) && offset == 0)
        return std::malloc(n);
    alignment = std::bit_ceil(std::max<size_t>(alignment, alignof(std::max_align_t)));
    const size_t shift = (alignment - offset % alignment) % alignment;
    const size_t total = (n + shift + alignment - 1) & ~(alignment - 1);
    char* base = static_cast<char*>(std::aligned_alloc(alignment, total));
    if (!base || shift == 0)
        return base;
    cOffsetBlocks& t = OffsetBlocks();
    cOffsetTableLock guard(t);
    t.blocks[base + shift] = {base, size};
    t.count.fetch_add(1);
    return base + shift;
}

void SystemFree(void* p)
{
    cOffsetBlocks::Entry entry;
    std::free(TakeOffsetBlock(p, entry) ? entry.base : p);
}

void* SystemRealloc(void* p, size_t size)
{
    if (size > GeneralAllocator::kMaxRequest)
        return nullptr;
    cOffsetBlocks::Entry entry;
    if (p && TakeOffsetBlock(p, entry))
    {
        void* q = std::malloc(std::max<size_t>(size, 1));
        if (!q)
        {
            cOffsetBlocks& t = OffsetBlocks();
            cOffsetTableLock guard(t);
            t.blocks[p] = entry;
            t.count.fetch_add(1);
            return nullptr;
        }
        std::memcpy(q, p, std::min(size, entry.size));
        std::free(entry.base);
        return q;
    }
    return std::realloc(p, std::max<size_t>(size, 1));
}
#endif

} // namespace

GeneralAllocator* GlobalAllocatorFromRecord(StdC::OSGlobal* record)
{
    auto* header = static_cast<GlobalAllocatorRecordHeader*>(record);
    if (!header || header->mVersion != kGlobalAllocatorVersion || header->mFlag != 0)
        return nullptr;
    return &static_cast<cAllocatorRecord*>(header)->mAllocator;
}

// The module takes one reference on the record and keeps it for the life of the process:
// static destructors, atexit handlers and other threads may free memory until the very end,
// so the allocator is never shut down at exit; the system takes its memory back.
GeneralAllocator* GetGlobalAllocator()
{
    if (GeneralAllocator* a = gGlobalAllocator.load(std::memory_order_acquire))
        return a;
    std::lock_guard<std::mutex> guard(gGlobalLock);
    if (GeneralAllocator* a = gGlobalAllocator.load(std::memory_order_relaxed))
        return a;
    if (gGlobalRefused)
        return nullptr;
    StdC::OSGlobal* record = StdC::GetOSGlobal(kGlobalAllocatorId, CreateAllocatorRecord);
    if (!record)
        return nullptr;
    GeneralAllocator* a = GlobalAllocatorFromRecord(record);
    if (!a)
    {
        gGlobalRefused = true;
        StdC::ReleaseOSGlobal(record);
        return nullptr;
    }
    gGlobalAllocator.store(a, std::memory_order_release);
    return a;
}

void* TaggedAlloc(size_t size, const char* /*tag*/, int flags)
{
#if QM_USE_SYSTEM_HEAP
    (void)flags;
    return SystemAlloc(size, 0, 0);
#else
    GeneralAllocator* a = GetGlobalAllocator();
    return a ? a->Malloc(size, flags) : nullptr;
#endif
}

void* TaggedAllocAligned(size_t size, size_t alignment, size_t alignmentOffset, const char* /*tag*/, int flags)
{
#if QM_USE_SYSTEM_HEAP
    (void)flags;
    return SystemAlloc(size, alignment, alignmentOffset);
#else
    GeneralAllocator* a = GetGlobalAllocator();
    return a ? a->MallocAligned(size, alignment, alignmentOffset, flags) : nullptr;
#endif
}

void* TaggedRealloc(void* p, size_t size, const char* /*tag*/, int flags)
{
#if QM_USE_SYSTEM_HEAP
    (void)flags;
    return SystemRealloc(p, size);
#else
    GeneralAllocator* a = GetGlobalAllocator();
    return a ? a->Realloc(p, size, flags) : nullptr;
#endif
}

void TaggedFree(void* p)
{
    if (!p)
        return;
#if QM_USE_SYSTEM_HEAP
    SystemFree(p);
#else
    if (GeneralAllocator* a = GetGlobalAllocator())
        a->Free(p);
#endif
}

void* AllocateOrDie(GeneralAllocator& heap, size_t size, size_t alignment, size_t alignmentOffset,
                    const char* tag, int flags)
{
    void* p = heap.MallocAligned(size, alignment, alignmentOffset, flags);
    if (!p)
        ReportAllocationFailure(size, tag);
    return p;
}

void ReportAllocationFailure(size_t size, const char* tag)
{
    // No allocation here: the message is formatted on the stack and written directly.
    char text[512];
    const int n = std::snprintf(text, sizeof text, "Quillmoor: out of memory: cannot allocate %zu bytes for \"%s\"\n",
                                size, tag ? tag : kUntagged);
    if (n > 0)
    {
        const ssize_t written = write(STDERR_FILENO, text, std::min(size_t(n), sizeof text - 1));
        (void)written;
    }
    std::abort();
}

} // namespace Zo
