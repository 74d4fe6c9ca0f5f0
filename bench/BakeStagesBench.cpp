// Bake texture coordinates of a 60,000-corner part with 8 materials, against a plain version
// that numbers the corner keys through std::map; the four-at-a-time planar projection against
// its scalar form.
#include "app/kernel/render/MeshData.h"
#include "bake/stages/uv/BakeTexCoords.h"
#include "bake/stages/uv/TexCoordProjections.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Each vertex serves exactly two corners, c and c + 30,000, because 7 and 30,000 share no factor.
// The 60,000 corners split evenly into 8 groups of 7,500, or 2,500 triangles each.
constexpr uint32_t kCorners = 60000;
constexpr uint32_t kVertices = 30000;
constexpr uint32_t kPositions = 10000;
constexpr int32_t kMaterials = 8;

// Copies the values byte for byte into a newly allocated stream, so T must be trivially copyable
// and laid out as the type code says. The usage, type and domain codes are taken as given.
template <class T>
RefSlot32 Stream(int32_t usage, int32_t type, int32_t domain, const std::vector<T>& values)
{
    RefSlot32 slot;
    slot.mUsage = usage;
    slot.mType = type;
    slot.mDomain = domain;
    slot.mData.Allocate(int64_t(values.size()), uint16_t(sizeof(T)));
    std::memcpy(slot.mData.mData, values.data(), values.size() * sizeof(T));
    return slot;
}

// Three floats without padding, 12 bytes, so that a vector of these can be copied straight into a
// kTypeVector3 stream.
struct Float3
{
    float v[3];
};
struct Float2
{
    float v[2];
};

// Vertex v: position v % 10,000, normal v % 3, existing coordinate v % 500; corner c is vertex
// (c * 7) % 30,000; eight groups of 7,500 corners, one per projection kind.
cMeshData* MakePart()
{
    // The caller owns the mesh returned and ends its use with Release.
    cMeshData* mesh = cMeshData::Create();
    std::vector<Float3> positions(kPositions);
    for (uint32_t i = 0; i < kPositions; ++i)
        positions[i] = {{float(i % 97) * 0.1f, float(i % 89) * 0.1f - 4, float(i % 83) * 0.1f - 4}};
    // The order of the streams matters: positions are 0, normals 1, coordinates 2 and material
    // keys 3. The index arrays below follow the first three, and the benchmarks fetch positions
    // and normals by these numbers.
    mesh->mStreams.push_back(Stream(kUsagePosition, kTypeVector3, kDomainPosition, positions));
    mesh->mStreams.push_back(
        Stream(kUsageNormal, kTypeVector3, kDomainSurface, std::vector<Float3>{{{0, 0, 1}}, {{1, 0, 0}}, {{0, -1, 0}}}));
    std::vector<Float2> coords(500);
    for (uint32_t i = 0; i < 500; ++i)
        coords[i] = {{float(i) / 500, 1 - float(i) / 500}};
    mesh->mStreams.push_back(Stream(kUsageTexCoord, kTypeVector2, kDomainSurface, coords));
    std::vector<uint32_t> keys;
    // Material g gets the key 0x100 + g, which Lookup turns back into the projection kind g.
    for (int32_t g = 0; g < kMaterials; ++g)
        keys.push_back(0x100u + uint32_t(g));
    mesh->mStreams.push_back(Stream(kUsageMaterialId, kTypeInt32, kDomainSubset, keys));

    MeshPart part;
    part.mVertexCount = int32_t(kVertices);
    // Two bytes per index are enough, as the largest vertex number is 29,999.
    part.mIndices.Allocate(kCorners, 2);
    for (uint32_t c = 0; c < kCorners; ++c)
        WriteMeshIndex(part.mIndices, c, (c * 7) % kVertices);
    // In the order of streams 0 to 2. Vertex 12,345 refers to position 2,345, normal 0 and
    // coordinate 345.
    const uint32_t modulus[3] = {kPositions, 3, 500};
    for (uint16_t s = 0; s < 3; ++s) {
        RefCountedArray indices;
        indices.Allocate(kVertices, 2);
        for (uint32_t v = 0; v < kVertices; ++v)
            WriteMeshIndex(indices, v, v % modulus[s]);
        part.mIndexArrays.push_back(indices);
        part.mStreamRefs.push_back({s, s});
    }
    mesh->mParts.push_back(part);
    const int32_t perGroup = int32_t(kCorners) / kMaterials;
    // The corner ranges are half open: group 1 covers 7,500 up to but not including 15,000. The
    // last field is the subset, which picks the material key.
    for (int32_t g = 0; g < kMaterials; ++g)
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, g * perGroup, (g + 1) * perGroup, g});
    return mesh;
}

// Key 0x103 gives kind 3. Every material gets the same four parameters, the ones the map version
// passes to its projections, so both do the same projecting. No key is refused.
bool Lookup(uint32_t key, BakeShaderData::ProjectionRecord& out)
{
    out = {key - 0x100u, {0.5f, 0.25f, 0.125f, -0.75f}};
    return true;
}

void BM_GenerateBakeTexCoords(benchmark::State& state)
{
    cMeshData* source = MakePart();
    for (auto _ : state) {
        // The generator changes the mesh it is given, so each iteration works on a copy and source
        // stays as built. The map version makes the same copy inside its loop, so that cost is in
        // both timings.
        cMeshData* mesh = new cMeshData(*source);
        mesh->AddRef();
        BakeUV::GenerateBakeTexCoords(*mesh, BakeSettings{}, 1, &Lookup);
        benchmark::DoNotOptimize(mesh->mStreams.back().mData.mData);
        mesh->Release();
    }
    source->Release();
}
BENCHMARK(BM_GenerateBakeTexCoords)->Unit(benchmark::kMillisecond);

