// Validates arbitrary bytes as a stored draw list: anything malformed must be refused, and
// a list that passes must be walkable (blocks, their items, render-state lists, stage
// records and geometry) without reading outside its bytes and without looping for ever.
#include "platform/src/graphics/core/device/target/dx9/DrawList.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Lists live 16-byte aligned; the copy has exactly size bytes behind it for ASan.
    void* list = std::aligned_alloc(16, (size + 15) & ~size_t(15));
    if (!list)
        return 0;
    if (size)
        std::memcpy(list, data, size);
    if (tz::graphics::ValidateDrawList(list, size))
    {
        volatile uintptr_t sink = 0;
        tz::graphics::ForEachDrawListEntry(list, [&](tz::graphics::RenderStateBlock* block,
                                                     tz::graphics::Geometry* geometry) {
            sink = sink + reinterpret_cast<uintptr_t>(block->GetShaderDataPointer(1));
            sink = sink + uintptr_t(block->HasInlineShaderData(2));
            sink = sink + reinterpret_cast<uintptr_t>(block->GetTexture(0));
            block->SetRenderState(22, 1);
            block->SetSamplerState(0, 5, 2);
            if (geometry)
                sink = sink + geometry->streamCount;
        });
        (void)sink;
    }
    std::free(list);
    return 0;
}
