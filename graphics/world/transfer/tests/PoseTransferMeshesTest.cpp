/*
 * Checks the mesh half of the pose transfer on tiny triangles whose results can be worked out by
 * hand: layout comparison, vertex copying through indices, the whole transfer with and without a
 * resource skeleton, and the model made from posed meshes. Mesh builds the geometry; the
 * PoseTransferTo fixture keeps a skinned instance mesh, a resource mesh and a one-bone skeleton,
 * and its Run fills in those meshes where a test names none. Meshes are reference counted, so
 * whoever creates one here also releases it. Only the last test starts a graphics device.
 */
#include "graphics/mesh/tests/MeshFixtures.h"

#include "compat/d3d9/D3D9Control.h"
#include "editor/parts/tests/support/FakeCreaturePartRecords.h"
#include "graphics/core/textures/GameModel.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/world/BoneOffsetHolder.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/SkinPalette.h"
#include "graphics/world/transfer/PoseTransferMeshes.h"

namespace {

using namespace MeshTest;

// A mesh of positions (and normals when given) over one part with index entries of the
// width, and triangle-list groups (part 0, first, end, subset).
cMeshData* Mesh(const std::vector<float>& xyz, const std::vector<uint32_t>& indices, uint16_t width,
                const std::vector<MeshPrimitiveGroup>& groups, const std::vector<float>& normals = {},
                bool skinned = false)
{
    cMeshData* mesh = cMeshData::Create();
    // Three floats make a vertex, so nine floats give three vertices. streams gathers the numbers
    // of the streams added, which the part below needs to find its data.
    const uint32_t n = uint32_t(xyz.size() / 3);
    std::vector<uint16_t> streams = {uint16_t(mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition,
                                                                       Floats(xyz, 3)))};
    if (!normals.empty())
        streams.push_back(
            uint16_t(mesh->AddOrReplaceStream(kUsageNormal, 0, kTypeVector3, kDomainSurface, Floats(normals, 3))));
    if (skinned) {
        // Every vertex wholly on bone 0.
        std::vector<uint32_t> bones(n, 0), weights(n, 0xFF);
        streams.push_back(uint16_t(
            mesh->AddOrReplaceStream(kUsageBlendIndex, 0, kTypeUbyte4, kDomainPosition, Raw(bones.data(), n, 4))));
        streams.push_back(uint16_t(
            mesh->AddOrReplaceStream(kUsageBlendWeight, 0, kTypeUbyte4N, kDomainPosition, Raw(weights.data(), n, 4))));
    }
    mesh->mParts.push_back(Part(streams, int32_t(n), indices.empty() ? RefCountedArray{} : Indices(indices, width)));
    mesh->mPrimitiveGroups = groups;
    return mesh;
}

TEST(PoseTransferMeshes, LayoutsCompareSortedRangesNotMaterialSlots)
{
    // Two triangles that share part 0 and split six indices into the ranges 0 to 3 and 3 to 6.
    const std::vector<MeshPrimitiveGroup> base = {{kMeshTriangleList, 0, 0, 3, 0}, {kMeshTriangleList, 0, 3, 6, 1}};
    struct Case
    {
        const char* name;
        std::vector<MeshPrimitiveGroup> groups;
        bool same;
    };
    // Each case departs from base in one respect. Swapped groups still match because they are
    // sorted before comparing, and new material slots match because the slot is not compared; an
    // end of 5 instead of 6, a strip or a missing group does not match.
    const Case cases[] = {
        {"same", base, true},
        {"other order", {base[1], base[0]}, true},
        {"other material slots", {{kMeshTriangleList, 0, 0, 3, 5}, {kMeshTriangleList, 0, 3, 6, 7}}, true},
        {"other range", {{kMeshTriangleList, 0, 0, 3, 0}, {kMeshTriangleList, 0, 3, 5, 1}}, false},
        {"other type", {{kMeshTriangleStrip, 0, 0, 3, 0}, base[1]}, false},
        {"fewer groups", {base[0]}, false},
    };
    // Eighteen floats are six vertices, one per index. Both meshes share them, so a mismatch can
    // come only from the groups.
    const std::vector<float> xyz(18, 0.0f);
    const std::vector<uint32_t> idx = {0, 1, 2, 3, 4, 5};
    cMeshData* a = Mesh(xyz, idx, 2, base);
    for (const Case& c : cases) {
        cMeshData* b = Mesh(xyz, idx, 2, c.groups);
        EXPECT_EQ(SameMeshLayout(*a, *b), c.same) << c.name;
        b->Release();
    }
    a->Release();
}

