// Loaded graphics records on the headless device: a vertex declaration as it lies in loaded
// data (fixed up, finalised and released), or a raster of arbitrary size, kind and format
// (created, filled level by level, read back and released).

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace tz::graphics;

namespace {

// Opens the device on the first call only. The outcome sits in a static, so a failed open is not
// retried and every later input is skipped at once.
bool Open()
{
    static bool open = [] {
        ResetDriverState();
        compat::d3d9::GetConfig().pitchPadding = 4; // locked pitches differ from packed ones
        DriverData& d = Driver();
        d.d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d.d3d)
            return false;
        d.present = {};
        d.present.BackBufferWidth = 64;
        d.present.BackBufferHeight = 64;
        d.present.BackBufferFormat = D3DFMT_X8R8G8B8;
        d.present.EnableAutoDepthStencil = 1;
        d.present.AutoDepthStencilFormat = D3DFMT_D24S8;
        if (Failed(d.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &d.present, &d.device)))
            return false;
        RefreshDeviceInfo();
        InitStateCache();
        return true;
    }();
    return open;
}

// Reads the next T from the input and moves p past it. When fewer than sizeof(T) bytes remain, it
// gives zero and jumps to the end: with 3 bytes left, a uint32_t reads as 0 and the 3 bytes are
// dropped, so all later fields are zero too. The memcpy is needed because p may be unaligned for
// T.
template <class T>
T Take(const uint8_t*& p, const uint8_t* end)
{
    T v{};
    if (size_t(end - p) >= sizeof v) {
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
    } else {
        p = end;
    }
    return v;
}

void Declaration(const uint8_t* data, size_t size)
{
    // Words rather than bytes give the record 4-byte alignment, and the extra 8 keep zeros behind
    // short input: 5 bytes get 5 / 4 + 8 = 9 words, 36 bytes.
    std::vector<uint32_t> storage(size / 4 + 8, 0);
    std::memcpy(storage.data(), data, size);
    tz::core::ArenaContext context;
    context.currentSize = uint32_t(std::max<size_t>(size, sizeof(VertexDeclaration)));
    auto* d = reinterpret_cast<VertexDeclaration*>(storage.data());
    if (VertexDeclaration::Load(d, &context)) {
        SetVertexDeclaration(d);
        d->flags |= kDeclarationRebuild;
        d->Finalize();
        // The declaration lies inside storage, so it has to be let go before the vector frees that
        // memory.
        d->ReleaseAndForget();
    }
}

void RasterRecord(const uint8_t* p, const uint8_t* end)
{
    // The order of the Take calls is the input layout. Adding 1 turns a byte into 1 to 256, so
    // neither side is ever zero.
    const uint32_t w = Take<uint8_t>(p, end) + 1u, h = Take<uint8_t>(p, end) + 1u;
    const uint32_t levels = Take<uint8_t>(p, end) & 15;
    uint32_t flags = Take<uint32_t>(p, end) & 0x00073FFFu; // volume depth up to 7
    const uint32_t format = Take<uint32_t>(p, end);
    const uint8_t face = Take<uint8_t>(p, end) % 6;
    // The create-later flag is stripped from the input because the levels are filled straight
    // after Init.
    Raster r;
    if (!Raster::Init(&r, w, h, levels, flags & ~kRasterCreateLater, format))
        return;
    r.face = face;
    for (uint32_t level = 0; level < r.levelCount; ++level) {
        // Volume depth halves with each level but stays at least 1: 7 gives 7, 3, 1, 1. The extra
        // byte keeps the vector from being empty if a level size is 0.
        const size_t depth = (r.flags & kRasterVolume) ? std::max(1u, r.VolumeDepth() >> level) : 1;
        std::vector<uint8_t> pixels(size_t(r.GetLevelSize(level)) * depth + 1, 0x5A);
        r.SetPixels(pixels.data(), level);
        r.GetPixels(pixels.data(), level);
    }
    r.Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096 || !Open())
        return 0;
    // The low bit of the first byte picks the path and the rest is its data. A lone byte 1 gives a
    // 1 by 1 raster with levels, flags and format all zero.
    if (data[0] & 1)
        RasterRecord(data + 1, data + size);
    else
        Declaration(data + 1, size - 1);
    return 0;
}
