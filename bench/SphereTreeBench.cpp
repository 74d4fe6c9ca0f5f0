// Radius, segment and view-volume queries on a sphere tree of 8,192 leaves against brute-force
// loops over the same spheres, and 8,192 insertions placed by one flush.
#include "gameplay/rules/SphereTree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

using Gameplay::SphereTree;
using Gameplay::SphereTreePlane;

namespace {

constexpr uint32_t kLeaves = 8192;
constexpr uint32_t kQueries = 256;

// Serves both as a leaf of the tree and as a query; a leaf is a candidate when its mask shares a
// bit with the query's.
struct Ball
{
    float c[3];
    float r;
    uint32_t mask;
};

// Owns the tree through a raw pointer that the destructor frees, so a copy would free it twice.
// The one instance is the static in TheScene.
struct Scene
{
    std::vector<Ball> balls;
    std::vector<Ball> queries; // centre and radius of radius queries; also segment starts
    std::vector<std::array<SphereTreePlane, 6>> volumes;
    SphereTree* tree = nullptr;

    Scene()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> xy(0.0f, 1024.0f), z(0.0f, 64.0f), size(0.5f, 4.0f);
        // Masks cycle through 1, 2, 4 and 8, and the queries use 0x0f, so the mask test is paid
        // for but rejects nothing. Values in braces are evaluated left to right, which keeps the
        // random draws in a fixed order.
        for (uint32_t i = 0; i < kLeaves; ++i)
            balls.push_back({{xy(random), xy(random), z(random)}, size(random), 1u << (i % 4)});
        for (uint32_t i = 0; i < kQueries; ++i) {
            queries.push_back({{xy(random), xy(random), z(random)}, 10.0f + size(random) * 10.0f, 0x0f});
            // An axis-aligned box of 80 units around the query centre, normals out.
            std::array<SphereTreePlane, 6> planes{};
            // A point is outside a plane when normal · p + distance is positive. With the centre
            // at 100 on an axis, the low plane is -x + 60 and the high one x - 140: x = 50 gives
            // 10 on the low plane and is outside, while x = 100 gives -40 on both.
            for (int axis = 0; axis < 3; ++axis) {
                planes[axis * 2] = {{0, 0, 0}, queries.back().c[axis] - 40.0f};
                planes[axis * 2].mNormal[axis] = -1.0f;
                planes[axis * 2 + 1] = {{0, 0, 0}, -(queries.back().c[axis] + 40.0f)};
                planes[axis * 2 + 1].mNormal[axis] = 1.0f;
            }
            volumes.push_back(planes);
        }
        tree = SphereTree::Create(SphereTree::NodesForLeaves(kLeaves));
        // The leaf's index is stored as its value, the same number the brute-force loops write to
        // their output.
        for (uint32_t i = 0; i < kLeaves; ++i)
            tree->Insert(balls[i].c, balls[i].r, i, balls[i].mask);
        // Done here so that the query benchmarks do not pay for placing the leaves.
        tree->Flush();
    }
    ~Scene() { SphereTree::Destroy(tree); }
};

Scene& TheScene()
{
    // Built on the first call, which each benchmark makes before its timed loop, and then shared
    // by all of them.
    static Scene scene;
    return scene;
}

// Compares squares to avoid a square root. The test is strict, so spheres that only touch do not
// overlap: radii 2 and 3 with centres 5 apart give 25 > 25, which is false.
bool Overlaps(const Ball& b, const float c[3], float r)
{
    const float dx = b.c[0] - c[0], dy = b.c[1] - c[1], dz = b.c[2] - c[2];
    return (b.r + r) * (b.r + r) > dx * dx + dy * dy + dz * dz;
}

void BM_TreeRadius(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Room for all the leaves, so a query cannot run out of space whatever it finds.
    std::vector<uint32_t> out(kLeaves);
    size_t i = 0;
    for (auto _ : state) {
        const Ball& q = scene.queries[i++ % kQueries];
        benchmark::DoNotOptimize(scene.tree->QuerySphere(q.c, q.r, out.data(), kLeaves, nullptr, q.mask));
    }
}
BENCHMARK(BM_TreeRadius);

