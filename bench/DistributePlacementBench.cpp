// The distribute placement over a 100 x 100 grid (20,000 triangles) with spacing 0.05 (no
// flood reaches a neighbour, so every triangle is placed) and with spacing 3, beside a plain
// shuffle of the same triangle order with the standard library, and beside a plain loop doing
// the same job: the triangles in a shuffled order, each one not yet covered placed at its
// centroid and its neighbours within the spacing covered by a flood over the twins.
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

// Measures RunDistributePlacement on a flat grid against two simpler loops. MakeGrid lays out (n +
// 1) squared points and two triangles per cell with one shared normal, then builds the adjacency
// the floods walk along. The placement benchmark and the plain loop use the same grid and spacings
// and report the average spawns per pass, so a difference in work shows beside the difference in
// time. The shuffle benchmark needs no mesh and shows the cost of ordering alone.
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
    // The description lives on the stack; holding a reference here keeps paired AddRef and Release
    // calls elsewhere from ending its count.
    particle.AddRef();
    SkinPaintDistributeDescription distribute;
    distribute.AddRef();
    distribute.mParticleIndex = 0;
    // Benchmark arguments are integers, so the spacing is passed in hundredths: 5 means 0.05 and
    // 300 means 3.
    distribute.mSpacing = float(state.range(0)) / 100.0f;
    // Lives outside the timed loop, so the random state is not put back to 1 between passes.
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
        // The generator is not reseeded, so each pass shuffles with the next part of its sequence.
        std::shuffle(order.begin(), order.end(), generator);
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_PlainShuffle)->Unit(benchmark::kMillisecond);

void BM_PlainPlacementLoop(benchmark::State& state)
{
    cSkinMesh mesh;
    MakeGrid(mesh, 100);
    const int32_t triangles = mesh.TriangleCount();
    const float spacing = float(state.range(0)) / 100.0f;
    const float spacing2 = spacing * spacing;
    const auto centroid = [&mesh](int32_t t) {
        SkinVector3 c{0, 0, 0};
        for (int32_t k = 0; k < 3; ++k) {
            const SkinVector3& p = mesh.mPositions[mesh.mCornerPosition[size_t(3 * t + k)]];
            c.x += p.x / 3.0f;
            c.y += p.y / 3.0f;
            c.z += p.z / 3.0f;
        }
        return c;
    };
    std::minstd_rand generator(1);
    std::vector<int32_t> order(static_cast<size_t>(triangles)), stack, touched;
    std::vector<uint8_t> covered(order.size()), visited(order.size());
    int64_t spawns = 0;
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        // Half a Fisher-Yates shuffle: each of the first 10,000 slots swaps with a slot at or
        // after itself, and the rest keep what those swaps leave. For i = 0 the partner is 0 to
        // 19,999.
        for (int32_t i = 0; i < triangles / 2; ++i)
            std::swap(order[size_t(i)], order[size_t(i) + generator() % uint32_t(triangles - i)]);
        std::fill(covered.begin(), covered.end(), uint8_t(0));
        for (int32_t t : order) {
            if (covered[size_t(t)])
                continue;
            const SkinVector3 c = centroid(t);
            ++spawns;
            // Undoes just the marks of the previous flood, which is cheaper than clearing 20,000
            // entries per spawn. The first flood of a pass clears what the last pass left.
            for (int32_t p : touched)
                visited[size_t(p)] = 0;
            touched.clear();
            stack.assign(1, t);
            while (!stack.empty()) {
                const int32_t p = stack.back();
                stack.pop_back();
                // A triangle can be pushed from several neighbours, so repeats are dropped here.
                if (visited[size_t(p)])
                    continue;
                const SkinVector3 q = centroid(p);
                const float dx = q.x - c.x, dy = q.y - c.y, dz = q.z - c.z;
                // Distance is measured from the flood's start, not from hop to hop. The closest
                // centroids are about 0.47 apart, so a spacing of 0.05 covers the start alone. The
                // negated test also turns away NaN.
                if (!(dx * dx + dy * dy + dz * dz < spacing2))
                    continue;
                // Covered lasts for the whole pass, visited for one flood, so a flood can cross
                // triangles that an earlier one covered.
                covered[size_t(p)] = visited[size_t(p)] = 1;
                touched.push_back(p);
                for (int32_t j = 0; j < 3; ++j)
                    if (const int32_t twin = mesh.mCornerTwin[size_t(3 * p + j)]; twin >= 0)
                        stack.push_back(twin / 3);
            }
        }
        benchmark::DoNotOptimize(covered.data());
    }
    state.counters["spawns"] = double(spawns) / double(state.iterations());
}
BENCHMARK(BM_PlainPlacementLoop)->Arg(5)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
