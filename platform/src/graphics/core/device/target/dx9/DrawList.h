#pragma once
// Stored lists of the driver's images: draw lists (render-state blocks, each optionally
// followed by a geometry), reference lists and an inert type.
//
// Draw list (type 0x2000C): a 184-byte header whose word at byte 0 is cleared at release,
// whose word at byte 4 counts the entries and whose word at byte 180 holds the end of the
// data as a byte offset from the list; entries start at byte 192 and each starts at a
// 16-byte boundary: a block, then, when bit 0x200000 of its section word is set, a
// geometry. Lists come from images, so they are validated before anything walks them.

#include <cstddef>
#include <cstdint>

namespace tz::core {
struct ArenaContext;
}

namespace tz::graphics {

inline constexpr uint32_t kDrawListType = 0x2000C;
inline constexpr uint32_t kReferenceListType = 0x2001A;
inline constexpr uint32_t kInertType = 0x20008;
inline constexpr uint32_t kDrawListHeaderSize = 184;
inline constexpr uint32_t kDrawListFirstEntry = 192;

// True when size bytes at list hold a well-formed draw list: the end inside the bytes, and
// every counted entry a valid block (with a valid geometry when marked) of nonzero size
// inside the end, no bytes left over.
bool ValidateDrawList(const void* list, size_t size);

// Calls fn(block, geometry or null) for every entry of a validated list.
template <class Fn>
void ForEachDrawListEntry(void* list, Fn fn);

int LoadDrawList(void* object, core::ArenaContext* context);
void ReleaseDrawList(void* object);
int LoadReferenceList(void* object, core::ArenaContext* context);

void RegisterDrawListTypes();

} // namespace tz::graphics

#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"

#include <cstring>

namespace tz::graphics {

template <class Fn>
void ForEachDrawListEntry(void* list, Fn fn)
{
    auto* base = static_cast<uint8_t*>(list);
    uint32_t count, end;
    std::memcpy(&count, base + 4, 4);
    std::memcpy(&end, base + 180, 4);
    uint32_t pos = kDrawListFirstEntry;
    for (uint32_t i = 0; i < count && pos < end; ++i)
    {
        auto* block = reinterpret_cast<RenderStateBlock*>(base + pos);
        pos += block->size;
        Geometry* geometry = nullptr;
        if (block->sections & kBlockHasGeometry)
        {
            geometry = reinterpret_cast<Geometry*>(base + pos);
            pos += geometry->size;
        }
        fn(block, geometry);
        pos = (pos + 15) & ~15u;
    }
}

} // namespace tz::graphics
