// Texture atlas and mesh builder.
// - Charting and packing the atlas of a creature-like mesh of about 50,000 triangles (a
//   capsule body with four capsule limbs) with BuildAtlas, side by side with a plain greedy
//   loop that grows charts over neighbouring triangles whose normals lie within 60 degrees
//   of the chart's first triangle (what the clustering replaces; it packs nothing).
// - cMeshBuilder building a grid of 100,352 triangles (positions, normals and texture
//   coordinates, fans of four) against two references: writing the welded streams into a
//   cMeshData directly (which welds nothing), and the fair one, the same welds done with
//   meshoptimizer (meshopt_generateVertexRemap and its remap functions) from the same vertex
//   references the builder receives. The builder's job is welding 200,704 vertex references,
//   which the direct writer skips by writing the 50,625 welded vertices it already knows.
#include "graphics/mesh/MeshBuilder.h"
#include "graphics/mesh/TextureAtlas.h"

#include "app/kernel/render/MeshData.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

struct Soup
{
    std::vector<float> positions;
    std::vector<uint32_t> triangles;
};

// A capsule along axis (0 x, 1 y, 2 z) through centre: rings from pole to pole, segments
// around; one vertex per pole.
void AppendCapsule(Soup& s, const float centre[3], int axis, float radius, float half, uint32_t rings, uint32_t segments)
{
    const uint32_t base = uint32_t(s.positions.size() / 3);
    auto put = [&](float along, float a, float b) {
        float p[3];
        p[axis] = along;
        p[(axis + 1) % 3] = a;
        p[(axis + 2) % 3] = b;
        for (int i = 0; i < 3; ++i)
            s.positions.push_back(centre[i] + p[i]);
    };
    put(-half - radius, 0, 0);
    for (uint32_t r = 1; r < rings; ++r) {
        const float t = float(r) / float(rings);
        const float angle = 3.14159265f * t;
        const float along = -std::cos(angle) * radius + (t < 0.5f ? -half : half);
        const float ring = std::sin(angle) * radius;
        for (uint32_t k = 0; k < segments; ++k) {
            const float phi = 6.2831853f * float(k) / float(segments);
            put(along, ring * std::cos(phi), ring * std::sin(phi));
        }
    }
    put(half + radius, 0, 0);
    const uint32_t last = base + 1 + (rings - 1) * segments;
    auto at = [&](uint32_t r, uint32_t k) { return base + 1 + (r - 1) * segments + k % segments; };
    for (uint32_t k = 0; k < segments; ++k)
        s.triangles.insert(s.triangles.end(), {base, at(1, k + 1), at(1, k)});
    for (uint32_t r = 1; r + 1 < rings; ++r)
        for (uint32_t k = 0; k < segments; ++k)
            s.triangles.insert(s.triangles.end(),
                               {at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r, k), at(r + 1, k + 1), at(r + 1, k)});
    for (uint32_t k = 0; k < segments; ++k)
        s.triangles.insert(s.triangles.end(), {last, at(rings - 1, k), at(rings - 1, k + 1)});
}

const Soup& Creature()
{
    static const Soup soup = [] {
        Soup s;
        const float body[3] = {0, 0, 0};
        AppendCapsule(s, body, 0, 1.0f, 1.5f, 100, 128);
        const float limbs[4][3] = {{-1.2f, 0, -2.0f}, {1.2f, 0, -2.0f}, {-1.2f, 1.5f, -1.5f}, {1.2f, 1.5f, -1.5f}};
        for (const auto& limb : limbs)
            AppendCapsule(s, limb, 2, 0.3f, 1.0f, 60, 52);
        return s;
    }();
    return soup;
}

