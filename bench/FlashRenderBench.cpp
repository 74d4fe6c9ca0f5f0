// A frame of 1,000 textured quads of one state through the game's Flash renderer on the
// headless Direct3D 9 layer, with batching on and off, beside the same frame made directly on
// the layer: the same per-quad constants and staging, locks, uploads, binds and indexed draws.
#include "bench/BenchD3D9Device.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"
#include "ui/flash/host/renderer/FlashShaders.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

using namespace FlashKit;

namespace {

constexpr uint32_t kQuads = 1000;
// Two triangles sharing the diagonal from corner 1 to corner 2, for corners stored top left, top
// right, bottom left, bottom right.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// The bare device, without a renderer, so that the renderer's frames and the direct ones start
// from the same 640 x 480 set-up. A failed creation leaves device null, which each user checks.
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

// The body of both renderer benchmarks. Fill, vertices and indices are set once a frame and only
// the matrix changes between draws, so the quads share one state and differ in nothing but
// position.
void Frame(benchmark::State& state, bool batching)
{
    cBench b;
    // Declared after the device's holder, so it is destroyed before the device is released.
    cFlashRendererD3D9 renderer;
    if (!b.device || !renderer.SetDependentVideoMode(b.device, &b.present, 0, nullptr))
    {
        state.SkipWithError("no device");
        return;
    }
    // Only the second switch follows the argument; the others stay equal, so the two runs differ
    // by batching alone.
    const uint8_t switches[7] = {0, uint8_t(batching), 1, 0, 1, 1, 1};
    renderer.SetDrawSwitches(switches);
    cKitTexture* texture = renderer.CreateEmptyTexture();
    // A 2 x 2 checker of opaque white and transparent pixels, 8 bytes a row.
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
            // Quads of 8 x 8 fill rows of 80, exactly the 640 width. Quad 165 is in column 5 of
            // row 2, at (40, 16); the last, 999, lies at (312, 96), well inside the view.
            m.m[0][2] = float(i % 80) * 8;
            m.m[1][2] = float(i / 80) * 8;
            renderer.SetMatrix(m);
            renderer.DrawIndexedTriList(0, 0, 4, 0, 2);
        }
        renderer.EndDisplay();
    }
    // The log is cleared at the start of each frame, so this is one frame's count and not the
    // run's total.
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawIndexedPrimitive"));
    renderer.ReleaseTexture(texture);
}

void BM_FlashFrameBatched(benchmark::State& state) { Frame(state, true); }
void BM_FlashFrameUnbatched(benchmark::State& state) { Frame(state, false); }

// The same frame made directly on the layer with the renderer's programs and vertex layouts:
// each quad's clip rows from its matrix and the 640 x 480 view, its table entry (colour
// transform, texture generator, rows), its four vertices, six indices and batch bytes staged;
// each batch of up to 27 quads the constant upload, the three locked uploads, the programs,
// texture, streams and indices set and one indexed draw, as a batch of the renderer's. Unbatched,
// each quad sets its own constants (colour, transform, generators, rows) and is drawn alone.
struct cDirect
{
    // First among the members, so the device exists before the constructor's body uses it and is
    // released only after the destructor's body has let the other objects go.
    cBench b;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DVertexBuffer9* bytes = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DIndexBuffer9* quadIndices = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    IDirect3DTexture9* texture = nullptr;
    bool ok = false;

