// Path queries over the sample level's nav-mesh (built from its text collision source, agent
// radius 0.5): CreatePolylinePath and GetWalkingDistance between 1,000 random walkable pairs,
// and FindClosestNavPositionOnLayer at 1,000 points, each beside the straight-line distance
// over the same pairs (the floor any path query costs more than).
#include "ai/navigation/LevelGeometryText.h"
#include "ai/navigation/NavigationQueries.h"
#include "ai/navigation/NavigationSpace.h"
#include "compat/navpower/navpower.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace np = compat::navpower;
using Navigation::Vec3;

namespace {

// Times three navigation queries and a plain distance over one shared level. Sample() builds the
// level, its points and its pairs on first use, and each benchmark calls it before its timed loop,
// so loading is not measured. The distance, path and walking benchmarks visit the same pairs in
// the same order, while the closest-position benchmark visits the raw points. Each reports single
// queries a second, so the figures compare directly.
struct Level
{
    std::unique_ptr<Navigation::cNavigationSpace> space;
    std::vector<Vec3> points; // 1,000 random points
    std::vector<std::pair<Vec3, Vec3>> pairs; // 1,000 walkable pairs
};

// The lambda runs once per process; later calls return the same object, including when the library
// reruns a benchmark to settle its iteration count.
Level& Sample()
{
    static Level level = [] {
        Level l;
        std::ifstream file(QM_SOURCE_DIR "/data/default/Physics/Test.Level.txt");
        std::stringstream text;
        text << file.rdbuf();
        np::NavMeshGeometry geometry;
        std::string error;
        Navigation::ReadLevelGeometryText(text.str(), geometry, error);
        // Static and complete before the level is, so it is destroyed after it: the space never
        // outlives the bytes it was loaded from.
        static const std::vector<uint8_t> record = np::BuildNavMeshRecord(geometry, {{}}, error);
        np::SystemCreate({}, nullptr);
        l.space = std::make_unique<Navigation::cNavigationSpace>();
        l.space->LoadRecord(record.data(), record.size());
        // The fixed seed repeats the same queries in every run. Points are drawn before pairs from
        // one generator, so changing the number of points also changes the pairs.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-19.0f, 19.0f);
        while (l.points.size() < 1000)
            l.points.push_back({coordinate(random), coordinate(random), 0.0f});
        // Runs until enough pairs succeed, not for a fixed number of tries, so the level needs
        // walkable ground within reach of the sampled square.
        while (l.pairs.size() < 1000)
        {
            const auto a = Navigation::FindClosestNavPositionOnLayer(*l.space, {coordinate(random), coordinate(random), 0},
                                                                     0, 0, 0xFFFFFFFFu);
            const auto b = Navigation::FindClosestNavPositionOnLayer(*l.space, {coordinate(random), coordinate(random), 0},
                                                                     0, 0, 0xFFFFFFFFu);
            // Both ends must have been found; if one fails, both are dropped. The stored ends are
            // the snapped positions, not the random ones.
            if (a.flag && b.flag)
                l.pairs.push_back({a.point, b.point});
        }
        return l;
    }();
    return level;
}

void BM_StraightLineDistance(benchmark::State& state)
{
    Level& level = Sample();
    // One iteration covers the whole list, which is why the item count multiplies by the number of
    // pairs.
    for (auto _ : state)
        for (const auto& [a, b] : level.pairs)
            benchmark::DoNotOptimize(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.pairs.size()));
}

void BM_CreatePolylinePath(benchmark::State& state)
{
    Level& level = Sample();
    for (auto _ : state)
        for (const auto& [a, b] : level.pairs)
        {
            // These calls take plain float arrays, so the points are copied out first.
            const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
            // Both area lookups lie inside the timed loop, so the result is the cost of a query
            // that starts from two bare positions.
            const np::AreaHandle fa = np::GetClosestArea(level.space->Space(), from, 0, {});
            const np::AreaHandle ta = np::GetClosestArea(level.space->Space(), to, 0, {});
            benchmark::DoNotOptimize(np::CreatePolylinePath(fa, from, ta, to, {}));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.pairs.size()));
}

void BM_GetWalkingDistance(benchmark::State& state)
{
    Level& level = Sample();
    for (auto _ : state)
        for (const auto& [a, b] : level.pairs)
        {
            // Only the start needs an area here; the destination is passed as a point. This lookup
            // is timed too.
            const np::AreaHandle area = Navigation::GetClosestAreaWithin(*level.space, a, 1.0f, 0);
            benchmark::DoNotOptimize(Navigation::GetWalkingDistance(*level.space, a, area, 0, b, 0));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.pairs.size()));
}

void BM_FindClosestNavPositionOnLayer(benchmark::State& state)
{
    Level& level = Sample();
    // Uses the unsnapped points, so positions off the walkable surface are part of the measured
    // mix.
    for (auto _ : state)
        for (const Vec3& p : level.points)
            benchmark::DoNotOptimize(Navigation::FindClosestNavPositionOnLayer(*level.space, p, 0, 0, 0xFFFFFFFFu));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(level.points.size()));
}

} // namespace

// Benchmarks run in registration order by default, so this one normally triggers the building of
// the level.
BENCHMARK(BM_StraightLineDistance);
BENCHMARK(BM_CreatePolylinePath);
BENCHMARK(BM_GetWalkingDistance);
BENCHMARK(BM_FindClosestNavPositionOnLayer);
BENCHMARK_MAIN();
