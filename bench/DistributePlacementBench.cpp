// The distribute placement over a 100 x 100 grid (20,000 triangles) with spacing 0.05 (no
// flood reaches a neighbour, so every triangle is placed) and with spacing 3, beside a plain
// shuffle of the same triangle order with the standard library.
#include "skinner/SkinMesh.h"
#include "skinner/paint/DistributePlacement.h"
#include "skinner/paint/SkinPaintDistribute.h"
#include "skinner/paint/SkinPaintParticle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using namespace Skinner;

void MakeGrid(cSkinMesh& mesh, int32_t n)
{
    mesh.Clear();
    for (int32_t y = 0; y <= n; ++y)
        for (int32_t x = 0; x <= n; ++x)
            mesh.mPositions.push_back({float(x), float(y), 0.0f});
    mesh.mNormals.push_back({0.0f, 0.0f, 1.0f});
    auto at = [&](int32_t x, int32_t y) { return uint32_t(y * (n + 1) + x); };
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            for (uint32_t p : {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)}) {
                mesh.mCornerPosition.push_back(p);
                mesh.mCornerNormal.push_back(0);
            }
    mesh.BuildAdjacency();
}

void BM_DistributePlacement(benchmark::State& state)
{
    cSkinMesh mesh;
    MakeGrid(mesh, 100);
    SkinPaintParticleDescription particle;
    particle.AddRef();
    SkinPaintDistributeDescription distribute;
    distribute.AddRef();
    distribute.mParticleIndex = 0;
    distribute.mSpacing = float(state.range(0)) / 100.0f;
    uint32_t random = 1;
    int64_t spawns = 0;
    DistributePlacementInputs inputs;
    inputs.mMesh = &mesh;
    inputs.mRandomState = &random;
    inputs.mParticle = [&](int32_t) { return &particle; };
    inputs.mSpawn = [&](SkinPaintParticleDescription*, int32_t, float, float, uint32_t) { ++spawns; };
    for (auto _ : state)
        benchmark::DoNotOptimize(RunDistributePlacement(distribute, inputs));
    state.counters["spawns"] = double(spawns) / double(state.iterations());
}
BENCHMARK(BM_DistributePlacement)->Arg(5)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_PlainShuffle(benchmark::State& state)
{
    std::vector<int32_t> order(20000);
    std::minstd_rand generator(1);
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), generator);
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_PlainShuffle)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