cMeshData* MeshOf(const Soup& s)
{
    cMeshData* mesh = cMeshData::Create();
    RefCountedArray p, t;
    p.Allocate(int64_t(s.positions.size() / 3), 12);
    std::memcpy(p.mData, s.positions.data(), s.positions.size() * 4);
    t.Allocate(int64_t(s.triangles.size()), 4);
    std::memcpy(t.mData, s.triangles.data(), s.triangles.size() * 4);
    mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p);
    MeshPart part;
    part.mIndices = t;
    part.mVertexCount = int32_t(s.positions.size() / 3);
    part.mStreamRefs.push_back({0, MeshStreamRef::kNoSlot});
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(s.triangles.size()), 0});
    return mesh;
}

void AtlasBuild(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        cMeshData* mesh = MeshOf(Creature());
        state.ResumeTiming();
        const AtlasResult result = BuildAtlas({mesh}, 1.0f, nullptr, nullptr);
        benchmark::DoNotOptimize(result.mCharts);
        state.PauseTiming();
        state.counters["charts"] = double(result.mCharts);
        mesh->Release();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(Creature().triangles.size() / 3);
}
BENCHMARK(AtlasBuild)->Unit(benchmark::kMillisecond);

// The reference: charts grown greedily by normal angle over shared edges.
void GreedyCharts(benchmark::State& state)
{
    const Soup& s = Creature();
    for (auto _ : state) {
        const size_t triangles = s.triangles.size() / 3;
        std::vector<float> normals(triangles * 3);
        for (size_t f = 0; f < triangles; ++f) {
            const float* a = &s.positions[3 * size_t(s.triangles[3 * f])];
            const float* b = &s.positions[3 * size_t(s.triangles[3 * f + 1])];
            const float* c = &s.positions[3 * size_t(s.triangles[3 * f + 2])];
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int i = 0; i < 3; ++i)
                normals[3 * f + size_t(i)] = l > 0 ? n[i] / l : 0;
        }
        std::unordered_map<uint64_t, std::vector<uint32_t>> edges;
        edges.reserve(triangles * 2);
        for (size_t f = 0; f < triangles; ++f)
            for (int k = 0; k < 3; ++k) {
                uint64_t a = s.triangles[3 * f + size_t(k)], b = s.triangles[3 * f + size_t((k + 1) % 3)];
                if (a > b)
                    std::swap(a, b);
                edges[a << 32 | b].push_back(uint32_t(f));
            }
        std::vector<int32_t> chart(triangles, -1);
        std::vector<uint32_t> stack;
        int32_t charts = 0;
        for (size_t seed = 0; seed < triangles; ++seed) {
            if (chart[seed] >= 0)
                continue;
            const float* n0 = &normals[3 * seed];
            chart[seed] = charts;
            stack.assign(1, uint32_t(seed));
            while (!stack.empty()) {
                const uint32_t f = stack.back();
                stack.pop_back();
                for (int k = 0; k < 3; ++k) {
                    uint64_t a = s.triangles[3 * f + uint32_t(k)], b = s.triangles[3 * f + uint32_t((k + 1) % 3)];
                    if (a > b)
                        std::swap(a, b);
                    for (uint32_t g : edges[a << 32 | b]) {
                        const float* n = &normals[3 * size_t(g)];
                        if (chart[g] < 0 && n[0] * n0[0] + n[1] * n0[1] + n[2] * n0[2] > 0.5f) {
                            chart[g] = charts;
                            stack.push_back(g);
                        }
                    }
                }
            }
            ++charts;
        }
        benchmark::DoNotOptimize(charts);
        state.counters["charts"] = double(charts);
    }
}
BENCHMARK(GreedyCharts)->Unit(benchmark::kMillisecond);

constexpr uint32_t kGrid = 224; // 224 x 224 quads: 100,352 triangles
// The grid's builds take well under a millisecond, so one short measurement swings with what
// else the machine does; the figures to compare are the medians of several.
constexpr int kGridRepetitions = 9;

