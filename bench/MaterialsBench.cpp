// Generated-shader selection: finding the entries of a full 512-entry cache by their 64-byte
// fragment lists, side by side with std::map lookups of the same keys. And a frame of 1,000
// textured quads drawn by a render layer through BufferDraw in 100 batches with a material,
// under cRenderer::Render, side by side with the same locks, state calls and 100 indexed draws
// made directly on the device by the layer.

#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/materials/GeneratedShader.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/draw/QuadIndexBuffer.h"
#include "graphics/core/materials/ShaderGenerator.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/DrawStatistics.h"
#include "graphics/world/IViewer.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <vector>

namespace {

// Compares two engine paths with simpler equivalents. Keys makes the fragment lists that both the
// shader cache and the std::map look up in the same order. For drawing, two render layers emit the
// same quads under the same renderer, one through BufferDraw and one through direct device calls,
// and both take their material and texture from cDrawSetup. Each frame benchmark sets up the
// renderer and device first and gives up its drawing objects before the renderer shuts down.
constexpr uint32_t kEntries = 512;

using tKey = std::array<uint16_t, Materials::kFragmentKeyLength>;

// 512 distinct lists of 3 to 9 fragment ids, ended by 0.
std::vector<tKey> Keys()
{
    std::vector<tKey> keys;
    uint32_t state = 12345;
    while (keys.size() < kEntries)
    {
        // Starts as all zeros, so the entries past the last id end the list, and comparing whole
        // arrays is the same as comparing lists.
        tKey key{};
        state = state * 1103515245u + 12345u;
        // Gives 3 to 9 ids. The first draw has 54236 in its upper bits, a multiple of 7, so the
        // first list has 3.
        const uint32_t length = 3 + (state >> 16) % 7;
        for (uint32_t i = 0; i < length; ++i)
        {
            state = state * 1103515245u + 12345u;
            // The added 1 keeps ids in 1 to 1023, because a 0 would end the list early.
            key[i] = uint16_t(1 + (state >> 16) % 1023);
        }
        bool seen = false;
        for (const tKey& k : keys)
            seen = seen || k == key;
        // A repeated list is dropped and another drawn; otherwise the cache would end up with
        // fewer than 512 entries.
        if (!seen)
            keys.push_back(key);
    }
    return keys;
}

void BM_GeneratedShaderCache(benchmark::State& state)
{
    const std::vector<tKey> keys = Keys();
    Materials::cShaderGenerator generator;
    generator.mRuntimeGeneration = false; // entries without shaders: the lookup alone
    // Set before the filling loop, so that there is room for all 512 keys and the timed lookups
    // find entries already made.
    generator.mCacheLimit = kEntries;
    Materials::cGeneratedShader object;
    for (const tKey& key : keys)
        generator.FindPixelShader(key.data(), object);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(generator.FindPixelShader(keys[i].data(), object));
        // 97 shares no factor with 512, so all entries are visited before any repeats, out of
        // insertion order: 0, 97, 194, 291, 388, 485, 70.
        i = (i + 97) % kEntries;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_GeneratedShaderCache);

void BM_StdMapReference(benchmark::State& state)
{
    const std::vector<tKey> keys = Keys();
    std::map<tKey, void*> map;
    for (const tKey& key : keys)
        map.emplace(key, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(keys[i]));
        // The same stride as in the cache benchmark, so both look up the keys in the same
        // sequence.
        i = (i + 97) % kEntries;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_StdMapReference);

constexpr uint32_t kBatches = 100;
constexpr uint32_t kQuadsPerBatch = 10;
constexpr uint32_t kFormat = 2; // "V3FC4BT2F", 24 bytes

// Fills the renderer's viewer slot without doing any work, which leaves the layer's draws as the
// main cost. The two query methods report no hit and leave their outputs untouched.
class cNullViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float[4]) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    bool GetSegmentUnderPoint(float, float, float[3], float[3]) override { return false; }
    bool SegmentIntersectsBox(const float[3], const float[3], const float[6], float&) override { return false; }
};

