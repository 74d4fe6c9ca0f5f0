/*
 * Adds up the size and alignment needed of each memory kind, as if objects were laid out one after
 * another; unknown kinds are ignored.
 */
#include "platform/src/core/MemoryRequirement.h"

namespace tz::core {

const char* MemoryKindName(uint32_t kind)
{
    static const char* const kNames[] = {"main memory", "disposable", "uninitialized", "disposable uninitialized"};
    return kind < kMemoryKindCount ? kNames[kind] : "";
}

// Pads the end of the kind so that the next object starts aligned: size 10 with alignment 8
// becomes 16, and adding 4 bytes then gives 20.
void MemoryRequirement::Align(uint32_t kind, uint32_t alignment)
{
    if (kind >= kMemoryKindCount)
        return;
    Pair& p = kinds[kind];
    if (alignment > 1)
        p.size = RoundUp(p.size, alignment);
    // The alignment only grows, since the block must suit its strictest object.
    if (alignment > p.alignment)
        p.alignment = alignment;
}

void MemoryRequirement::Add(uint32_t kind, uint32_t size, uint32_t alignment)
{
    if (kind >= kMemoryKindCount)
        return;
    Align(kind, alignment);
    kinds[kind].size = uint32_t(kinds[kind].size + size);
}

void MemoryRequirement::AddAll(const MemoryRequirement& other)
{
    for (uint32_t k = 0; k < kMemoryKindCount; ++k)
        Add(k, other.kinds[k].size, other.kinds[k].alignment);
}

bool MemoryRequirement::operator==(const MemoryRequirement& o) const
{
    for (uint32_t k = 0; k < kMemoryKindCount; ++k)
        if (kinds[k].size != o.kinds[k].size || kinds[k].alignment != o.kinds[k].alignment)
            return false;
    return true;
}

} // namespace tz::core
