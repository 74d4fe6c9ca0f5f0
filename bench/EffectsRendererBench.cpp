// The effects renderer against plain references: 100,000 textured particles streamed through
// its particle vertex sink against the same vertex bytes copied into a locked buffer in a
// loop; the layer sort of 2,000 sets against std::sort of their (priority, value) pairs; one
// instanced draw of 2,500 model instances against 2,500 single draws of the same model.
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/objects/effects_renderer/EffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRendererSystem.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace Plexa;

// Each particle is four vertices, so one full stream is 100,000 * 4 * 24 = 9,600,000 bytes. Both
// particle benchmarks move exactly this amount per iteration, which is what makes their item rates
// comparable.
constexpr uint32_t kParticles = 100000;
// Has to equal the vertex size of the declaration named beside it. StreamVertices computes its
// copy sizes and offsets from this constant and not from the stride the sink returns, so a change
// of vertex format must be made here too.
constexpr uint32_t kVertexBytes = 24; // "V3FC4BT2F"

struct Device
{
    // The steps build on one another: the graphics layer is initialised before the device is
    // created, and the device exists before the buffer draw and the effects system are set up. The
    // properties are written before mSystem.Create, so they are in place if it reads them.
    Device()
    {
        compat::d3d9::ResetConfig();
        tz::graphics::Initialize();
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        tz::graphics::CreateDevice(settings);
        Materials::BufferDrawCreate();
        AppPropertyList().SetBool(3, true);
        AppPropertyList().SetBool(0xDCD55DA1, true);
        AppPropertyList().SetBool(0xE83CEDC7, true);
        mSystem.Create();
    }
    cEffectsRendererSystem mSystem;
};

// The function-local static is built on the first call and shared by the benchmarks after that.
// The library may enter a benchmark function several times while it settles on an iteration count,
// and this keeps device creation from being repeated.
Device& TheDevice()
{
    static Device device;
    return device;
}

// Resources that know nothing: sets use the built-in texture and cube.
class NoResources final : public IEffectsRendererResources
{
public:
    // Clears the caller's info pointer as well as returning null, so a caller that looks at either
    // one sees that nothing was found.
    const void* FindMaterial(uint64_t, const void** info) override
    {
        *info = nullptr;
        return nullptr;
    }
    // Hands out the same default material for any id. The pointer is to a member, so it is valid
    // for as long as this object lives; Scene keeps the object beside the renderer that uses it.
    const void* GetMaterial(uint32_t) override { return &mMaterial; }
    void* AcquireTexture(uint64_t) override { return nullptr; }
    void ReleaseTexture(void*) override {}
    tz::graphics::Raster* TextureRaster(void*) override { return nullptr; }
    cEffectsModel* LoadModel(uint64_t) override { return nullptr; }
    ISingleModelHandler* FindSingleModelHandler(uint64_t) override { return nullptr; }
    void SendModelMessage(uint32_t, cEffectsModel*) override {}
    uint32_t DefaultParticleKind(uint64_t, uint32_t base) override { return base; }

private:
    Materials::cMaterial mMaterial;
};

std::vector<uint8_t> ParticleBytes()
{
    std::vector<uint8_t> bytes(size_t(kParticles) * 4 * kVertexBytes);
    // Fills the buffer with a fixed pattern, the index times 13 cut to a byte: index 20 gives 260,
    // stored as 4. The contents are the same on each run, so both particle benchmarks copy
    // identical data.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 13);
    return bytes;
}

