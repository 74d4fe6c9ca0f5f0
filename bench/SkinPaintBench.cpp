// The skin paint's upload and stamp pass on the headless Direct3D 9 layer: StreamCopy of
// 36,000 paint vertices into a locked dynamic buffer beside memcpy, and the stamp pass over a
// drawing mesh of 150,000 vertices in 2,000 batches sharing four brushes beside the same
// uploads drawn with one draw per batch straight on the layer.
#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "skinner/paint/IPaintContext.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/StampPassJob.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace Skinner;

// Times how paint vertices reach the device. World sets up a graphics system, a painter, a mesh
// and four brush sets, and each benchmark opens its own World before its timed loop, so that setup
// stays out of the figures. The first benchmark measures a lock, copy and unlock of the painter's
// vertex buffer, the second runs a whole cStampPassJob, and the third does the uploads by hand and
// draws straight on the device. The last two read their draw counts from the layer's call log, so
// the counts can be compared.
constexpr uint32_t kChunk = 36000;
constexpr size_t kChunkBytes = size_t(kChunk) * sizeof(PaintVertex);

// Gives the painter and the stamp job an empty model: apart from GetPainter, every query answers
// null, zero or false, and a texture handed to SetRequestTexture is dropped.
class cBenchContext final : public IPaintContext
{
public:
    cSkinPainter* GetPainter() override { return mPainter; }
    cSkinMesh* GetSkinMesh() override { return nullptr; }
    // The comma expression zeroes count before null is returned, so a caller looping over count
    // visits nothing.
    const SkinPartRecord* GetPartRecords(int32_t& count) override { return count = 0, nullptr; }
    cPropertyList* GetPartProperties(int32_t) override { return nullptr; }
    bool GetPartRectangle(int32_t, float (&)[4]) override { return false; }
    bool GetRequestColours(float (&)[3][3]) override { return false; }
    bool HasRequest() override { return false; }
    void SetRequestTexture(int32_t, cTexture*) override {}
    tz::graphics::Raster* GetAORaster() override { return nullptr; }
    bool IsAOEnabled() override { return false; }
    bool IsAOReady() override { return false; }
    bool IsFloraModel() override { return false; }
    // Borrowed: World holds the reference and releases it.
    cSkinPainter* mPainter = nullptr;
};

// A graphics system on the recording layer with a painter of 256 x 256 targets.
struct World
{
    cGraphicsSystem* system = nullptr;
    cBenchContext context;
    cSkinPainter* painter = nullptr;
    cPaintStampMesh mesh;

    // Returns false when the renderer or the system does not start, before the painter exists. The
    // destructor still runs in that case, which is why it tests painter and system separately.
    bool Open()
    {
        compat::d3d9::ResetConfig();
        system = new cGraphicsSystem(cGraphicsSystem::Settings{});
        system->AddRef();
        if (!system->CreateRenderer(256, 256, false) || !system->Initialize())
            return false;
        SetGraphicsSystem(system);
        system->GetRenderer()->BeginScene();
        painter = new cSkinPainter(&context);
        painter->AddRef();
        painter->CreateTargets(256);
        // The painter takes the context in its constructor, so the pointer back can only be set
        // afterwards. Until this line GetPainter returns null, during CreateTargets too.
        context.mPainter = painter;
        // 2,000 batches of 75 vertices, in four runs of one brush set each.
        cTextureManager* textures = system->GetTextureManager();
        PaintBrushTextures brushes[4];
        for (uint32_t b = 0; b < 4; ++b)
            brushes[b].mTextures[0] = textures->CreateTexture(0x100 + b, 0x77, 4, 4, 1, 8, 21, 0);
        mesh.mVertices.resize(150000);
        // The first two values walk a 256 x 256 grid: vertex 300 gets 44/256 and 1/256, and after
        // 65,536 vertices the walk starts over.
        for (size_t i = 0; i < mesh.mVertices.size(); ++i)
            mesh.mVertices[i] = {float(i % 256) / 256.0f, float(i / 256 % 256) / 256.0f, 0xFFFFFFFF, 0xFF808080,
                                 0.5f, 0.5f, 1.0f};
        for (int32_t b = 0; b < 2000; ++b)
        {
            PaintBatch batch;
            // Batches lie end to end with no gaps, batch 3 covering vertices 225 to 299.
            // BM_OneDrawPerBatch copies many batches with one memcpy and depends on this.
            batch.mFirst = 75 * b;
            batch.mCount = 75;
            // Batches 0 to 499 take set 0 and 1500 to 1999 take set 3, so the brush set changes
            // only three times over the mesh.
            batch.mTextures = brushes[b / 500];
            mesh.mBatches.push_back(batch);
        }
        return true;
    }
    // The order matters: the painter goes while the graphics system is still registered, then the
    // global pointer and the cached vertex declarations are dropped, and the scene is ended and
    // the system shut down last.
    ~World()
    {
        if (painter)
            painter->Release();
        SetGraphicsSystem(nullptr);
        ClearVertexDeclarationCache();
        if (system)
        {
            system->GetRenderer()->EndScene();
            system->Shutdown();
            system->Release();
        }
    }
};

