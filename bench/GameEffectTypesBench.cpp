// The game's effect component types against plain references: slicing 100 volumes a frame with
// the sweep against the brute-force test of each slice plane against the twelve box edges; 1,000
// beams of 32 segments streamed into a vertex block against a plain loop that evaluates the same
// Hermite points and writes the same vertices.
#include "graphics/objects/game_components/Beam.h"
#include "graphics/objects/game_components/VolumeSlicer.h"

#include "effects/IEffectHost.h"
#include "effects/tests/support/FakeEffectsDraw.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace GameComponents;

// Each pair of benchmarks here does one job twice, once through the component types and once by
// hand, and reports the same item count, so the two rates can be read side by side. Both slicing
// runs take their boxes and view directions from Volumes. The beam run prepares its components
// first and then has them write into a BlockSink, while the plain loop fills a block of its own.
// Set-up stays ahead of the timed loops, and each loop hands a result to DoNotOptimize so that its
// work is not dropped.
constexpr int kVolumes = 100;
constexpr int kBeams = 1000;
constexpr int kSegments = 32;

struct Volumes
{
    // The seed is fixed, so the two slicing runs, which each build a Volumes of their own, get
    // equal boxes and views.
    Volumes()
    {
        std::mt19937 random(158);
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), unit(-1.0f, 1.0f);
        for (int v = 0; v < kVolumes; ++v) {
            cVolumeDescription box;
            for (VolumeCorner& c : box.mCorners)
                for (float& p : c.mPosition)
                    p = p * 2.0f + jitter(random);
            mBoxes.push_back(box);
            float d[3] = {unit(random), unit(random), unit(random)};
            // Unit length makes a depth along the view a true distance, which the 0.1 spacing of
            // the slices relies on.
            const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            mViews.push_back({d[0] / n, d[1] / n, d[2] / n});
        }
    }
    std::vector<cVolumeDescription> mBoxes;
    std::vector<std::array<float, 3>> mViews;
};

