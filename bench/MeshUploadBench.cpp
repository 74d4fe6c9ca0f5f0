// Mesh upload into graphics-core buffers against a memcpy of the same bytes into a locked
// buffer; the engine's KD-tree build against the platform's builder on the same triangles,
// then line queries on each tree against a brute-force loop; static-buffer quad batches
// against direct locks and draws.
#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/draw/QuadIndexBuffer.h"
#include "graphics/mesh/KDTreeBuild.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/mesh/upload/StaticBuffer.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/collision/KDTreeBuilder.h"
#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/LineIntersection.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeLineQuery.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace tz::collision;

// Brings the graphics layer up in its constructor: configuration first, then the layer, then the
// device from the filled-in settings.
struct Device
{
    Device()
    {
        compat::d3d9::ResetConfig();
        tz::graphics::Initialize();
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        tz::graphics::CreateDevice(settings);
    }
};

// The first call creates the device and later calls do nothing more. Benchmarks that create
// buffers call it before anything else.
Device& TheDevice()
{
    static Device device;
    return device;
}

// Adds a stream of count elements of size bytes and returns its number, which the part's stream
// references need.
int32_t Stream(cMeshData& mesh, int32_t usage, int32_t type, int32_t domain, uint32_t count, uint16_t size)
{
    RefCountedArray a;
    a.Allocate(count, size);
    // A repeating byte pattern, wrapping at 256: byte 37 gets 259 - 256 = 3. Read as floats the
    // values form no meaningful shape; they are there to be moved.
    for (size_t i = 0; i < size_t(count) * size; ++i)
        a.mData[i] = uint8_t(i * 7);
    return mesh.AddOrReplaceStream(usage, 0, type, domain, a);
}

// 100,000 vertices of "V3FN4BG4BT2F": position, byte normal, byte tangent, two floats.
cMeshData* UploadMesh()
{
    constexpr uint32_t kVertices = 100000;
    cMeshData* mesh = cMeshData::Create();
    MeshPart part;
    part.mVertexCount = kVertices;
    // The four element sizes add up to 12 + 4 + 4 + 8 = 28 bytes a vertex, the size
    // BM_MemcpyIntoLockedBuffer copies. Changing a stream here means changing that number too.
    part.mStreamRefs.push_back({uint16_t(Stream(*mesh, kUsagePosition, kTypeVector3, kDomainPosition, kVertices, 12)),
                                MeshStreamRef::kNoSlot});
    part.mStreamRefs.push_back({uint16_t(Stream(*mesh, kUsageNormal, kTypeUbyte4N, kDomainSurface, kVertices, 4)),
                                MeshStreamRef::kNoSlot});
    part.mStreamRefs.push_back({uint16_t(Stream(*mesh, kUsageTangent, kTypeUbyte4N, kDomainSurface, kVertices, 4)),
                                MeshStreamRef::kNoSlot});
    part.mStreamRefs.push_back({uint16_t(Stream(*mesh, kUsageTexCoord, kTypeVector2, kDomainSurface, kVertices, 8)),
                                MeshStreamRef::kNoSlot});
    mesh->mParts.push_back(part);
    // 99,999 is the largest multiple of 3 within the 100,000 vertices, so the group holds 33,333
    // whole triangles. The part is given no index array.
    mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, 99999, 0});
    return mesh;
}

void BM_UploadMesh(benchmark::State& state)
{
    TheDevice();
    // Built once outside the loop and converted again in each iteration.
    cMeshData* mesh = UploadMesh();
    for (auto _ : state) {
        std::vector<tz::graphics::Geometry*> geometries;
        OV::MeshUploadLists lists;
        lists.geometries = &geometries;
        OV::ConvertMeshToTz(mesh, nullptr, lists);
        benchmark::DoNotOptimize(geometries.data());
        // Destroying the geometries is part of the timed work, and it keeps buffers from piling up
        // over the iterations.
        DestroyGeometries(uint32_t(geometries.size()), geometries.data());
    }
    mesh->Release();
}
BENCHMARK(BM_UploadMesh)->Unit(benchmark::kMillisecond);

