#pragma once
// The patch engine's three allocation entry points. Every allocation of the engine passes
// through them to one allocator object (the System's; the program's default core allocator
// until one is installed), carrying a tag such as "ZoPd/t_class".

#include <cstddef>

namespace Zo {
class ICoreAllocator;
}

namespace ZoPd {

// Installs the engine's allocator (null: the default core allocator); returns the previous one.
Zo::ICoreAllocator* SetPdAllocator(Zo::ICoreAllocator* allocator);
Zo::ICoreAllocator* GetPdAllocator();

// size zero-filled bytes (a size of 0 is taken as 1); null when the allocator fails.
void* PdAlloc(size_t size, const char* tag);
// Gives a block back (null is ignored); size is not used.
void PdFree(void* block, size_t size);
// Equal sizes return the block itself. Otherwise newSize zero-filled bytes receive the first
// min(oldSize, newSize) bytes and the old block is freed. A failed allocation returns null and
// leaves the old block untouched (sizes of 0 are taken as 1).
void* PdRealloc(void* block, size_t oldSize, size_t newSize, const char* tag);

} // namespace ZoPd
