// Model instances: Dispatch of a 64-bone skinned instance with 8 meshes against the same
// state applications and geometry draws made directly on the layer; UpdatePosedBounds of a
// 64-bone instance against transforming the bind-pose box's corners by every palette
// matrix; point overlaps and segment picks on a 100,000-triangle instance against brute
// force over every triangle.
#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/CustomDrawable.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A palette holds 12 floats a bone, so 64 x 12 = 768 floats.
constexpr uint32_t kBones = 64;

struct Device
{
    Device()
    {
        compat::d3d9::ResetConfig();
        tz::graphics::Initialize();
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        tz::graphics::CreateDevice(settings);
    }
};

// Created on the first call and shared after that. DrawScene calls it before creating its state
// block and geometries.
Device& TheDevice()
{
    static Device device;
    return device;
}

// 64 bones turning about z by a small angle each, moved along x.
class Skeleton final : public IAnimationPlayer
{
public:
    bool IsReady() const override { return true; }
    float GetDuration() const override { return 1; }
    float GetTime() const override { return mTime; }
    void SetTime(float t) override { mTime = t; }
    void Advance(float dt) override { mTime += dt; }
    uint32_t GetBoneCount() const override { return kBones; }
    uint32_t GetWeightCount() const override { return 4; }
    // The palette must have room for 12 floats for each of the 64 bones.
    bool Evaluate(float* palette) override
    {
        for (uint32_t b = 0; b < kBones; ++b) {
            const float a = 0.01f * float(b) + mTime, c = std::cos(a), s = std::sin(a);
            // Three rows of four, with the translation in the fourth column. At time 0, bone 10
            // turns by 0.1 radians and moves 1.0 along x.
            const float rows[12] = {c, -s, 0, float(b) * 0.1f, s, c, 0, 0, 0, 0, 1, 0};
            std::memcpy(palette + 12 * b, rows, sizeof rows);
        }
        return true;
    }
    float mTime = 0;
};

cModelAnimationState* SkinnedState()
{
    auto* state = new cModelAnimationState;
    state->AddPart(new Skeleton, nullptr);
    // The bone count is narrowed to a byte here, so kBones has to stay at or below 255.
    state->AddPiece({0, uint8_t(kBones), 0, 0, 0, 0});
    return state;
}

// A grid of n triangles in the unit square's multiples, each vertex bound to one of the
// 64 bones (short2 indices of bone x 3, one full weight).
cMeshData* Triangles(uint32_t n, uint32_t seed, bool skinned)
{
    // The same seed gives the same triangles, so runs can be compared and the brute-force loops
    // can work on a copy of the positions.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> where(-50, 50), side(-0.5f, 0.5f);
    cMeshData* mesh = cMeshData::Create();
    RefCountedArray p, bones, weights;
    // No vertices are shared: each triangle owns three consecutive ones, and the part is given no
    // index array.
    p.Allocate(3 * n, 12);
    auto* xyz = reinterpret_cast<float*>(p.mData);
    for (uint32_t t = 0; t < n; ++t) {
        // A random centre within 50 units of the origin on each axis. The corners are then offset
        // by up to 0.5, so positions stay within 50.5.
        const float c[3] = {where(rng), where(rng), where(rng)};
        // k runs over the nine floats of a triangle and k % 3 is the axis: k = 4 is the y of the
        // second corner.
        for (uint32_t k = 0; k < 9; ++k)
            xyz[9 * t + k] = c[k % 3] + side(rng);
    }
    MeshPart part;
    part.mVertexCount = int32_t(3 * n);
    part.mStreamRefs.push_back({uint16_t(mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p)),
                                MeshStreamRef::kNoSlot});
    if (skinned) {
        bones.Allocate(3 * n, 4);
        weights.Allocate(3 * n, 4);
        for (uint32_t v = 0; v < 3 * n; ++v) {
            // Each bone takes three palette rows, so the index is the bone number times 3: vertex
            // 65 uses bone 1 and stores 3. The largest index is 189. Consecutive vertices use
            // different bones, so the corners of one triangle move apart when posed.
            const uint16_t pair[2] = {uint16_t(3 * (v % kBones)), 0};
            std::memcpy(bones.At(v), pair, 4);
            const float one = 1.0f;
            std::memcpy(weights.At(v), &one, 4);
        }
        part.mStreamRefs.push_back(
            {uint16_t(mesh->AddOrReplaceStream(kUsageBlendIndex, 0, kTypeShort2, kDomainPosition, bones)),
             MeshStreamRef::kNoSlot});
        part.mStreamRefs.push_back(
            {uint16_t(mesh->AddOrReplaceStream(kUsageBlendWeight, 0, kTypeFloat, kDomainPosition, weights)),
             MeshStreamRef::kNoSlot});
    }
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(3 * n), 0});
    return mesh;
}

