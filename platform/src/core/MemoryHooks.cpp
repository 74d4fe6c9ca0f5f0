/*
 * Holds two independent sets of memory function pointers, each with a use counter. The first
 * acquire of a set installs the default functions and the last release clears them; the getters
 * and setters reach the cells directly, without touching the counters.
 */
#include "platform/src/core/MemoryHooks.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace tz::core {

namespace {
// Constant-initialised, so the counters are valid during static construction.
int sPlainUses = 0;
int sAlignedUses = 0;
AllocHook sAlloc = nullptr;
ReallocHook sRealloc = nullptr;
FreeHook sFree = nullptr;
AlignedAllocHook sAlignedAlloc = nullptr;
AlignedReallocHook sAlignedRealloc = nullptr;
AlignedFreeHook sAlignedFree = nullptr;

void* PlainAlloc(size_t size) { return std::malloc(size); }
void* PlainRealloc(void* p, size_t size) { return std::realloc(p, size); }
void PlainFree(void* p) { std::free(p); }
} // namespace

void AcquireMemoryHooks()
{
    // Only the step from 0 to 1 installs, so a nested acquire keeps hooks placed by the setters,
    // while hooks set before the first acquire are overwritten.
    if (sPlainUses++ == 0) {
        sAlloc = PlainAlloc;
        sRealloc = PlainRealloc;
        sFree = PlainFree;
    }
}

void ReleaseMemoryHooks()
{
    // A release without a matching acquire is ignored, so the counter never goes negative.
    if (sPlainUses > 0 && --sPlainUses == 0) {
        sAlloc = nullptr;
        sRealloc = nullptr;
        sFree = nullptr;
    }
}

void AcquireAlignedMemoryHooks()
{
    if (sAlignedUses++ == 0) {
        sAlignedAlloc = SystemAlignedAlloc;
        sAlignedRealloc = SystemAlignedRealloc;
        sAlignedFree = SystemAlignedFree;
    }
}

void ReleaseAlignedMemoryHooks()
{
    if (sAlignedUses > 0 && --sAlignedUses == 0) {
        sAlignedAlloc = nullptr;
        sAlignedRealloc = nullptr;
        sAlignedFree = nullptr;
    }
}

AllocHook GetAllocHook() { return sAlloc; }
ReallocHook GetReallocHook() { return sRealloc; }
FreeHook GetFreeHook() { return sFree; }
AlignedAllocHook GetAlignedAllocHook() { return sAlignedAlloc; }
AlignedReallocHook GetAlignedReallocHook() { return sAlignedRealloc; }
AlignedFreeHook GetAlignedFreeHook() { return sAlignedFree; }

void SetAllocHook(AllocHook hook) { sAlloc = hook; }
void SetReallocHook(ReallocHook hook) { sRealloc = hook; }
void SetFreeHook(FreeHook hook) { sFree = hook; }
void SetAlignedAllocHook(AlignedAllocHook hook) { sAlignedAlloc = hook; }
void SetAlignedReallocHook(AlignedReallocHook hook) { sAlignedRealloc = hook; }
void SetAlignedFreeHook(AlignedFreeHook hook) { sAlignedFree = hook; }

void* SystemAlignedAlloc(size_t size, size_t alignment)
{
    // posix_memalign needs a power of two that is a multiple of the pointer size; smaller
    // requests, 0 included, are raised. The next test rejects the rest: 24 & 23 is 16.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    if ((alignment & (alignment - 1)) != 0)
        return nullptr;
    void* p = nullptr;
    // Asking for at least one byte gives size 0 a real block, so null means failure.
    if (posix_memalign(&p, alignment, size ? size : 1) != 0)
        return nullptr;
    return p;
}

void* SystemAlignedRealloc(void* pointer, size_t size, size_t alignment)
{
    if (!pointer)
        return SystemAlignedAlloc(size, alignment);
    // Here null means the block was freed, not that the call failed.
    if (size == 0) {
        std::free(pointer);
        return nullptr;
    }
    // Always moves to a new block, because realloc does not promise to keep a larger alignment.
    void* p = SystemAlignedAlloc(size, alignment);
    if (!p)
        return nullptr; // the old block stays valid
    // The usable size can exceed what was requested, so the copy is also limited by the new size.
    const size_t old = malloc_usable_size(pointer);
    std::memcpy(p, pointer, old < size ? old : size);
    std::free(pointer);
    return p;
}

void SystemAlignedFree(void* pointer) { std::free(pointer); }

} // namespace tz::core
