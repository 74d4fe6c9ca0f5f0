// Mesh welds on 262,144 "vector3" positions of which a third repeat earlier ones, side by
// side with meshoptimizer's vertex remap over the same floats; triangle-list conversion of
// 1,000,000 strip indices against a plain expansion loop.
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/MeshWelding.h"

#include "app/kernel/render/MeshData.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Measures position welding and strip-to-list conversion, each against a reference working on
// equivalent input. Positions come from one shared array, so the welds and the meshoptimizer remap
// see the same floats. The mesh operations change their mesh, so each iteration builds a fresh one
// and releases it with the timer paused. The two strip benchmarks both start from the index
// sequence 0, 1, 2 and so on.
constexpr uint32_t kVertices = 262144;
constexpr uint32_t kStripIndices = 1000000;

const std::vector<float>& Positions()
{
    static const std::vector<float> positions = [] {
        // A fixed seed fills the array in the same order each time, so runs with the same standard
        // library weld the same data.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
        std::vector<float> out(size_t(kVertices) * 3);
        for (uint32_t v = 0; v < kVertices; ++v) {
            // The first v to get here is 2, so the modulo below never divides by zero and the
            // source always lies before v: v = 5 copies one of 0 to 4. In all 87,381 of the
            // 262,144 positions are copies, and a copy may itself be copied.
            if (v % 3 == 2) { // a copy of an earlier position
                const uint32_t from = uint32_t(random() % v);
                std::memcpy(&out[size_t(v) * 3], &out[size_t(from) * 3], 12);
            } else {
                for (int c = 0; c < 3; ++c)
                    out[size_t(v) * 3 + size_t(c)] = coordinate(random);
            }
        }
        return out;
    }();
    return positions;
}

// A mesh of one part over the positions, already multi-indexed so that each run measures
// the weld alone.
cMeshData* PositionMesh()
{
    cMeshData* mesh = cMeshData::Create();
    RefCountedArray data;
    data.Allocate(kVertices, 12);
    std::memcpy(data.mData, Positions().data(), size_t(kVertices) * 12);
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, data);
    MeshPart part;
    part.mVertexCount = int32_t(kVertices);
    // Stream 0 is the position stream added just above, the first in this new mesh.
    part.mStreamRefs.push_back({0, MeshStreamRef::kNoSlot});
    mesh->mParts.push_back(part);
    ToMultiIndexed(*mesh);
    return mesh;
}

void WeldPositionsBench(benchmark::State& state)
{
    for (auto _ : state) {
        // A welded mesh has no duplicates left to find, so a reused one would measure different
        // work from the second iteration on. Building and releasing stay outside the timed span.
        state.PauseTiming();
        cMeshData* mesh = PositionMesh();
        state.ResumeTiming();
        WeldPositions(*mesh);
        benchmark::DoNotOptimize(mesh->mStreams[0].mData.mCount);
        state.PauseTiming();
        mesh->Release();
        state.ResumeTiming();
    }
    // Items are input positions, before any are merged, which matches the count the meshoptimizer
    // reference reports.
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(WeldPositionsBench)->Name("WeldPositions")->Unit(benchmark::kMillisecond);

void WeldStreamBench(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        cMeshData* mesh = PositionMesh();
        state.ResumeTiming();
        WeldStream(*mesh, 0);
        benchmark::DoNotOptimize(mesh->mStreams[0].mData.mCount);
        state.PauseTiming();
        mesh->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(WeldStreamBench)->Name("WeldStream")->Unit(benchmark::kMillisecond);

// Reference: meshoptimizer's remap over the same floats, with the unique buffer built.
void MeshoptRemapBench(benchmark::State& state)
{
    const std::vector<float>& positions = Positions();
    std::vector<unsigned int> remap(kVertices);
    // Sized for the worst case in which no position repeats; the remap fills only the first count
    // entries.
    std::vector<float> unique(positions.size());
    for (auto _ : state) {
        // With no index buffer the vertices are taken in order, so the index count passed is the
        // vertex count. Positions match only when their 12 bytes are identical.
        const size_t count =
            meshopt_generateVertexRemap(remap.data(), nullptr, kVertices, positions.data(), kVertices, 12);
        meshopt_remapVertexBuffer(unique.data(), positions.data(), kVertices, 12, remap.data());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(MeshoptRemapBench)->Name("meshopt_generateVertexRemap")->Unit(benchmark::kMillisecond);

cMeshData* StripMesh()
{
    cMeshData* mesh = cMeshData::Create();
    MeshPart part;
    part.mVertexCount = int32_t(kStripIndices);
    part.mIndices.Allocate(kStripIndices, 4);
    // Each entry holds its own place in the strip, so no triangle has a repeated index and the
    // whole strip expands.
    for (uint32_t i = 0; i < kStripIndices; ++i)
        std::memcpy(part.mIndices.At(i), &i, 4);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleStrip, 0, 0, int32_t(kStripIndices), 0});
    return mesh;
}

void ConvertStripBench(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        cMeshData* mesh = StripMesh();
        state.ResumeTiming();
        ConvertToTriangleLists(*mesh, false);
        benchmark::DoNotOptimize(mesh->mParts[0].mIndices.mCount);
        state.PauseTiming();
        mesh->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStripIndices);
}
BENCHMARK(ConvertStripBench)->Name("ConvertToTriangleLists")->Unit(benchmark::kMillisecond);

// Reference: the plain expansion loop over a 32-bit strip.
void PlainStripBench(benchmark::State& state)
{
    std::vector<uint32_t> strip(kStripIndices);
    for (uint32_t i = 0; i < kStripIndices; ++i)
        strip[i] = i;
    for (auto _ : state) {
        // A strip of n indices yields n - 2 triangles, here 999,998, hence 2,999,994 list entries.
        // The list is allocated inside the loop, so its allocation and zero fill count towards the
        // time.
        std::vector<uint32_t> list(size_t(kStripIndices - 2) * 3);
        for (uint32_t k = 0; k + 2 < kStripIndices; ++k) {
            // Winding alternates along a strip, so odd triangles swap their last two corners to
            // face the same way as the even ones: k = 0 gives 0, 1, 2, k = 1 gives 1, 3, 2 and k =
            // 2 gives 2, 3, 4.
            const bool odd = (k & 1) != 0;
            list[size_t(k) * 3] = strip[k];
            list[size_t(k) * 3 + 1] = strip[odd ? k + 2 : k + 1];
            list[size_t(k) * 3 + 2] = strip[odd ? k + 1 : k + 2];
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStripIndices);
}
BENCHMARK(PlainStripBench)->Name("plain strip expansion")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
