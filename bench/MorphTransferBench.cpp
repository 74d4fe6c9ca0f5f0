// Morph drawing and pose transfer: streaming a 60,000-triangle morphing mesh every frame
// (re-blend and stream) against copying the same vertices into the dynamic ring with memcpy
// and drawing them; drawing a mesh's cache entry against drawing the same geometry uploaded
// statically; transferring a 64-bone pose onto a 20,000-vertex resource against skinning
// the same vertices on the processor.
#include "app/kernel/render/MeshData.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/mesh/MeshGeometry.h"
#include "graphics/mesh/morph/MorphDraw.h"
#include "graphics/mesh/upload/MeshStreaming.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/BoneOffsetHolder.h"
#include "graphics/world/CpuSkinning.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/SkinPalette.h"
#include "graphics/world/transfer/PoseTransferMeshes.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Brings up the graphics layer in a fixed order: the d3d9 configuration is reset first, then the
// library is initialised, and the device is created last from settings filled in by
// InitForResolution.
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

// The static is built on the first call and shared afterwards, so whichever benchmark runs first
// creates the device. Callers fetch it before their timed loop, which keeps the set-up out of the
// results.
Device& TheDevice()
{
    static Device device;
    return device;
}

// A triangle list of n triangles over 3n vertices (no sharing), positions and one dense
// position-delta target; blend indices and weights on bone b = vertex % bones when asked.
cMeshData* MakeMesh(uint32_t triangles, bool target, uint32_t bones)
{
    // 60,000 triangles give 180,000 vertices; the skinning benchmarks ask for 20000 / 3 + 1 =
    // 6,667 triangles and get 20,001.
    const uint32_t n = 3 * triangles;
    cMeshData* mesh = cMeshData::Create();
    // Collects the index of each stream as it is added, so that the part below can refer to
    // exactly those that were made.
    std::vector<uint16_t> refs;
    RefCountedArray p, d, bi, bw;
    p.Allocate(n, 12);
    for (uint32_t v = 0; v < n; ++v) {
        const float xyz[3] = {std::sin(float(v)), std::cos(float(v) * 0.7f), float(v % 97) * 0.01f};
        std::memcpy(p.At(v), xyz, 12);
    }
    refs.push_back(uint16_t(mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, p)));
    if (target) {
        d.Allocate(n, 12);
        for (uint32_t v = 0; v < n; ++v) {
            // The delta is non-zero at every vertex, so a blend with a non-zero weight moves the
            // whole mesh.
            const float xyz[3] = {0, 0, 0.1f};
            std::memcpy(d.At(v), xyz, 12);
        }
        refs.push_back(uint16_t(mesh->AddOrReplaceStream(kUsagePositionDelta, 0, kTypeVector3, kDomainPosition, d)));
    }
    // Zero bones leaves out both blend streams and also keeps v % bones from dividing by zero.
    if (bones) {
        bi.Allocate(n, 4);
        bw.Allocate(n, 4);
        for (uint32_t v = 0; v < n; ++v) {
            // The stored index is a palette row, not a bone number, since each bone fills three
            // rows of four floats. With 64 bones, vertex 70 falls on bone 6 and stores 18. The
            // highest value is 3 * 63 = 189; a byte would overflow from 87 bones on. The
            // normalised weight 255 reads as 1.0, so one bone moves the vertex entirely.
            const uint8_t index[4] = {uint8_t(3 * (v % bones)), 0, 0, 0}, weight[4] = {255, 0, 0, 0};
            std::memcpy(bi.At(v), index, 4);
            std::memcpy(bw.At(v), weight, 4);
        }
        refs.push_back(uint16_t(mesh->AddOrReplaceStream(kUsageBlendIndex, 0, kTypeUbyte4, kDomainPosition, bi)));
        refs.push_back(uint16_t(mesh->AddOrReplaceStream(kUsageBlendWeight, 0, kTypeUbyte4N, kDomainPosition, bw)));
    }
    MeshPart part;
    part.mVertexCount = int32_t(n);
    for (uint16_t s : refs)
        part.mStreamRefs.push_back({s, MeshStreamRef::kNoSlot});
    // Indices are four bytes wide because 180,000 vertices are more than 16 bits can number.
    part.mIndices.Allocate(n, 4);
    for (uint32_t v = 0; v < n; ++v)
        WriteMeshIndex(part.mIndices, v, v);
    mesh->mParts.push_back(part);
    mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, int32_t(n), 0}};
    // The caller owns the mesh and gives it up with Release.
    return mesh;
}

