// Level-placed animation and marker sets: parsing a 64-key curve text, evaluating 256
// animators for one frame beside a plain loop over the same keys, and drawing the marker sets
// of a level of 64 sets in 8 groups.

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/level/MarkersetSelection.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/components/Animators.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one synthetic curve text and uses it in three timings: the parser alone, the animator
// system, and a bare loop over the parsed keys. Key i is written as a time and three values, so it
// takes four floats, and the two evaluating benchmarks stop with an error when the width is not 4.
// The marker-set timing shares none of this and builds its sets in memory.
std::string CurveText(int keys)
{
    std::string text;
    for (int i = 0; i < keys; ++i)
        text += (i ? ", " : "") + std::to_string(i) + " (" + std::to_string(i % 7) + " 0.5 1)";
    return text;
}

void BM_ParseCurve64Keys(benchmark::State& state)
{
    const std::string text = CurveText(64);
    std::vector<float> keys;
    for (auto _ : state)
    {
        // clear keeps the vector's capacity, so later passes can reuse the storage the first one
        // grew.
        keys.clear();
        float loop = 0.0f;
        benchmark::DoNotOptimize(OV::ParseCurve(text.c_str(), loop, keys));
    }
}
BENCHMARK(BM_ParseCurve64Keys);

void BM_Evaluate256Animators(benchmark::State& state)
{
    OV::AnimatorSystem::Create();
    const uint32_t track = OV::cRecordArena::Global().NewText(CurveText(64).c_str());
    OV::cAnimatorData data{};
    // Every animator refers to the same text through its arena offset, so the text is freed only
    // after the system is destroyed.
    data.mTrack.SetOffset(track);
    data.mRate = 1.0f;
    std::vector<OV::cAnimator*> animators;
    for (uint32_t i = 0; i < OV::AnimatorSystem::kAnimatorCapacity; ++i)
        animators.push_back(OV::AnimatorSystem::FindAnimator(OV::AnimatorSystem::CreateAnimator(&data)));
    // An error set before the timed loop makes that loop run zero times, and the cleanup below
    // still runs.
    if (animators[0]->mWidth != 4)
        state.SkipWithError("the curve text does not parse");
    for (auto _ : state)
        for (OV::cAnimator* animator : animators)
            benchmark::DoNotOptimize(OV::AnimatorSystem::Evaluate(*animator, 0.016f));
    OV::AnimatorSystem::Destroy();
    OV::cRecordArena::Global().Free(track);
}
BENCHMARK(BM_Evaluate256Animators);

// The same walk over plain key arrays: a linear search for the key pair and one lerp each.
void BM_PlainLoop256Curves(benchmark::State& state)
{
    std::vector<std::vector<float>> curves(256);
    for (auto& keys : curves)
    {
        float loop = 0.0f;
        if (OV::ParseCurve(CurveText(64).c_str(), loop, keys) != 4)
            state.SkipWithError("the curve text does not parse");
    }
    float time = 0.0f;
    for (auto _ : state)
    {
        time += 0.016f;
        // Wraps the time into the 63 seconds between the first and last key: 64.5 becomes 1.5.
        const float t = time - 63.0f * float(int(time / 63.0f));
        for (const auto& keys : curves)
            for (size_t k = 0; k + 4 < keys.size(); k += 4)
                if (t < keys[k + 4])
                {
                    // Keys are one second apart, so the lerp needs no division. At t = 1.5 the
                    // pair is keys 1 and 2, giving 1 + (2 - 1) * 0.5 = 1.5.
                    benchmark::DoNotOptimize(keys[k + 1] + (keys[k + 5] - keys[k + 1]) * (t - keys[k]));
                    break;
                }
    }
}
BENCHMARK(BM_PlainLoop256Curves);

void BM_SelectMarkersets64(benchmark::State& state)
{
    std::vector<std::unique_ptr<OV::Markerset>> owned;
    std::vector<OV::Markerset*> sets;
    for (uint32_t i = 0; i < 64; ++i)
    {
        owned.push_back(std::make_unique<OV::Markerset>());
        // Instances 1000 to 1007 get eight sets each. Group 1000 holds sets 0, 8, 16 and so on,
        // with weights 1, 4, 2, 5, 3, 1, 4, 2.
        owned.back()->mGroupKey.mInstance = 1000 + i % 8;
        owned.back()->mWeight = float(1 + i % 5);
        sets.push_back(owned.back().get());
    }
    uint32_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(OV::SelectMarkersets(sets, seed++, 0, 0));
}
BENCHMARK(BM_SelectMarkersets64);

} // namespace

BENCHMARK_MAIN();
