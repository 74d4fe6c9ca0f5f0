// Audio configurations: 1,000,000 float lookups through a three-level parent chain (the value
// held by the root) against a std::unordered_map lookup of the same ids; and curve evaluation
// over 16 points against std::upper_bound followed by the same interpolation.

#include "audio/game/layer/Curve.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Times two kinds of query against standard-library counterparts: an id looked up through linked
// configurations, and a y value read off a piecewise linear curve. Each pair runs the same
// sequence of inputs over the same data and sums the results, so the answers stay in use. All
// setup happens before the timed loops.
constexpr uint32_t kLookups = 1000000;
constexpr uint32_t kIds = 40;

// The multiplier is odd, so under 32-bit wrap-around different indices give different ids, and
// adding 1 keeps index 0 from producing id 0.
uint32_t IdOf(uint32_t i) { return 0x9E3779B9u * (i + 1); }

void BM_ConfigurationChainLookup(benchmark::State& state)
{
    // Root holds every id; the middle and the child hold a few others each.
    Audio::ResourceConfiguration* levels[3];
    // The reference to the pointer is needed so that the new object is stored in the array.
    for (auto*& level : levels)
    {
        level = new Audio::ResourceConfiguration;
        level->AddRef();
    }
    for (uint32_t i = 0; i < kIds; ++i)
    {
        levels[0]->SetValue(IdOf(i), ZoVariant(float(i)));
        // Flipping a low bit gives ids that none of the look-ups ask for, so each search misses in
        // the child and in the middle before the root answers.
        levels[1]->SetValue(IdOf(i) ^ 1, ZoVariant(1.0f));
        levels[2]->SetValue(IdOf(i) ^ 2, ZoVariant(2.0f));
    }
    levels[1]->SetParent(levels[0]);
    levels[2]->SetParent(levels[1]);
    // Called on the root once all values are set and both parent links are in place.
    levels[0]->Recompute();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (uint32_t i = 0; i < kLookups; ++i)
        {
            // Reset for each look-up so that a miss could not add the previous value again.
            float value = 0.0f;
            levels[2]->GetFloat(IdOf(i % kIds), value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
    // Released from the child up, so each level lets go before the parent it was linked to.
    levels[2]->Release();
    levels[1]->Release();
    levels[0]->Release();
}
BENCHMARK(BM_ConfigurationChainLookup)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<uint32_t, float> map;
    // The map holds the ids of all three levels, 120 entries, so it stores as much as the chain
    // does.
    for (uint32_t i = 0; i < kIds; ++i)
    {
        map[IdOf(i)] = float(i);
        map[IdOf(i) ^ 1] = 1.0f;
        map[IdOf(i) ^ 2] = 2.0f;
    }
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (uint32_t i = 0; i < kLookups; ++i)
        {
            const auto at = map.find(IdOf(i % kIds));
            sum += at != map.end() ? at->second : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond);

std::vector<float> Points()
{
    std::vector<float> points;
    for (int i = 0; i < 16; ++i)
    {
        // The x values are the squares 0, 1, 4 up to 225, strictly rising as the binary search
        // requires, with uneven gaps; y cycles through 0, 1, 2.
        points.push_back(float(i * i));
        points.push_back(float(i % 3));
    }
    return points;
}

void BM_CurveEvaluate(benchmark::State& state)
{
    const std::vector<float> points = Points();
    Audio::Curve curve;
    curve.SetPoints(points.data(), 16);
    for (auto _ : state)
    {
        float sum = 0.0f;
        // Inputs run from 0 to 249 and the last point is at 225, so about a tenth of them fall on
        // or past the end of the curve.
        for (uint32_t i = 0; i < kLookups; ++i)
            sum += curve.Evaluate(float(i % 250));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}
BENCHMARK(BM_CurveEvaluate)->Unit(benchmark::kMillisecond);

void BM_UpperBoundInterpolate(benchmark::State& state)
{
    const std::vector<float> points = Points();
    std::vector<float> xs, ys;
    for (size_t i = 0; i < points.size(); i += 2)
    {
        xs.push_back(points[i]);
        ys.push_back(points[i + 1]);
    }
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (uint32_t i = 0; i < kLookups; ++i)
        {
            const float x = float(i % 250);
            // k is the first point strictly right of x. For x = 10 it is 4 (x 16, y 1), and point
            // 3 is (9, 0), so y = 0 + (10 - 9) * 1 / 7, about 0.143. An x equal to a point starts
            // the segment to its right, and the ends are held flat.
            const size_t k = size_t(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
            float y;
            if (k == 0)
                y = ys.front();
            else if (k == xs.size())
                y = ys.back();
            else
                y = ys[k - 1] + (x - xs[k - 1]) * (ys[k] - ys[k - 1]) / (xs[k] - xs[k - 1]);
            sum += y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}
BENCHMARK(BM_UpperBoundInterpolate)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