// Supplies its mesh to the instance's geometry queries.
class MeshDrawable final : public ICustomDrawable
{
public:
    // Keeps the bare pointer without adding a reference, so the mesh has to outlive the drawable.
    explicit MeshDrawable(cMeshData* mesh) : mMesh(mesh) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        // The count starts at 0, so the first AddRef makes the first owner. Zero is returned as a
        // literal because mCount no longer exists once the object has deleted itself.
        if (--mCount == 0) {
            delete this;
            return 0;
        }
        return mCount;
    }
    void Draw(cModelInstance&, MeshDrawContext&, void*) override {}
    void SetMaterials(std::vector<Materials::cMaterial*>*) override {}
    bool CollectMeshes(std::vector<cMeshData*>& out) override
    {
        // Adds a reference for the list being filled, separate from the one held by the mesh's
        // creator.
        mMesh->AddRef();
        out.push_back(mMesh);
        return true;
    }
    bool FillTriangleInfo(int32_t, ITrianglePrimitiveSource*&) override { return false; }

private:
    // Private, so the drawable cannot live on the stack or be deleted from outside; Release is the
    // way it ends.
    ~MeshDrawable() override = default;
    cMeshData* mMesh;
    int32_t mCount = 0;
};

struct Factory final : ICustomDrawableFactory
{
    // Has to be set before CreateDrawable runs, since the pointer is copied into the new drawable.
    cMeshData* mesh = nullptr;
    ICustomDrawable* CreateDrawable() override { return new MeshDrawable(mesh); }
};

// Returns an instance holding one reference for the caller. The factory's mesh is set first
// because SetCustomDrawable is given the factory to create the drawable from. The callers keep
// both factory and mesh alive longer than the instance.
cModelInstance* InstanceOver(cMeshData* mesh, Factory& factory)
{
    auto* instance = new cModelInstance;
    instance->AddRef();
    factory.mesh = mesh;
    instance->SetCustomDrawable(&factory, true);
    return instance;
}

// ---- Drawing ----------------------------------------------------------------------------

struct DrawScene
{
    DrawScene()
    {
        TheDevice();
        const uint32_t size = tz::graphics::RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to 16: 40 bytes would become 48.
        description = std::aligned_alloc(16, (size + 15) & ~15u);
        auto* d = tz::graphics::RenderStateDescription::Init(description, 0, 2);
        // The description is written into the memory allocated above and has to be complete before
        // the state block is created from it.
        d->SetRenderState(22 /* cull mode */, 2, false);
        block = CreateRenderStateBlock(d);
        material.mPasses[0] = {0, 1};
        material.mStates[0] = block;
        model = new cGameModel;
        model->AddRef();
        for (uint32_t i = 0; i < 8; ++i) {
            // The loop index is the seed, so the eight meshes differ in shape but have the same
            // size of 500 triangles.
            cMeshData* mesh = Triangles(500, i, true);
            // All eight meshes get the same material, which is a member of this scene. The scene
            // is a function-local static and does not move, so the address stays good.
            OV::AddMeshToCompiledModel(mesh, *model, -1, nullptr, [this](uint32_t) { return &material; });
            // The creator's reference is dropped here; the drawing below works from the compiled
            // model.
            mesh->Release();
        }
        instance = new cModelInstance;
        instance->AddRef();
        instance->InitFromModel(model);
        instance->SetAnimationState(SkinnedState());
    }
    void* description = nullptr;
    tz::graphics::RenderStateBlock* block = nullptr;
    Materials::cMaterial material;
    cGameModel* model = nullptr;
    cModelInstance* instance = nullptr;
};

