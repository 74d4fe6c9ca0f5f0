// Simplifying a 100,352-triangle height field (a 224 x 224 grid of unit quads over a
// rolling surface, one part, one triangle-list group), side by side with meshoptimizer:
//   SimplifyWithD3DX keeping 50 % and 10 % of the faces  vs  meshopt_simplify on the same
//     indices and positions at the same face target (no error limit);
//   SimplifyByClustering at scale 0.25 (4 x 4 quads a cell)  vs  meshopt_simplifySloppy at
//     the face count the clustering reached.
// Each reports the faces it kept and its error: the largest vertical distance from an
// original vertex to the simplified surface, divided by meshopt_simplifyScale (the
// relative error meshoptimizer reports).

#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/mesh/simplify/ClusterSimplify.h"
#include "graphics/mesh/simplify/D3DXSimplify.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kQuads = 224;
// There is one more vertex than quad along a side, so the field has 225 x 225 = 50,625 vertices,
// and kSide is the row stride in the index arithmetic.
constexpr uint32_t kSide = kQuads + 1;

// The two waves add up to at most 3.5 in absolute value, so the height range stays far below the
// 224-unit width and the width sets the scale used in RelativeError.
float Height(float x, float y) { return 3.0f * std::sin(x * 0.07f) * std::cos(y * 0.05f) + 0.5f * std::sin(x * 0.31f + y * 0.23f); }

struct Field
{
    // Packed x, y, z triples: 12 bytes a vertex for the byte strides of meshoptimizer, 3 floats
    // for the stride of RelativeError.
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    Field()
    {
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x)
                positions.insert(positions.end(), {float(x), float(y), Height(float(x), float(y))});
        for (uint32_t y = 0; y < kQuads; ++y)
            for (uint32_t x = 0; x < kQuads; ++x) {
                // The corners of one quad. For x = 0, y = 0 they are 0, 1, 225 and 226, giving the
                // triangles 0, 1, 225 and 1, 226, 225. Both wind counterclockwise seen from +z and
                // share the edge b-c.
                const uint32_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
    }
};

// The field is built on the first call and handed out as const, so both libraries work from the
// same data and the errors are measured against the same original.
const Field& TheField()
{
    static const Field field;
    return field;
}

// Copies the field into a new mesh on each call, because the simplifiers write their result into
// the mesh they are given. The caller owns the returned reference and has to Release it.
cMeshData* MakeMesh()
{
    const Field& f = TheField();
    cMeshData* mesh = cMeshData::Create();
    RefCountedArray positions;
    positions.Allocate(int64_t(f.positions.size() / 3), 12);
    std::memcpy(positions.mData, f.positions.data(), f.positions.size() * 4);
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, positions);
    MeshPart part;
    part.mIndices.Allocate(int64_t(f.indices.size()), 4);
    std::memcpy(part.mIndices.mData, f.indices.data(), f.indices.size() * 4);
    part.mVertexCount = int32_t(f.positions.size() / 3);
    // Stream 0 is the position stream added above. kNoSlot says that the part's indices address
    // that stream directly, which is how PositionTriangles reads it back.
    part.mStreamRefs.push_back({0, MeshStreamRef::kNoSlot});
    mesh->mParts.push_back(part);
    // A single group spans the 100,352 x 3 = 301,056 indices.
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(f.indices.size()), 0});
    return mesh;
}