void BM_MemcpyIntoLockedBuffer(benchmark::State& state)
{
    TheDevice();
    std::vector<uint8_t> bytes(100000 * 28, 3);
    tz::graphics::VertexDeclaration* declaration = GetVertexDeclaration("V3FN4BG4BT2F");
    for (auto _ : state) {
        // The buffer is created and destroyed inside the loop, as in BM_UploadMesh, so both times
        // include the buffer's lifetime and not just the copy.
        tz::graphics::VertexBuffer* buffer = CreateVertexBuffer(declaration, 100000, 0);
        void* data = buffer ? buffer->Lock(tz::graphics::kLockWrite, 0, uint32_t(bytes.size())) : nullptr;
        // A failed creation or lock leaves data null, and then neither the copy nor the Unlock
        // runs.
        if (data) {
            std::memcpy(data, bytes.data(), bytes.size());
            buffer->Unlock();
        }
        DestroyVertexBuffer(buffer);
    }
}
BENCHMARK(BM_MemcpyIntoLockedBuffer)->Unit(benchmark::kMillisecond);

constexpr uint32_t kCells = 224; // 2 x 224 x 224 = 100,352 triangles

// One surface held in two forms: a mesh for the engine's builder, and vertex and triangle arrays
// for the platform's builder and the brute-force loop. Both are filled from the same corners in
// the same order, so the trees cover identical triangles.
struct Terrain
{
    std::vector<float> xyz;
    std::vector<uint32_t> indices;
    std::vector<Vec4> vertices;
    std::vector<KDTriangle> triangles;
    cMeshData* mesh = nullptr;
    std::vector<std::pair<Vec4, Vec4>> rays;

    Terrain()
    {
        // The tree and ray benchmarks reach their data through TheTerrain, so the volume types are
        // set up before the first tree is built or queried.
        InitVolumeTypes();
        for (uint32_t y = 0; y <= kCells; ++y)
            for (uint32_t x = 0; x <= kCells; ++x) {
                const float z = 2.0f * std::sin(0.11f * float(x)) * std::cos(0.07f * float(y));
                xyz.insert(xyz.end(), {float(x), float(y), z});
                vertices.push_back(V4(float(x), float(y), z));
            }
        const uint32_t row = kCells + 1;
        for (uint32_t y = 0; y < kCells; ++y)
            for (uint32_t x = 0; x < kCells; ++x) {
                // For the first quad the corners are 0, 1, 225 and 226, giving the triangles 0, 1,
                // 226 and 0, 226, 225, which share the diagonal a-d.
                const uint32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
                for (uint32_t v : {a, b, d, a, d, c})
                    indices.push_back(v);
                // The number stored with a triangle is its position in the list, taken before it
                // is appended.
                triangles.push_back({{a, b, d}, uint32_t(triangles.size())});
                triangles.push_back({{a, d, c}, uint32_t(triangles.size())});
            }
        mesh = cMeshData::Create();
        RefCountedArray p, i;
        p.Allocate(int64_t(xyz.size() / 3), 12);
        std::memcpy(p.mData, xyz.data(), 4 * xyz.size());
        i.Allocate(int64_t(indices.size()), 4);
        std::memcpy(i.mData, indices.data(), 4 * indices.size());
        MeshPart part;
        part.mVertexCount = int32_t(xyz.size() / 3);
        part.mStreamRefs.push_back({uint16_t(mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3,
                                                                      kDomainPosition, p)),
                                    MeshStreamRef::kNoSlot});
        part.mIndices = i;
        mesh->mParts.push_back(part);
        mesh->mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(indices.size()), 0});
        // A fixed seed gives both trees and the brute-force loop the same rays.
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(0, float(kCells));
        for (int r = 0; r < 256; ++r) {
            const Vec4 s = V4(u(rng), u(rng), 10);
            // A ray starts at z = 10 and ends at z = -10, while the surface stays within 2 of
            // zero, so it passes through the whole height range. It drifts sideways by -11 to 11.4
            // units on each axis, so rays near the border can leave the terrain and miss.
            rays.push_back({s, s + V4(u(rng) * 0.1f - 11, u(rng) * 0.1f - 11, -20)});
        }
    }
};