TEST(PoseTransferMeshes, VerticesCopyThroughIndexPositions)
{
    // 3-byte indices. The resource's vertex v at index position k takes the posed vertex
    // the posed mesh names at k; vertex 3 is named nowhere and keeps its data.
    const std::vector<MeshPrimitiveGroup> group = {{kMeshTriangleList, 0, 0, 3, 0}};
    // Four vertices but three indices: vertex 3 starts at (9, 9, 9) so that a stray write to it
    // would show.
    cMeshData* resource = Mesh({0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9}, {2, 0, 1}, 3, group,
                               {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    cMeshData* posed = Mesh({10, 0, 0, 11, 0, 0, 12, 0, 0}, {1, 2, 0}, 3, group, {1, 0, 0, 0, 1, 0, 0, 0, -1});
    ASSERT_TRUE(CopyPosedVertices(*posed, *resource));
    // Vertex 2 <- k 0 <- posed 1; vertex 0 <- k 1 <- posed 2; vertex 1 <- k 2 <- posed 0.
    EXPECT_EQ(FloatValues(resource->mStreams[0].mData), (std::vector<float>{12, 0, 0, 10, 0, 0, 11, 0, 0, 9, 9, 9}));
    // Normals follow the same mapping as the positions: vertex 0 takes posed normal 2, vertex 1
    // normal 0 and vertex 2 normal 1, while vertex 3 keeps (0, 0, 1).
    EXPECT_EQ(FloatValues(resource->mStreams[1].mData),
              (std::vector<float>{0, 0, -1, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // The posed mesh is only read.
    EXPECT_EQ(FloatValues(posed->mStreams[0].mData), (std::vector<float>{10, 0, 0, 11, 0, 0, 12, 0, 0}));
    posed->Release();
    resource->Release();
}

// Runs TransferPoseToMeshes on one triangle per side and owns whatever comes out, so a test need
// not release the results.
class PoseTransferTo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<MeshPrimitiveGroup> group = {{kMeshTriangleList, 0, 0, 3, 0}};
        mInstance = Mesh({1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2}, 2, group, {}, true);
        // All coordinates are 5, a value no expected pose contains, so an untouched mesh is easy
        // to tell from a posed one.
        mResource = Mesh({5, 5, 5, 5, 5, 5, 5, 5, 5}, {0, 1, 2}, 2, group);
    }
    void TearDown() override
    {
        // The references in mOut come on top of the ones SetUp created, even where both name the
        // same mesh, so both sets are released.
        for (cMeshData* mesh : mOut)
            mesh->Release();
        if (mHolder)
            mHolder->Release();
        mInstance->Release();
        mResource->Release();
    }
    // The sides are taken by value so that an empty mesh list can be replaced by the fixture's
    // mesh without changing the caller's side.
    int Run(PoseTransferSide instance, PoseTransferSide resource, const Transform& root = Transform{})
    {
        if (instance.meshes.empty())
            instance.meshes = {mInstance};
        if (resource.meshes.empty())
            resource.meshes = {mResource};
        return TransferPoseToMeshes(instance, resource, root, mOut, mHolder);
    }

    cMeshData* mInstance = nullptr;
    cMeshData* mResource = nullptr;
    std::vector<cMeshData*> mOut;
    // Starts as a bogus non-null pointer to prove that the transfer overwrites it. A test must
    // therefore call Run before it ends, or TearDown would release this address.
    cBoneOffsetHolder* mHolder = reinterpret_cast<cBoneOffsetHolder*>(uintptr_t(0x10));

    // One bone, bind at the origin, posed moved by (0, 2, 0).
    const uint32_t mCodes[1] = {3};
    const uint32_t mIds[1] = {42};
    // Differs from mIds, so a skeleton built on it has no bone in common with mSkeleton.
    const uint32_t mOtherIds[1] = {43};
    SkeletonData mSkeleton{mCodes, mIds, 1};
    Matrix4 mBind[1];
    // The first four floats are the identity rotation and the next three the position (0, 2, 0).
    // One bone's record is twelve floats, which is the 48 bytes given to the buffer below.
    float mPose[12] = {0, 0, 0, 1, 0, 2, 0, 1, 1, 1, 0, 0};
    PoseBuffer mPoseBuffer{0, 48, 1, reinterpret_cast<uint8_t*>(mPose)};
    // The same rotation at the origin in a shorter record: eight floats, hence 32 bytes.
    float mBindPose[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    PoseBuffer mBindPoseBuffer{0, 32, 1, reinterpret_cast<uint8_t*>(mBindPose)};
};

TEST_F(PoseTransferTo, FailuresLeaveTheOutputsEmpty)
{
    // Its group ends at 2 where the instance's ends at 3, which is enough to make the layouts
    // differ.
    cMeshData* other = Mesh({0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2}, 2, {{kMeshTriangleList, 0, 0, 2, 0}});
    const SkeletonData otherSkeleton{mCodes, mOtherIds, 1};
    struct Case
    {
        const char* name;
        PoseTransferSide instance, resource;
        int code;
    };
    // The first case sets two instance meshes against one resource mesh. The last passes the mesh
    // checks with the fixture's own meshes and fails only on bone ids 42 and 43.
    const Case cases[] = {
        {"mesh counts", {{mInstance, mInstance}}, {}, 4},
        {"layouts", {}, {{other}}, 5},
        {"no bone matched", {{}, &mSkeleton, mBind, &mPoseBuffer}, {{}, &otherSkeleton, mBind, &mBindPoseBuffer}, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.instance, c.resource), c.code) << c.name;
        EXPECT_TRUE(mOut.empty()) << c.name;
        EXPECT_EQ(mHolder, nullptr) << c.name;
        // Still all 5: even the skeleton mismatch is found before any vertex is written.
        EXPECT_EQ(FloatValues(mResource->mStreams[0].mData), std::vector<float>(9, 5.0f)) << c.name;
    }
    other->Release();
}

TEST_F(PoseTransferTo, WithoutAResourceSkeletonTheMeshesStillTakeThePose)
{
    // The instance's current palette moves everything by (1, 0, 0).
    const float palette[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0};
    // The pose buffer would move the mesh by (0, 2, 0) and the palette by (1, 0, 0), so the result
    // tells which of them was used.
    PoseTransferSide instance{{}, &mSkeleton, mBind, &mPoseBuffer, palette};
    ASSERT_EQ(Run(instance, {}), 0);
    EXPECT_EQ(mHolder, nullptr);
    ASSERT_EQ(mOut.size(), 1u);
    // The result is the resource's own mesh with one more reference, not a copy.
    EXPECT_EQ(mOut[0], mResource);
    // Vertex (1, 0, 0) lands at (2, 0, 0), as the palette says; the pose buffer would have given
    // (1, 2, 0).
    EXPECT_EQ(FloatValues(mResource->mStreams[0].mData), (std::vector<float>{2, 0, 0, 1, 1, 0, 1, 0, 1}));
    EXPECT_LT(mResource->FindStream(kUsageBoneMatrix), 0);
}

TEST_F(PoseTransferTo, BothSkeletonsGiveAHolderAndAPalette)
{
    Transform root;
    const float at[3] = {0, 0, 3};
    root.SetPosition(at);
    // With neither palette nor evaluate given, the instance's pose comes straight from
    // mPoseBuffer.
    ASSERT_EQ(Run({{}, &mSkeleton, mBind, &mPoseBuffer}, {{}, &mSkeleton, mBind, &mBindPoseBuffer}, root), 0);
    ASSERT_NE(mHolder, nullptr);
    EXPECT_EQ(mHolder->Count(), 1u);
    // The instance is skinned by its pose: everything moved by (0, 2, 0).
    EXPECT_EQ(FloatValues(mResource->mStreams[0].mData), (std::vector<float>{1, 2, 0, 0, 3, 0, 0, 2, 1}));
    // The resource root stands where the root transform puts it.
    const int32_t s = mResource->FindStream(kUsageBoneMatrix, 0, kTypeBoneTransform, kDomainBone);
    ASSERT_GE(s, 0);
    // Three rows of four with the translation last, so the bone stands at (0, 0, 3). The pose's
    // own (0, 2, 0) shows in the vertices but not here, as the only bone is the root and root
    // places it.
    EXPECT_EQ(FloatValues(mResource->mStreams[size_t(s)].mData),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3}));
}

} // namespace