void BM_StreamMorphingMesh(benchmark::State& state)
{
    TheDevice();
    cMeshData* source = MakeMesh(60000, true, 0);
    // One destination mesh serves all iterations, and MorphMesh writes each new blend into it.
    cMeshData* morphed = cMeshData::Create();
    float weight = 0;
    for (auto _ : state) {
        // The weight climbs by 0.01 and returns to 0 once it has passed 1, so successive frames
        // never blend with the same weight.
        weight = weight > 1 ? 0 : weight + 0.01f;
        MorphMesh(1, &weight, *source, *morphed);
        OV::StreamMeshToTz(morphed, nullptr, nullptr, nullptr);
        tz::graphics::AdvanceDynamicVertexRing();
        compat::d3d9::ClearCallLog(); // the layer logs every call: both sides clear it
    }
    morphed->Release();
    source->Release();
}
BENCHMARK(BM_StreamMorphingMesh)->Unit(benchmark::kMillisecond);

// Reference: the same blend, then the positions copied into the ring with memcpy and drawn.
void BM_MemcpyIntoRing(benchmark::State& state)
{
    TheDevice();
    cMeshData* source = MakeMesh(60000, true, 0);
    cMeshData* morphed = cMeshData::Create();
    float weight = 0;
    // Rounding down to a multiple of three keeps a triangle from being split between two draws: a
    // capacity of 1,000 vertices would give batches of 999.
    const uint32_t batch = GetDynamicVertexCapacity(12) / 3 * 3;
    for (auto _ : state) {
        weight = weight > 1 ? 0 : weight + 0.01f;
        MorphMesh(1, &weight, *source, *morphed);
        // The array is looked up after each blend, so the copy reads the positions just produced.
        const RefCountedArray& p = morphed->FindStreamArray(kUsagePosition, 0, kTypeVector3);
        for (uint32_t first = 0; first < p.mCount; first += batch) {
            // The last batch takes what remains, which is again whole triangles because the vertex
            // count is itself a multiple of three.
            const uint32_t n = std::min(batch, p.mCount - first);
            DynamicVertices record{};
            // If no space is handed out, that batch is neither copied nor ended, and the loop
            // moves on to the next.
            if (void* out = BeginDynamicVertices(12, n, &record)) {
                std::memcpy(out, p.At(first), size_t(n) * 12);
                EndDynamicVertices(&record, nullptr);
            }
        }
        tz::graphics::AdvanceDynamicVertexRing();
        compat::d3d9::ClearCallLog(); // the layer logs every call: both sides clear it
    }
    morphed->Release();
    source->Release();
}
BENCHMARK(BM_MemcpyIntoRing)->Unit(benchmark::kMillisecond);

void BM_CachedDraw(benchmark::State& state)
{
    TheDevice();
    cMeshData* mesh = MakeMesh(20000, false, 0);
    cMeshCacheEntry entry;
    // The entry is built once, outside the loop, so the timing covers dispatching it and clearing
    // the call log.
    entry.Build(*mesh);
    for (auto _ : state) {
        entry.Dispatch(nullptr, nullptr);
        compat::d3d9::ClearCallLog();
    }
    entry.Clear();
    mesh->Release();
}
BENCHMARK(BM_CachedDraw);

// Reference: the same static upload, its geometry drawn directly.
void BM_StaticUploadDraw(benchmark::State& state)
{
    TheDevice();
    cMeshData* mesh = MakeMesh(20000, false, 0);
    std::vector<tz::graphics::Geometry*> geometries;
    OV::MeshUploadLists lists;
    // The conversion puts the geometries it makes into this vector. They belong to the benchmark,
    // which destroys them after the loop.
    lists.geometries = &geometries;
    OV::ConvertMeshToTz(mesh, nullptr, lists, -1);
    for (auto _ : state) {
        for (tz::graphics::Geometry* g : geometries)
            g->Draw();
        compat::d3d9::ClearCallLog();
    }
    DestroyGeometries(uint32_t(geometries.size()), geometries.data());
    mesh->Release();
}
BENCHMARK(BM_StaticUploadDraw);

// Shared by the skeleton and the blend indices of the meshes, which must agree for each index to
// fall inside the palette.
constexpr uint32_t kBones = 64;