Terrain& TheTerrain()
{
    static Terrain terrain;
    return terrain;
}

void BM_BuildKDTree(benchmark::State& state)
{
    Terrain& t = TheTerrain();
    for (auto _ : state) {
        KDTreeMeshEntry entry;
        // Both builders are given the same value 16, which keeps the two build times comparable.
        benchmark::DoNotOptimize(OV::BuildKDTreeForMesh(t.mesh, nullptr, nullptr, 16, &entry));
        DestroyKDTreeMesh(&entry);
    }
}
BENCHMARK(BM_BuildKDTree)->Unit(benchmark::kMillisecond);

void BM_PlatformKDTreeBuilder(benchmark::State& state)
{
    Terrain& t = TheTerrain();
    for (auto _ : state) {
        // A new builder for each iteration, so its setup and teardown are timed along with the
        // build.
        KDTreeBuilder builder;
        builder.Build(t.vertices.data(), uint32_t(t.vertices.size()), t.triangles.data(),
                      uint32_t(t.triangles.size()), 16);
        KDTreeMeshEntry entry;
        benchmark::DoNotOptimize(builder.CreateMesh(&entry));
        DestroyKDTreeMesh(&entry);
    }
}
BENCHMARK(BM_PlatformKDTreeBuilder)->Unit(benchmark::kMillisecond);

// Closest hits of the rays on a tree (engine's: arg 0, platform's: arg 1).
void BM_RayQueries(benchmark::State& state)
{
    Terrain& t = TheTerrain();
    KDTreeMeshEntry entry;
    KDTreeMesh* mesh = nullptr;
    // Either tree is built before the loop, so the queries alone are timed. The builder in the
    // second branch is gone by then, and the mesh is used without it.
    if (state.range(0) == 0) {
        mesh = OV::BuildKDTreeForMesh(t.mesh, nullptr, nullptr, 16, &entry);
    } else {
        KDTreeBuilder builder;
        builder.Build(t.vertices.data(), uint32_t(t.vertices.size()), t.triangles.data(),
                      uint32_t(t.triangles.size()), 16);
        mesh = builder.CreateMesh(&entry);
    }
    tz::core::MemoryRequirement r;
    VolumeLineQuery::GetResourceDescriptor(2, 16, &r);
    // The 16 spare bytes leave room to round the start up to a 16-byte boundary, which moves it by
    // at most 15.
    std::vector<uint8_t> bytes(r.kinds[0].size + 16);
    // Adding 15 and clearing the low four bits rounds the address up: one ending in 0x08 moves to
    // the next ending in 0x0, and an aligned one stays. The limits 2 and 16 must match those used
    // for the size above. The query lives inside bytes, so that vector has to outlast it.
    VolumeLineQuery* q = VolumeLineQuery::Create(
        reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(bytes.data()) + 15) & ~uintptr_t(15)), 2, 16);
    const Matrix4 identity = Matrix4::Identity();
    for (auto _ : state)
        for (const auto& [s, e] : t.rays) {
            q->Reset(nullptr, nullptr, 0, s, e);
            // Set again after each Reset, before the query starts.
            q->closestMode = 1;
            // A return of 0 means the query has not finished. Emptying the result and volume
            // counts makes room, and the next call on the same query object carries on.
            while (mesh->Type()->LineQuery(mesh, q, &identity) == 0) {
                q->numResults = 0;
                q->numVolumes = 0;
            }
            benchmark::DoNotOptimize(q->numResults);
        }
    // Counts rays rather than iterations, so the rate can be compared with the brute-force loop,
    // which runs fewer rays an iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(t.rays.size()));
    DestroyKDTreeMesh(&entry);
}
BENCHMARK(BM_RayQueries)->Arg(0)->Arg(1);