namespace {

using namespace MeshTest;

TEST(PosedModel, RadiusGrowsFromZeroAndOneAttachmentRecordIsMade)
{
    compat::d3d9::ResetConfig();
    ASSERT_EQ(tz::graphics::Initialize(), 1);
    tz::graphics::DeviceSettings settings{};
    settings.InitForResolution(4);
    ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
    {
        // The inner scope ends the life of the records, and the releases in it let go of the model
        // and its parts, before the device is shut down.
        FakeCreaturePartRecords records;
        // The farthest vertex lies 0.5 from the origin and the next 0.25, so the expected radius
        // is 0.5.
        cMeshData* mesh = Mesh({0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0}, {0, 1, 2}, 2, {{kMeshTriangleList, 0, 0, 3, 0}});
        auto* resource = new cGameModel; // stands for the loaded resource
        resource->AddRef();
        BoneOffsetRecord record;
        auto* holder = new cBoneOffsetHolder(&record, 1);
        holder->AddRef();
        cGameModel* model = MakePosedModel({mesh}, resource, holder);
        ASSERT_NE(model, nullptr);
        EXPECT_FLOAT_EQ(model->mScale, 0.5f); // from 0, not from the default 1
        EXPECT_EQ(model->mGeometries.size(), 1u);
        ASSERT_EQ(records.mCalls.size(), 1u);
        EXPECT_TRUE(records.mCalls[0].attachment);
        EXPECT_EQ(records.mCalls[0].resource, resource);
        EXPECT_EQ(records.mCalls[0].holder, holder);
        EXPECT_EQ(records.mCalls[0].transform.mFlags, 0);
        EXPECT_EQ(model->mAttachments.size(), 1u);
        model->Release();
        // MakePosedModel does not take over the references passed in, so the test still gives up
        // its own.
        holder->Release();
        resource->Release();
        mesh->Release();
    }
    tz::graphics::Shutdown();
}

} // namespace
