// The flood over a 20,164-position skin (a 141 x 141 grid) with a six-operation program,
// beside a plain loop doing the same arithmetic per position; and the paint variables'
// polynomial arc cosine beside std::acos.
#include "graphics/mesh/InputState.h"
#include "skinner/paint/PaintStampMesh.h"
#include "skinner/paint/SkinPaintFlood.h"
#include "skinner/paint/tests/PaintMeshes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Skinner;

// Measures a data-driven paint program against the same sums written by hand, and a fast arc
// cosine against the standard one. The program built here is run by the flood benchmark, while the
// plain loop repeats its constants in code, so a change to one must be made in the other. Both
// work on equal grids and start from the same random state. Their items are mesh positions,
// although they emit a vertex per corner.
PaintVarProgram SixOperations()
{
    PaintVarProgram p;
    p.mValues = {0.5f, 1.0f, 1.5f};
    PaintVarSource random, worldPos;
    random.mKind = kSourceRandom;
    worldPos.mKind = kSourceWorldPos;
    worldPos.mVector[0] = worldPos.mVector[1] = 0.5f;
    // The first two sources stay at their defaults and no operation below refers to them, so
    // indices 2, 3 and 4 mean the curve, the random value and the world position.
    p.mSources = {PaintVarSource{}, PaintVarSource{}, {{0.1f, 0, 0.2f}, kSourceCurve, 3, 0}, random, worldPos};
    // The four floats of a row are an input range and an output range: in the hue row 0 to 1
    // becomes 0 to 60, which the plain loop writes as e * 60.
    p.mOps = {{0, 0, 0, 0, kVarSize, 2, kCombineMultiply, 0},
              {0, 1, 0, 60, kVarDiffuseHue, 3, kCombineAdd, 0},
              {0, 1, 0.2f, 0.9f, kVarDiffuseSat, 4, kCombineSet, kRangeClamp2},
              {0, 1, 0.9f, 1, kVarAlpha, kNoPaintSource, kCombineMultiply, 0},
              {0, 1, 0.25f, 0.75f, kVarSpecularScale, 3, kCombineSet, 0},
              {0, 1, 2, 1, kVarBumpScale, kNoPaintSource, kCombineDivide, 0}};
    return p;
}

struct Skin
{
    Skin()
    {
        // 141 cells a side give 142 x 142 = 20,164 positions.
        Testing::MakeGrid(mesh, 141, 141);
        // The bounds must be current, because world positions are scaled by them.
        mesh.UpdateBounds();
    }
    cSkinMesh mesh;
};

void BM_FloodSixOperations(benchmark::State& state)
{
    // Static, so repeated calls by the library reuse one grid.
    static Skin skin;
    SkinPaintFloodDescription flood;
    flood.mProgram = SixOperations();
    const float base[3] = {0, 0, 1};
    cPaintStampMesh out;
    uint32_t random = 1;
    PaintVarInputs inputs;
    inputs.mBoundsMin = skin.mesh.mBoundsMin;
    inputs.mBoundsMax = skin.mesh.mBoundsMax;
    // Passed by address, so the sequence runs on from one iteration to the next instead of
    // restarting.
    inputs.mRandomState = &random;
    for (auto _ : state) {
        // Without this the output would grow with each iteration.
        out.Clear();
        FloodPaint(flood, base, skin.mesh, out, inputs);
        benchmark::DoNotOptimize(out.mVertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(skin.mesh.mPositions.size()));
}
BENCHMARK(BM_FloodSixOperations)->Unit(benchmark::kMillisecond);

// The same arithmetic written out per position, with the same per-position reuse.
void BM_PlainLoopSameArithmetic(benchmark::State& state)
{
    static Skin skin;
    const cSkinMesh& mesh = skin.mesh;
    std::vector<PaintVertex> vertices;
    std::vector<int32_t> emitted;
    uint32_t random = 1;
    for (auto _ : state) {
        // Clearing keeps the capacity, so later iterations append without allocating.
        vertices.clear();
        // Maps a position to the index of its first vertex, with -1 for not yet seen.
        emitted.assign(mesh.mPositions.size(), -1);
        for (size_t corner = 0; corner < mesh.mCornerPosition.size(); ++corner) {
            const uint32_t p = mesh.mCornerPosition[corner];
            const SkinVector2& uv = mesh.mUvs[size_t(mesh.mCornerUv[corner])];
            // A position met again copies its first vertex and changes only the texture
            // coordinates. It draws no random numbers, so colours match across the corners that
            // share it.
            if (emitted[p] >= 0) {
                // Copied by value, since push_back may move the array that holds the original.
                PaintVertex v = vertices[size_t(emitted[p])];
                v.mU = uv.x, v.mV = uv.y;
                vertices.push_back(v);
                continue;
            }
            // Stored before the push, when the size equals the index the new vertex will get.
            emitted[p] = int32_t(vertices.size());
            const SkinVector3& x = mesh.mPositions[p];
            const float nx = (x.x - mesh.mBoundsMin[0]) / (mesh.mBoundsMax[0] - mesh.mBoundsMin[0]);
            const float ny = (x.y - mesh.mBoundsMin[1]) / (mesh.mBoundsMax[1] - mesh.mBoundsMin[1]);
            const float r1 = PaintRandom(random), r2 = PaintRandom(random);
            // With r1 and r2 both 0.5 this is (0.1 + 0.9) * 1.5 + 0.1 = 1.6.
            const float size = (r1 * 0.2f + 0.9f) * 1.5f + r2 * 0.2f;
            // One draw feeds both hue and specular, as both operations name the same source.
            const float e = PaintRandom(random);
            const float hue = e * 60.0f;
            // In the middle of the grid nx and ny are 0.5, giving 0.2 + 0.5 * 0.7 = 0.55.
            const float sat = 0.2f + std::min(1.0f, std::max(0.0f, 0.5f * nx + 0.5f * ny)) * 0.7f;
            const float alpha = 0.9f;
            const float spec = 0.25f + e * 0.5f;
            const float bump = 0.25f;
            float rgb[3];
            // Taking the fraction of a turn wraps the hue into one circle: 30 degrees stays 30,
            // and 390 would become 30.
            HueToRgb(rgb, 360.0f * SplitFloor(hue / 360.0f).mFraction, sat, 1.0f);
            PaintVertex v{};
            v.mU = uv.x, v.mV = uv.y;
            v.mColour0 = PackColorARGB(rgb[0], rgb[1], rgb[2], alpha);
            v.mColour1 = PackColorARGB(spec, 0, bump, 0);
            v.mWeight = size > 0 ? 1.0f : 0.0f;
            vertices.push_back(v);
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mesh.mPositions.size()));
}
BENCHMARK(BM_PlainLoopSameArithmetic)->Unit(benchmark::kMillisecond);

std::vector<float> Cosines()
{
    std::vector<float> x(4096);
    // Dividing by 4,095 includes both ends: index 0 gives -1 and index 4,095 gives 1.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -1.0f + 2.0f * float(i) / float(x.size() - 1);
    return x;
}

void BM_FastAcos(benchmark::State& state)
{
    const std::vector<float> x = Cosines();
    for (auto _ : state) {
        float sum = 0;
        for (float c : x)
            sum += FastAcos(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(x.size()));
}
BENCHMARK(BM_FastAcos);

void BM_StdAcos(benchmark::State& state)
{
    const std::vector<float> x = Cosines();
    for (auto _ : state) {
        float sum = 0;
        for (float c : x)
            sum += std::acos(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(x.size()));
}
BENCHMARK(BM_StdAcos);

} // namespace

BENCHMARK_MAIN();
