// A frame of 1,000 textured quads of one state through the game's Flash renderer on the
// headless Direct3D 9 layer, with batching on and off, beside the same locks, constant uploads
// and indexed draws made directly on the layer (the batched frame's floor).
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace FlashKit;

namespace {

constexpr uint32_t kQuads = 1000;
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

struct cBench
{
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS present{};
    cBench()
    {
        compat::d3d9::ResetConfig();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        present.BackBufferWidth = 640;
        present.BackBufferHeight = 480;
        present.BackBufferFormat = D3DFMT_A8R8G8B8;
        present.BackBufferCount = 1;
        present.SwapEffect = D3DSWAPEFFECT_DISCARD;
        present.Windowed = 1;
        present.EnableAutoDepthStencil = 1;
        present.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present, &device);
    }
    ~cBench()
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
};

void Frame(benchmark::State& state, bool batching)
{
    cBench b;
    cFlashRendererD3D9 renderer;
    if (!b.device || !renderer.SetDependentVideoMode(b.device, &b.present, 0, nullptr))
    {
        state.SkipWithError("no device");
        return;
    }
    const uint8_t switches[7] = {0, uint8_t(batching), 1, 0, 1, 1, 1};
    renderer.SetDrawSwitches(switches);
    cKitTexture* texture = renderer.CreateEmptyTexture();
    const uint32_t pixels[4] = {~0u, 0, 0, ~0u};
    renderer.InitTexture(texture, 2, 2, reinterpret_cast<const uint8_t*>(pixels), 8, false);
    cFillTexture fill;
    fill.texture = texture;
    const cVertexXY16i quad[4] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
    for (auto _ : state)
    {
        compat::d3d9::ClearCallLog();
        renderer.BeginDisplay(0, cDisplayTarget{640, 480, true}, cRenderRect{0, 0, 640, 480});
        renderer.FillStyleBitmap(fill);
        renderer.SetVertexData(quad, 4, eVertexFormat::kXY16i);
        renderer.SetIndexData(kQuadIndices, 6, eIndexFormat::k16);
        for (uint32_t i = 0; i < kQuads; ++i)
        {
            cRenderMatrix m;
            m.m[0][2] = float(i % 80) * 8;
            m.m[1][2] = float(i / 80) * 8;
            renderer.SetMatrix(m);
            renderer.DrawIndexedTriList(0, 0, 4, 0, 2);
        }
        renderer.EndDisplay();
    }
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawIndexedPrimitive"));
    renderer.ReleaseTexture(texture);
}

void BM_FlashFrameBatched(benchmark::State& state) { Frame(state, true); }
void BM_FlashFrameUnbatched(benchmark::State& state) { Frame(state, false); }

// The batched frame's device work alone: 38 batches of up to 27 quads, each a locked vertex
// upload, a locked batch-byte upload, the skin constants and one indexed draw.
void BM_DirectLayerFrame(benchmark::State& state)
{
    cBench b;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DVertexBuffer9* bytes = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    const uint32_t dynamic = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    if (!b.device ||
        Failed(b.device->CreateVertexBuffer(27 * 4 * 4, dynamic, 0, D3DPOOL_DEFAULT, &vertices, nullptr)) ||
        Failed(b.device->CreateVertexBuffer(27 * 4 * 4, dynamic, 0, D3DPOOL_DEFAULT, &bytes, nullptr)) ||
        Failed(b.device->CreateIndexBuffer(27 * 6 * 2, dynamic, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr)))
    {
        state.SkipWithError("no device");
        return;
    }
    std::vector<uint8_t> staged(27 * 4 * 4), batch(27 * 4 * 4);
    std::vector<uint16_t> list(27 * 6);
    std::vector<float> skin(27 * 9 * 4, 0.5f);
    b.device->SetStreamSource(0, vertices, 0, 4);
    b.device->SetStreamSource(1, bytes, 0, 4);
    b.device->SetIndices(indices);
    for (auto _ : state)
    {
        compat::d3d9::ClearCallLog();
        b.device->BeginScene();
        for (uint32_t done = 0; done < kQuads; done += 27)
        {
            const uint32_t n = std::min(27u, kQuads - done);
            void* data = nullptr;
            vertices->Lock(0, n * 16, &data, D3DLOCK_DISCARD);
            std::memcpy(data, staged.data(), n * 16);
            vertices->Unlock();
            bytes->Lock(0, n * 16, &data, D3DLOCK_DISCARD);
            std::memcpy(data, batch.data(), n * 16);
            bytes->Unlock();
            indices->Lock(0, n * 12, &data, D3DLOCK_DISCARD);
            std::memcpy(data, list.data(), n * 12);
            indices->Unlock();
            b.device->SetVertexShaderConstantF(12, skin.data(), n * 9);
            b.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, n * 4, 0, n * 2);
        }
        b.device->EndScene();
    }
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawIndexedPrimitive"));
    b.device->SetStreamSource(0, nullptr, 0, 0);
    b.device->SetStreamSource(1, nullptr, 0, 0);
    b.device->SetIndices(nullptr);
    vertices->Release();
    bytes->Release();
    indices->Release();
}

} // namespace

BENCHMARK(BM_FlashFrameBatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlashFrameUnbatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectLayerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
