#pragma once
// Loads an arena image: checks it, takes it live in the blocks it was read into, then
// fixes its objects up one per step (and releases them again when one fails).

#include "platform/src/core/ArenaContext.h"

#include <cstddef>

namespace tz::core {

class ArenaIdTable;

class ArenaLoader
{
public:
    // The blocks an image needs (its header's layout), after checking the header: false
    // for data too short, a wrong magic or an impossible layout.
    static bool ReadRequirement(const void* data, size_t size, MemoryRequirement* requirement);
    // Allocates the image's blocks through allocator and copies the main part into block
    // 0 and the disposable data into block 1. False (nothing allocated) when the data is
    // not a whole image.
    static bool Prepare(const void* data, size_t size, IAllocator* allocator, MemoryBlocks* blocks);

    // Starts loading the image read into blocks.blocks[0] (mainSize bytes). Every offset,
    // count, type and reference is checked against the blocks first; a bad image is
    // refused (0, *result = 0) without a byte outside the blocks being touched. table is
    // where external arenas are found (null: the core's table).
    static int Begin(ArenaContext* context, const MemoryBlocks& blocks, size_t mainSize, int* result,
                     ArenaIdTable* table = nullptr);
    static int FixupStep(ArenaContext* context);
    static int ReleaseStep(ArenaContext* context);

private:
    // The blocks of kinds 2 and 3 (allocated, not stored) are no larger than their
    // entries need and within the arena's limit.
    static bool UnstoredBlocksBounded(const uint8_t* image, const MemoryRequirement& requirement);
    static bool Validate(const uint8_t* image, size_t mainSize, const MemoryBlocks& blocks);
};

} // namespace tz::core
