/*
 * Creates an arena without objects in local storage, lets the platform's writer turn it into bytes
 * and returns them as a vector that no longer depends on the arena. The result is empty when the
 * arena cannot be created or the writer does not begin.
 */
#pragma once
// Arena images for the texture tests.

#include "graphics/core/textures/ObjectArenaResource.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/ArenaWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// An arena image with no objects, written by the platform core's writer.
inline std::vector<uint8_t> EmptyArenaImage()
{
    EXPECT_TRUE(EnsureArenaCoreStarted());
    const uint32_t manifestSize = tz::core::Arena::ManifestSize(tz::core::kBuiltInTypes, tz::core::kBuiltInArenas);
    // Words rather than bytes keep the header and manifest aligned to four; 16 spare words follow
    // them.
    std::vector<uint32_t> storage((tz::core::kArenaHeaderSize + manifestSize) / 4 + 16);
    uint8_t* manifest = reinterpret_cast<uint8_t*>(storage.data()) + tz::core::kArenaHeaderSize;
    EXPECT_TRUE(tz::core::Arena::BuildManifest(manifest, 0, nullptr, 0, nullptr));
    tz::core::MemoryBlocks blocks;
    blocks.blocks[0] = storage.data();
    tz::core::ArenaIdTable::Slot slots[4];
    tz::core::ArenaIdTable table;
    table.Init(slots, 4);
    tz::core::Arena* arena = tz::core::Arena::Create(blocks, 0, false, 0x40212002u, manifest, {}, &table);
    std::vector<uint8_t> image;
    if (!arena)
        return image;
    tz::core::ArenaContext context;
    tz::core::ArenaContext::Init(&context);
    if (tz::core::ArenaWriter::Begin(&context, arena, 0)) {
        while (tz::core::ArenaWriter::LayoutStep(&context))
            ;
        auto sink = [](const void* data, uint32_t length, uint32_t filler, void* user) {
            auto* out = static_cast<std::vector<uint8_t>*>(user);
            // Each call may ask for padding, which goes in front of its data as zeros.
            out->insert(out->end(), filler, uint8_t(0));
            out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
        };
        if (tz::core::ArenaWriter::SetSinkWithUserData(&context, sink, &image) == 1)
            while (tz::core::ArenaWriter::WriteStep(&context))
                ;
    }
    // The context was begun on this arena, so it is finished before the arena is destroyed.
    tz::core::ArenaContext::Finish(&context);
    tz::core::Arena::Destroy(arena);
    return image;
}
