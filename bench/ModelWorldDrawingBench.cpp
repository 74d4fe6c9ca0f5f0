// Drawing, picking and updating a model world of 10,000 models beside the plain loops that do
// the least of the same work: the draws of the visible half (100 blended) from a list made
// beforehand; every model's sphere and KD-tree tested in a loop; the transforms of the 100
// moving models assigned and compared in a loop. The draws go to the headless Direct3D 9
// device; the models' meshes are one triangle of a shared compiled model.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/GameModel.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

namespace g = tz::graphics;

constexpr uint32_t kModels = 0x12340000;
constexpr int kCount = 10000;

class cProperties final : public IPropertyManager
{
public:
    // Installs itself as the property manager for as long as it lives and puts the former one back
    // on destruction. It holds one list, which carries the key of the mesh to load.
    cProperties() : mPrevious(GetPropertyManager())
    {
        SetPropertyManager(this);
        mList = new cPropertyList;
        // This reference belongs to the object and is released in the destructor; GetPropertyList
        // adds another for each caller.
        mList->AddRef();
        mList->SetResourceKey({100, kPropertyListTypeId, kModels});
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{10, 0, kModels}});
        mList->SetProperty(0x00F9EFBB, key);
    }
    ~cProperties()
    {
        SetPropertyManager(mPrevious);
        mList->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    // Knows the single list 100 in group kModels. Any other request returns false and leaves the
    // list argument as it was.
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        if (instance != 100 || group != kModels)
            return false;
        list = mList;
        list->AddRef();
        return true;
    }

private:
    IPropertyManager* mPrevious;
    cPropertyList* mList;
};

// Reports success for any geometry without doing work, so pipeline preparation adds next to
// nothing to the timings.
int CountingPrepare(g::Geometry*) { return 1; }

// A global because the loader is a plain function pointer with no argument to carry a scene. It
// must be set before the first CreateModel, and it allows one live Scene at a time.
cGameModel* gModel = nullptr;

// Ignores the ids it is given: whatever mesh is asked for, a new instance of gModel comes back,
// holding one reference for the caller.
bool TriangleLoad(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = new cModelInstance;
    out->AddRef();
    out->InitFromModel(gModel);
    // Set after InitFromModel so that this value stands.
    out->radius = 1.0f;
    return true;
}

// The headless device as the graphics core's, a viewer at the origin looking along +y, and a
// world of 10,000 models: the even ones ahead, the odd ones behind; every 50th ahead blended.
struct Scene
{
    // The order matters: device and pipeline first, then the state block and material, then the
    // compiled model, then the loaders, and only then the models that are created through them.
    Scene()
    {
        StartHeadlessDevice(headless);
        device = headless.device;
        RegisterEngineShaderData();
        AttachBackBuffer(headless);
        pipeline.prepare = CountingPrepare;
        g::link::SetCurrentPipeline(&pipeline);

        const uint32_t size = g::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
        // The size is rounded up to a multiple of 16 because aligned_alloc demands it.
        description = std::aligned_alloc(16, (size + 15) & ~15u);
        g::RenderStateDescription* d = g::RenderStateDescription::Init(description, 0, 4);
        d->SetRenderState(D3DRS_CULLMODE, 2, false);
        block = CreateRenderStateBlock(d);
        material.mPasses[0] = {0, 1};
        material.mStates[0] = block;
        gModel = new cGameModel;
        gModel->AddRef();
        cMeshData* mesh = Triangle();
        Materials::cMaterial* m = &material;
        // Whatever material the mesh asks for, the callback returns the one shared material, so
        // the draws use the same state block.
        OV::AddMeshToCompiledModel(mesh, *gModel, -1, nullptr, [m](uint32_t) { return m; });
        mesh->Release();

        // The former loaders are kept for the destructor to restore. They have to be swapped
        // before CreateModel, which would otherwise not reach TriangleLoad.
        previous = SetModelInstanceLoaders({&TriangleLoad, nullptr});
        manager = new cModelWorldManager;
        manager->AddRef();
        world = manager->CreateWorld(1, "bench", false);
        world->SetEnabled(true);
        // Large enough for every placement below: y reaches 600 either way, x at most 0.4 * 600 =
        // 240 and z at most 0.3 * 600 = 180.
        const float bounds[6] = {-1024, -1024, -1024, 1024, 1024, 1024};
        world->SetupSpatialIndex(bounds, 4, 256);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-300, 300);
        std::uniform_real_distribution<float> ahead(20, 600);
        for (int i = 0; i < kCount; ++i) {
            const ModelHandle handle = world->CreateModel(100, kModels, 0);
            ModelRecord* r = world->GetModel(handle);
            const float y = ahead(random);
            // Ahead models stay inside the view cone (half-width 0.4 of the distance).
            const float position[3] = {across(random) * 0.4f * y / 300.0f, i % 2 == 0 ? y : -y,
                                       across(random) * 0.3f * y / 300.0f};
            r->transform.SetPosition(position);
            // Only even indices lie ahead, so every 100th index is every 50th of those: 100
            // blended models.
            if (i % 100 == 0)
                r->state |= kModelAlwaysBlended;
            // The tree is asked for during setup so that the first pick in a timed loop does not
            // have to build it.
            r->meshes[0]->EnsureKDTree();
            handles.push_back(handle);
        }
        world->Update(0, 0); // into the grid

