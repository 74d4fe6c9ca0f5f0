// Welding a 65,536-vertex "F3" triangle mesh (a 128 x 128 grid whose triangles each carry
// their own three corners, so most vertices are duplicates) with WeldVertices, side by side
// with meshoptimizer's meshopt_generateVertexRemap over the same vertices and indices.

#include "web/shared/WeldVertices.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <vector>

namespace {

constexpr uint32_t kVertices = 65536;

struct Mesh
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
};

Mesh MakeMesh()
{
    Mesh mesh;
    // Quads of a grid, two triangles each, every triangle with its own corners.
    for (uint32_t q = 0; mesh.vertices.size() / 3 + 6 <= kVertices; ++q)
    {
        const float x = float(q % 128), y = float(q / 128);
        const float corners[6][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
        for (const auto& c : corners)
        {
            mesh.indices.push_back(uint16_t(mesh.vertices.size() / 3));
            mesh.vertices.insert(mesh.vertices.end(), {c[0], c[1], 0.0f});
        }
    }
    while (mesh.vertices.size() / 3 < kVertices)
        mesh.vertices.insert(mesh.vertices.end(), {0.0f, 0.0f, 0.0f});
    return mesh;
}

void BM_WeldVertices(benchmark::State& state)
{
    const Mesh mesh = MakeMesh();
    for (auto _ : state)
    {
        state.PauseTiming();
        Mesh work = mesh;
        state.ResumeTiming();
        uint32_t count = kVertices;
        WeldVertices("F3", work.vertices.data(), count, work.indices.data(), int32_t(work.indices.size()));
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mesh.indices.size()));
}
BENCHMARK(BM_WeldVertices);

void BM_MeshoptVertexRemap(benchmark::State& state)
{
    const Mesh mesh = MakeMesh();
    std::vector<unsigned int> indices(mesh.indices.begin(), mesh.indices.end());
    std::vector<unsigned int> remap(kVertices);
    for (auto _ : state)
    {
        const size_t unique = meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(),
                                                          mesh.vertices.data(), kVertices, 12);
        benchmark::DoNotOptimize(unique);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(indices.size()));
}
BENCHMARK(BM_MeshoptVertexRemap);

} // namespace

BENCHMARK_MAIN();