// The largest vertical distance from the field's vertices to the surface of the given
// triangles (found through a grid of triangle buckets), relative to the field's scale.
float RelativeError(const float* positions, size_t stride, const std::vector<uint32_t>& indices)
{
    const Field& f = TheField();
    // One bucket for each unit quad of the field. A triangle is listed in the buckets its xy
    // bounding box touches, so a vertex is tested against a few candidates instead of the whole
    // mesh.
    std::vector<std::vector<uint32_t>> buckets(size_t(kQuads) * kQuads);
    // The stride counts floats, not bytes.
    auto p = [&](uint32_t v, int a) { return positions[size_t(v) * stride + size_t(a)]; };
    for (uint32_t t = 0; t < indices.size() / 3; ++t) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], p(indices[3 * t + k], a));
                hi[a] = std::max(hi[a], p(indices[3 * t + k], a));
            }
        // The upper bound is inclusive, so a triangle spanning x from 2 to 4 goes into columns 2,
        // 3 and 4. A vertex at exactly x = 4 looks in column 4 and would otherwise miss it. The
        // clamps keep the indices inside the grid.
        for (int y = std::max(0, int(lo[1])); y <= std::min(int(kQuads) - 1, int(hi[1])); ++y)
            for (int x = std::max(0, int(lo[0])); x <= std::min(int(kQuads) - 1, int(hi[0])); ++x)
                buckets[size_t(y) * kQuads + size_t(x)].push_back(t);
    }
    float worst = 0;
    for (uint32_t v = 0; v < f.positions.size() / 3; ++v) {
        const float x = f.positions[3 * v], y = f.positions[3 * v + 1], z = f.positions[3 * v + 2];
        // Vertices on the far edges have x or y equal to 224, one past the last bucket, so they
        // are looked up in bucket 223.
        const size_t bucket = size_t(std::min(uint32_t(y), kQuads - 1)) * kQuads + std::min(uint32_t(x), kQuads - 1);
        float best = 1e30f;
        for (uint32_t t : buckets[bucket]) {
            const uint32_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
            const float ax = p(i0, 0), ay = p(i0, 1), bx = p(i1, 0), by = p(i1, 1), cx = p(i2, 0), cy = p(i2, 1);
            // Twice the signed area of the triangle in the xy plane. A value of zero means it is
            // collapsed or stands vertically, so it has no single height at a point and the
            // weights below would divide by zero.
            const float det = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
            if (det == 0)
                continue;
            const float w0 = ((by - cy) * (x - cx) + (cx - bx) * (y - cy)) / det;
            const float w1 = ((cy - ay) * (x - cx) + (ax - cx) * (y - cy)) / det;
            const float w2 = 1 - w0 - w1;
            // The small tolerance accepts vertices lying on an edge, where rounding can push a
            // weight slightly below zero in both triangles that share it.
            if (w0 < -1e-4f || w1 < -1e-4f || w2 < -1e-4f)
                continue;
            // The weights interpolate the surface height at (x, y). Where several triangles cover
            // the point, the closest one counts.
            best = std::min(best, std::fabs(w0 * p(i0, 2) + w1 * p(i1, 2) + w2 * p(i2, 2) - z));
        }
        // A vertex with no triangle above or below it keeps 1e30 and is left out of the maximum.
        if (best < 1e30f)
            worst = std::max(worst, best);
    }
    // The scale is the largest side of the field's bounding box, here 224, so a vertical distance
    // of 0.224 is reported as 0.001.
    return worst / meshopt_simplifyScale(f.positions.data(), f.positions.size() / 3, 12);
}

// The triangles of a simplified mesh as one index list over its position stream.
std::vector<uint32_t> PositionTriangles(const cMeshData& mesh)
{
    std::vector<uint32_t> out;
    const MeshPart& part = mesh.mParts[0];
    const MeshStreamRef& ref = part.mStreamRefs[0];
    for (uint32_t k = 0; k < part.mIndices.mCount; ++k) {
        const uint32_t v = ReadMeshIndex(part.mIndices, k);
        // With a slot, the part's index names a part vertex, and the slot's index array maps that
        // vertex to an element of the stream. Without one, the index is already the stream
        // element.
        out.push_back(ref.mSlot == MeshStreamRef::kNoSlot ? v : ReadMeshIndex(part.mIndexArrays[ref.mSlot], v));
    }
    return out;
}

// Called after the timed loops, so the cost of measuring the error does not enter the results.
void Report(benchmark::State& state, const std::vector<uint32_t>& indices, const float* positions, size_t stride)
{
    state.counters["faces"] = double(indices.size() / 3);
    state.counters["error"] = RelativeError(positions, stride, indices);
}

