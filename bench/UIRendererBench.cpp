// A frame of UI drawing: 2,000 quads over 40 windows on 3 UI layers with 4 textures, through
// the UI quad renderer and its device (per layer the windows of that layer are begun,
// submitted and ended, as the layer manager's passes do), beside the same vertex locks, state
// changes and draws made directly on the Direct3D 9 layer. Both on the recording back end, so
// what is timed is the UI's own work and the calls it makes.
#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/windows/render/UIQuadRenderer.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "ui/controls/framework/Image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Sets up a recording device, four textures, one material per window and a single block of quad
// vertices, which all the windows share. One benchmark feeds these through the UI renderer, layer
// by layer; the other copies the vertices and makes the device calls itself. Open has to succeed
// before either loop starts, and Close takes everything down in an order that lets go of users
// before the things they use. Both report the same rate, based on 2,000 quads per iteration.
constexpr int kWindows = 40, kQuadsPerWindow = 50, kLayers = 3, kTextures = 4;

// A 64 x 64 texture of the driver (made on the device when the frame opens).
struct cTexture final : Zo::AxlWin::ITexture
{
    // The counts are constants and nothing is ever deleted through them. The texture lives as a
    // member of cUIFrame, and its raster goes away only through Drop.
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t) override { return nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return mpRaster; }
    bool Make()
    {
        // The vector counts in 64-bit elements, which gives the raster 8-byte alignment. The
        // raster is set up in this memory, so the vector must not be resized while mpRaster is in
        // use.
        mMemory.resize(tz::graphics::Raster::GetSizeRequirements().kinds[0].size + 64);
        mpRaster = tz::graphics::Raster::Init(mMemory.data(), 64, 64, 1, tz::graphics::kRasterTexture, 21);
        return mpRaster && mpRaster->Create();
    }
    void Drop()
    {
        // Make may have left the pointer null, and clearing it afterwards makes a second Drop do
        // nothing.
        if (mpRaster)
            mpRaster->Release();
        mpRaster = nullptr;
    }
    std::vector<uint64_t> mMemory;
    tz::graphics::Raster* mpRaster = nullptr;
};

struct cUIFrame
{
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    OV::UI::UIDeviceD3D9 uiDevice;
    cTexture textures[kTextures];
    Zo::AxlWin::Image images[kTextures];
    std::vector<Zo::AxlWin::Vertex2D> vertices;
    std::vector<OV::UI::UIMaterial*> materials;
    Zo::AxlWin::WinTransform transform;

    bool Open()
    {
        compat::d3d9::ResetConfig();
        // The back end is chosen before Direct3DCreate9 is called, and after the reset, which
        // would otherwise undo the choice.
        compat::d3d9::GetConfig().renderer = compat::d3d9::eRenderer::kRecord;
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 640;
        pp.BackBufferHeight = 480;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        if (!d3d || Failed(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device)))
            return false;
        // The driver needs the device before the textures below are made, since their rasters are
        // created through it.
        tz::graphics::Driver().device = device;
        if (!OV::UI::CreateUIRenderer(uiDevice))
            return false;
        for (int t = 0; t < kTextures; ++t) {
            if (!textures[t].Make())
                return false;
            images[t].SetTexture(&textures[t]);
        }
        // Every quad of a window: 4 vertices of 20 bytes.
        for (int q = 0; q < kQuadsPerWindow; ++q) {
            // Lays the 50 quads out in 5 rows of 10, each 8 pixels wide in a 10-pixel cell. Quad
            // 49 starts at 90, 40.
            const float x = float(q % 10) * 10.0f, y = float(q / 10) * 10.0f;
            const Zo::AxlWin::Vertex2D quad[4] = {{x, y, 0xFFFFFFFFu, 0, 0}, {x + 8, y, 0xFFFFFFFFu, 1, 0},
                                                  {x + 8, y + 8, 0xFFFFFFFFu, 1, 1}, {x, y + 8, 0xFFFFFFFFu, 0, 1}};
            vertices.insert(vertices.end(), quad, quad + 4);
        }
        for (int w = 0; w < kWindows; ++w) {
            OV::UI::UIMaterial* material = OV::UI::NewUIMaterial();
            material->AddRef();
            // Windows are dealt to the layers in turn: 14 go to layer 0 and 13 each to layers 1
            // and 2. The frame loop steps through the windows by the same rule.
            material->SetLayer(w % kLayers);
            materials.push_back(material);
        }
        return true;
    }
    void Close()
    {
        for (OV::UI::UIMaterial* material : materials)
            material->Release();
        OV::UI::DestroyUIRenderer();
        // The images point at the textures, so they let go before the rasters are released.
        for (Zo::AxlWin::Image& image : images)
            image.DropTexture();
        for (cTexture& texture : textures)
            texture.Drop();
        // Cleared before the device is released, so the driver is not left with a dangling
        // pointer.
        tz::graphics::Driver().device = nullptr;
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
};

