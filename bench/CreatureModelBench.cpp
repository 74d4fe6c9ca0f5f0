// The creature model builds. The merged export mesh of a 30,000-corner skin (a grid of 71 x 71
// quads, 10,082 triangles; one weight record per position) against copying the same arrays
// into plain vectors; and the model build of a 60-joint creature (60 part records over that
// merged mesh) queued on a job thread, its finishing step back on this thread, against the
// same build run inline. The weld of the grid's merged mesh (every corner a vertex, 5,184
// distinct ones) against meshoptimizer's weld of the same six vertex lists
// (meshopt_generateVertexRemapMulti, then the index list and each list remapped).
// The model creation is a stand-in that takes the finished mesh and makes nothing.

#include "app/kernel/JobManager.h"
#include "app/kernel/render/MeshData.h"
#include "bake/model/CreatureModelBuild.h"
#include "bake/model/ExportMesh.h"
#include "bake/model/ExportMeshWeld.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kGrid = 72; // positions a side

Skinner::cCreatureSkin& GridSkin()
{
    static Skinner::cCreatureSkin skin;
    if (skin.mSkinMesh)
        return skin;
    auto* mesh = new Skinner::cSkinMesh();
    skin.SetSkinMesh(mesh);
    for (uint32_t y = 0; y < kGrid; ++y)
        for (uint32_t x = 0; x < kGrid; ++x)
            mesh->mPositions.push_back({float(x), 0.0f, float(y)});
    mesh->mNormals = {{0, -1, 0}};
    for (uint32_t y = 0; y + 1 < kGrid; ++y)
        for (uint32_t x = 0; x + 1 < kGrid; ++x)
        {
            const uint32_t a = y * kGrid + x, b = a + 1, c = a + kGrid, d = c + 1;
            mesh->mCornerPosition.insert(mesh->mCornerPosition.end(), {a, b, d, a, d, c});
        }
    mesh->mCornerNormal.assign(mesh->mCornerPosition.size(), 0);
    mesh->mCornerUv.assign(mesh->mCornerPosition.size(), -1);
    skin.mVertexWeights.assign(mesh->mPositions.size(), Skinner::SkinVertexWeights{{0, 0, 0, 0}, {1, 0, 0, 0}});
    skin.mPartData = new Skinner::cSkinPartData();
    skin.mPartData->AddRef();
    Skinner::SkinPartRecord body{};
    body.mParent = -1;
    body.mKind = Skinner::kPartKindTorso;
    body.mScale = 1.0f;
    skin.mPartData->mRecords = {body};
    return skin;
}

void BM_BuildSkinnedExportMesh(benchmark::State& state)
{
    Skinner::cCreatureSkin& skin = GridSkin();
    for (auto _ : state)
    {
        cExportMesh mesh;
        benchmark::DoNotOptimize(BuildSkinnedExportMesh(skin, mesh));
        benchmark::DoNotOptimize(mesh.mPositions.data());
    }
    state.counters["corners"] = double(skin.mSkinMesh->mCornerPosition.size());
}

// The reference: the same arrays (positions by corner, normals, corner indices, weights) copied.
void BM_CopySkinArrays(benchmark::State& state)
{
    Skinner::cCreatureSkin& skin = GridSkin();
    const Skinner::cSkinMesh& m = *skin.mSkinMesh;
    for (auto _ : state)
    {
        std::vector<Skinner::SkinVector3> positions;
        std::vector<Skinner::SkinVector3> normals;
        std::vector<uint32_t> indices;
        positions.reserve(m.mCornerPosition.size());
        for (uint32_t corner : m.mCornerPosition)
            positions.push_back(m.mPositions[corner]);
        normals.assign(m.mCornerPosition.size(), m.mNormals[0]);
        indices = m.mCornerPosition;
        std::vector<Skinner::SkinVertexWeights> weights = skin.mVertexWeights;
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::DoNotOptimize(weights.data());
    }
}

void BM_WeldExportMesh(benchmark::State& state)
{
    static cExportMesh merged;
    if (merged.mPositions.empty())
        BuildSkinnedExportMesh(GridSkin(), merged);
    const std::vector<uint32_t> indexBounds = {0, uint32_t(merged.mIndices.size())};
    for (auto _ : state)
    {
        cExportMesh welded;
        std::vector<uint32_t> vertexBounds = {0, uint32_t(merged.mPositions.size())};
        benchmark::DoNotOptimize(WeldExportMesh(merged, indexBounds, welded, vertexBounds));
        benchmark::DoNotOptimize(welded.mPositions.data());
    }
    state.counters["corners"] = double(merged.mPositions.size());
}

// The same weld through meshoptimizer: one remap over the six lists, then the index list and
// every list written through it (the vertices numbered by first use, as ours are).
template <typename T>
void RemapList(const std::vector<T>& from, std::vector<T>& to, const std::vector<unsigned int>& remap, size_t unique)
{
    to.resize(unique);
    meshopt_remapVertexBuffer(to.data(), from.data(), from.size(), sizeof(T), remap.data());
}