void BM_RayBruteForce(benchmark::State& state)
{
    Terrain& t = TheTerrain();
    for (auto _ : state)
        for (size_t k = 0; k < 8; ++k) {
            // Eight rays are enough here, since each is tested against all 100,352 triangles:
            // 802,816 tests an iteration.
            const auto& [s, e] = t.rays[k];
            // The direction passed below is e - s, so t = 1 is the end of the segment. The start
            // value 2 lies beyond it and stands for no hit.
            float best = 2;
            for (const KDTriangle& tri : t.triangles) {
                LineIntersection hit{};
                if (RayTriangle(&hit, s, e - s, t.vertices[tri.v[0]], t.vertices[tri.v[1]], t.vertices[tri.v[2]]) &&
                    hit.t < best)
                    best = hit.t;
            }
            benchmark::DoNotOptimize(best);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * 8);
}
BENCHMARK(BM_RayBruteForce)->Unit(benchmark::kMillisecond);

// 10,000 quads of "V3FC4B" written and drawn through a static buffer each iteration.
void BM_StaticBufferQuads(benchmark::State& state)
{
    TheDevice();
    // Needs the device, and is paired with the DestroyStaticBufferDraw after the loop.
    StaticBufferDraw::CreateStaticBufferDraw();
    for (auto _ : state) {
        cStaticBuffer* b = StaticBufferDraw::Begin(0, kStaticQuads, 0, 0);
        for (int32_t left = 40000; left > 0;) {
            void* v = nullptr;
            uint32_t stride = 0;
            // The buffer may grant fewer vertices than asked for, so the loop asks again for the
            // rest of the 40,000 (10,000 quads of 4). A grant of zero or less ends it, since left
            // would no longer shrink.
            const int32_t got = b->AllocVertices(left, &v, &stride);
            if (got <= 0)
                break;
            std::memset(v, 0, size_t(got) * stride);
            left -= got;
        }
        // The order matters: the written vertices are flushed, then drawn, and the reference from
        // Begin is given up last.
        b->Flush();
        b->Dispatch(0, nullptr);
        b->Release();
    }
    StaticBufferDraw::DestroyStaticBufferDraw();
}
BENCHMARK(BM_StaticBufferQuads)->Unit(benchmark::kMicrosecond);

// The same quads written into vertex buffers of 8,184 locked directly and drawn with the
// shared quad indices.
void BM_DirectQuadDraws(benchmark::State& state)
{
    TheDevice();
    tz::graphics::VertexDeclaration* declaration = GetVertexDeclaration("V3FC4B");
    // The shared quad indices are acquired once for the whole run and given back after the loop.
    tz::graphics::IndexBuffer* quads = Materials::SharedQuadIndexBuffer().Acquire();
    for (auto _ : state)
        for (int32_t left = 40000; left > 0; left -= 8184) {
            // 40,000 vertices split into four buffers of 8,184 and one of 7,264. Both sizes are
            // multiples of 4, so no quad is cut in two.
            const uint32_t n = uint32_t(std::min(left, 8184));
            tz::graphics::VertexBuffer* vb = CreateVertexBuffer(declaration, n, 0);
            if (void* data = vb ? vb->Lock(tz::graphics::kLockWrite, 0, n * vb->stride) : nullptr) {
                std::memset(data, 0, n * vb->stride);
                vb->Unlock();
                // Four vertices make a quad of six indices, hence n * 3 / 2: a full buffer of
                // 2,046 quads draws 12,276 indices.
                DrawBuffers(4, declaration, vb, 0, n, quads, 0, n * 3 / 2, nullptr);
            }
            DestroyVertexBuffer(vb);
        }
    Materials::SharedQuadIndexBuffer().Release();
}
BENCHMARK(BM_DirectQuadDraws)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