// The UI's frame: per layer, each window of it submits its quads, one texture per window.
void BM_UIFrameThroughTheQuadRenderer(benchmark::State& state)
{
    cUIFrame frame;
    if (!frame.Open()) {
        state.SkipWithError("no device");
        return;
    }
    OV::UI::UIQuadRenderer* renderer = OV::UI::GetUIRenderer();
    std::vector<OV::UI::UIDrawItem> items(kQuadsPerWindow);
    OV::UI::UISubmitContext context;
    context.mpTransform = &frame.transform;
    context.mClip = {0.0f, 0.0f, 640.0f, 480.0f};
    for (auto _ : state) {
        for (int layer = 0; layer < kLayers; ++layer) {
            OV::UI::SetCurrentUILayer(layer);
            // Starting at the layer number and stepping by kLayers visits exactly the windows
            // whose material was given this layer. Layer 1 takes windows 1, 4, 7 and so on up to
            // 37.
            for (int w = layer; w < kWindows; w += kLayers) {
                // Each item is one quad, pointing at its 4 vertices in the shared block. The items
                // are refilled for every window because the image changes with it, and that is
                // timed too.
                for (int q = 0; q < kQuadsPerWindow; ++q)
                    items[size_t(q)] = {Zo::AxlWin::kPrimQuads, 4, 1, frame.vertices.data() + q * 4,
                                        &frame.images[w % kTextures]};
                renderer->Begin(frame.materials[size_t(w)]);
                renderer->Submit(context, items.data(), uint32_t(items.size()));
                renderer->End();
            }
        }
        OV::UI::SetCurrentUILayer(-1);
    }
    state.counters["quads/s"] =
        benchmark::Counter(double(state.iterations()) * kWindows * kQuadsPerWindow, benchmark::Counter::kIsRate);
    frame.Close();
}
BENCHMARK(BM_UIFrameThroughTheQuadRenderer)->Unit(benchmark::kMicrosecond);

// The same frame's device calls made by hand: per window one lock of its 200 vertices, the
// texture, the blend states and one indexed draw.
void BM_UIFrameDirectlyOnTheDevice(benchmark::State& state)
{
    cUIFrame frame;
    if (!frame.Open()) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* device = frame.device;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    device->CreateVertexBuffer(4096 * 24, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr);
    // Room for 6 indices for each of the 1,024 quads that fit in 4,096 vertices.
    device->CreateIndexBuffer(6144 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr);
    device->SetStreamSource(0, vb, 0, 24);
    device->SetIndices(ib);
    const uint32_t count = kQuadsPerWindow * 4;
    uint32_t position = 0;
    float constants[6 * 4] = {};
    for (auto _ : state) {
        for (int w = 0; w < kWindows; ++w) {
            // The buffer is used as a ring. Twenty windows of 200 vertices reach 4,000, and the
            // next would pass 4,096, so it starts again at 0. That happens twice per frame.
            if (position + count > 4096)
                position = 0;
            void* data = nullptr;
            // Discarding at position 0 gives fresh storage in place of vertices that may still be
            // in use. Elsewhere the no-overwrite flag promises to leave earlier vertices alone,
            // which holds because position only moves forward between wraps.
            vb->Lock(position * 24, count * 24, &data, position == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
            auto* out = static_cast<uint8_t*>(data);
            for (uint32_t i = 0; i < count; ++i) {
                const Zo::AxlWin::Vertex2D& v = frame.vertices[i];
                const uint32_t word = 255;
                // Widens the 20-byte source vertex to the 24-byte stride: position at 0, colour at
                // 8, an added word at 12 and texture coordinates at 16. The 8-byte copies rely on
                // each pair of floats being adjacent.
                std::memcpy(out + i * 24, &v.mX, 8);
                std::memcpy(out + i * 24 + 8, &v.mColor, 4);
                std::memcpy(out + i * 24 + 12, &word, 4);
                std::memcpy(out + i * 24 + 16, &v.mU, 8);
            }
            vb->Unlock();
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            device->SetRenderState(D3DRS_SRCBLEND, 5);
            device->SetRenderState(D3DRS_DESTBLEND, 6);
            device->SetTexture(0, frame.textures[w % kTextures].mpRaster->Texture());
            device->SetVertexShaderConstantF(8, constants, 6);
            // The base vertex moves the draw to this window's part of the ring, so indices count
            // from 0 each time. The 200 vertices make 50 quads, or 100 triangles.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, int32_t(position), 0, count, 0, count / 2);
            position += count;
        }
    }
    state.counters["quads/s"] =
        benchmark::Counter(double(state.iterations()) * kWindows * kQuadsPerWindow, benchmark::Counter::kIsRate);
    // Both buffers were created by the device, so they are released before Close gives the device
    // up.
    vb->Release();
    ib->Release();
    frame.Close();
}
BENCHMARK(BM_UIFrameDirectlyOnTheDevice)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
