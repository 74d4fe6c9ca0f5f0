#pragma once
// Resource kinds of the effects system, its 64-bit resource ids (all bits set: none) and the
// elements of the resource lists that descriptions and collections fill.

#include <cstdint>

namespace Plexa
{

inline constexpr uint64_t kNoResource = ~uint64_t(0);

enum eResourceKind : uint32_t
{
    kResourceTexture = 0,
    kResourceMaterial = 1,
    kResourceModel = 2,
    kResourceSound = 3,
    kResourceBrush = 4,
    kResourceMap = 5,
    kResourceScript = 6,
    kResourceSurface = 7,
    kResourceCamera = 8,
    kResourceImage1 = 9,
    kResourceImage8 = 10,
    kResourceImage32 = 11,
    kResourceCube1 = 12,
    kResourceCube8 = 13,
    kResourceScriptMaterial = 14,
    kResourceShader = 15,
    kResourceMaterialParam = 16,
    kResourceCollection = 17,
    kResourceEffect = 19,
    kResourceKindCount = 20, // 18 is not used
};

struct ResourceListElement
{
    uint64_t mId = kNoResource;
    uint32_t mKind = 0;
};

// A place to write resource list elements: the cursor moves on and the room shrinks with
// each element written; a null cursor only counts.
struct ResourceListCursor
{
    ResourceListElement* mNext = nullptr;
    uint32_t mRoom = 0;

    // Counts one element and writes it while room is left.
    void Add(uint64_t id, uint32_t kind, uint32_t& count)
    {
        ++count;
        if (mNext && mRoom > 0) {
            *mNext++ = {id, kind};
            --mRoom;
        }
    }
};

} // namespace Plexa
