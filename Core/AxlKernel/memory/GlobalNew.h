#pragma once
// The program-wide allocation entry points. Every operator new and delete of the program,
// the tagged array forms below and the Tagged* functions go through the process-wide
// GeneralAllocator; a build with QM_SYSTEM_HEAP (the sanitizer build) sends them to the
// system heap instead. Tags, debug flags, file and line are accepted and not used.
//
// A throwing form that cannot be served ends the program with a message naming the size
// and the tag; the nothrow forms and the Tagged* functions return null.

#include "Core/AxlKernel/memory/OSGlobal.h"

#include <cstddef>
#include <cstdint>

class GeneralAllocator;

namespace Zo {

// The tag of allocations made without one.
inline constexpr const char kUntagged[] = "(untagged)";

inline constexpr uint32_t kGlobalAllocatorId = 0xEE9B7413u;
inline constexpr uint32_t kGlobalAllocatorVersion = 11100;

// Start of the global allocator's process-wide record; the allocator object follows.
struct GlobalAllocatorRecordHeader : StdC::OSGlobal
{
    uint32_t mVersion = 0;
    uint8_t mFlag = 0;
};

// The process-wide general allocator, created on first use (also during static
// initialisation). Null only when a record of another version holds its id.
GeneralAllocator* GetGlobalAllocator();

// The allocator inside a global-allocator record; null when the record is refused
// (another version, or its flag byte set).
GeneralAllocator* GlobalAllocatorFromRecord(StdC::OSGlobal* record);

void* TaggedAlloc(size_t size, const char* tag, int flags);
void* TaggedAllocAligned(size_t size, size_t alignment, size_t alignmentOffset, const char* tag, int flags);
void* TaggedRealloc(void* p, size_t size, const char* tag, int flags);
void TaggedFree(void* p);

// Allocates from 'heap' or ends the program with the failure message.
void* AllocateOrDie(GeneralAllocator& heap, size_t size, size_t alignment, size_t alignmentOffset,
                    const char* tag, int flags);
[[noreturn]] void ReportAllocationFailure(size_t size, const char* tag);

} // namespace Zo

void* operator new[](size_t size, const char* tag, int flags, unsigned debugFlags, const char* file, int line);
void* operator new[](size_t size, size_t alignment, size_t alignmentOffset, const char* tag, int flags,
                     unsigned debugFlags, const char* file, int line);
void operator delete[](void* p, const char* tag, int flags, unsigned debugFlags, const char* file, int line) noexcept;
void operator delete[](void* p, size_t alignment, size_t alignmentOffset, const char* tag, int flags,
                       unsigned debugFlags, const char* file, int line) noexcept;