        viewer.Initialize(false);
        viewer.SetRenderPass(0, 0);
        viewer.SetFarClip(2000);
        viewer.SetCameraTransform(Transform());
        viewers[0] = &viewer;
        cDirectPropertyList& app = AppPropertyList();
        app.SetBool(5, true);
        app.SetInt32(11, 2);
        app.SetFloat(39, 1.0f);
        device->BeginScene();
    }
    // Models go before the manager that owns their world, and gModel is released after both, since
    // the instances were made from it. The material's state block and description follow, and the
    // device stops last.
    ~Scene()
    {
        device->EndScene();
        for (ModelHandle handle : handles)
            world->DestroyModel(handle, false);
        manager->Shutdown();
        manager->Release();
        SetModelInstanceLoaders(previous);
        viewer.Shutdown();
        DetachBackBuffer();
        g::link::SetCurrentPipeline(nullptr);
        gModel->Release();
        DestroyRenderStateBlock(block);
        static_cast<g::RenderStateDescription*>(description)->Clear();
        std::free(description);
        StopHeadlessDevice(headless);
    }
    // Builds a mesh of one triangle in the plane y = 0, so that segments running along y can cross
    // it. The caller must release the result.
    static cMeshData* Triangle()
    {
        cMeshData* mesh = cMeshData::Create();
        RefCountedArray p;
        // Three elements of 12 bytes, exactly the 36 bytes of the nine floats copied in.
        p.Allocate(3, 12);
        const float xyz[9] = {-1, 0, -1, 1, 0, -1, 0, 0, 1};
        std::memcpy(p.mData, xyz, sizeof xyz);
        const int32_t s = mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p);
        MeshPart part;
        part.mVertexCount = 3;
        // Ties the part to the position stream through the index that AddOrReplaceStream returned.
        part.mStreamRefs.push_back({uint16_t(s), MeshStreamRef::kNoSlot});
        part.mIndices.Allocate(3, 4);
        const uint32_t indices[3] = {0, 1, 2};
        std::memcpy(part.mIndices.mData, indices, sizeof indices);
        mesh->mParts.push_back(part);
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 3, 0});
        return mesh;
    }

    HeadlessDevice headless;
    IDirect3DDevice9* device = nullptr;
    g::Pipeline pipeline{};
    void* description = nullptr;
    g::RenderStateBlock* block = nullptr;
    Materials::cMaterial material;
    // Being a member, this is constructed before the body of Scene's constructor runs, so the
    // property manager is already in place when models are created. It is restored only after the
    // destructor's body has finished.
    cProperties properties;
    cModelWorldManager* manager = nullptr;
    cModelWorld* world = nullptr;
    ModelInstanceLoaders previous;
    std::vector<ModelHandle> handles;
    cViewer viewer;
    IViewer* viewers[4] = {};
};

void BM_WorldRender(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.world->Render(0, scene.viewers, nullptr);
        compat::d3d9::ClearCallLog(); // the layer logs every call
    }
    // List 0 holds the opaque draws and list 1 the blended ones; the counts are those of the last
    // Render.
    state.counters["opaque"] = double(scene.world->GetDrawnCount(0));
    state.counters["blended"] = double(scene.world->GetDrawnCount(1));
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WorldRender)->Unit(benchmark::kMillisecond);

// The same draws from a list sorted beforehand: no culling, no levels of detail, no sort.
void BM_PrecomputedDraws(benchmark::State& state)
{
    Scene scene;
    // A single untimed Render does the culling and sorting. Its two lists are then copied in
    // order, opaque before blended, and replayed.
    scene.world->Render(0, scene.viewers, nullptr);
    std::vector<std::pair<cModelInstance*, bool>> draws;
    for (int list = 0; list < 2; ++list)
        for (const ModelDrawEntry& entry : scene.world->GetDrawList(list))
            draws.push_back({entry.mesh, list == 1});
    for (auto _ : state) {
        scene.viewer.BeginUpdate();
        for (const auto& [mesh, blended] : draws) {
            // Each draw gets its own shader data scope, so what one mesh sets does not carry over
            // to the next. Push and pop must stay paired.
            PushShaderDataScope();
            mesh->Dispatch(nullptr, nullptr, nullptr);
            PopShaderDataScope();
        }
        scene.viewer.EndUpdate();
        // Cleared inside the timed loop as in BM_WorldRender, so both benchmarks bear the same
        // cost.
        compat::d3d9::ClearCallLog();
    }
    state.counters["draws"] = double(draws.size());
    // Counts the models in the world, not the draws, so that the rate can be set beside that of
    // BM_WorldRender.
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PrecomputedDraws)->Unit(benchmark::kMillisecond);