void VolumeSweep(benchmark::State& state)
{
    const Volumes volumes;
    const float anchor[3] = {0, 0, 0};
    std::vector<SliceVertex> vertices;
    std::vector<int32_t> sizes;
    for (auto _ : state) {
        size_t total = 0;
        for (int v = 0; v < kVolumes; ++v) {
            cVolumeSlicer::Slice(volumes.mBoxes[size_t(v)].mCorners, volumes.mViews[size_t(v)].data(), anchor, 0.1f,
                                 vertices, sizes);
            total += vertices.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVolumes);
}
BENCHMARK(VolumeSweep);

// Every plane against the twelve edges (points unordered).
void VolumeBruteForce(benchmark::State& state)
{
    // The two corners of an edge differ in one bit of their index: bit 0 in the first four pairs,
    // bit 1 in the next four, bit 2 in the last four. The table holds only while the corners are
    // numbered that way.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const Volumes volumes;
    std::vector<SliceVertex> vertices;
    for (auto _ : state) {
        size_t total = 0;
        for (int v = 0; v < kVolumes; ++v) {
            const VolumeCorner* c = volumes.mBoxes[size_t(v)].mCorners;
            const float* d = volumes.mViews[size_t(v)].data();
            float depth[8], far = -1e30f, near = 1e30f;
            for (int i = 0; i < 8; ++i) {
                depth[i] = c[i].mPosition[0] * d[0] + c[i].mPosition[1] * d[1] + c[i].mPosition[2] * d[2];
                far = std::max(far, depth[i]);
                near = std::min(near, depth[i]);
            }
            vertices.clear();
            // Planes lie on multiples of 0.1 and run from the far side to the near one. With far
            // at 2.37 the floor gives 23, so the first plane is at 2.3; with far at -0.25 it gives
            // -3 and a start at -0.3.
            for (float p = std::floor(far / 0.1f) * 0.1f; p >= near; p -= 0.1f)
                for (const auto& e : kEdges) {
                    const float a = depth[e[0]] - p, b = depth[e[1]] - p;
                    // Skips edges whose ends lie on one side or touch the plane, which also keeps
                    // a - b from being zero below. For a = 0.3 and b = -0.1 the edge is cut at t =
                    // 0.3 / 0.4 = 0.75.
                    if (a * b >= 0)
                        continue;
                    const float t = a / (a - b);
                    SliceVertex out;
                    for (int k = 0; k < 3; ++k) {
                        out.mPosition[k] = c[e[0]].mPosition[k] + (c[e[1]].mPosition[k] - c[e[0]].mPosition[k]) * t;
                        out.mTexture[k] = c[e[0]].mTexture[k] + (c[e[1]].mTexture[k] - c[e[0]].mTexture[k]) * t;
                    }
                    vertices.push_back(out);
                }
            total += vertices.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVolumes);
}
BENCHMARK(VolumeBruteForce);

// A sink over one block large enough for a beam.
class BlockSink final : public Plexa::IParticleVertexSink
{
public:
    // Grants the whole request, with four 24-byte vertices for each unit of count. The block is
    // handed out from its start each time, so one beam overwrites the last, and a later, larger
    // request may move it and leave the earlier pointer stale.
    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        mBlock.resize(size_t(count) * 4 * 24);
        *vertices = mBlock.data();
        *stride = 24;
        return count;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    void Flush() override {}
    std::vector<uint8_t> mBlock;
};

void BeamStream(benchmark::State& state)
{
    InitBeamType(true);
    cBeamDescription description;
    // The description is a local, so it holds a reference of its own that the beams' releases do
    // not use up.
    description.AddRef();
    description.mSegments = kSegments;
    description.mEndPointB = {10.0f, 2.0f, 1.0f};
    Plexa::Testing::cFakeEffectsDraw draw;
    Plexa::EffectViewData view;
    std::vector<cBeam*> beams;
    for (int i = 0; i < kBeams; ++i) {
        auto* beam = static_cast<cBeam*>(CreateBeamComponent(&description));
        // Attaching, starting and one update happen here, outside the timed loop, so that only
        // StreamVertices is measured. The fake draw and the view are declared before the beams are
        // made and outlive their release.
        beam->Attach(nullptr, nullptr, nullptr);
        beam->AttachDrawing(&draw, &view);
        beam->Start(0);
        beam->Update(0.0f, 0.0f, nullptr);
        beams.push_back(beam);
    }
    BlockSink sink;
    for (auto _ : state) {
        for (cBeam* beam : beams)
            beam->StreamVertices(&sink);
        benchmark::DoNotOptimize(sink.mBlock.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBeams);
    for (cBeam* beam : beams)
        beam->Release();
}
BENCHMARK(BeamStream);

// The same points and vertices in a plain loop (tangents computed once, no jitter).
void BeamPlainLoop(benchmark::State& state)
{
    const float a[3] = {0, 0, 0}, b[3] = {10, 2, 1}, ta[3] = {14, 3, 2}, tb[3] = {14, 3, -2}, side[3] = {0, 0, 1};
    std::vector<uint8_t> block(size_t(kSegments) * 4 * 24);
    for (auto _ : state) {
        for (int beam = 0; beam < kBeams; ++beam) {
            uint8_t* out = block.data();
            float previous[3] = {};
            for (int i = 0; i <= kSegments; ++i) {
                const float u = float(i) / float(kSegments), u2 = u * u, u3 = u2 * u;
                float p[3];
                // Hermite weights for the two ends and their tangents. At u = 0.5 they are 0.5,
                // 0.5, 0.125 and -0.125, which gives the point (5, 1, 1).
                for (int k = 0; k < 3; ++k)
                    p[k] = (2 * u3 - 3 * u2 + 1) * a[k] + (3 * u2 - 2 * u3) * b[k] + (u3 - 2 * u2 + u) * ta[k] +
                           (u3 - u2) * tb[k];
                // The first point only fills previous, so 33 points make 32 quads and fill the
                // block exactly.
                if (i > 0) {
                    // The corners go round the quad: both sides of the previous point, then both
                    // sides of the new one in reverse order. The signs of one half make the strip
                    // one unit wide.
                    const float* corners[4] = {previous, previous, p, p};
                    const float signs[4] = {0.5f, -0.5f, -0.5f, 0.5f};
                    for (int k = 0; k < 4; ++k, out += 24) {
                        const float v[5] = {corners[k][0] + side[0] * signs[k], corners[k][1] + side[1] * signs[k],
                                            corners[k][2] + side[2] * signs[k], u, signs[k] > 0 ? 1.0f : 0.0f};
                        // A vertex is 12 bytes of position, 4 of colour at 12 and 8 of texture
                        // coordinates at 16, 24 in all.
                        std::memcpy(out, v, 12);
                        const uint32_t colour = 0xFFFFFFFFu;
                        std::memcpy(out + 12, &colour, 4);
                        std::memcpy(out + 16, v + 3, 8);
                    }
                }
                std::memcpy(previous, p, sizeof(p));
            }
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBeams);
}
BENCHMARK(BeamPlainLoop);

} // namespace

BENCHMARK_MAIN();