// One build of the grid through builder (begun, filled, ended, its mesh made).
cMeshData* BuildGrid(cMeshBuilder& builder)
{
    builder.Begin();
    for (uint32_t j = 0; j <= kGrid; ++j)
        for (uint32_t i = 0; i <= kGrid; ++i) {
            builder.AddPosition({float(i), float(j), 0});
            builder.AddUV({float(i) / kGrid, float(j) / kGrid}, 0);
        }
    builder.AddNormal({0, 0, 1});
    builder.SelectSubset(0);
    for (uint32_t j = 0; j < kGrid; ++j)
        for (uint32_t i = 0; i < kGrid; ++i) {
            const int32_t a = int32_t(j * (kGrid + 1) + i);
            const int32_t quad[4] = {a, a + 1, a + int32_t(kGrid) + 2, a + int32_t(kGrid) + 1};
            builder.BeginPrimitive(cMeshBuilder::kTriangleFan);
            builder.AddVertexIndices(cMeshBuilder::kChannelPosition | cMeshBuilder::kChannelUV0, 4, quad, 0);
            builder.AddNormalIndex(0);
            builder.EndPrimitive();
        }
    builder.End();
    return builder.GetMesh();
}

using Zo::StdC::FNV1Hash;

// An array's count, item size and items hashed on from h.
uint32_t HashArray(uint32_t h, const RefCountedArray& a)
{
    h = FNV1Hash(&a.mCount, 4, h);
    h = FNV1Hash(&a.mItemSize, 2, h);
    for (uint32_t i = 0; i < a.mCount; ++i)
        h = FNV1Hash(a.At(i), a.mItemSize, h);
    return h;
}

// A hash of everything a mesh holds (streams, parts, groups): a check that its contents stay
// the same from one version of the builder to the next.
uint32_t MeshHash(const cMeshData& mesh)
{
    uint32_t h = Zo::StdC::kFNV1OffsetBasis;
    for (const RefSlot32& s : mesh.mStreams) {
        const int32_t head[4] = {s.mUsage, s.mUsageIndex, s.mType, s.mDomain};
        h = HashArray(FNV1Hash(head, sizeof head, h), s.mData);
    }
    for (const MeshPart& part : mesh.mParts) {
        h = FNV1Hash(&part.mVertexCount, 4, HashArray(h, part.mIndices));
        for (const MeshStreamRef& ref : part.mStreamRefs)
            h = FNV1Hash(&ref, sizeof ref, h);
        for (const RefCountedArray& a : part.mIndexArrays)
            h = HashArray(h, a);
    }
    for (const MeshPrimitiveGroup& g : mesh.mPrimitiveGroups)
        h = FNV1Hash(&g, sizeof g, h);
    return h;
}

// One builder for build after build, as the graphics start-up builds its debug models: the
// builder's lists keep their room. Each build releases the mesh before (at Begin).
void BuilderGrid(benchmark::State& state)
{
    cMeshBuilder* builder = CreateMeshBuilder();
    cMeshData* mesh = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh = BuildGrid(*builder));
    state.counters["hash"] = mesh ? double(MeshHash(*mesh)) : 0.0;
    builder->Release();
}
BENCHMARK(BuilderGrid)->Unit(benchmark::kMillisecond)->Repetitions(kGridRepetitions)->ReportAggregatesOnly(true);

// A new builder each build (its lists grow from nothing).
void BuilderGridNewBuilder(benchmark::State& state)
{
    for (auto _ : state) {
        cMeshBuilder* builder = CreateMeshBuilder();
        benchmark::DoNotOptimize(BuildGrid(*builder));
        builder->Release();
    }
}
BENCHMARK(BuilderGridNewBuilder)->Unit(benchmark::kMillisecond)->Repetitions(kGridRepetitions)->ReportAggregatesOnly(true);

// The references' mesh: the three streams, one part over the triangle list with the index
// arrays of positions, normals and texture coordinates, one group over the list.
struct GridArrays
{
    RefCountedArray positions, normals, uvs, triangles, positionIndices, normalIndices, uvIndices;
};