// Streams every particle of the bytes through the sink, as particle components do.
class StreamingOwner final : public IParticleSetOwner
{
public:
    // Keeps a reference and not a copy, so the vector has to outlive the owner. The benchmarks
    // declare the vector first for that reason.
    explicit StreamingOwner(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    void StreamVertices(IParticleVertexSink* sink) override
    {
        uint32_t done = 0;
        while (done < kParticles) {
            void* vertices = nullptr;
            uint32_t stride = 0;
            // The sink may grant fewer particles than asked, so the request is repeated for what
            // is left. If the first grant were 40,000, the second copy would start at byte 40,000
            // * 4 * 24 = 3,840,000 and ask for 60,000.
            const uint32_t granted = sink->ReserveVertices(kParticles - done, &vertices, &stride);
            // A grant of zero has to end the loop, because done would no longer advance and the
            // loop would never finish.
            if (!granted)
                break;
            std::memcpy(vertices, mBytes.data() + size_t(done) * 4 * kVertexBytes, size_t(granted) * 4 * kVertexBytes);
            done += granted;
        }
        // Overwritten on each call and not summed, so the benchmark's counter shows the last
        // frame. A value below 100,000 means the sink stopped granting early.
        mStreamed = done;
    }
    void StreamInstances(IModelInstanceSink* sink) override
    {
        uint32_t stride = 0;
        ModelInstanceRecord* records = sink->GetInstanceBuffer(mInstances, &stride);
        for (uint32_t i = 0; i < mInstances; ++i) {
            // Zeroes the whole record first; the assignments below then set just the entries that
            // differ from zero.
            records[i] = {};
            records[i].mMatrix[0][0] = records[i].mMatrix[1][1] = records[i].mMatrix[2][2] = 0.1f;
            // Spreads the instances over 50 columns 0.2 apart: i = 0 lands at -5.0 and i = 49 at
            // 4.8, then the row repeats. With 2,500 instances, 50 share each place.
            records[i].mMatrix[3][0] = (float(i % 50) - 25.0f) * 0.2f;
            records[i].mMatrix[3][1] = 40.0f;
            records[i].mMatrix[3][3] = 1.0f;
            records[i].mColor[0] = records[i].mColor[1] = records[i].mColor[2] = records[i].mColor[3] = 1.0f;
        }
        sink->DrawInstances();
    }
    uint32_t mStreamed = 0;
    // Zero until a benchmark sets it; DrawInstances does so before its first Draw, since
    // StreamInstances asks for a buffer of this many records.
    uint32_t mInstances = 0;

private:
    const std::vector<uint8_t>& mBytes;
};

struct Scene
{
    // The minimum is written to the property list before the renderer is created, so it is in
    // place however early the renderer reads it. The list is shared by the whole program, so each
    // Scene sets its own value again.
    explicit Scene(uint32_t minimumInstances)
    {
        AppPropertyList().SetInt32(0x04780D18, int32_t(minimumInstances));
        mRenderer = new cEffectsRenderer(&mResources, &TheDevice().mSystem);
        mRenderer->Initialize(0);
        mViewer.Initialize(false);
        mRenderer->SetViewer(&mViewer, nullptr);
    }
    // The renderer was given the address of mViewer, so it is released before the viewer is shut
    // down. The resources it also points to are a member, destroyed after this body has run.
    ~Scene()
    {
        mRenderer->Release();
        mViewer.Shutdown();
    }
    NoResources mResources;
    cEffectsRenderer* mRenderer;
    cViewer mViewer;
};

void BM_StreamParticlesThroughTheSink(benchmark::State& state)
{
    TheDevice();
    const std::vector<uint8_t> bytes = ParticleBytes();
    Scene scene(10);
    StreamingOwner owner(bytes);
    DrawSettings settings;
    settings.mFirstKey = kBuiltInResourceKey;
    settings.mDrawMode = 4;
    settings.mDrawFlags = DrawSettings::kFlagNoCull;
    int32_t handle = -1;
    scene.mRenderer->CreateTextureParticleSet(&owner, settings, handle);
    scene.mRenderer->SetTextureParticleSetActive(handle, true);
    // Each iteration runs the sort pass and layer 0 together, so the time covers sorting a single
    // set as well as streaming its particles.
    for (auto _ : state)
        scene.mRenderer->Draw(kPassSort | kPassLayer0, 0, &scene.mViewer);
    state.counters["streamed"] = owner.mStreamed;
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}
BENCHMARK(BM_StreamParticlesThroughTheSink)->Unit(benchmark::kMillisecond);

void BM_CopyParticlesIntoALockedBuffer(benchmark::State& state)
{
    // No Scene is built here, so this call is what makes sure a device exists before the buffer is
    // created.
    TheDevice();
    const std::vector<uint8_t> bytes = ParticleBytes();
    tz::graphics::VertexBuffer* buffer =
        CreateVertexBuffer(GetVertexDeclaration("V3FC4BT2F"), Materials::kBufferDrawVertices, 1);
    const size_t chunk = size_t(Materials::kBufferDrawVertices) * kVertexBytes;
    for (auto _ : state)
        for (size_t done = 0; done < bytes.size(); done += chunk) {
            // The buffer holds one chunk, so the bytes go through it piece by piece, each from
            // offset 0. The last piece may be shorter: with a chunk of 1,000,000 bytes there would
            // be nine full copies and a tenth of 600,000.
            const size_t size = std::min(chunk, bytes.size() - done);
            void* data = buffer ? buffer->Lock(6, 0, uint32_t(size)) : nullptr;
            if (!data)
                break;
            std::memcpy(data, bytes.data() + done, size);
            buffer->Unlock();
        }
    DestroyVertexBuffer(buffer);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}
BENCHMARK(BM_CopyParticlesIntoALockedBuffer)->Unit(benchmark::kMillisecond);

void BM_SortTwoThousandSets(benchmark::State& state)
{
    TheDevice();
    Scene scene(10);
    // The fixed seed gives the same sets on each run, so timings can be compared between runs.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-500.0f, 500.0f);
    // Sixteen priorities over 2,000 sets put about 125 sets in each, so the order within a
    // priority matters to the sort as much as the priority itself.
    std::uniform_int_distribution<int> priority(-8, 7);
    for (int i = 0; i < 2000; ++i) {
        DrawSettings settings;
        settings.mFirstKey = kBuiltInResourceKey;
        settings.mDrawMode = 4;
        settings.mSortPriority = int16_t(priority(random));
        int32_t handle = -1;
        scene.mRenderer->CreateTextureParticleSet(nullptr, settings, handle);
        const float x = place(random), y = place(random), z = place(random);
        // A box two units wide in each direction, centred on the random place.
        const float box[6] = {x - 1, y - 1, z - 1, x + 1, y + 1, z + 1};
        scene.mRenderer->SetTextureParticleSetBounds(handle, box, 0.0f);
        scene.mRenderer->SetTextureParticleSetActive(handle, true);
    }
    for (auto _ : state) {
        scene.mRenderer->Draw(kPassSort, 0, &scene.mViewer);
        benchmark::DoNotOptimize(scene.mRenderer->GetLayerList(0).data());
    }
}
BENCHMARK(BM_SortTwoThousandSets)->Unit(benchmark::kMicrosecond);

void BM_StdSortOfTwoThousandPairs(benchmark::State& state)
{
    std::mt19937 random(5);
    // The upper bound is the largest squared distance from the origin that the set positions above
    // can have: 3 * 500 * 500 = 750,000.
    std::uniform_real_distribution<float> value(0.0f, 7.5e5f);
    std::uniform_int_distribution<int> priority(-8, 7);
    std::vector<std::pair<int, float>> pairs(2000);
    for (auto& pair : pairs)
        pair = {priority(random), value(random)};
    for (auto _ : state) {
        // Sorts a fresh copy each time, because a second sort of the same vector would meet input
        // already in order. The copy and its allocation are part of the measured time.
        std::vector<std::pair<int, float>> sorted = pairs;
        // Pairs compare by priority first and by value when priorities are equal, both descending:
        // (3, 1.0) comes before (2, 900.0), and (2, 900.0) before (2, 5.0).
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a > b; });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_StdSortOfTwoThousandPairs)->Unit(benchmark::kMicrosecond);