void BM_StreamCopyIntoLockedBuffer(benchmark::State& state)
{
    World world;
    if (!world.Open())
    {
        state.SkipWithError("no device");
        return;
    }
    tz::graphics::VertexBuffer* buffer = world.painter->GetVertexBuffer();
    const bool streaming = state.range(0) != 0;
    for (auto _ : state)
    {
        // Lock and Unlock are timed for both variants, so the difference between the two rows
        // comes from the copy.
        void* data = buffer->Lock(6, 0, uint32_t(kChunkBytes));
        if (streaming)
            StreamCopy(data, world.mesh.mVertices.data(), kChunkBytes);
        else
            std::memcpy(data, world.mesh.mVertices.data(), kChunkBytes);
        buffer->Unlock();
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kChunkBytes));
    state.SetLabel(streaming ? "StreamCopy" : "memcpy");
}
BENCHMARK(BM_StreamCopyIntoLockedBuffer)->Arg(1)->Arg(0);

void BM_StampPass(benchmark::State& state)
{
    World world;
    if (!world.Open())
    {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state)
    {
        // Clearing the log in every iteration makes the counter after the loop the draws of the
        // last iteration, not a total that grows with the iteration count.
        compat::d3d9::ClearCallLog();
        // The job is stepped until StepOnce returns true, so each iteration needs a new one;
        // creating and releasing it is part of the time.
        auto* job = new cStampPassJob(&world.context, &world.mesh, true);
        job->AddRef();
        while (!job->StepOnce())
        {
        }
        job->Release();
    }
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawPrimitive"));
}
BENCHMARK(BM_StampPass)->Unit(benchmark::kMillisecond);

// The reference: the same chunk uploads, then passes 1 to 3 with one draw per batch.
void BM_OneDrawPerBatch(benchmark::State& state)
{
    World world;
    if (!world.Open())
    {
        state.SkipWithError("no device");
        return;
    }
    tz::graphics::VertexBuffer* buffer = world.painter->GetVertexBuffer();
    IDirect3DDevice9* device = tz::graphics::Driver().device;
    const auto& batches = world.mesh.mBatches;
    for (auto _ : state)
    {
        compat::d3d9::ClearCallLog();
        for (size_t first = 0; first < batches.size();)
        {
            // Takes whole batches while they fit in kChunk: 480 batches of 75 fill 36,000 vertices
            // exactly, so 2,000 batches make four full uploads and a fifth of 80 batches. Every
            // batch has to fit in a chunk by itself, or last would stay at first and the outer
            // loop would not advance.
            size_t last = first;
            int32_t sum = 0;
            while (last < batches.size() && sum + batches[last].mCount <= int32_t(kChunk))
                sum += batches[last++].mCount;
            void* data = buffer->Lock(6, 0, uint32_t(sum) * sizeof(PaintVertex));
            std::memcpy(data, world.mesh.mVertices.data() + batches[first].mFirst, size_t(sum) * sizeof(PaintVertex));
            buffer->Unlock();
            tz::graphics::BindVertexDeclaration(world.painter->GetDeclaration());
            tz::graphics::SetStreamSource(0, buffer->D3DBuffer(), 0, sizeof(PaintVertex));
            // Start vertices are relative to the uploaded chunk: batch 481 begins at 36,075 in the
            // mesh but at 75 in the buffer. No state changes between passes, so the loop costs
            // 2,000 x 3 = 6,000 draws of 25 triangles an iteration.
            for (int pass = 1; pass <= 3; ++pass)
                for (size_t b = first; b < last; ++b)
                    device->DrawPrimitive(D3DPT_TRIANGLELIST, uint32_t(batches[b].mFirst - batches[first].mFirst),
                                          uint32_t(batches[b].mCount / 3));
            first = last;
        }
    }
    state.counters["draws"] = double(compat::d3d9::CountCalls("DrawPrimitive"));
}
BENCHMARK(BM_OneDrawPerBatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