bool OpenDevice()
{
    // The device is kept in the driver, so the second Arg run of the benchmark reuses it.
    if (tz::graphics::Driver().device)
        return true;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 16;
    pp.BackBufferHeight = 16;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) !=
                    D3D_OK)
        return false;
    tz::graphics::Driver().d3d = d3d;
    tz::graphics::Driver().device = device;
    return true;
}

void BM_SimplifyWithD3DX(benchmark::State& state)
{
    if (!OpenDevice()) {
        state.SkipWithError("no device");
        return;
    }
    // The argument is the percentage to keep, while SimplifyWithD3DX takes the fraction to remove:
    // 10 becomes keep = 0.1 and a reduction of 0.9.
    const float keep = float(state.range(0)) / 100.0f;
    cMeshData* result = nullptr;
    for (auto _ : state) {
        // Releasing the previous mesh and building a fresh one happen with the clock stopped. The
        // last mesh survives the loop and is the one reported.
        state.PauseTiming();
        if (result)
            result->Release();
        result = MakeMesh();
        state.ResumeTiming();
        if (!SimplifyWithD3DX(*result, 1.0f - keep))
            state.SkipWithError("simplification failed");
    }
    const std::vector<uint32_t> triangles = PositionTriangles(*result);
    // MakeMesh adds just the position stream, so stream 0 holds three floats a vertex.
    const float* positions = reinterpret_cast<const float*>(result->mStreams[0].mData.mData);
    Report(state, triangles, positions, 3);
    result->Release();
}
BENCHMARK(BM_SimplifyWithD3DX)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshoptSimplify(benchmark::State& state)
{
    const Field& f = TheField();
    // The face count is truncated before it is multiplied by 3, which keeps the target a whole
    // number of triangles: 10 % of 100,352 gives 10,035 faces and 30,105 indices.
    const size_t target = size_t(double(f.indices.size() / 3) * double(state.range(0)) / 100.0) * 3;
    // meshopt_simplify needs room for the full input index count, whatever the target is.
    std::vector<uint32_t> out(f.indices.size());
    size_t n = 0;
    for (auto _ : state) {
        n = meshopt_simplify(out.data(), f.indices.data(), f.indices.size(), f.positions.data(), f.positions.size() / 3,
                             12, target, 1e30f, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    // Drops the unused tail so that Report counts the indices really written.
    out.resize(n);
    Report(state, out, f.positions.data(), 3);
}
BENCHMARK(BM_MeshoptSimplify)->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

// Shared by both clustering benchmarks, so the sloppy simplifier's target comes from the same
// setting.
constexpr float kClusterScale = 0.25f;

void BM_SimplifyByClustering(benchmark::State& state)
{
    cMeshData* result = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (result)
            result->Release();
        result = MakeMesh();
        state.ResumeTiming();
        SimplifyByClustering(*result, kClusterScale, 0);
    }
    const std::vector<uint32_t> triangles = PositionTriangles(*result);
    Report(state, triangles, reinterpret_cast<const float*>(result->mStreams[0].mData.mData), 3);
    result->Release();
}
BENCHMARK(BM_SimplifyByClustering)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshoptSimplifySloppy(benchmark::State& state)
{
    // The face count the clustering reached, measured once.
    static const size_t target = [] {
        // This runs in the initializer of a static, before the timed loop starts, so the
        // clustering is not part of the measurement.
        cMeshData* mesh = MakeMesh();
        SimplifyByClustering(*mesh, kClusterScale, 0);
        const size_t faces = mesh->CountPrimitives();
        mesh->Release();
        // meshoptimizer counts its target in indices, three to a face.
        return faces * 3;
    }();
    const Field& f = TheField();
    std::vector<uint32_t> out(f.indices.size());
    size_t n = 0;
    for (auto _ : state) {
        n = meshopt_simplifySloppy(out.data(), f.indices.data(), f.indices.size(), f.positions.data(),
                                   f.positions.size() / 3, 12, target, 1e30f, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    out.resize(n);
    Report(state, out, f.positions.data(), 3);
}
BENCHMARK(BM_MeshoptSimplifySloppy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