void BM_WeldExportMeshMeshoptimizer(benchmark::State& state)
{
    static cExportMesh merged;
    if (merged.mPositions.empty())
        BuildSkinnedExportMesh(GridSkin(), merged);
    const size_t n = merged.mPositions.size();
    const meshopt_Stream streams[] = {
        {merged.mPositions.data(), sizeof merged.mPositions[0], sizeof merged.mPositions[0]},
        {merged.mNormals.data(), sizeof merged.mNormals[0], sizeof merged.mNormals[0]},
        {merged.mTangents.data(), sizeof merged.mTangents[0], sizeof merged.mTangents[0]},
        {merged.mUvs.data(), sizeof merged.mUvs[0], sizeof merged.mUvs[0]},
        {merged.mBoneSlots.data(), sizeof merged.mBoneSlots[0], sizeof merged.mBoneSlots[0]},
        {merged.mWeights.data(), sizeof merged.mWeights[0], sizeof merged.mWeights[0]}};
    size_t unique = 0;
    for (auto _ : state)
    {
        cExportMesh welded;
        std::vector<unsigned int> remap(n);
        unique = meshopt_generateVertexRemapMulti(remap.data(), merged.mIndices.data(), merged.mIndices.size(), n,
                                                  streams, std::size(streams));
        welded.mIndices.resize(merged.mIndices.size());
        meshopt_remapIndexBuffer(welded.mIndices.data(), merged.mIndices.data(), merged.mIndices.size(), remap.data());
        RemapList(merged.mPositions, welded.mPositions, remap, unique);
        RemapList(merged.mNormals, welded.mNormals, remap, unique);
        RemapList(merged.mTangents, welded.mTangents, remap, unique);
        RemapList(merged.mUvs, welded.mUvs, remap, unique);
        RemapList(merged.mBoneSlots, welded.mBoneSlots, remap, unique);
        RemapList(merged.mWeights, welded.mWeights, remap, unique);
        benchmark::DoNotOptimize(welded.mPositions.data());
    }
    state.counters["corners"] = double(n);
    state.counters["vertices"] = double(unique);
}

bool TakeMesh(const CreatureModelOutput& output)
{
    benchmark::DoNotOptimize(output.mMesh);
    return true;
}

// A creature of 60 part joints whose merged mesh is the grid skin's.
struct Creature
{
    Skinner::cSkinPartData* mRig = nullptr;
    cExportMesh mMesh;
    Creature()
    {
        mRig = new Skinner::cSkinPartData();
        mRig->AddRef();
        for (int16_t i = 0; i < 60; ++i)
        {
            Skinner::SkinPartRecord r{};
            r.mIndex = i;
            r.mParent = int16_t(i == 0 ? -1 : 0);
            r.mKind = i == 0 ? Skinner::kPartKindTorso : Skinner::kPartKindAttached;
            r.mScale = 1.0f;
            mRig->mRecords.push_back(r);
        }
        BuildSkinnedExportMesh(GridSkin(), mMesh);
    }
};

Creature& SixtyJoints()
{
    static Creature creature;
    return creature;
}

void BM_BuildCreatureModelInline(benchmark::State& state)
{
    Creature& c = SixtyJoints();
    const CreatureModelCreator previous = CreatureModelCreatorSlot();
    CreatureModelCreatorSlot() = &TakeMesh;
    const float offset[3] = {0, 0, 0};
    for (auto _ : state)
    {
        auto* mesh = new cExportMesh(c.mMesh);
        mesh->AddRef();
        benchmark::DoNotOptimize(
            BuildCreatureModel(1, 2, c.mRig, mesh, nullptr, nullptr, offset, false, nullptr, nullptr, nullptr));
        mesh->Release();
    }
    CreatureModelCreatorSlot() = previous;
}

void BM_BuildCreatureModelOnJobThreads(benchmark::State& state)
{
    Creature& c = SixtyJoints();
    const CreatureModelCreator previous = CreatureModelCreatorSlot();
    CreatureModelCreatorSlot() = &TakeMesh;
    cJobManager jobs;
    jobs.Init(0, nullptr);
    cJobThread* main = jobs.CreateThread(kJobClassMain, false, -1);
    cJobThread* worker = jobs.CreateThread(kJobClassGeneral, true, -1);
    IJobManager* before = SetJobManager(&jobs);
    const float offset[3] = {0, 0, 0};
    for (auto _ : state)
    {
        auto* mesh = new cExportMesh(c.mMesh);
        mesh->AddRef();
        cJob* job = nullptr;
        if (BuildCreatureModel(1, 2, c.mRig, mesh, nullptr, nullptr, offset, false, nullptr, &job, nullptr))
        {
            job->Submit();
            // The finishing step comes back to this thread.
            while (job->GetState() != kJobDone && job->GetState() != kJobCancelled)
                jobs.RunJobs(main, nullptr, true);
            job->Release();
        }
        mesh->Release();
    }
    SetJobManager(before);
    jobs.DestroyThread(worker);
    jobs.DestroyThread(main);
    jobs.Shutdown();
    CreatureModelCreatorSlot() = previous;
}

BENCHMARK(BM_BuildSkinnedExportMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySkinArrays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeldExportMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeldExportMeshMeshoptimizer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildCreatureModelInline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildCreatureModelOnJobThreads)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