    explicit cDirect(bool batched)
    {
        const uint32_t dynamic = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
        // The chain stops at the first failure, leaving ok false and the later pointers null, a
        // state the destructor accepts. The flag picks the vertex layout and the vertex program
        // together, since the program reads the streams the layout describes.
        ok = b.device &&
             !Failed(b.device->CreateVertexBuffer(65535 * 20, dynamic, 0, D3DPOOL_DEFAULT, &vertices, nullptr)) &&
             !Failed(b.device->CreateVertexBuffer(65535 * 4, dynamic, 0, D3DPOOL_DEFAULT, &bytes, nullptr)) &&
             !Failed(b.device->CreateIndexBuffer(3 * 65536 * 2, dynamic, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices,
                                                 nullptr)) &&
             !Failed(b.device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                                 &quadIndices, nullptr)) &&
             !Failed(b.device->CreateVertexDeclaration(FlashRenderer::VertexLayout(batched ? 4 : 0), &declaration)) &&
             !Failed(b.device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)) &&
             BenchD3D9::UseShaders(b.device, FlashRenderer::kVertexPrograms[batched ? 6 : 0],
                                   FlashRenderer::kPixelPrograms[1], vs, ps);
    }
    // The batch's or the quad's binds and draw, as the renderer makes them.
    void Draw(uint32_t vertexCount, uint32_t triangles) const
    {
        // Stream 0 has a stride of 4 bytes, two 16-bit coordinates. Stream 1 isn't touched here:
        // only the batched frame uses it, and binds it before calling.
        IDirect3DDevice9* device = b.device;
        device->SetIndices(indices);
        device->SetVertexDeclaration(declaration);
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        device->SetTexture(0, texture);
        device->SetTexture(1, nullptr);
        device->SetStreamSource(0, vertices, 0, 4);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, triangles);
        // Leaving the other index buffer bound makes the SetIndices at the top of the next call a
        // real change each time. No draw reads quadIndices, so it is never filled.
        device->SetIndices(quadIndices);
    }
    ~cDirect()
    {
        if (b.device)
        {
            // Everything is unbound first, so the device no longer refers to the objects when they
            // are released below.
            b.device->SetStreamSource(0, nullptr, 0, 0);
            b.device->SetStreamSource(1, nullptr, 0, 0);
            b.device->SetIndices(nullptr);
            b.device->SetTexture(0, nullptr);
            b.device->SetVertexShader(nullptr);
            b.device->SetPixelShader(nullptr);
            b.device->SetVertexDeclaration(nullptr);
        }
        for (IUnknown9* o : std::initializer_list<IUnknown9*>{vertices, bytes, indices, quadIndices, declaration, vs,
                                                              ps, texture})
            if (o)
                o->Release();
    }
    // The rows of the quad at (x, y) in the 640 x 480 view: x' = 2 (x + tx) / 640 - 1,
    // y' = 1 - 2 (y + ty) / 480.
    static void Rows(const cRenderMatrix& m, float rows[4][4])
    {
        // For quad 165, at (40, 16), the corner (0, 0) lands at x' = 80 / 640 - 1 = -0.875 and y'
        // = 1 - 32 / 480, about 0.933. The y row is negated because the movie's y runs down and
        // clip space's runs up. The matrix's third column, the translation, goes to the row's
        // fourth.
        const float sx = 2.0f / 640, sy = 2.0f / 480;
        rows[0][0] = sx * m.m[0][0];
        rows[0][1] = sx * m.m[0][1];
        rows[0][2] = 0;
        rows[0][3] = sx * m.m[0][2] - 1.0f;
        rows[1][0] = -sy * m.m[1][0];
        rows[1][1] = -sy * m.m[1][1];
        rows[1][2] = 0;
        rows[1][3] = 1.0f - sy * m.m[1][2];
        // The last two rows give every vertex z = 0 and w = 1.
        for (int c = 0; c < 4; ++c)
        {
            rows[2][c] = 0;
            rows[3][c] = c == 3 ? 1.0f : 0.0f;
        }
    }
};

// The same grid as in Frame; the two have to stay alike for the renderer and the direct frames to
// draw the same picture.
cRenderMatrix QuadMatrix(uint32_t i)
{
    cRenderMatrix m;
    m.m[0][2] = float(i % 80) * 8;
    m.m[1][2] = float(i / 80) * 8;
    return m;
}