// Both drawing benchmarks use this one scene, so they draw the same geometries with the same state
// block.
DrawScene& Scene()
{
    static DrawScene scene;
    return scene;
}

void BM_DispatchSkinnedInstance(benchmark::State& state)
{
    DrawScene& scene = Scene();
    for (auto _ : state) {
        // The pose is moved in each iteration, so this call is part of the measured time.
        scene.instance->GetAnimationState()->MovePose();
        benchmark::DoNotOptimize(scene.instance->Dispatch(nullptr, nullptr, nullptr));
    }
}
BENCHMARK(BM_DispatchSkinnedInstance);

// The reference: the same state block and draws of the 8 geometries, straight on the layer.
void BM_DirectLayerDraws(benchmark::State& state)
{
    DrawScene& scene = Scene();
    for (auto _ : state)
        for (tz::graphics::Geometry* geometry : scene.model->mGeometries) {
            // The block is applied again for each geometry, eight times an iteration, and no
            // palette is computed here.
            scene.block->Apply();
            geometry->Draw();
        }
}
BENCHMARK(BM_DirectLayerDraws);

// ---- Posed bounds -----------------------------------------------------------------------

void BM_UpdatePosedBounds(benchmark::State& state)
{
    Factory factory;
    cMeshData* mesh = Triangles(2000, 3, true);
    cModelInstance* instance = InstanceOver(mesh, factory);
    instance->SetAnimationState(SkinnedState());
    float box[6];
    for (auto _ : state) {
        instance->GetAnimationState()->MovePose();
        benchmark::DoNotOptimize(instance->UpdatePosedBounds(box));
    }
    // The instance goes first, because its drawable points at the mesh without holding a
    // reference.
    instance->Release();
    mesh->Release();
}
BENCHMARK(BM_UpdatePosedBounds)->Unit(benchmark::kMicrosecond);

// The reference: the bind-pose box's 8 corners through each of the 64 palette matrices.
void BM_BoxCornersThroughThePalette(benchmark::State& state)
{
    Skeleton skeleton;
    std::vector<float> palette(12 * kBones);
    // The range of the triangle centres. It ignores the corner offset of up to 0.5, which changes
    // the resulting box slightly but not the amount of work.
    const float min[3] = {-50, -50, -50}, max[3] = {50, 50, 50};
    for (auto _ : state) {
        skeleton.Evaluate(palette.data());
        // Starts inverted, so the first transformed corner sets both ends of each axis.
        float box[6] = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (uint32_t b = 0; b < kBones; ++b) {
            const float* m = palette.data() + 12 * b;
            for (int c = 0; c < 8; ++c) {
                // The three bits of c choose between min and max for x, y and z: c = 5 takes the
                // largest x, the smallest y and the largest z.
                const float p[3] = {c & 1 ? max[0] : min[0], c & 2 ? max[1] : min[1], c & 4 ? max[2] : min[2]};
                for (int r = 0; r < 3; ++r) {
                    // One row of the bone's matrix times the corner, plus the translation. With 64
                    // bones and 8 corners this makes 512 transformed points an iteration.
                    const float v = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
                    box[r] = std::min(box[r], v);
                    box[3 + r] = std::max(box[3 + r], v);
                }
            }
        }
        benchmark::DoNotOptimize(box);
    }
}
BENCHMARK(BM_BoxCornersThroughThePalette)->Unit(benchmark::kMicrosecond);

// ---- Picking ----------------------------------------------------------------------------

struct PickScene
{
    PickScene()
    {
        mesh = Triangles(100000, 11, false);
        instance = InstanceOver(mesh, factory);
        // Called once here, so the bounds are updated before the first query and outside the timed
        // loops.
        instance->UpdatePosedBounds(nullptr);
        const auto* p = reinterpret_cast<const float*>(mesh->mStreams[0].mData.mData);
        // A copy of the positions, nine floats a triangle, which the brute-force loops scan
        // directly.
        positions.assign(p, p + 9 * 100000);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> where(-50, 50);
        // 256 fixed points shared by the fast queries and their references, so both sides answer
        // the same questions.
        for (int i = 0; i < 256; ++i)
            queries.push_back({where(rng), where(rng), where(rng)});
    }
    Factory factory;
    cMeshData* mesh;
    cModelInstance* instance;
    std::vector<float> positions;
    std::vector<std::array<float, 3>> queries;
};