// A chain of 64 bones, binds at the origin, a pose turning each a little.
struct Skeleton
{
    // The skeleton and both pose buffers hold raw pointers into these vectors. The vectors must
    // not grow once the constructor has finished, and a copied Skeleton would still point into the
    // original.
    std::vector<uint32_t> codes, ids;
    std::vector<Matrix4> bind;
    std::vector<float> pose, bindPose, palette;
    SkeletonData skeleton;
    PoseBuffer poseBuffer, bindPoseBuffer;
    Skeleton() : codes(kBones, 0), bind(kBones)
    {
        for (uint32_t b = 0; b < kBones; ++b) {
            ids.push_back(b + 1);
            const float a = 0.01f * float(b);
            // The first four floats are a quaternion turning by a about z, hence the half angles;
            // bone 10 turns by 0.1 radian. An offset of 0.05 along x follows. The twelve floats
            // make up the 48-byte stride given to poseBuffer.
            const float e[12] = {0, 0, std::sin(a / 2), std::cos(a / 2), 0.05f, 0, 0, 1, 1, 1, 0, 0};
            pose.insert(pose.end(), e, e + 12);
            // An identity rotation and no offset, in eight floats, which matches the 32-byte
            // stride of bindPoseBuffer.
            const float r[8] = {0, 0, 0, 1, 0, 0, 0, 0};
            bindPose.insert(bindPose.end(), r, r + 8);
        }
        skeleton = {codes.data(), ids.data(), kBones};
        // The pointers are taken only after the loop, since the insertions above may move the
        // storage.
        poseBuffer = {0, 48, kBones, reinterpret_cast<uint8_t*>(pose.data())};
        bindPoseBuffer = {0, 32, kBones, reinterpret_cast<uint8_t*>(bindPose.data())};
        // Twelve floats per bone are three rows of four: 768 floats, or 192 rows, for 64 bones.
        palette.resize(12 * kBones);
        SkinPaletteContext context;
        BuildSkinPaletteScaled(bind.data(), skeleton, poseBuffer, palette.data(), context, nullptr);
    }
};

void BM_TransferPoseToResource(benchmark::State& state)
{
    Skeleton s;
    cMeshData* instanceMesh = MakeMesh(20000 / 3 + 1, false, kBones);
    for (auto _ : state) {
        state.PauseTiming();
        // Each transfer gets a new resource mesh without blend streams, built while the clock is
        // stopped, so no iteration starts from the result of the one before.
        cMeshData* resourceMesh = MakeMesh(20000 / 3 + 1, false, 0);
        state.ResumeTiming();
        // Both sides share the skeleton and the binds and differ in pose: the instance has the
        // turned bones, the resource the resting ones.
        PoseTransferSide instance{{instanceMesh}, &s.skeleton, s.bind.data(), &s.poseBuffer, nullptr};
        PoseTransferSide resource{{resourceMesh}, &s.skeleton, s.bind.data(), &s.bindPoseBuffer, nullptr};
        std::vector<cMeshData*> out;
        cBoneOffsetHolder* holder = nullptr;
        benchmark::DoNotOptimize(TransferPoseToMeshes(instance, resource, Transform{}, out, holder));
        state.PauseTiming();
        for (cMeshData* m : out)
            m->Release();
        // The holder starts as null and is released only if the transfer supplied one. Releasing
        // it and the output meshes is kept out of the timing.
        if (holder)
            holder->Release();
        resourceMesh->Release();
        state.ResumeTiming();
    }
    instanceMesh->Release();
}
BENCHMARK(BM_TransferPoseToResource)->Unit(benchmark::kMillisecond);

// Reference: skinning the same vertices with the same palette.
void BM_CpuSkinSameVertices(benchmark::State& state)
{
    // The palette is already built in the constructor, so the loop measures skinning without
    // palette building.
    Skeleton s;
    cMeshData* instanceMesh = MakeMesh(20000 / 3 + 1, false, kBones);
    for (auto _ : state) {
        cMeshData* posed = cMeshData::Create();
        // The span counts rows, not floats: 3 * 64 = 192. The largest blend index, 189, uses rows
        // 189 to 191, the last ones.
        benchmark::DoNotOptimize(SkinMesh({s.palette.data(), 3 * kBones}, *instanceMesh, *posed));
        posed->Release();
    }
    instanceMesh->Release();
}
BENCHMARK(BM_CpuSkinSameVertices)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