void BM_BruteRadius(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<uint32_t> out(kLeaves);
    size_t i = 0;
    for (auto _ : state) {
        const Ball& q = scene.queries[i++ % kQueries];
        uint32_t n = 0;
        for (uint32_t k = 0; k < kLeaves; ++k)
            if ((scene.balls[k].mask & q.mask) && Overlaps(scene.balls[k], q.c, q.r))
                out[n++] = k;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BruteRadius);

void BM_TreeSegment(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<uint32_t> out(kLeaves);
    // Unit length (0.36 + 0.64 = 1), so 200 is a true distance here and in the brute-force loop,
    // which must use the same direction.
    const float direction[3] = {0.6f, 0.8f, 0.0f};
    size_t i = 0;
    for (auto _ : state) {
        const Ball& q = scene.queries[i++ % kQueries];
        benchmark::DoNotOptimize(scene.tree->QuerySegment(q.c, direction, out.data(), kLeaves, 200.0f, q.mask));
    }
}
BENCHMARK(BM_TreeSegment);

void BM_BruteSegment(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<uint32_t> out(kLeaves);
    const float v[3] = {0.6f, 0.8f, 0.0f};
    size_t i = 0;
    for (auto _ : state) {
        const Ball& q = scene.queries[i++ % kQueries];
        uint32_t n = 0;
        for (uint32_t k = 0; k < kLeaves; ++k) {
            const Ball& b = scene.balls[k];
            if (!(b.mask & q.mask))
                continue;
            const float w[3] = {b.c[0] - q.c[0], b.c[1] - q.c[1], b.c[2] - q.c[2]};
            // Distance along the segment to the point nearest the centre, held to the two ends; a
            // sphere behind the start is measured from the start itself. For w = (100, 0, 0), t is
            // 60 and d is (64, -48, 0), so the centre lies 80 from the segment.
            const float t = std::clamp(w[0] * v[0] + w[1] * v[1] + w[2] * v[2], 0.0f, 200.0f);
            const float d[3] = {w[0] - t * v[0], w[1] - t * v[1], w[2] - t * v[2]};
            // Touching counts as a hit here, unlike in Overlaps.
            if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= b.r * b.r)
                out[n++] = k;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BruteSegment);

void BM_TreeVolume(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<uint32_t> out(kLeaves);
    size_t i = 0;
    for (auto _ : state) {
        const auto& planes = scene.volumes[i++ % kQueries];
        benchmark::DoNotOptimize(scene.tree->QueryVolume(planes.data(), out.data(), kLeaves, 0x0f));
    }
}
BENCHMARK(BM_TreeVolume);

void BM_BruteVolume(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<uint32_t> out(kLeaves);
    size_t i = 0;
    for (auto _ : state) {
        const auto& planes = scene.volumes[i++ % kQueries];
        uint32_t n = 0;
        for (uint32_t k = 0; k < kLeaves; ++k)
            if ((scene.balls[k].mask & 0x0f) && !Gameplay::IsSphereOutsidePlanes(planes.data(), scene.balls[k].c,
                                                                                 scene.balls[k].r))
                out[n++] = k;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BruteVolume);

void BM_InsertAndFlush(benchmark::State& state)
{
    Scene& scene = TheScene();
    // A tree of its own, so the shared scene stays as the queries need it. It is created once,
    // outside the loop, which leaves allocation out of the timing.
    SphereTree* tree = SphereTree::Create(SphereTree::NodesForLeaves(kLeaves));
    for (auto _ : state) {
        // The tree is sized for kLeaves, so the previous iteration's leaves must go before the
        // same number is inserted again.
        tree->Clear();
        for (uint32_t k = 0; k < kLeaves; ++k)
            tree->Insert(scene.balls[k].c, scene.balls[k].r, k, scene.balls[k].mask);
        tree->Flush();
        benchmark::DoNotOptimize(tree->GetRoot());
    }
    SphereTree::Destroy(tree);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLeaves);
}
BENCHMARK(BM_InsertAndFlush);

} // namespace

BENCHMARK_MAIN();