// Each pass stages up to 27 quads in plain memory, then uploads and draws them at once. 1,000
// quads make 37 full batches and a last one of a single quad, so 38 draws a frame.
void BM_DirectLayerFrame(benchmark::State& state)
{
    cDirect d(true);
    if (!d.ok)
    {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* device = d.b.device;
    const cVertexXY16i quad[4] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
    const cRenderMatrix identity;
    // Room for one full batch, 27 x 4 vertices of 4 bytes, allocated outside the timed loop and
    // overwritten by each batch.
    std::vector<uint8_t> staged(27 * 4 * 4), batch(27 * 4 * 4);
    std::vector<uint16_t> list(27 * 6);
    // Nine registers a quad. A full batch takes 243, which from register 12 ends at 254, within
    // the 256 of a Direct3D 9 vertex shader; a 28th quad would run past them.
    float skin[27 * 9][4];
    for (auto _ : state)
    {
        compat::d3d9::ClearCallLog();
        device->BeginScene();
        for (uint32_t done = 0; done < kQuads; done += 27)
        {
            const uint32_t n = std::min(27u, kQuads - done);
            for (uint32_t q = 0; q < n; ++q)
            {
                // The entry's layout: 0 and 1 the colour's multiply and add, 2 and 3 the texture
                // generator, 4 zero, 5 to 8 the clip rows.
                float(*entry)[4] = skin + q * 9;
                for (int c = 0; c < 4; ++c)
                {
                    entry[0][c] = 1; // the colour transform: multiply 1, add 0
                    entry[1][c] = 0;
                    entry[4][c] = 0;
                }
                for (int r = 0; r < 2; ++r)
                {
                    entry[2 + r][0] = identity.m[r][0];
                    entry[2 + r][1] = identity.m[r][1];
                    entry[2 + r][2] = 0;
                    entry[2 + r][3] = identity.m[r][2];
                }
                cDirect::Rows(QuadMatrix(done + q), entry + 5);
                std::memcpy(staged.data() + q * 16, quad, 16);
                // Indices are moved to the quad's own vertices, as the draw uses a base vertex of
                // 0: quad 2 gets 8, 9, 10, 10, 9, 11.
                for (uint32_t i = 0; i < 6; ++i)
                    list[q * 6 + i] = uint16_t(q * 4 + kQuadIndices[i]);
                // Quad 3 gets 27. The largest, 26 x 9 = 234, still fits one byte, and all four
                // vertices of a quad carry the same value so that they read the same entry.
                const uint32_t offset = q * 9; // the entry's register in the first of four bytes
                for (uint32_t v = 0; v < 4; ++v)
                    std::memcpy(batch.data() + (q * 4 + v) * 4, &offset, 4);
            }
            device->SetVertexShaderConstantF(12, &skin[0][0], n * 9);
            void* data = nullptr;
            // Discarding hands out fresh memory, so the write needn't wait for draws still using
            // the old contents. That is why each batch can start at offset 0 again.
            d.vertices->Lock(0, n * 16, &data, D3DLOCK_DISCARD);
            std::memcpy(data, staged.data(), n * 16);
            d.vertices->Unlock();
            d.bytes->Lock(0, n * 16, &data, D3DLOCK_DISCARD);
            std::memcpy(data, batch.data(), n * 16);
            d.bytes->Unlock();
            device->SetStreamSource(1, d.bytes, 0, 4);
            d.indices->Lock(0, n * 12, &data, D3DLOCK_DISCARD);
            std::memcpy(data, list.data(), n * 12);
            d.indices->Unlock();
            // Four vertices and two triangles a quad: a full batch draws 108 vertices and 54
            // triangles, the last one 4 and 2.
            d.Draw(n * 4, n * 2);
        }
        device->EndScene();
    }
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawIndexedPrimitive"));
}

// Each of the 1,000 quads gets its own constants, two locked uploads and a draw. There is no
// per-vertex entry offset, so stream 1 stays unbound.
void BM_DirectLayerFrameUnbatched(benchmark::State& state)
{
    cDirect d(false);
    if (!d.ok)
    {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice9* device = d.b.device;
    const cVertexXY16i quad[4] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
    const cRenderMatrix identity;
    for (auto _ : state)
    {
        compat::d3d9::ClearCallLog();
        device->BeginScene();
        for (uint32_t q = 0; q < kQuads; ++q)
        {
            const float colour[4] = {1, 1, 1, 1};
            const float transform[2][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}};
            float gen[2][4];
            for (int r = 0; r < 2; ++r)
            {
                // The translation moves to the fourth column, as in the batched entry, with a zero
                // in the third.
                const float row[4] = {identity.m[r][0], identity.m[r][1], 0, identity.m[r][2]};
                std::memcpy(gen[r], row, 16);
            }
            // All zero, as Draw binds no texture to the second stage.
            const float gen1[2][4] = {};
            float rows[4][4];
            cDirect::Rows(QuadMatrix(q), rows);
            // The five ranges adjoin and fill registers 1 to 11, just below the batched table's
            // start at 12. They stay separate calls because the number of calls is part of the
            // cost being timed.
            device->SetVertexShaderConstantF(1, colour, 1);
            device->SetVertexShaderConstantF(2, &transform[0][0], 2);
            device->SetVertexShaderConstantF(4, &gen[0][0], 2);
            device->SetVertexShaderConstantF(6, &gen1[0][0], 2);
            device->SetVertexShaderConstantF(8, &rows[0][0], 4);
            void* data = nullptr;
            d.vertices->Lock(0, 16, &data, D3DLOCK_DISCARD);
            std::memcpy(data, quad, 16);
            d.vertices->Unlock();
            d.indices->Lock(0, 12, &data, D3DLOCK_DISCARD);
            // The indices go in unchanged: each quad's vertices start at 0 of a discarded buffer.
            std::memcpy(data, kQuadIndices, 12);
            d.indices->Unlock();
            d.Draw(4, 2);
        }
        device->EndScene();
    }
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawIndexedPrimitive"));
}

} // namespace

// Frame times are printed in microseconds for all four, so the rows compare directly.
BENCHMARK(BM_FlashFrameBatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlashFrameUnbatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectLayerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectLayerFrameUnbatched)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