// The plain version: per group, every corner's key numbered through a std::map in key order,
// then the group's keys projected; the new indices written per vertex.
void BM_MapNumberedTexCoords(benchmark::State& state)
{
    cMeshData* source = MakePart();
    for (auto _ : state) {
        cMeshData* mesh = new cMeshData(*source);
        mesh->AddRef();
        const MeshPart& part = mesh->mParts[0];
        // Pair 0 is a zero coordinate, so numbering starts at 1. Each group meets 7,500 distinct
        // positions, which makes the bases 1, 7,501, 15,001 and so on.
        std::vector<float> buffer = {0, 0};
        RefCountedArray newIndices;
        newIndices.Allocate(kVertices, 4);
        for (int32_t g = 0; g < kMaterials; ++g) {
            const uint32_t kind = uint32_t(g);
            // Holds one number per distinct key of the group. Map nodes do not move when others
            // are inserted, so the pointers kept in corners stay valid while the map grows.
            std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>, uint32_t> numbers;
            std::vector<std::pair<uint32_t, const uint32_t*>> corners;
            for (const MeshPrimitiveGroup& batch : mesh->mPrimitiveGroups) {
                if (batch.mSubset != g)
                    continue;
                for (int32_t c = batch.mFirst; c < batch.mEnd; ++c) {
                    const uint32_t v = ReadMeshIndex(part.mIndices, size_t(c));
                    const uint32_t position = ReadMeshIndex(part.mIndexArrays[0], v);
                    // Only kind 3 tells corners apart by normal. For the rest the normal is the
                    // filler 0xFFFFFFFF, so corners that differ in nothing else share one key.
                    const uint32_t normal = kind == 3 ? ReadMeshIndex(part.mIndexArrays[1], v) : 0xFFFFFFFFu;
                    // try_emplace leaves an existing entry alone, so equal keys share one number.
                    // The 0 is a placeholder until every key is known and the next loop numbers
                    // them in order.
                    auto it = numbers.try_emplace({normal, position, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0).first;
                    corners.push_back({v, &it->second});
                }
            }
            const uint32_t base = uint32_t(buffer.size() / 2);
            std::vector<VertexTuple> keys;
            // Writing through the reference fills the numbers that corners already points to, so
            // this loop must finish before the indices are written.
            for (auto& [key, number] : numbers) {
                number = base + uint32_t(keys.size());
                // The map key sorts by normal first and position second, while VertexTuple takes
                // the position first, hence the swapped order of the elements.
                keys.push_back({std::get<1>(key), std::get<0>(key), std::get<3>(key), std::get<2>(key), 0, 0});
            }
            for (const auto& [v, number] : corners)
                WriteMeshIndex(newIndices, v, *number);
            // Grow first, then take the pointer: resizing can move the buffer. Group 1 with base
            // 7,501 writes from float 15,002 on.
            buffer.resize(2 * (base + keys.size()));
            BakeUV::GetProjection(int32_t(kind))(buffer.data() + 2 * base, uint32_t(keys.size()), *mesh, keys.data(),
                                                 mesh->mStreams[0].mData, {0.5f, 0.25f, 0.125f, -0.75f}, BakeSettings{});
        }
        benchmark::DoNotOptimize(buffer.data());
        mesh->Release();
    }
    source->Release();
}
BENCHMARK(BM_MapNumberedTexCoords)->Unit(benchmark::kMillisecond);

// Input shared by the two planar benchmarks. Stepping by 13 through 10,000 positions reaches each
// one six times in scattered order, so neither form reads them in sequence. The object owns its
// mesh and releases it at the end.
struct PlanarInput
{
    cMeshData* mesh = MakePart();
    std::vector<VertexTuple> corners;
    std::vector<float> out = std::vector<float>(2 * kCorners);
    PlanarInput()
    {
        for (uint32_t c = 0; c < kCorners; ++c)
            corners.push_back({(c * 13) % kPositions, 0, 0, 0, 0, 0});
    }
    ~PlanarInput() { mesh->Release(); }
};

void BM_PlanarFourAtATime(benchmark::State& state)
{
    PlanarInput in;
    const UVProjectionParams params{0.5f, 0.25f, 0.125f, -0.75f};
    for (auto _ : state) {
        BakeUV::ProjectPlanarXY(in.out.data(), kCorners, *in.mesh, in.corners.data(), in.mesh->mStreams[0].mData,
                                params, BakeSettings{});
        benchmark::DoNotOptimize(in.out.data());
    }
}
BENCHMARK(BM_PlanarFourAtATime);

// The scalar form: one corner at a time.
void BM_PlanarScalar(benchmark::State& state)
{
    PlanarInput in;
    const UVProjectionParams params{0.5f, 0.25f, 0.125f, -0.75f};
    const RefCountedArray& positions = in.mesh->mStreams[0].mData;
    const BakeSettings settings;
    // Read once before the loop, so the scalar form does not pay for fetching the scale at each
    // corner.
    const float k = settings.mCoordinateScale;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kCorners; ++i) {
            float p[3];
            // The positions are stored as raw bytes, and memcpy reads three floats from them
            // without assumptions about type or alignment.
            std::memcpy(p, positions.At(in.corners[i].mPosition), sizeof p);
            in.out[2 * i] = (params.mScaleU * p[0] + params.mOffsetA) * k;
            // The second coordinate is flipped before scaling: if mOffsetB + mScaleV * y is 0.2,
            // the result is 0.8 * k.
            in.out[2 * i + 1] = (1 - (params.mOffsetB + params.mScaleV * p[1])) * k;
        }
        benchmark::DoNotOptimize(in.out.data());
    }
}
BENCHMARK(BM_PlanarScalar);

} // namespace

BENCHMARK_MAIN();