void GridMeshInto(cMeshData* mesh, const GridArrays& a, int32_t vertices)
{
    const int32_t ps = mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, a.positions);
    const int32_t ns = mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainSurface, a.normals);
    const int32_t ts = mesh->AddOrReplaceStream(kUsageTexCoord, 0, kTypeVector2, kDomainMaterial, a.uvs);
    mesh->mParts.emplace_back();
    mesh->mParts[0].mIndices = a.triangles;
    mesh->mParts[0].mVertexCount = vertices;
    mesh->AddStreamToPart(0, ps, a.positionIndices);
    mesh->AddStreamToPart(0, ns, a.normalIndices);
    mesh->AddStreamToPart(0, ts, a.uvIndices);
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(a.triangles.mCount), 0});
}

// The reference: the same streams, part and group written straight into a mesh.
void DirectGrid(benchmark::State& state)
{
    for (auto _ : state) {
        const uint32_t n = (kGrid + 1) * (kGrid + 1);
        cMeshData* mesh = cMeshData::Create();
        RefCountedArray p, uv, normal, t, pi, ni;
        p.Allocate(n, 12);
        uv.Allocate(n, 8);
        normal.Allocate(1, 12);
        auto* pf = reinterpret_cast<float*>(p.mData);
        auto* tf = reinterpret_cast<float*>(uv.mData);
        for (uint32_t j = 0, v = 0; j <= kGrid; ++j)
            for (uint32_t i = 0; i <= kGrid; ++i, ++v) {
                pf[3 * v] = float(i);
                pf[3 * v + 1] = float(j);
                pf[3 * v + 2] = 0;
                tf[2 * v] = float(i) / kGrid;
                tf[2 * v + 1] = float(j) / kGrid;
            }
        const float up[3] = {0, 0, 1};
        std::memcpy(normal.mData, up, 12);
        t.Allocate(int64_t(kGrid) * kGrid * 6, 4);
        auto* ti = reinterpret_cast<uint32_t*>(t.mData);
        size_t w = 0;
        for (uint32_t j = 0; j < kGrid; ++j)
            for (uint32_t i = 0; i < kGrid; ++i) {
                const uint32_t a = j * (kGrid + 1) + i, b = a + 1, c = a + kGrid + 2, d = a + kGrid + 1;
                for (uint32_t x : {a, b, c, a, c, d})
                    ti[w++] = x;
            }
        pi.Allocate(n, 4);
        ni.Allocate(n, 4); // zeroed: every vertex takes normal 0
        for (uint32_t v = 0; v < n; ++v)
            reinterpret_cast<uint32_t*>(pi.mData)[v] = v;
        GridMeshInto(mesh, {p, normal, uv, t, pi, ni, pi}, int32_t(n));
        benchmark::DoNotOptimize(mesh);
        mesh->Release();
    }
}
BENCHMARK(DirectGrid)->Unit(benchmark::kMillisecond)->Repetitions(kGridRepetitions)->ReportAggregatesOnly(true);

