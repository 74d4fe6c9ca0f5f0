// The gait mixer evaluating six rows of four-foot gaits whose keys carry complete foot paths,
// beside a plain loop copying the same six parameter records (what the evaluation costs above
// moving its results into the slots).
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/gait/GaitMixer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace ProceduralAnim::Gait {
namespace {

// Four gait-group keys of four feet, each with four default foot paths.
GaitSet FourFootSet()
{
    GaitSet set;
    for (float speed : {1.0f, 2.0f, 4.0f, 8.0f})
    {
        GaitGroupKey key;
        key.speed = speed;
        key.params.MakeDefault(4, 4);
        key.params.Tuning(kStepSkew) = speed * 0.1f;
        GaitGroupKeys::Insert(set.gaitGroupKeys, key);
    }
    AddDefaultFootPaths(&set);
    AddDefaultRootPaths(&set);
    return set;
}

void GaitMixerEvaluate(benchmark::State& state)
{
    const GaitSet set = FourFootSet();
    GaitMixer mixer;
    mixer.Reset(6, 4);
    for (int32_t row = 0; row < 6; ++row)
        mixer.SetGaitSet(row, 0, &set);
    mixer.SetRowCount(6);
    float speed = 1.5f;
    for (auto _ : state)
    {
        mixer.Evaluate(speed, 0, false, 0, false);
        speed = speed > 7.0f ? 1.5f : speed + 0.37f;
        benchmark::DoNotOptimize(mixer.Slot(5, 0)->params.tuning[0]);
    }
}
BENCHMARK(GaitMixerEvaluate);

void CopySixParams(benchmark::State& state)
{
    const GaitSet set = FourFootSet();
    std::vector<GaitParams> slots(6);
    for (auto _ : state)
    {
        for (GaitParams& slot : slots)
            slot = set.gaitGroupKeys[1].params;
        benchmark::DoNotOptimize(slots[5].tuning[0]);
    }
}
BENCHMARK(CopySixParams);

} // namespace
} // namespace ProceduralAnim::Gait

BENCHMARK_MAIN();
