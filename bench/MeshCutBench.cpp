// Cutting a 100,000-triangle grid (positions, normals, texture coordinates) by a slanted
// plane with a clipper in each mode and a splitter in mode 3, side by side with a plain loop
// that reads each triangle's corners, classifies them against the same plane and gathers the
// indices of the triangles wholly outside (what mode 1 keeps, without building meshes).
#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/cut/MeshCutter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Cuts one flat grid by a slanted plane through the mesh cutter, and compares that with a loop
// that only classifies triangles. All benchmarks share the grid, which is built on first use, so
// they read the same indices and positions. Run does the work for both cutter kinds, taking the
// mode from the benchmark's argument. Each run reports the indices it put out next to its time, so
// the amount of output can be weighed against the speed.
constexpr uint32_t kColumns = 250;
constexpr uint32_t kRows = 200; // 250 x 200 quads: 100,000 triangles
// Normal first, then offset: a point is outside when 0.8x + 0.6y > 120. The normal has unit
// length, so 120 is the plane's distance from the origin. Corner (0, 0) gives 0 and corner (250,
// 200) gives 320, so the plane crosses the grid.
const float kPlane[4] = {0.8f, 0.6f, 0.0f, 120.0f};

RefCountedArray Array(const std::vector<float>& values, uint16_t size)
{
    RefCountedArray a;
    // size is the bytes per item, so the count is total bytes over size: 151,353 position floats
    // at 12 bytes make 50,451 items.
    a.Allocate(int64_t(values.size() * 4 / size), size);
    std::memcpy(a.mData, values.data(), values.size() * 4);
    return a;
}

cMeshData* MakeGrid()
{
    std::vector<float> xyz, normals, uv;
    for (uint32_t y = 0; y <= kRows; ++y)
        for (uint32_t x = 0; x <= kColumns; ++x) {
            xyz.insert(xyz.end(), {float(x), float(y), 0.0f});
            normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
            uv.insert(uv.end(), {float(x) / kColumns, float(y) / kRows});
        }
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < kRows; ++y)
        for (uint32_t x = 0; x < kColumns; ++x) {
            // A row holds kColumns + 1 = 251 vertices. The first quad has a = 0, b = 1, c = 251, d
            // = 252 and splits along a-d into 0, 1, 252 and 0, 252, 251, both counter-clockwise
            // seen from +z, the side the normals point to.
            const uint32_t a = y * (kColumns + 1) + x, b = a + 1, c = a + kColumns + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    cMeshData* mesh = cMeshData::Create();
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Array(xyz, 12));
    mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainSurface, Array(normals, 12));
    mesh->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainSurface, Array(uv, 8));
    MeshPart part;
    part.mVertexCount = int32_t(xyz.size() / 3);
    for (uint16_t s = 0; s < 3; ++s)
        part.mStreamRefs.push_back({s, MeshStreamRef::kNoSlot});
    // Two-byte indices suffice because the highest vertex number is 50,450; a grid of more than
    // 65,536 vertices would need four bytes here.
    part.mIndices.Allocate(int64_t(indices.size()), 2);
    for (size_t i = 0; i < indices.size(); ++i)
        WriteMeshIndex(part.mIndices, i, indices[i]);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(indices.size()), 0});
    return mesh;
}

cMeshData* Grid()
{
    // Kept for the whole process and shared, so callers must neither release nor alter it.
    static cMeshData* sGrid = MakeGrid();
    return sGrid;
}

void Run(benchmark::State& state, int32_t kind)
{
    cMeshData* mesh = Grid();
    OV::MeshCutter* cutter = OV::CreateMeshCutter(kind, OV::kCutPlane, kPlane, int32_t(state.range(0)));
    std::vector<OV::MeshList> lists;
    int64_t vertices = 0;
    for (auto _ : state) {
        cutter->CutMeshes({mesh}, lists);
        // Reset for each cut, so the counter shows the output of a single cut and not a sum over
        // iterations. What it adds up is indices, from the first part of each result.
        vertices = 0;
        for (const OV::MeshList& list : lists)
            for (const auto& [result, tag] : list)
                vertices += result->mParts[0].mIndices.mCount;
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["indices out"] = double(vertices);
    OV::ReleaseMeshLists(lists);
    cutter->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * kColumns * kRows * 2);
}

void BM_ClipPlane(benchmark::State& state)
{
    Run(state, OV::kClipKeepOutside);
}
BENCHMARK(BM_ClipPlane)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_SplitPlane(benchmark::State& state)
{
    Run(state, OV::kSplit);
}
BENCHMARK(BM_SplitPlane)->Arg(3)->Unit(benchmark::kMillisecond);

// The reference: classification alone, over the same index list and positions.
void BM_ClassifyLoop(benchmark::State& state)
{
    const cMeshData* mesh = Grid();
    const MeshPart& part = mesh->mParts[0];
    const RefCountedArray& positions = mesh->mStreams[0].mData;
    std::vector<uint32_t> kept;
    int64_t straddling = 0;
    for (auto _ : state) {
        // clear keeps the capacity, so later iterations gather without growing the vector again.
        kept.clear();
        straddling = 0;
        for (uint32_t k = 0; k + 2 < part.mIndices.mCount; k += 3) {
            uint32_t v[3];
            int outside = 0;
            for (int c = 0; c < 3; ++c) {
                v[c] = ReadMeshIndex(part.mIndices, k + uint32_t(c));
                float p[3];
                std::memcpy(p, positions.At(v[c]), 12);
                // The comparison adds 0 or 1 and is strict, so a corner exactly on the plane is
                // not outside. At y = 0, x = 200 gives 160 and counts, while x = 100 gives 80 and
                // does not.
                outside += kPlane[0] * p[0] + kPlane[1] * p[1] + kPlane[2] * p[2] > kPlane[3];
            }
            // Three corners outside keeps the triangle, one or two counts it as straddling, and
            // none drops it.
            if (outside == 3)
                kept.insert(kept.end(), {v[0], v[1], v[2]});
            else if (outside)
                ++straddling;
        }
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["indices out"] = double(kept.size());
    state.counters["straddling"] = double(straddling);
    state.SetItemsProcessed(int64_t(state.iterations()) * kColumns * kRows * 2);
}
BENCHMARK(BM_ClassifyLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