// 64 segments along y through the centres of every 150th model (each crossing its triangle),
// 100 units long.
std::vector<std::array<float, 6>> Segments(const Scene& scene)
{
    std::vector<std::array<float, 6>> out;
    // The highest index is 63 * 150 = 9450, within the 10,000 handles, and each index is even, so
    // every chosen model lies ahead.
    for (size_t i = 0; i < 64; ++i) {
        const float* c = scene.world->GetModel(scene.handles[i * 150])->transform.mPosition;
        // The shift of 0.1 in x keeps the segment off the exact centre yet inside the triangle,
        // which spans -0.5 to 0.5 at that height. The crossing falls halfway along, at t = 0.5.
        out.push_back({c[0] + 0.1f, c[1] - 50, c[2], c[0] + 0.1f, c[1] + 50, c[2]});
    }
    return out;
}

void BM_WorldPickRay(benchmark::State& state)
{
    Scene scene;
    const auto segments = Segments(scene);
    ModelFilter filter;
    filter.level = 3;
    int hits = 0;
    for (auto _ : state)
        for (const auto& s : segments) {
            float t;
            hits += scene.world->PickRay(s.data(), s.data() + 3, &t, filter) != kNoModel;
        }
    // Hits add up over all rounds, so dividing by the iterations gives the hits for one pass over
    // the 64 segments.
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(segments.size()));
}
BENCHMARK(BM_WorldPickRay)->Unit(benchmark::kMicrosecond);

// Every model's sphere, then its KD-tree, in a loop.
void BM_EverySphereAndTree(benchmark::State& state)
{
    Scene scene;
    const auto segments = Segments(scene);
    // Handles are resolved beforehand, which leaves only the intersection tests in the timed loop.
    std::vector<ModelRecord*> records;
    for (ModelHandle handle : scene.handles)
        records.push_back(scene.world->GetModel(handle));
    int hits = 0;
    for (auto _ : state)
        for (const auto& s : segments) {
            // Starts beyond the end of the segment, where t = 1. If no triangle is hit it stays at
            // 2 and the test after the loop counts nothing; otherwise it ends as the nearest t.
            float best = 2.0f;
            for (ModelRecord* r : records) {
                float sphereT;
                // The sphere test is the cheap filter that spares most models the tree search. Its
                // own t is not used.
                if (!cModelWorld::SegmentHitsSphere(s.data(), s.data() + 3, r->transform.mPosition, r->radius,
                                                    sphereT))
                    continue;
                float t;
                if (r->meshes[0]->IntersectSegment(s.data(), s.data() + 3, r->transform, &t) && t < best)
                    best = t;
            }
            hits += best <= 1.0f;
        }
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(segments.size()));
}
BENCHMARK(BM_EverySphereAndTree)->Unit(benchmark::kMicrosecond);

void BM_WorldUpdate(benchmark::State& state)
{
    Scene scene;
    std::vector<ModelRecord*> moving;
    // Indices 0 to 9900 in steps of 100, the same models that Scene marked as blended.
    for (int i = 0; i < 100; ++i)
        moving.push_back(scene.world->GetModel(scene.handles[size_t(i) * 100]));
    float step = 0;
    for (auto _ : state) {
        step += 0.01f;
        for (ModelRecord* r : moving) {
            // The change is made on a copy and handed back through Assign. Writing to mPosition in
            // place would leave the transform's change counter as it was, and the counter is how a
            // move is noticed.
            Transform placed;
            placed.Copy(r->transform);
            placed.mPosition[2] = step;
            r->transform.Assign(placed);
        }
        scene.world->Update(0.03f, 0.03f);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMicrosecond);

// The plain loop: the moving transforms assigned, every transform's counter compared.
void BM_PlainTransformLoop(benchmark::State& state)
{
    // Needs no Scene: a bare array of as many transforms as the world has models, with the same
    // 100 positions in it being moved.
    std::vector<Transform> transforms(kCount);
    std::vector<uint16_t> seen(kCount);
    float step = 0;
    for (auto _ : state) {
        step += 0.01f;
        for (int i = 0; i < 100; ++i) {
            Transform placed;
            placed.Copy(transforms[size_t(i) * 100]);
            placed.mPosition[2] = step;
            transforms[size_t(i) * 100].Assign(placed);
        }
        int moved = 0;
        for (int i = 0; i < kCount; ++i) {
            // Tested for inequality and not for a larger value, so a counter that wraps around
            // still reads as a move.
            moved += transforms[size_t(i)].mChangeCount != seen[size_t(i)];
            seen[size_t(i)] = transforms[size_t(i)].mChangeCount;
        }
        benchmark::DoNotOptimize(moved);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