// Body shared by the two model benchmarks. They differ in the minimum alone: 2,500 instances are
// above a minimum of 10 and below one of 1,000,000, which selects one instanced draw or separate
// single draws.
void DrawInstances(benchmark::State& state, uint32_t minimumInstances)
{
    TheDevice();
    Scene scene(minimumInstances);
    std::vector<uint8_t> none;
    StreamingOwner owner(none);
    owner.mInstances = 2500;
    DrawSettings settings;
    settings.mFirstKey = kBuiltInResourceKey;
    settings.mDrawFlags = DrawSettings::kFlagNoCull;
    int32_t handle = -1;
    scene.mRenderer->CreateModelParticleSet(&owner, settings, handle);
    scene.mRenderer->SetModelParticleSetActive(handle, true);
    for (auto _ : state)
        scene.mRenderer->Draw(kPassModelSets, 0, &scene.mViewer);
    // Reports which way the renderer drew, so a run that did not take the path its benchmark is
    // named for can be recognised in the output.
    state.counters["instanced"] = scene.mRenderer->GetStatistics().mInstancedDraws;
    state.counters["single"] = scene.mRenderer->GetStatistics().mSingleDraws;
}

void BM_OneInstancedDrawOf2500(benchmark::State& state) { DrawInstances(state, 10); }
BENCHMARK(BM_OneInstancedDrawOf2500)->Unit(benchmark::kMillisecond);

void BM_2500SingleDraws(benchmark::State& state) { DrawInstances(state, 1000000); }
BENCHMARK(BM_2500SingleDraws)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
