// The creature model build: the joint limit, palette segments over skinned part meshes, the
// palette rows of unskinned parts, the degenerate mesh of a creature without triangles, and the
// rigid-only and source-less joint counts, the corners the triangles share stored once. The model
// creation is captured, not made.
#include "bake/model/CreatureModelBuild.h"

#include "app/kernel/JobManager.h"
#include "app/kernel/render/MeshData.h"
#include "bake/model/tests/support/TriangleMesh.h"
#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Captured
{
    int calls = 0;
    std::vector<std::array<uint32_t, 2>> segments;
    size_t boneRecords = 0;
    cMeshData* mesh = nullptr;
};
Captured gCaptured;

bool Capture(const CreatureModelOutput& output)
{
    ++gCaptured.calls;
    gCaptured.segments = *output.mPaletteSegments;
    gCaptured.boneRecords = output.mBoneRecords->size();
    if (gCaptured.mesh)
        gCaptured.mesh->Release();
    gCaptured.mesh = output.mMesh;
    gCaptured.mesh->AddRef();
    return true;
}

class CreatureModelBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCaptured = Captured{};
        mPreviousCreator = CreatureModelCreatorSlot();
        CreatureModelCreatorSlot() = &Capture;
        mRig = new Skinner::cSkinPartData();
        mRig->AddRef();
        mMesh = new cExportMesh();
        mMesh->AddRef();
    }
    void TearDown() override
    {
        CreatureModelCreatorSlot() = mPreviousCreator;
        if (gCaptured.mesh)
            gCaptured.mesh->Release();
        gCaptured.mesh = nullptr;
        mMesh->Release();
        mRig->Release();
        for (cMeshData* m : mMeshes)
            m->Release();
    }

    void Records(std::initializer_list<std::pair<uint8_t, int16_t>> kindsAndParents)
    {
        int16_t i = 0;
        for (const auto& [kind, parent] : kindsAndParents)
        {
            Skinner::SkinPartRecord r{};
            r.mIndex = i++;
            r.mKind = kind;
            r.mParent = parent;
            mRig->mRecords.push_back(r);
        }
    }

    // A triangle mesh; with bones, a skinned one (blend indices and a bone-domain stream).
    cMeshData* Mesh(int32_t bones)
    {
        cMeshData* mesh = MakeTriangleMesh(bones);
        mMeshes.push_back(mesh);
        return mesh;
    }

    // Runs a queued build's job on this thread until it has ended.
    bool RunQueued(const CreatureMergeSource* source, bool rigidOnly)
    {
        cJobManager jobs;
        jobs.Init(0, nullptr);
        cJobThread* main = jobs.CreateThread(0xFFFFFFFFu, false, -1);
        IJobManager* previous = SetJobManager(&jobs);
        cJob* job = nullptr;
        const float offset[3] = {0, 0, 0};
        const bool started = BuildCreatureModel(1, 2, mRig, mMesh, source, nullptr, offset, rigidOnly, nullptr, &job,
                                                nullptr);
        if (started)
        {
            job->Submit();
            while (job->GetState() != kJobDone && job->GetState() != kJobCancelled)
                jobs.RunJobs(main, nullptr, true);
            job->Release();
        }
        SetJobManager(previous);
        jobs.DestroyThread(main);
        jobs.Shutdown();
        return started;
    }

    CreatureModelCreator mPreviousCreator = nullptr;
    Skinner::cSkinPartData* mRig = nullptr;
    cExportMesh* mMesh = nullptr;
    std::vector<cMeshData*> mMeshes;
};

TEST_F(CreatureModelBuildTest, AtMost256Joints)
{
    for (const int32_t records : {256, 257})
    {
        gCaptured.calls = 0;
        mRig->mRecords.assign(size_t(records), Skinner::SkinPartRecord{});
        for (auto& r : mRig->mRecords)
            r.mKind = Skinner::kPartKindTorso;
        const float offset[3] = {0, 0, 0};
        const bool built =
            BuildCreatureModel(1, 2, mRig, mMesh, nullptr, nullptr, offset, false, nullptr, nullptr, nullptr);
        EXPECT_EQ(built, records == 256);
        EXPECT_EQ(gCaptured.calls, records == 256 ? 1 : 0);
    }
}

