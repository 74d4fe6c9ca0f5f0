// The paint particle walk: 1,000 particles walking 200 steps each over a closed skin of
// 20,000 triangles (a sphere of radius 1, 101 bands of 100 segments, the polar ones fans),
// beside a plain loop stepping barycentric coordinates inside one triangle with the same
// 2 x 2 solve and no crossings.
#include "app/kernel/PropertyList.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"
#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/SkinPaintParticle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Skinner;

// Times particles walking over a generated sphere until all have died, and a bare barycentric
// solve as the yardstick. MakeSphere fills the mesh, Walk wraps it in a skin and gives that to a
// PaintSystem, and BM_ParticleWalk spawns into the system and runs slices until its particle list
// is empty. Walk must finish its set-up before the mesh is asked for. Both benchmarks count one
// item per particle step, so their rates compare directly.
constexpr int32_t kParticles = 1000;
constexpr int32_t kSteps = 200;

// Needs at least 2 bands and 3 segments. Each segment gives one triangle at either pole and two in
// each of the bands - 2 bands between, so 101 bands of 100 segments make 100 x (2 + 2 x 99) =
// 20,000 triangles over 10,002 positions. All are wound counter-clockwise seen from outside.
void MakeSphere(cSkinMesh& mesh, int32_t bands, int32_t segments)
{
    mesh.Clear();
    const double pi = 3.141592653589793;
    mesh.mPositions.push_back({0.0f, 0.0f, 1.0f}); // north pole 0
    mesh.mUvs.push_back({0.5f, 0.0f});
    for (int32_t b = 1; b < bands; ++b)
        for (int32_t s = 0; s < segments; ++s) {
            const double theta = pi * double(b) / double(bands), phi = 2.0 * pi * double(s) / double(segments);
            mesh.mPositions.push_back({float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)),
                                       float(std::cos(theta))});
            mesh.mUvs.push_back({float(s) / float(segments), float(b) / float(bands)});
        }
    const uint32_t south = uint32_t(mesh.mPositions.size());
    mesh.mPositions.push_back({0.0f, 0.0f, -1.0f});
    mesh.mUvs.push_back({0.5f, 1.0f});
    mesh.mNormals.push_back({0.0f, 0.0f, 1.0f});
    // The modulo joins the last segment to the first: ring(1, 100) is position 1 again, the same
    // as ring(1, 0). Without it the sphere would stay open along one meridian.
    auto ring = [&](int32_t b, int32_t s) { return uint32_t(1 + (b - 1) * segments + (s % segments)); };
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        for (uint32_t p : {a, b, c}) {
            mesh.mCornerPosition.push_back(p);
            mesh.mCornerUv.push_back(int32_t(p));
            mesh.mCornerNormal.push_back(0);
        }
    };
    for (int32_t s = 0; s < segments; ++s) {
        triangle(0, ring(1, s), ring(1, s + 1));
        for (int32_t b = 1; b + 1 < bands; ++b) {
            triangle(ring(b, s), ring(b + 1, s), ring(b + 1, s + 1));
            triangle(ring(b, s), ring(b + 1, s + 1), ring(b, s + 1));
        }
        triangle(ring(bands - 1, s), south, ring(bands - 1, s + 1));
    }
    // Comes last because adjacency is worked out from the finished corner lists.
    mesh.BuildAdjacency();
}

