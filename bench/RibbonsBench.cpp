// 100 ribbons of 80 points streamed each frame through a sink that hands out one block,
// beside a plain loop writing the same quads (position, packed colour, texture coordinate);
// the distribute's size-and-rotation and colour passes over 10,000 placements beside a plain
// loop of the same maths.
#include "effects/components/Distribute.h"
#include "effects/components/Ribbon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using namespace Plexa;

struct Vertex
{
    float mPosition[3];
    uint32_t mColour;
    float mUV[2];
};

class cBufferSink final : public IParticleVertexSink
{
public:
    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        mVertices.resize(size_t(count) * 4);
        *vertices = mVertices.data();
        *stride = sizeof(Vertex);
        return count;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override { benchmark::DoNotOptimize(mVertices.data()); }
    std::vector<Vertex> mVertices;
};

constexpr int kRibbons = 100;
constexpr int kPoints = 80;

void BM_RibbonStream(benchmark::State& state)
{
    InitRibbonKernels(true);
    RibbonDescription d;
    d.mSegments = kPoints - 1;
    d.mWidthCurve = {1.0f, 0.2f};
    d.mLengthAlphaCurve = {1.0f, 0.0f};
    std::vector<cRibbon*> ribbons;
    for (int r = 0; r < kRibbons; ++r) {
        auto* ribbon = new cRibbon(&d);
        ribbon->AddRef();
        ribbon->Attach(nullptr, nullptr, nullptr);
        std::vector<Float3> points;
        for (int k = 0; k < kPoints; ++k)
            points.push_back({0.1f * float(k), std::sin(0.1f * float(k + r)), 0.0f});
        ribbon->SetTrail(points, std::vector<float>(kPoints, 1.0f), true);
        ribbons.push_back(ribbon);
    }
    cBufferSink sink;
    for (auto _ : state)
        for (cRibbon* ribbon : ribbons)
            ribbon->StreamVertices(&sink);
    state.SetItemsProcessed(state.iterations() * kRibbons * (kPoints - 1) * 2);
    for (cRibbon* ribbon : ribbons)
        ribbon->Release();
}
BENCHMARK(BM_RibbonStream);

// The same quads written by a plain loop: two a segment, four vertices each.
void BM_PlainQuadLoop(benchmark::State& state)
{
    std::vector<Vertex> out(size_t(kPoints - 1) * 8);
    std::vector<float> xs(kPoints), ys(kPoints);
    for (int k = 0; k < kPoints; ++k)
        xs[size_t(k)] = 0.1f * float(k), ys[size_t(k)] = std::sin(0.1f * float(k));
    for (auto _ : state) {
        for (int r = 0; r < kRibbons; ++r) {
            Vertex* v = out.data();
            for (int k = 1; k < kPoints; ++k)
                for (int quad = 0; quad < 2; ++quad)
                    for (int corner = 0; corner < 4; ++corner, ++v) {
                        const int at = corner == 1 || corner == 2 ? k : k - 1;
                        v->mPosition[0] = xs[size_t(at)];
                        v->mPosition[1] = ys[size_t(at)];
                        v->mPosition[2] = float(quad) * 0.5f;
                        v->mColour = 0xFFFFFFFFu;
                        v->mUV[0] = float(at) / float(kPoints);
                        v->mUV[1] = float(quad) * 0.5f;
                    }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRibbons * (kPoints - 1) * 2);
}
BENCHMARK(BM_PlainQuadLoop);

constexpr int kPlacements = 10000;

cDistribute* MakeDistribute(const DistributeDescription& d)
{
    auto* distribute = new cDistribute(&d, 0);
    distribute->AddRef();
    distribute->mTarget = kPlacements;
    for (int i = 0; i < kPlacements; ++i)
        distribute->mPlacements.push_back(MakePlacement(Transform(), i));
    return distribute;
}

void BM_ApplySizeAndRotation(benchmark::State& state)
{
    DistributeDescription d;
    d.mFlags = cDistribute::kSizeAndRotation;
    d.mSizeCurve = {1.0f, 0.5f};
    d.mRollCurve = {0.0f, 0.25f};
    cDistribute* distribute = MakeDistribute(d);
    for (auto _ : state)
        distribute->ApplySizeAndRotation(0, kPlacements);
    state.SetItemsProcessed(state.iterations() * kPlacements);
    distribute->Release();
}
BENCHMARK(BM_ApplySizeAndRotation);

void BM_PlainSizeAndRotation(benchmark::State& state)
{
    std::vector<Transform> transforms(kPlacements);
    for (auto _ : state) {
        for (int i = 0; i < kPlacements; ++i) {
            const float t = (float(i) + 0.5f) / float(kPlacements);
            transforms[size_t(i)].SetScale(transforms[size_t(i)].mScale * (1.0f - 0.5f * t));
            transforms[size_t(i)].RotateY(0.25f * t * 6.2831853f);
        }
        benchmark::DoNotOptimize(transforms.data());
    }
    state.SetItemsProcessed(state.iterations() * kPlacements);
}
BENCHMARK(BM_PlainSizeAndRotation);

void BM_ApplyColours(benchmark::State& state)
{
    DistributeDescription d;
    d.mColorCurve = {{1.0f, 1.0f, 1.0f}, {0.5f, 0.25f, 1.0f}};
    d.mAlphaCurve = {1.0f, 0.0f};
    cDistribute* distribute = MakeDistribute(d);
    for (auto _ : state)
        distribute->ApplyColours(0, kPlacements);
    state.SetItemsProcessed(state.iterations() * kPlacements);
    distribute->Release();
}
BENCHMARK(BM_ApplyColours);

void BM_PlainColours(benchmark::State& state)
{
    std::vector<float> colours(size_t(kPlacements) * 4, 1.0f);
    for (auto _ : state) {
        for (int i = 0; i < kPlacements; ++i) {
            const float t = (float(i) + 0.5f) / float(kPlacements);
            float* c = &colours[size_t(i) * 4];
            c[0] *= 1.0f - 0.5f * t;
            c[1] *= 1.0f - 0.75f * t;
            c[2] *= 1.0f;
            c[3] = 1.0f - t;
        }
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetItemsProcessed(state.iterations() * kPlacements);
}
BENCHMARK(BM_PlainColours);

} // namespace

BENCHMARK_MAIN();
