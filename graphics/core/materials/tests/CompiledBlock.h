/*
 * Fills a one-entry description, sizes storage from it and compiles the block there, all in the
 * constructor.
 */
#pragma once
// A compiled render-state block setting one render state, in 16-byte aligned storage the
// test owns.

#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <cstdint>
#include <vector>

namespace MaterialTest {

struct cBlock
{
    cBlock(uint32_t state, uint32_t value)
    {
        // Rounds up to whole chunks: 40 bytes give 40 / 16 + 1 = 3 chunks, 48 bytes.
        mDescription.resize(tz::graphics::RenderStateDescription::GetSizeRequirements(1).kinds[0].size / 16 + 1);
        auto* d = tz::graphics::RenderStateDescription::Init(mDescription.data(), 0, 1);
        d->SetRenderState(state, value, true);
        mStorage.resize(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size / 16 + 1);
        mBlock = tz::graphics::RenderStateBlock::Compile(mStorage.data(), d);
    }
    struct alignas(16) Chunk
    {
        uint8_t bytes[16];
    };
    std::vector<Chunk> mDescription;
    std::vector<Chunk> mStorage;
    // Compiled into mStorage's buffer, so a copied cBlock would still point at the source's block.
    tz::graphics::RenderStateBlock* mBlock = nullptr;
};

} // namespace MaterialTest
