#pragma once
// Memory groups: one byte per allocation site. Bits 6..0 pick one of 23 allocators, bit 7
// marks temporary memory. Every allocation of a TDF, its members, jobs and descriptors goes
// through the allocator of its group; each group starts on the system heap.

#include <cstddef>
#include <cstdint>

namespace Varda {

using MemoryGroupId = uint8_t;

constexpr uint32_t kMemoryGroupCount = 23;
constexpr MemoryGroupId kMemoryGroupTemporary = 0x80;
constexpr MemoryGroupId kMemoryGroupSdk = 1;
constexpr MemoryGroupId kMemoryGroupReply = 0;
constexpr MemoryGroupId kMemoryGroupTemporaryRequest = 129;

class IVardaAllocator
{
public:
    virtual ~IVardaAllocator() = default;
    // flags is 1 for lasting memory, 0 for temporary memory.
    virtual void* Alloc(size_t size, const char* name, uint32_t flags) = 0;
    virtual void Free(void* block) = 0;
};

// Installs allocator (null: the system heap) for group id bits 6..0; returns the previous one.
IVardaAllocator* SetGroupAllocator(MemoryGroupId group, IVardaAllocator* allocator);
// Null when the allocator fails or size is 0.
void* GroupAlloc(MemoryGroupId group, size_t size);
// Null is accepted.
void GroupFree(MemoryGroupId group, void* block);

} // namespace Varda