// Writes four corners per quad, with a vertex layout of 12 bytes of position, 4 of colour and 8 of
// texture coordinates. The stride must therefore be at least 24.
void FillQuads(void* data, uint32_t stride, uint32_t quads)
{
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint32_t v = 0; v < quads * 4; ++v)
    {
        // The low two bits of v choose the corner: v = 6 gives (0, 1). Element 3 is only a filler,
        // as the copies take elements 0 to 2 and 4 to 5.
        const float vertex[6] = {float(v & 1), float((v >> 1) & 1), 0.0f, 0.0f, float(v & 1), float((v >> 1) & 1)};
        std::memcpy(bytes + size_t(v) * stride, vertex, 12);
        const uint32_t colour = 0xFFFFFFFFu;
        std::memcpy(bytes + size_t(v) * stride + 12, &colour, 4);
        std::memcpy(bytes + size_t(v) * stride + 16, vertex + 4, 8);
    }
}

// A material whose state 0 sets a render state, and a texture raster.
struct cDrawSetup
{
    cDrawSetup()
    {
        const uint32_t size = tz::graphics::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
        // Both the description and the block live in memory supplied here, so each size is asked
        // for first. The vectors must not be resized afterwards, since the material points at the
        // compiled block.
        mDescriptionMemory.resize(size);
        auto* d = tz::graphics::RenderStateDescription::Init(mDescriptionMemory.data(), 0, 4);
        // The value 1 is D3DCULL_NONE, so the winding of the quads does not matter.
        d->SetRenderState(D3DRS_CULLMODE, 1, true);
        mBlockMemory.resize(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size);
        mMaterial.mStates[0] = tz::graphics::RenderStateBlock::Compile(mBlockMemory.data(), d);
        d->Clear();
        tz::graphics::Raster::Init(&mRaster, 64, 64, 1, tz::graphics::kRasterTexture, D3DFMT_A8R8G8B8);
    }
    ~cDrawSetup()
    {
        // Runs before the member vectors are freed, while the block's memory is still there.
        tz::graphics::RenderStateBlock::Release(mMaterial.mStates[0]);
        mRaster.Release();
    }
    std::vector<uint8_t> mDescriptionMemory, mBlockMemory;
    Materials::cMaterial mMaterial;
    tz::graphics::Raster mRaster{};
};

class cBufferDrawLayer final : public IRenderLayer
{
public:
    cBufferDrawLayer(Materials::cBufferDraw* draw, cDrawSetup* setup) : mDraw(draw), mSetup(setup) {}
    // The layer lives on the benchmark's stack, so the counts are constants and nothing is ever
    // deleted through them. It has to be removed from the renderer before it goes out of scope.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override
    {
        for (uint32_t b = 0; b < kBatches; ++b)
        {
            void* data = nullptr;
            uint32_t stride = 0;
            // A batch that cannot be locked is skipped without an error here; the draw-call check
            // after the timed loop catches it.
            if (!mDraw->LockVertices(kFormat, kQuadsPerBatch * 4, &data, &stride))
                continue;
            FillQuads(data, stride, kQuadsPerBatch);
            tz::graphics::SetTexture(0, &mSetup->mRaster);
            // Counts into the layer's own statistics, which add up over all frames.
            mDraw->DrawMaterial(Materials::kDrawQuads, &mSetup->mMaterial, &mStatistics);
        }
    }
    Materials::cBufferDraw* mDraw;
    cDrawSetup* mSetup;
    cDrawStatistics mStatistics;
};

void BM_BufferDrawFrame(benchmark::State& state)
{
    compat::d3d9::ResetConfig();
    cRenderer renderer;
    renderer.Initialize();
    renderer.CreateDevice(640, 480, false);
    cNullViewer viewer;
    renderer.SetViewer(0, &viewer);
    {
        // The inner scope destroys the layer, the buffers and the setup before the renderer is
        // shut down.
        cDrawSetup setup;
        Materials::cBufferDraw draw;
        if (!draw.Create())
            state.SkipWithError("BufferDraw could not make its buffers");
        cBufferDrawLayer layer(&draw, &setup);
        renderer.SetLayer(&layer, 0, 0);
        for (auto _ : state)
        {
            renderer.Render(0);
            // Empties the log of device calls after each frame so that it does not pile up. The
            // direct benchmark does the same, so the cost falls on both.
            compat::d3d9::ClearCallLog();
        }
        renderer.RemoveLayer(0);
        // Fifty frames, for instance, must have made 5,000 draw calls.
        if (layer.mStatistics.mDrawCalls != uint32_t(state.iterations()) * kBatches)
            state.SkipWithError("not every batch was drawn");
    }
    renderer.Shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatches * kQuadsPerBatch);
}
BENCHMARK(BM_BufferDrawFrame);

