// Loads arbitrary bytes as a TzWare arena image over a headless device, with the graphics
// driver's object types registered (rasters, buffers, declarations, geometry, draw lists,
// reference lists, render-state blocks) and one probe type: the loader must refuse
// anything that is not a sound image without touching memory outside the blocks, and a
// sound one must make every object live with what it references inside the loaded arena.
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/DrawList.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// An object type whose every word is taken for a reference and resolved.
int ProbeFixup(void* object, tz::core::ArenaContext* context)
{
    const auto* words = static_cast<const uint8_t*>(object);
    volatile uint8_t sink = 0;
    for (uint32_t at = 0; at + 4 <= context->currentSize && at < 64; at += 4) {
        uint32_t reference;
        std::memcpy(&reference, words + at, 4);
        if (auto* p = static_cast<const uint8_t*>(context->arena->Resolve(reference)))
            sink = sink + *p;
    }
    (void)sink;
    return 1;
}

constexpr uint32_t kProbeType = 0x20020;

// The device the driver's fix-ups create their resources on, made by the driver's own
// device creation.
void OpenDevice()
{
    compat::d3d9::ResetConfig();
    compat::d3dx9::Reset();
    // Room for what a small image may ask for, so that inputs stay quick.
    compat::d3d9::GetConfig().videoMemory = 64u << 20;
    if (!tz::graphics::Initialize())
        std::abort();
    tz::graphics::DeviceSettings settings{};
    settings.InitForResolution(4);
    if (!tz::graphics::CreateDevice(settings))
        std::abort();
}

bool Start()
{
    if (!tz::core::InitializeDefault())
        std::abort();
    OpenDevice();
    tz::graphics::RegisterRasterType();
    tz::graphics::RegisterBufferTypes();
    tz::graphics::RegisterVertexDeclarationType();
    tz::graphics::RegisterGeometryType();
    tz::graphics::RegisterRenderStateBlockType();
    tz::graphics::RegisterDrawListTypes();
    tz::core::TypeRecord* r = tz::core::TypeRegistry::FindOrAdd(kProbeType);
    r->Fixup = ProbeFixup;
    return true;
}

// Device objects alive between inputs, with the buffer pools (which keep what they made for
// reuse) emptied and made again: whatever a load made, its release or the arena's
// destruction must give back.
size_t LiveDeviceObjects()
{
    using namespace tz::graphics;
    DestroyDynamicVertexBuffers();
    DestroyDynamicIndexBuffers();
    DestroyVertexRangePool();
    DestroyIndexRangePool();
    if (!InitIndexRangePool() || !InitVertexRangePool() || !InitDynamicIndexBuffers() || !InitDynamicVertexBuffers())
        std::abort();
    return compat::d3d9::LiveObjectCount(Driver().device);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    static const size_t baseline = LiveDeviceObjects();
    (void)started;
    tz::core::MemoryRequirement r;
    if (!tz::core::ArenaLoader::ReadRequirement(data, size, &r))
        return 0;
    uint64_t total = 0;
    for (const auto& k : r.kinds)
        total += k.size;
    if (total > (16u << 20))
        return 0;
    tz::core::IAllocator* allocator = tz::core::GetAllocator();
    tz::core::MemoryBlocks blocks;
    if (!tz::core::ArenaLoader::Prepare(data, size, allocator, &blocks))
        return 0;
    tz::core::ArenaContext context;
    tz::core::ArenaContext::Init(&context);
    int result = 0;
    tz::core::Arena* arena = nullptr;
    if (tz::core::ArenaLoader::Begin(&context, blocks, r.kinds[0].size, &result)) {
        while (tz::core::ArenaLoader::FixupStep(&context))
            ;
        if (result == 0)
            while (tz::core::ArenaLoader::ReleaseStep(&context))
                ;
        else
            arena = context.arena;
    }
    tz::core::ArenaContext::Finish(&context);
    tz::core::Arena::Destroy(arena);
    allocator->Free(&blocks);
    if (LiveDeviceObjects() != baseline)
        std::abort(); // a device object outlived the arena that made it
    return 0;
}
