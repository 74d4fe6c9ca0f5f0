// Transform::TransformPoints over 1,000,000 points of a 32-byte vertex (a position and five
// more floats), side by side with a plain loop doing the same maths: (p R) s + t.

#include "graphics/core/maths/Transform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times the same scale, rotation and translation over one million points, once through
// Transform::TransformPoints and once through a hand-written loop. Both runs build an identical
// transform and an identical buffer before timing starts, work on that buffer in place, and report
// a million items for each iteration, so their rates compare directly.
constexpr uint32_t kPoints = 1000000;
constexpr uint32_t kStride = 32;

Transform MakeTransform()
{
    Transform t;
    t.SetScale(1.5f);
    t.RotateZ(0.3f);
    t.RotateX(-0.7f);
    const float at[3] = {1.0f, -2.0f, 3.0f};
    t.SetPosition(at);
    return t;
}

std::vector<float> MakePoints()
{
    std::vector<float> v(size_t(kPoints) * kStride / 4);
    // Values cycle through 0 to 24 in steps of 0.25; element 100, for instance, gets 3 * 0.25 =
    // 0.75.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = float(i % 97) * 0.25f;
    return v;
}

void BM_TransformPoints(benchmark::State& state)
{
    const Transform t = MakeTransform();
    std::vector<float> points = MakePoints();
    for (auto _ : state)
    {
        Transform::TransformPoints(t, kPoints, points.data(), kStride);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_TransformPoints);

void BM_PlainLoop(benchmark::State& state)
{
    const Transform t = MakeTransform();
    std::vector<float> points = MakePoints();
    const float* r = t.mRotation.m;
    const float s = t.mScale;
    for (auto _ : state)
    {
        auto* bytes = reinterpret_cast<unsigned char*>(points.data());
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            float* p = reinterpret_cast<float*>(bytes + size_t(i) * kStride);
            // Read all three coordinates first: p[0] is overwritten below while x is still needed
            // for p[1] and p[2].
            const float x = p[0], y = p[1], z = p[2];
            p[0] = (x * r[0] + y * r[3] + z * r[6]) * s + t.mPosition[0];
            p[1] = (x * r[1] + y * r[4] + z * r[7]) * s + t.mPosition[1];
            p[2] = (x * r[2] + y * r[5] + z * r[8]) * s + t.mPosition[2];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_PlainLoop);

} // namespace

BENCHMARK_MAIN();