// A paint system holding the sphere as its paint mesh (one torso part; gathered inline).
struct Walk
{
    Walk()
    {
        system = new PaintSystem();
        system->AddRef();
        system->Init(PaintSystemServices{});
        skin = new cCreatureSkin();
        skin->AddRef();
        auto* data = new cSkinPartData();
        SkinPartRecord torso{};
        torso.mKind = kPartKindTorso;
        torso.mParent = -1;
        torso.mLength = 1.0f;
        torso.mScale = 1.0f;
        torso.mRotation[0] = torso.mRotation[4] = torso.mRotation[8] = 1.0f;
        data->mRecords = {torso};
        data->AddRef();
        skin->mPartData = data;
        auto* list = new cPropertyList();
        list->AddRef();
        skin->mPartPropertyLists.push_back(list);
        skin->mPartRects.push_back({0.5f, 0.5f, 1.0f, 1.0f});
        auto* mesh = new cSkinMesh();
        MakeSphere(*mesh, 101, 100); // 2 x 100 x (101 - 1) triangles
        skin->SetSkinMesh(mesh);
        system->SetModel(skin, false);
        // No job from SetModel may still be running when the benchmark fetches the mesh and starts
        // its clock.
        system->WaitForJobs();
        description = new SkinPaintParticleDescription();
        description->AddRef();
        description->mInitDirMode = kDirectionVector;
        description->mInitDirVector[0] = 1.0f;
        // Equal limits give every particle the same life, the time that kSteps steps take, which
        // is what the item count below relies on.
        description->mLifeMin = description->mLifeMax = float(kSteps) / kParticleStepsPerSecond;
    }
    ~Walk()
    {
        // The system is taken down before the description and skin it was working with are
        // released.
        system->Reset();
        system->Shutdown();
        system->Release();
        description->Release();
        skin->Release();
    }
    PaintSystem* system = nullptr;
    cCreatureSkin* skin = nullptr;
    SkinPaintParticleDescription* description = nullptr;
};

void BM_ParticleWalk(benchmark::State& state)
{
    Walk walk;
    const cSkinMesh* mesh = walk.system->GetSkinMesh();
    // The spawn loop takes triangle indices modulo 20000, so a mesh of another size must not get
    // through.
    if (!mesh || mesh->TriangleCount() != 20000) {
        state.SkipWithError("no paint mesh");
        return;
    }
    int64_t slices = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 20000, so the 1,000 particles start on different triangles
        // spread over the sphere: i = 3 gives 23757 % 20000 = 3757.
        for (int32_t i = 0; i < kParticles; ++i)
            walk.system->SpawnParticleAt(walk.description, (i * 7919) % 20000, 0.25f, 0.25f, uint32_t(i));
        while (!walk.system->Particles().empty()) {
            walk.system->RunParticleSlice(1000000000u);
            ++slices;
        }
    }
    state.counters["slices"] = double(slices) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles * kSteps);
}
BENCHMARK(BM_ParticleWalk)->Unit(benchmark::kMillisecond);

// The reference: each step solves the same 2 x 2 system for the barycentric change and adds it,
// going back to the centroid instead of crossing when it would leave the triangle.
void BM_PlainBarycentricSteps(benchmark::State& state)
{
    const float p0[3] = {0, 0, 0}, p1[3] = {0.05f, 0, 0}, p2[3] = {0, 0.05f, 0};
    std::vector<float> u(kParticles, 1.0f / 3.0f), v(kParticles, 1.0f / 3.0f);
    std::vector<float> dir(size_t(kParticles) * 3);
    for (int32_t i = 0; i < kParticles; ++i) {
        // Angles run from 0 to 0.999 radians in the triangle's own plane, so u and v never shrink
        // and a particle leaves through the edge u + v = 1.
        const float a = 0.001f * float(i);
        dir[size_t(3 * i)] = std::cos(a), dir[size_t(3 * i + 1)] = std::sin(a), dir[size_t(3 * i + 2)] = 0.0f;
    }
    auto dot = [](const float* x, const float* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    for (auto _ : state) {
        for (int32_t step = 0; step < kSteps; ++step)
            for (int32_t i = 0; i < kParticles; ++i) {
                const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
                const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
                const float* d = &dir[size_t(3 * i)];
                const float s[3] = {d[0] * kParticleStepLength, d[1] * kParticleStepLength, d[2] * kParticleStepLength};
                // Writing the step as du * e1 + dv * e2 and dotting it with each edge gives two
                // equations in du and dv, solved by Cramer's rule. Here a = c = 0.0025 and b = 0,
                // so a step of length L along x gives du = 20 L and dv = 0.
                const double a = dot(e1, e1), b = dot(e1, e2), c = dot(e2, e2), det = a * c - b * b;
                const double se1 = dot(s, e1), se2 = dot(s, e2);
                float& pu = u[size_t(i)];
                float& pv = v[size_t(i)];
                pu += float((c * se1 - b * se2) / det);
                pv += float((a * se2 - b * se1) / det);
                if (pu < 0.0f || pv < 0.0f || pu + pv > 1.0f)
                    pu = pv = 1.0f / 3.0f;
            }
        benchmark::DoNotOptimize(u.data());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles * kSteps);
}
BENCHMARK(BM_PlainBarycentricSteps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
