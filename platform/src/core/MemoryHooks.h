#pragma once
// The process-wide memory hooks through which all TzWare memory is obtained. Two sets of
// three cells: a plain set and an aligned set. Each set is installed by its first user
// (a static guard object) and cleared by its last.

#include <cstddef>
#include <cstdint>

namespace tz::core {

using AllocHook = void* (*)(size_t size);
using ReallocHook = void* (*)(void* pointer, size_t size);
using FreeHook = void (*)(void* pointer);
using AlignedAllocHook = void* (*)(size_t size, size_t alignment);
using AlignedReallocHook = void* (*)(void* pointer, size_t size, size_t alignment);
using AlignedFreeHook = void (*)(void* pointer);

// Use counters of the two sets.
void AcquireMemoryHooks();
void ReleaseMemoryHooks();
void AcquireAlignedMemoryHooks();
void ReleaseAlignedMemoryHooks();

// The cells (null outside an acquire/release span).
AllocHook GetAllocHook();
ReallocHook GetReallocHook();
FreeHook GetFreeHook();
AlignedAllocHook GetAlignedAllocHook();
AlignedReallocHook GetAlignedReallocHook();
AlignedFreeHook GetAlignedFreeHook();

// Setters: store the function unchecked.
void SetAllocHook(AllocHook hook);
void SetReallocHook(ReallocHook hook);
void SetFreeHook(FreeHook hook);
void SetAlignedAllocHook(AlignedAllocHook hook);
void SetAlignedReallocHook(AlignedReallocHook hook);
void SetAlignedFreeHook(AlignedFreeHook hook);

// The run-time library's aligned functions installed by the first acquire of the aligned
// set: posix_memalign with a reallocate that knows the old block's size.
void* SystemAlignedAlloc(size_t size, size_t alignment);
void* SystemAlignedRealloc(void* pointer, size_t size, size_t alignment);
void SystemAlignedFree(void* pointer);

// Static guards: one per unit of code that uses a hook set.
struct MemoryHooksUse
{
    MemoryHooksUse() { AcquireMemoryHooks(); }
    ~MemoryHooksUse() { ReleaseMemoryHooks(); }
    MemoryHooksUse(const MemoryHooksUse&) = delete;
    MemoryHooksUse& operator=(const MemoryHooksUse&) = delete;
};
struct AlignedMemoryHooksUse
{
    AlignedMemoryHooksUse() { AcquireAlignedMemoryHooks(); }
    ~AlignedMemoryHooksUse() { ReleaseAlignedMemoryHooks(); }
    AlignedMemoryHooksUse(const AlignedMemoryHooksUse&) = delete;
    AlignedMemoryHooksUse& operator=(const AlignedMemoryHooksUse&) = delete;
};

} // namespace tz::core
