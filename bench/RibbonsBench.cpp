// 100 ribbons of 80 points streamed each frame through a sink that hands out one block,
// beside a plain loop doing the same job over arrays (trail points, curves, camera-facing
// sides, packed colours, the same quads);
// the distribute's size-and-rotation and colour passes over 10,000 placements beside a plain
// loop of the same maths.
#include "effects/components/Distribute.h"
#include "effects/components/Ribbon.h"
#include "Core/AxlKernel/time/RandomFloat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The same job written as one plain loop over arrays: each of the 80 sections takes its
// trail point and alpha, its width and length alpha from two-key curves and its packed
// colours (rounded to bytes); its side is the view axis crossed with the normalised direction
// from the section before, normalised (the ribbon's camera-facing default); the two quads a
// segment are written as the ribbon writes them (edge, middle, middle, edge with the texture
// coordinates along the segments).
uint32_t PlainByte(float x)
{
    const float c = std::min(std::max(x, 0.0f), 1.0f) * 255.0f;
    return uint32_t(c + 0.5f);
}

void PlainNormalise(float v[3])
{
    const float k = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 1e-8f);
    v[0] *= k, v[1] *= k, v[2] *= k;
}

void BM_PlainQuadLoop(benchmark::State& state)
{
    std::vector<Vertex> out(size_t(kPoints - 1) * 8);
    std::vector<float> xs(size_t(kRibbons) * kPoints), ys(xs.size()), alphas(xs.size(), 1.0f);
    for (int r = 0; r < kRibbons; ++r)
        for (int k = 0; k < kPoints; ++k)
            xs[size_t(r * kPoints + k)] = 0.1f * float(k), ys[size_t(r * kPoints + k)] = std::sin(0.1f * float(k + r));
    const float view[3] = {0.0f, 1.0f, 0.0f};
    constexpr int kSections = kPoints - 1;
    for (auto _ : state) {
        for (int r = 0; r < kRibbons; ++r) {
            const float* x = &xs[size_t(r * kPoints)];
            const float* y = &ys[size_t(r * kPoints)];
            const float* a = &alphas[size_t(r * kPoints)];
            float before[3][3] = {}, centre[3] = {}, previous[3] = {};
            uint32_t beforeColour = 0;
            Vertex* v = out.data();
            for (int k = 0; k <= kSections; ++k) {
                // The trail point at k / S over the points (the same count: each point).
                const float t = float(k) / float(kSections);
                const float at = t * float(kPoints - 1);
                const int i = std::min(int(at), kPoints - 1);
                const float f = at - float(i);
                const float px = f > 0.0f && i + 1 < kPoints ? x[i] + (x[i + 1] - x[i]) * f : x[i];
                const float py = f > 0.0f && i + 1 < kPoints ? y[i] + (y[i + 1] - y[i]) * f : y[i];
                const float pointAlpha = f > 0.0f && i + 1 < kPoints ? a[i] + (a[i + 1] - a[i]) * f : a[i];
                std::copy(centre, centre + 3, previous);
                centre[0] = px, centre[1] = py, centre[2] = 0.0f;
                const float width = 1.0f + (0.2f - 1.0f) * t, lengthAlpha = 1.0f + (0.0f - 1.0f) * t;
                const uint32_t colour = PlainByte(lengthAlpha * pointAlpha) << 24 | 0xFFFFFFu;
                const float half = width * 0.5f;
                float side[3];
                if (k == 0) {
                    // The first section faces the direction to the next.
                    float dir[3] = {x[1] - px, y[1] - py, 0.0f};
                    PlainNormalise(dir);
                    side[0] = view[1] * dir[2] - view[2] * dir[1];
                    side[1] = view[2] * dir[0] - view[0] * dir[2];
                    side[2] = view[0] * dir[1] - view[1] * dir[0];
                } else {
                    float dir[3] = {centre[0] - previous[0], centre[1] - previous[1], centre[2] - previous[2]};
                    PlainNormalise(dir);
                    side[0] = view[1] * dir[2] - view[2] * dir[1];
                    side[1] = view[2] * dir[0] - view[0] * dir[2];
                    side[2] = view[0] * dir[1] - view[1] * dir[0];
                }
                PlainNormalise(side);
                float corners[3][3]; // edge a, middle, edge b
                for (int c = 0; c < 3; ++c) {
                    corners[1][c] = centre[c];
                    corners[0][c] = centre[c] - side[c] * half;
                    corners[2][c] = centre[c] + side[c] * half;
                }
                if (k > 0) {
                    const float u0 = float(k - 1) / float(kSections), u1 = u0 + 1.0f / float(kSections);
                    for (int quad = 0; quad < 2; ++quad) {
                        const float* p[4] = {before[quad], before[quad + 1], corners[quad + 1], corners[quad]};
                        const float uv[4][2] = {{u0, 0.5f * float(quad)}, {u0, 0.5f * float(quad) + 0.5f},
                                                {u1, 0.5f * float(quad) + 0.5f}, {u1, 0.5f * float(quad)}};
                        const uint32_t colours[4] = {beforeColour, beforeColour, colour, colour};
                        for (int corner = 0; corner < 4; ++corner, ++v) {
                            std::copy(p[corner], p[corner] + 3, v->mPosition);
                            v->mColour = colours[corner];
                            v->mUV[0] = uv[corner][0];
                            v->mUV[1] = uv[corner][1];
                        }
                    }
                }
                std::memcpy(before, corners, sizeof(corners));
                beforeColour = colour;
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

// Both colour loops start each pass from white (a pass applied over the last one's colours
// would soon multiply subnormal values, which no placement ever holds) and draw one value of
// the shared generator for each channel, as the pass does with no variation set.
void BM_ApplyColours(benchmark::State& state)
{
    DistributeDescription d;
    d.mColorCurve = {{1.0f, 1.0f, 1.0f}, {0.5f, 0.25f, 1.0f}};
    d.mAlphaCurve = {1.0f, 0.0f};
    cDistribute* distribute = MakeDistribute(d);
    for (auto _ : state) {
        for (Placement& p : distribute->mPlacements)
            std::fill(p.mColor, p.mColor + 4, 1.0f);
        distribute->ApplyColours(0, kPlacements);
    }
    state.SetItemsProcessed(state.iterations() * kPlacements);
    distribute->Release();
}
BENCHMARK(BM_ApplyColours);

void BM_PlainColours(benchmark::State& state)
{
    std::vector<float> colours(size_t(kPlacements) * 4, 1.0f);
    const float from[4] = {1.0f, 1.0f, 1.0f, 1.0f}, to[4] = {0.5f, 0.25f, 1.0f, 0.0f};
    uint32_t generator = 12345u;
    for (auto _ : state) {
        std::fill(colours.begin(), colours.end(), 1.0f);
        for (int i = 0; i < kPlacements; ++i) {
            const float t = (float(i) + 0.5f) / float(kPlacements);
            float* c = &colours[size_t(i) * 4];
            for (int k = 0; k < 3; ++k)
                c[k] *= (from[k] + (to[k] - from[k]) * t) * (1.0f + 0.0f * Zo::StdC::RandomFloat(generator));
            c[3] = (from[3] + (to[3] - from[3]) * t) * (1.0f + 0.0f * Zo::StdC::RandomFloat(generator));
        }
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetItemsProcessed(state.iterations() * kPlacements);
}
BENCHMARK(BM_PlainColours);

} // namespace

BENCHMARK_MAIN();
