// The skin polygonizer on a 20-bone creature field at cell size 0.035, against a plain dense
// reference: every grid point of the field's bounds sampled and every cell the surface crosses
// given its edge crossings (the work marching cubes does over the whole box).

#include "bake/skin/SkinBuild.h"

#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Skinner;

// Compares the skin polygonizer with a full grid scan of the same field. FillCreature builds a
// skeleton, turns it into a field and prepares the field's cells; both benchmarks call it before
// timing and so work on equal input. The polygonizer run fills a mesh, while the reference samples
// all grid points, then goes over the cells and computes edge crossings without joining them into
// triangles. Both use kCell as their step.
constexpr float kCell = 0.035f;

// A spine of eight vertebrae and three limbs of four segments: 20 bones' balls and links.
void FillCreature(cSkinSurface& field)
{
    cSkinSkeleton skeleton;
    int32_t previous = -1;
    std::vector<int32_t> spine;
    for (int i = 0; i < 8; ++i)
    {
        const float p[3] = {0.0f, 0.15f * float(i), 0.6f + 0.05f * std::sin(float(i))};
        const int32_t ball = skeleton.AddBall(p, 1.0f, 0.22f - 0.01f * float(i), i);
        // The first vertebra has no predecessor, so eight balls give seven links.
        if (previous >= 0)
            skeleton.AddLink(previous, ball, 0.3f, 100 + i);
        spine.push_back(ball);
        previous = ball;
    }
    const float sides[3] = {0.2f, -0.2f, 0.0f};
    // Limbs attach by ball index: two leave the second vertebra, one to each side, and the third
    // leaves the seventh and stays in the middle plane.
    const int32_t roots[3] = {spine[1], spine[1], spine[6]};
    for (int limb = 0; limb < 3; ++limb)
    {
        previous = roots[limb];
        for (int k = 1; k <= 4; ++k)
        {
            const float p[3] = {sides[limb] * float(k) * 0.6f, 0.15f + 0.05f * float(limb), 0.6f - 0.12f * float(k)};
            // The last argument is distinct for every ball, 0 to 7 on the spine and 21 to 32 on
            // the limbs; links use 101 to 107 and 201 to 212.
            const int32_t ball = skeleton.AddBall(p, 1.0f, 0.09f - 0.01f * float(k), 20 + limb * 4 + k);
            skeleton.AddLink(previous, ball, 0.3f, 200 + limb * 4 + k);
            previous = ball;
        }
    }
    skeleton.FillSkinField(field);
    // Comes last, once the skeleton has put everything into the field.
    field.BuildCells(kCell);
}

void BM_SkinPolygonizer(benchmark::State& state)
{
    auto* field = new cSkinSurface(kSkinFieldIso);
    auto* mesh = new cSkinMesh();
    cSkinBuildRequest request(field, mesh);
    FillCreature(*field);
    cSkinPolygonizer polygonizer;
    for (auto _ : state)
    {
        // Restarted for each iteration on the same field and mesh, so the cost of beginning is
        // timed together with the polygonizing.
        polygonizer.BeginPolygonize(field, mesh, kCell);
        benchmark::DoNotOptimize(polygonizer.Polygonize(false));
    }
    state.counters["triangles"] = double(mesh->TriangleCount());
    state.counters["cells"] = double(polygonizer.CellsQueued());
}
BENCHMARK(BM_SkinPolygonizer)->Unit(benchmark::kMillisecond);

void BM_DenseGridReference(benchmark::State& state)
{
    auto* field = new cSkinSurface(kSkinFieldIso);
    auto* mesh = new cSkinMesh();
    cSkinBuildRequest request(field, mesh);
    FillCreature(*field);
    float lo[3], hi[3];
    field->GetBounds(lo, hi);
    int n[3];
    // Rounding up and adding one gives points on both ends: an extent of 1.0 is 28.57 cells, so 30
    // points enclose 29 cells and reach slightly past the upper bound.
    for (int a = 0; a < 3; ++a)
        n[a] = int(std::ceil((hi[a] - lo[a]) / kCell)) + 1;
    std::vector<float> values(size_t(n[0]) * size_t(n[1]) * size_t(n[2]));
    std::vector<float> crossings;
    // Corner numbers are bit patterns, 4 for x, 2 for y and 1 for z. Each pair differs in one bit
    // and names the lower corner first, so an edge runs along one axis in the positive direction.
    static const int kEdges[12][2] = {{0, 4}, {4, 6}, {2, 6}, {0, 2}, {0, 1}, {4, 5},
                                      {6, 7}, {2, 3}, {1, 5}, {5, 7}, {3, 7}, {1, 3}};
    size_t crossingCells = 0;
    for (auto _ : state)
    {
        for (int x = 0; x < n[0]; ++x)
            for (int y = 0; y < n[1]; ++y)
                for (int z = 0; z < n[2]; ++z)
                {
                    const float p[3] = {lo[0] + kCell * float(x), lo[1] + kCell * float(y), lo[2] + kCell * float(z)};
                    // z varies fastest, then y, then x; the corner lookup below has to use the
                    // same formula.
                    field->Evaluate(p, &values[(size_t(x) * size_t(n[1]) + size_t(y)) * size_t(n[2]) + size_t(z)]);
                }
        // Keeps its capacity, so after the first iteration the vector need not grow again.
        crossings.clear();
        crossingCells = 0;
        for (int x = 0; x + 1 < n[0]; ++x)
            for (int y = 0; y + 1 < n[1]; ++y)
                for (int z = 0; z + 1 < n[2]; ++z)
                {
                    float v[8];
                    int inside = 0;
                    for (int k = 0; k < 8; ++k)
                    {
                        const int cx = x + ((k >> 2) & 1), cy = y + ((k >> 1) & 1), cz = z + (k & 1);
                        v[k] = values[(size_t(cx) * size_t(n[1]) + size_t(cy)) * size_t(n[2]) + size_t(cz)];
                        inside += v[k] >= 0.0f;
                    }
                    // With all corners on one side no edge changes sign, so the cell has no
                    // crossing. A value of exactly zero counts as inside.
                    if (inside == 0 || inside == 8)
                        continue;
                    ++crossingCells;
                    for (const auto& e : kEdges)
                    {
                        const float a = v[e[0]], b = v[e[1]];
                        if ((a >= 0.0f) == (b >= 0.0f))
                            continue;
                        // The signs differ here, so a - b cannot be zero and t lies between 0 and
                        // 1: a = -0.01 and b = 0.03 give 0.25.
                        const float t = a / (a - b);
                        const int k0 = e[0], k1 = e[1];
                        // Only the axis along which the edge runs has a bit difference of 1 and
                        // moves by t; the other two stay on the grid line. An edge shared by
                        // several cells is computed again for each of them.
                        crossings.push_back(lo[0] + kCell * (float(x + ((k0 >> 2) & 1)) + t * float(((k1 >> 2) & 1) - ((k0 >> 2) & 1))));
                        crossings.push_back(lo[1] + kCell * (float(y + ((k0 >> 1) & 1)) + t * float(((k1 >> 1) & 1) - ((k0 >> 1) & 1))));
                        crossings.push_back(lo[2] + kCell * (float(z + (k0 & 1)) + t * float((k1 & 1) - (k0 & 1))));
                    }
                }
        benchmark::DoNotOptimize(crossings.data());
    }
    state.counters["cells"] = double(crossingCells);
    state.counters["grid points"] = double(values.size());
}
BENCHMARK(BM_DenseGridReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
