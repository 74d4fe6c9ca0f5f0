// The distribute component's disc scatter of 100,000 instances pinned to a flat map, beside a
// plain loop placing the same sequence points; and Halton3::Next over 1,000,000 indices beside
// radical inverses computed by division for each index.
#include "effects/IMapInfo.h"
#include "effects/components/Distribute.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/LowDiscrepancy.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Plexa;

// Compares disc scattering and Halton sequences with hand-written loops. The map gives a constant
// height of 0.5 and accepts every point, so the scatter benchmark spends no time on real map
// lookups; the plain loop writes the same height directly. The sequence benchmarks add up all
// three coordinates, so none of that work can be dropped.
class cFlatMap final : public IMapInfo
{
public:
    void GetBounds(float out[6]) const override
    {
        const float b[6] = {-1e6f, 1e6f, -1e6f, 1e6f, 0, 0};
        std::copy(b, b + 6, out);
    }
    bool Contains(float, float) const override { return true; }
    bool GetFlag() const override { return true; }
    float SampleValue(const float*) const override { return 0.5f; }
};

void BM_DistributeDiscScatter(benchmark::State& state)
{
    DistributeDescription d;
    d.mEmitCount = 100000;
    d.mByte3 = 1;
    d.mChildIndex = 0;
    d.mChildType = 11; // children need a host: none is given, so no child is made
    auto* map = new cFlatMap();
    map->AddRef();
    auto* distribute = new cDistribute(&d, 0);
    distribute->AddRef();
    distribute->SetMaps(nullptr, nullptr, map);
    distribute->mFlags |= cDistribute::kPinAtStored;
    distribute->mTarget = d.mEmitCount;
    for (auto _ : state) {
        // Placements and the emitted count are reset together, so each pass scatters the full
        // 100,000 again.
        distribute->mPlacements.clear();
        distribute->mEmitted = 0;
        distribute->PlaneScatter(0, distribute->mTarget);
        benchmark::DoNotOptimize(distribute->mPlacements.data());
    }
    distribute->Release();
    map->Release();
}
BENCHMARK(BM_DistributeDiscScatter)->Unit(benchmark::kMillisecond);

void BM_PlainDiscPoints(benchmark::State& state)
{
    std::vector<Placement> out;
    for (auto _ : state) {
        out.clear();
        Halton2 sequence;
        // Seeding inside the loop gives each pass the same points. The vector keeps its capacity,
        // so growth is paid for in the first pass.
        sequence.Seed(0);
        for (int32_t i = 0; i < 100000; ++i) {
            sequence.Next();
            float p[2];
            SquareToDisc(sequence.mX, sequence.mY, 1.0f, p);
            Transform t;
            const float at[3] = {p[0], p[1], 0.5f};
            t.SetPosition(at);
            out.push_back(MakePlacement(t, i));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainDiscPoints)->Unit(benchmark::kMillisecond);

void BM_Halton3Next(benchmark::State& state)
{
    for (auto _ : state) {
        Halton3 h;
        h.Seed(0);
        float sum = 0.0f;
        for (int i = 0; i < 1000000; ++i) {
            h.Next();
            sum += h.mX + h.mY + h.mZ;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Halton3Next)->Unit(benchmark::kMillisecond);

// Mirrors the digits of i behind the point: 6 in base 2 is 110, read from the lowest digit as 0 *
// 0.5 + 1 * 0.25 + 1 * 0.125 = 0.375. Zero gives 0. The base must be at least 2, since dividing by
// 1 would never end the loop.
float RadicalInverse(uint32_t i, uint32_t base)
{
    float value = 0.0f, weight = 1.0f / float(base);
    for (; i > 0; i /= base, weight /= float(base))
        value += float(i % base) * weight;
    return value;
}

void BM_DivisionRadicalInverses(benchmark::State& state)
{
    for (auto _ : state) {
        float sum = 0.0f;
        // Starts at 1, because index 0 is 0 in every base.
        for (uint32_t i = 1; i <= 1000000; ++i)
            sum += RadicalInverse(i, 2) + RadicalInverse(i, 3) + RadicalInverse(i, 5);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DivisionRadicalInverses)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