// The fair reference: the builder's welds done with meshoptimizer. It writes the pools and
// the vertex references the builder receives (each fan corner's position and texture entries,
// the one normal; the fans as a triangle list over the corners), welds the texture entries (a
// remap over the corners' entries, the distinct entries taken by remapping them), then the
// vertices (a remap over each corner's values, position, normal and texture coordinates, with
// the triangle list as the index buffer; the triangles and the corners' position entries and
// texture numbers remapped) and writes the same streams, part and group into a mesh. The
// vertex remap reads values rather than the (position, normal, texture number) entries the
// builder compares: over those 12-byte keys meshoptimizer took about 2.5 times as long.
// Its vertices are numbered in order of first use where the builder's ascend; the job is the
// same.
void MeshoptGrid(benchmark::State& state)
{
    const uint32_t n = (kGrid + 1) * (kGrid + 1);
    const uint32_t corners = kGrid * kGrid * 4;
    const size_t indexCount = size_t(kGrid) * kGrid * 6;
    struct Vertex
    {
        cMeshBuilder::Vec3 position, normal;
        cMeshBuilder::Vec2 uv;
    };
    for (auto _ : state) {
        std::vector<cMeshBuilder::Vec3> positions(n);
        std::vector<cMeshBuilder::Vec2> uvs(n);
        for (uint32_t j = 0, v = 0; j <= kGrid; ++j)
            for (uint32_t i = 0; i <= kGrid; ++i, ++v) {
                positions[v] = {float(i), float(j), 0};
                uvs[v] = {float(i) / kGrid, float(j) / kGrid};
            }
        const cMeshBuilder::Vec3 up{0, 0, 1};
        std::vector<uint32_t> positionOf(corners), uvOf(corners), triangles(indexCount);
        for (uint32_t j = 0, c = 0, w = 0; j < kGrid; ++j)
            for (uint32_t i = 0; i < kGrid; ++i, c += 4) {
                const uint32_t a = j * (kGrid + 1) + i;
                const uint32_t quad[4] = {a, a + 1, a + kGrid + 2, a + kGrid + 1};
                for (uint32_t k = 0; k < 4; ++k)
                    positionOf[c + k] = uvOf[c + k] = quad[k];
                for (uint32_t x : {c, c + 1, c + 2, c, c + 2, c + 3})
                    triangles[w++] = x;
            }

        // The texture entries: one number for each distinct entry.
        std::vector<uint32_t> uvNumber(corners);
        const size_t uvCount = meshopt_generateVertexRemap(uvNumber.data(), nullptr, corners, uvOf.data(), corners, 4);
        std::vector<uint32_t> uvEntries(uvCount);
        meshopt_remapVertexBuffer(uvEntries.data(), uvOf.data(), corners, 4, uvNumber.data());

        // The vertices.
        std::vector<Vertex> values(corners);
        for (uint32_t c = 0; c < corners; ++c)
            values[c] = {positions[positionOf[c]], up, uvs[uvOf[c]]};
        std::vector<uint32_t> remap(corners);
        const size_t count = meshopt_generateVertexRemap(remap.data(), triangles.data(), indexCount, values.data(),
                                                         corners, sizeof(Vertex));
        meshopt_remapIndexBuffer(triangles.data(), triangles.data(), indexCount, remap.data());

        cMeshData* mesh = cMeshData::Create();
        RefCountedArray p, uv, normal, t, pi, ni, ti;
        p.Allocate(n, 12);
        std::memcpy(p.mData, positions.data(), size_t(n) * 12);
        uv.Allocate(int64_t(uvCount), 8);
        auto* uvOut = reinterpret_cast<cMeshBuilder::Vec2*>(uv.mData);
        for (size_t e = 0; e < uvCount; ++e)
            uvOut[e] = uvs[uvEntries[e]];
        normal.Allocate(1, 12);
        std::memcpy(normal.mData, up.data(), 12);
        t.Allocate(int64_t(indexCount), 4);
        std::memcpy(t.mData, triangles.data(), indexCount * 4);
        pi.Allocate(int64_t(count), 4);
        ni.Allocate(int64_t(count), 4); // zeroed: every vertex takes normal 0
        ti.Allocate(int64_t(count), 4);
        meshopt_remapVertexBuffer(pi.mData, positionOf.data(), corners, 4, remap.data());
        meshopt_remapVertexBuffer(ti.mData, uvNumber.data(), corners, 4, remap.data());
        GridMeshInto(mesh, {p, normal, uv, t, pi, ni, ti}, int32_t(count));
        state.counters["vertices"] = double(count);
        benchmark::DoNotOptimize(mesh);
        mesh->Release();
    }
}
BENCHMARK(MeshoptGrid)->Unit(benchmark::kMillisecond)->Repetitions(kGridRepetitions)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