TEST_F(CreatureModelBuildTest, SkinnedPartsThatOverflowAPaletteStartTheNext)
{
    Records({{5, -1}, {3, 0}, {3, 1}, {3, 0}, {3, 3}}); // 5 part joints
    CreatureMergeSource source;
    for (int32_t bones : {30, 30, 10, 0, 0})
    {
        source.mMeshes.push_back(Mesh(0));
        source.mSkinnedMeshes.push_back(bones ? Mesh(bones) : nullptr);
    }
    source.mSkinnedPlacements.resize(5);
    source.mTransforms.resize(5);
    ASSERT_TRUE(RunQueued(&source, false));
    ASSERT_EQ(gCaptured.calls, 1);
    EXPECT_EQ(gCaptured.segments, (std::vector<std::array<uint32_t, 2>>{{0, 35}, {35, 40}}));
    // The part joints' record, three skinned meshes.
    EXPECT_EQ(gCaptured.boneRecords, 4u);
    ASSERT_NE(gCaptured.mesh, nullptr);
    // One batch per palette segment.
    EXPECT_EQ(gCaptured.mesh->mPrimitiveGroups.size(), 2u);
    EXPECT_GE(gCaptured.mesh->FindStream(kUsageBlendIndex, -1, kTypeShort4), 0);
    EXPECT_GE(gCaptured.mesh->FindStream(25), 0);
    EXPECT_EQ(gCaptured.mesh->FindStreamArray(24).mCount, 75u); // one class code per joint
    // First visits merge the unskinned parts 3 and 4 (rows 3 x 3 and 3 x 4); then the skinned
    // meshes' first index 3 lands at 3 x 5 + 3, then, in the new palette, at 3, then 3 x 30 + 3.
    const uint16_t firstSlots[5] = {9, 12, 18, 3, 93};
    ASSERT_EQ(mMesh->mBoneSlots.size(), 15u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(mMesh->mBoneSlots[size_t(3 * k)][0], firstSlots[k]) << k;
}

TEST_F(CreatureModelBuildTest, UnskinnedDetailTakesTheRowsOfItsLimb)
{
    Records({{5, -1}, {3, 0}, {1, 1}, {5, -1}}); // the detail is not trailing: 4 part joints
    CreatureMergeSource source;
    source.mMeshes = {nullptr, nullptr, Mesh(0), nullptr};
    source.mSkinnedMeshes.assign(4, nullptr);
    ASSERT_TRUE(RunQueued(&source, false));
    ASSERT_EQ(mMesh->mBoneSlots.size(), 3u);
    for (const auto& slots : mMesh->mBoneSlots)
        EXPECT_EQ(slots, (std::array<uint16_t, 4>{3, 0, 0, 0}));
    for (const auto& w : mMesh->mWeights)
        EXPECT_EQ(w, (std::array<float, 4>{1, 0, 0, 0}));
    // v -1 moved up and clamped: 0.
    EXPECT_FLOAT_EQ(mMesh->mUvs[0][1], 0.0f);
}

TEST_F(CreatureModelBuildTest, NoTrianglesGiveOneDegenerateTriangle)
{
    Records({{5, -1}});
    const float offset[3] = {0, 0, 0.5f};
    ASSERT_TRUE(BuildCreatureModel(1, 2, mRig, mMesh, nullptr, nullptr, offset, false, nullptr, nullptr, nullptr));
    ASSERT_NE(gCaptured.mesh, nullptr);
    EXPECT_EQ(mMesh->mIndices, (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(gCaptured.mesh->FindStreamArray(kUsagePosition).mCount, 1u);
    EXPECT_LT(gCaptured.mesh->FindStream(kUsageBlendIndex), 0);
    EXPECT_LT(gCaptured.mesh->FindStream(kUsageBlendWeight), 0);
}

TEST_F(CreatureModelBuildTest, TheRendererMeshSharesTheCornersTheTrianglesHaveInCommon)
{
    // A square of two triangles, every corner a vertex (as the skin gives them): the renderer
    // mesh holds its four points once, the second triangle naming the first's A and C.
    Records({{5, -1}});
    const float p[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c : {0, 1, 2, 0, 2, 3})
    {
        mMesh->mPositions.push_back({p[c][0], p[c][1], 0});
        mMesh->mNormals.push_back({0, 0, 1});
        mMesh->mTangents.push_back({1, 0, 0});
        mMesh->mUvs.push_back({p[c][0], p[c][1]});
        mMesh->mBoneSlots.push_back({0, 0, 0, 0});
        mMesh->mWeights.push_back({1, 0, 0, 0});
    }
    mMesh->mIndices = {0, 1, 2, 3, 4, 5};
    const float offset[3] = {0, 0, 0.5f};
    ASSERT_TRUE(BuildCreatureModel(1, 2, mRig, mMesh, nullptr, nullptr, offset, false, nullptr, nullptr, nullptr));
    ASSERT_NE(gCaptured.mesh, nullptr);
    const RefCountedArray& positions = gCaptured.mesh->FindStreamArray(kUsagePosition);
    ASSERT_EQ(positions.mCount, 4u);
    float d[3];
    std::memcpy(d, positions.At(3), sizeof d);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 1.0f);
    EXPECT_EQ(d[2], 0.5f); // D, moved by the offset
    EXPECT_EQ(gCaptured.mesh->FindStreamArray(kUsageBlendIndex).mCount, 4u);
    ASSERT_EQ(gCaptured.mesh->mParts.size(), 1u);
    const MeshPart& part = gCaptured.mesh->mParts[0];
    EXPECT_EQ(part.mVertexCount, 4);
    ASSERT_EQ(part.mIndices.mCount, 6u);
    std::vector<uint32_t> indices(6);
    std::memcpy(indices.data(), part.mIndices.mData, 6 * sizeof(uint32_t));
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // The vertex boundaries of the one palette segment count the shared vertices.
    const RefCountedArray& bounds = gCaptured.mesh->FindStreamArray(25);
    ASSERT_EQ(bounds.mCount, 2u);
    uint32_t b[2];
    std::memcpy(b, bounds.mData, sizeof b);
    EXPECT_EQ(b[0], 0u);
    EXPECT_EQ(b[1], 4u);
    // The export mesh itself keeps its corners.
    EXPECT_EQ(mMesh->mPositions.size(), 6u);
}

TEST_F(CreatureModelBuildTest, RigidOnlyAndSourcelessBuildsCountOnlyThePartJoints)
{
    Records({{5, -1}, {3, 0}, {3, 1}, {1, 2}}); // the trailing detail is no joint: 3
    CreatureMergeSource source;
    source.mMeshes = {Mesh(0), Mesh(0), nullptr, nullptr};
    source.mSkinnedMeshes = {Mesh(200), Mesh(200), nullptr, nullptr};
    // Skinned, the 400 bones are too many; rigid-only, each part merges its own mesh.
    cJob* job = nullptr;
    const float offset[3] = {0, 0, 0};
    EXPECT_FALSE(BuildCreatureModel(1, 2, mRig, mMesh, &source, nullptr, offset, false, nullptr, &job, nullptr));
    ASSERT_TRUE(RunQueued(&source, true));
    EXPECT_EQ(mMesh->mPartClasses.size(), 3u);
    EXPECT_EQ(gCaptured.segments, (std::vector<std::array<uint32_t, 2>>{{0, 3}}));
    EXPECT_EQ(mMesh->mPositions.size(), 6u);
    // Without a merge source: the part joints only.
    mMesh->mPartClasses.clear();
    ASSERT_TRUE(BuildCreatureModel(1, 2, mRig, mMesh, nullptr, nullptr, offset, false, nullptr, nullptr, nullptr));
    EXPECT_EQ(mMesh->mPartClasses.size(), 3u);
}

} // namespace
