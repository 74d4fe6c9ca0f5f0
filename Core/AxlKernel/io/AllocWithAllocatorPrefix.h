#pragma once
// The stream library's own allocation with an allocator prefix: size + 8 bytes through the
// allocator's aligned Alloc (offset 8, the returned address aligned for any object), the
// allocator kept in the first word and the address after the 8-byte header returned; null
// on failure.

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Zo::IO {

void* AllocWithAllocatorPrefix(uint32_t size, const char* name, int32_t flags);
// allocator null: the stream library's default.
void* AllocWithAllocatorPrefix(uint32_t size, ICoreAllocator* allocator, const char* name);
// Frees a block of AllocWithAllocatorPrefix through the allocator in its header; null is ignored.
void FreeWithAllocatorPrefix(void* block);

} // namespace Zo::IO