PickScene& Picks()
{
    static PickScene scene;
    return scene;
}

void BM_OverlapsPoint(benchmark::State& state)
{
    PickScene& scene = Picks();
    const Transform identity;
    size_t i = 0;
    for (auto _ : state) {
        // Steps through the queries in turn and wraps after 256, so the time is an average over
        // many points.
        const auto& q = scene.queries[i++ % scene.queries.size()];
        benchmark::DoNotOptimize(scene.instance->OverlapsPoint(q.data(), 0.5f, identity, false));
    }
}
BENCHMARK(BM_OverlapsPoint);

void BM_OverlapsPointBruteForce(benchmark::State& state)
{
    PickScene& scene = Picks();
    size_t i = 0;
    for (auto _ : state) {
        const auto& q = scene.queries[i++ % scene.queries.size()];
        bool hit = false;
        // Stops at the first triangle found, so a query that hits costs less than one that misses
        // and scans all 100,000.
        for (size_t t = 0; t < scene.positions.size() && !hit; t += 9) {
            const float* v = &scene.positions[t];
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                // Tests the triangle's bounding box against a cube reaching 0.5 to each side of
                // the point. The ranges must overlap on every axis: for x from 1 to 2 and a point
                // at 0.6, 1 <= 1.1 and 2 >= 0.1 hold, so x overlaps.
                const float lo = std::min({v[k], v[3 + k], v[6 + k]}), hi = std::max({v[k], v[3 + k], v[6 + k]});
                inside = lo <= q[size_t(k)] + 0.5f && hi >= q[size_t(k)] - 0.5f;
            }
            hit = inside;
        }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_OverlapsPointBruteForce);

void BM_SegmentPick(benchmark::State& state)
{
    PickScene& scene = Picks();
    const Transform identity;
    size_t i = 0;
    float t = 0;
    for (auto _ : state) {
        const auto& q = scene.queries[i++ % scene.queries.size()];
        // The segment runs along z from -60 to 60, past the triangles on both sides, which stay
        // within 50.5.
        const float start[3] = {q[0], q[1], -60}, end[3] = {q[0], q[1], 60};
        benchmark::DoNotOptimize(scene.instance->IntersectSegment(start, end, identity, &t));
    }
}
BENCHMARK(BM_SegmentPick);

// The reference: the nearest hit over every triangle (Moeller-Trumbore).
void BM_SegmentPickBruteForce(benchmark::State& state)
{
    PickScene& scene = Picks();
    size_t i = 0;
    for (auto _ : state) {
        const auto& q = scene.queries[i++ % scene.queries.size()];
        // The same segment as in BM_SegmentPick, as an origin and an unnormalized direction. Hit
        // values are therefore fractions of the segment: 0.5 is z = 0.
        const float o[3] = {q[0], q[1], -60}, d[3] = {0, 0, 120};
        float best = FLT_MAX;
        for (size_t t = 0; t < scene.positions.size(); t += 9) {
            const float* a = &scene.positions[t];
            const float e1[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]}, e2[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
            // The cross product of the direction and the second edge. Its dot product with the
            // first edge is the determinant, which is near zero when the segment runs parallel to
            // the triangle.
            const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
            const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
            if (std::fabs(det) < 1e-12f)
                continue;
            const float inv = 1 / det;
            const float s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
            // The first barycentric coordinate. Testing it at once skips the second cross product
            // for triangles that already fail.
            const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
            if (u < 0 || u > 1)
                continue;
            const float qv[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
            const float v = (d[0] * qv[0] + d[1] * qv[1] + d[2] * qv[2]) * inv;
            // u + v above 1 lies beyond the edge opposite corner a.
            if (v < 0 || u + v > 1)
                continue;
            const float hit = (e2[0] * qv[0] + e2[1] * qv[1] + e2[2] * qv[2]) * inv;
            // Hits before the start or past the end of the segment do not count. If nothing is
            // hit, best stays at FLT_MAX.
            if (hit >= 0 && hit <= 1)
                best = std::min(best, hit);
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_SegmentPickBruteForce);

} // namespace

BENCHMARK_MAIN();
