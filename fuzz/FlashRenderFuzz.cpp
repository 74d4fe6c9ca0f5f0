// Random sequences of the Flash renderer's slots on the headless Direct3D 9 device: displays,
// blend pushes and pops, mask modes, fills, vertex formats, index data and draws. Nothing may
// crash, read outside the kit's data or leave the device with a fault of the debug layer.
#include "compat/d3d9/D3D9Control.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace FlashKit;

namespace {

// Past the end of the input every read gives 0, so an operation cut short still runs, with zeros
// for its missing operands.
struct cReader
{
    const uint8_t* p;
    size_t n;
    uint8_t Byte()
    {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    // Signed sixteenths, from -8 to 7.9375: byte 24 gives 1.5 and byte 240 gives -1.
    float Small() { return float(int8_t(Byte())) / 16.0f; }
};

struct cSetup
{
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS present{};
    cFlashRendererD3D9* renderer = nullptr;
    cKitTexture* texture = nullptr;
    cSetup()
    {
        compat::d3d9::ResetConfig();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        present.BackBufferWidth = 64;
        present.BackBufferHeight = 64;
        present.BackBufferFormat = D3DFMT_A8R8G8B8;
        present.BackBufferCount = 1;
        present.SwapEffect = D3DSWAPEFFECT_DISCARD;
        present.Windowed = 1;
        present.EnableAutoDepthStencil = 1;
        present.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present, &device);
        renderer = new cFlashRendererD3D9(nullptr);
        if (!renderer->SetDependentVideoMode(device, &present, 0, nullptr))
            std::abort();
        // The one texture the draws can use. Its 2 by 2 pixels of four bytes each fill the 16-byte
        // array exactly.
        texture = renderer->CreateEmptyTexture();
        const uint8_t pixels[16] = {};
        renderer->InitTexture(texture, 2, 2, pixels, 8, false);
    }
};

cSetup& Setup()
{
    // Made on the first input and never deleted, so the device and renderer serve every later
    // input and keep whatever state the last one left.
    static cSetup* setup = new cSetup;
    return *setup;
}

// These arrays are global because one operation hands them to the renderer and a later one draws
// from them, so they must outlive the case that fills them. The sizes cover the largest counts
// read below: 255 vertices of 12 bytes, 768 indices and 64 bitmaps.
uint8_t gVertices[256 * 12];
uint16_t gIndices[768];
cBitmapDesc gBitmaps[64];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cSetup& s = Setup();
    cFlashRendererD3D9& r = *s.renderer;
    compat::d3d9::ClearCallLog();
    // Faults are cleared so that this input answers only for its own.
    compat::d3d9::ClearFaults();
    cReader in{data, size};
    // Follows whether a display is open, so that BeginDisplay is never nested. EndDisplay is not
    // held back in the same way and may come without a display.
    bool inDisplay = false;
    while (in.n > 0)
    {
        switch (in.Byte() % 20)
        {
        case 0:
            if (!inDisplay)
            {
                // Only the top byte varies: input byte 0x80 gives 0x80102030.
                const uint32_t background = uint32_t(in.Byte()) << 24 | 0x102030;
                r.BeginDisplay(background, cDisplayTarget{64, 64, (in.Byte() & 1) != 0}, cRenderRect{0, 0, 64, 64});
                inDisplay = true;
            }
            break;
        case 1:
            r.EndDisplay();
            inDisplay = false;
            break;
        // Modes run from -2 to 253, so negative and very large ones are tried. Pushes and pops are
        // not paired: the stack may be popped when empty or left filled.
        case 2: r.PushBlendMode(int32_t(in.Byte()) - 2); break;
        case 3: r.PopBlendMode(); break;
        case 4: r.BeginSubmitMask(eMaskMode(in.Byte() % 4)); break;
        case 5: r.EndSubmitMask(); break;
        case 6: r.DisableMask(); break;
        case 7: r.FillStyleColor(uint32_t(in.Word()) << 16 | in.Word()); break;
        case 8:
        {
            cFillTexture fill;
            fill.texture = (in.Byte() & 1) ? s.texture : nullptr;
            r.FillStyleBitmap(fill);
            break;
        }
        case 9:
        {
            cFillTexture a, b;
            a.texture = s.texture;
            r.FillStyleGouraud(eGouraudFill(in.Byte() % 5), &a, (in.Byte() & 1) ? &b : nullptr);
            break;
        }
        case 10:
        {
            const uint32_t count = in.Byte();
            // When the input runs out early, the rest of the array keeps the bytes of earlier
            // operations.
            for (uint32_t i = 0; i < count * 12 && in.n > 0; ++i)
                gVertices[i] = in.Byte();
            // The pointer is null for one byte value in eight, still with the count read above.
            r.SetVertexData((in.Byte() & 7) ? gVertices : nullptr, count, eVertexFormat(in.Byte() % 5));
            break;
        }
        case 11:
        {
            // The remainder of 769 allows 0 to 768, so a full array is possible but never
            // exceeded.
            const uint32_t count = in.Word() % 769;
            // Indices stay below 64 but are not tied to the vertex count, so they may point past
            // the vertices set.
            for (uint32_t i = 0; i < count && in.n > 0; ++i)
                gIndices[i] = uint16_t(in.Byte() % 64);
            r.SetIndexData(gIndices, count, eIndexFormat(in.Byte() % 3));
            break;
        }
        case 12:
        {
            // The base runs from -128 to 127, so a draw may start before the first vertex. The
            // counts are not limited to the data set either; the renderer has to check them.
            const int32_t base = int32_t(int8_t(in.Byte()));
            const uint32_t minVertex = in.Byte(), vertices = in.Word(), start = in.Word(), triangles = in.Word();
            r.DrawIndexedTriList(base, minVertex, vertices, start, triangles);
            break;
        }
        case 13:
        {
            const int32_t base = int32_t(int8_t(in.Byte()));
            r.DrawLineStrip(base, in.Word());
            break;
        }
        case 14:
        {
            const uint32_t count = in.Byte() % 65;
            for (uint32_t i = 0; i < count; ++i)
                gBitmaps[i] = cBitmapDesc{{in.Small(), in.Small(), in.Small(), in.Small()}, {0, 0, 1, 1}, 0xFFFFFFFF};
            const uint32_t start = in.Byte() % 65;
            // The count is what remains after start: 10 bitmaps from 4 gives 6. A start past the
            // end gives 0, as the unsigned subtraction would wrap round to a huge count.
            r.DrawBitmaps(gBitmaps, start, start > count ? 0 : count - start, (in.Byte() & 1) ? s.texture : nullptr,
                          cRenderMatrix{});
            break;
        }
        case 15:
        {
            uint8_t switches[7];
            const uint8_t bits = in.Byte();
            // One bit for each switch, lowest first: 5 turns on switches 0 and 2. The top bit is
            // ignored.
            for (int i = 0; i < 7; ++i)
                switches[i] = bits >> i & 1;
            r.SetDrawSwitches(switches);
            break;
        }
        case 16:
        {
            cRenderMatrix m;
            for (auto& row : m.m)
                for (float& v : row)
                    v = in.Small();
            r.SetMatrix(m);
            break;
        }
        case 17:
        {
            cColorTransform cx;
            for (int i = 0; i < 4; ++i)
                cx.mMultiply[i] = in.Small(), cx.mAdd[i] = in.Small();
            r.SetColorTransform(cx);
            break;
        }
        case 18:
        {
            float world[16];
            for (float& v : world)
                v = in.Small();
            // The 16 values are read even when null is passed, so both choices use up the same
            // input.
            r.SetWorld3D((in.Byte() & 1) ? world : nullptr);
            break;
        }
        case 19:
        {
            // An all-zero matrix for both, the degenerate case; no input is read for it.
            float kit[16] = {};
            r.SetPerspective3D(kit);
            r.SetView3D(kit);
            break;
        }
        }
    }
    // The renderer lives on, so an open display and a 3D placement must not reach the next input.
    // This comes before the fault check, so closing the display is checked too.
    if (inDisplay)
        r.EndDisplay();
    r.SetWorld3D(nullptr);
    for (const std::string& fault : compat::d3d9::Faults())
    {
        (void)fault;
        std::abort(); // the renderer made a draw the debug layer refuses
    }
    return 0;
}