// The same work without BufferDraw: the layer locks a device vertex buffer with the same
// discard and no-overwrite flags, applies the material's state, binds the texture, flushes and
// makes one indexed draw per batch through the shared quad indices.
class cDirectLayer final : public IRenderLayer
{
public:
    // Keeps plain pointers and takes no references, so the buffers and the setup must outlive the
    // layer.
    cDirectLayer(IDirect3DVertexBuffer9* buffer, IDirect3DIndexBuffer9* quads, cDrawSetup* setup)
        : mBuffer(buffer), mQuads(quads), mSetup(setup)
    {
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Render(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override
    {
        IDirect3DDevice9* device = tz::graphics::D3DDevice();
        const uint32_t stride = 24, vertices = kQuadsPerBatch * 4;
        for (uint32_t b = 0; b < kBatches; ++b)
        {
            void* data = nullptr;
            // At the start of the buffer the old contents are discarded; further on, the lock
            // promises to leave vertices already handed to the device alone.
            const uint32_t flags = mWrite == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
            // Offsets are in bytes: the batch at vertex 80 starts at 1,920 and is 960 long. After
            // a failed lock the write position stays where it was.
            if (mBuffer->Lock(mWrite * stride, vertices * stride, &data, flags) != D3D_OK)
                continue;
            FillQuads(data, stride, kQuadsPerBatch);
            mBuffer->Unlock();
            mSetup->mMaterial.mStates[0]->Apply();
            tz::graphics::SetTexture(0, &mSetup->mRaster);
            // Comes after the material and texture calls and before the draw, so the states they
            // set are in effect for it.
            tz::graphics::FlushRenderStates();
            device->SetStreamSource(0, mBuffer, 0, stride);
            device->SetIndices(mQuads);
            // mWrite is the base vertex, which lets the shared indices count from 0 for every
            // batch. Ten quads make 20 triangles.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, int32_t(mWrite), 0, vertices, 0, kQuadsPerBatch * 2);
            // Moves on by 40 vertices, or back to 0 when another batch would not fit behind this
            // one. With room for 100, batches would start at 0, 40, 0, 40.
            mWrite = (mWrite + vertices + vertices > Materials::kBufferDrawVertices) ? 0 : mWrite + vertices;
        }
    }
    IDirect3DVertexBuffer9* mBuffer;
    IDirect3DIndexBuffer9* mQuads;
    cDrawSetup* mSetup;
    // Kept between frames, so a frame carries on where the last one stopped.
    uint32_t mWrite = 0;
};

void BM_DirectLayerDraws(benchmark::State& state)
{
    compat::d3d9::ResetConfig();
    cRenderer renderer;
    renderer.Initialize();
    renderer.CreateDevice(640, 480, false);
    cNullViewer viewer;
    renderer.SetViewer(0, &viewer);
    {
        cDrawSetup setup;
        IDirect3DDevice9* device = tz::graphics::D3DDevice();
        IDirect3DVertexBuffer9* buffer = nullptr;
        // As many vertices as BufferDraw's constant gives, at 24 bytes each. The discard and
        // no-overwrite locks require a dynamic buffer.
        device->CreateVertexBuffer(Materials::kBufferDrawVertices * 24, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                   D3DPOOL_DEFAULT, &buffer, nullptr);
        tz::graphics::IndexBuffer* quads = Materials::SharedQuadIndexBuffer().Acquire();
        if (!buffer || !quads)
            state.SkipWithError("the buffers could not be made");
        else
        {
            cDirectLayer layer(buffer, quads->D3DBuffer(), &setup);
            renderer.SetLayer(&layer, 0, 0);
            for (auto _ : state)
            {
                renderer.Render(0);
                compat::d3d9::ClearCallLog();
            }
            // The renderer must drop the layer before the block ends and the layer is gone.
            renderer.RemoveLayer(0);
        }
        // Gives back the shared index buffer only if it was acquired, as either buffer may be
        // missing on the error path.
        if (quads)
            Materials::SharedQuadIndexBuffer().Release();
        if (buffer)
            buffer->Release();
    }
    renderer.Shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatches * kQuadsPerBatch);
}
BENCHMARK(BM_DirectLayerDraws);

} // namespace

BENCHMARK_MAIN();
