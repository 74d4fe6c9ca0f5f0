// Pose transfer from a model instance onto a model resource found by key.

#include "graphics/mesh/instance/tests/SkinHierarchyFixture.h"
#include "graphics/mesh/tests/MeshFixtures.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "compat/d3d9/D3D9Control.h"
#include "editor/parts/tests/support/FakeCreaturePartRecords.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/BoneOffsetHolder.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/transfer/PoseTransferModel.h"
#include "platform/src/animation/TzWareModules.h"

#include <cmath>

namespace {

using namespace instance_test;
using namespace MeshTest;

constexpr uint32_t kModel = 0x70;
constexpr uint32_t kGroup = 0x40000010;
constexpr uint32_t kPosedGroup = 0x40006100;

// The instance's skeleton: bone 10 (the root, at the origin in its bind pose) and bone 20
// above it at (0, 1, 0). Its pose moves bone 10 to (1, 0, 0) and turns bone 20 a quarter
// about z. The resource has a bone 99 between them in storage (a second child of bone 10,
// bound at (0, 0, 5)). Vertex 0 is on bone 10, vertices 1 and 2 on bone 20.
class PoseTransferModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureArenaCoreStarted());
        ASSERT_TRUE(tz::anim::RegisterCollisionAndAnimationModules());
        RegisterBuiltInSchemes();
        mPrevious = GetResourceManager();
        SetResourceManager(&mResources);
        ASSERT_NE(CreateResourceCache(&mResources), nullptr);
    }
    void TearDown() override
    {
        for (cMeshData* mesh : mOut)
            mesh->Release();
        if (mHolder)
            mHolder->Release();
        if (mLoaded)
            mLoaded->Release();
        if (mInstance)
            mInstance->Release();
        for (IResourceObject* object : mHeld)
            object->Release();
        ShutdownResourceCache(&mResources);
        SetResourceManager(mPrevious);
    }

    void Put(IResourceObject* object, const Zo::ResourceKey& key)
    {
        object->SetResourceKey(key);
        ASSERT_TRUE(RegisterWithKey(key, object));
        mHeld.push_back(object);
    }
    // The arena under (kModel, group) and its converted meshes, as the mesh list of its key.
    cObjectArenaResource* PutArena(const std::vector<ArenaObject>& objects, uint32_t group, cMeshData* mesh)
    {
        cObjectArenaResource* arena = MakeArena(objects);
        Put(arena, {kModel, kObjectArenaType, group});
        auto* list = new cMeshListResource;
        list->AddRef();
        list->mMeshes.push_back(mesh);
        Put(list, {kModel, kMeshListType, group});
        return arena;
    }
    static cMeshData* Mesh(const std::vector<float>& xyz, bool skinned)
    {
        cMeshData* mesh = cMeshData::Create();
        std::vector<uint16_t> streams = {uint16_t(
            mesh->AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, Floats(xyz, 3)))};
        if (skinned) {
            // Blend indices name palette registers: bone k is 3k.
            std::vector<uint32_t> bones = {0, 3, 3}, weights(3, 0xFF);
            streams.push_back(uint16_t(
                mesh->AddOrReplaceStream(kUsageBlendIndex, 0, kTypeUbyte4, kDomainPosition, Raw(bones.data(), 3, 4))));
            streams.push_back(uint16_t(mesh->AddOrReplaceStream(kUsageBlendWeight, 0, kTypeUbyte4N, kDomainPosition,
                                                                Raw(weights.data(), 3, 4))));
        }
        mesh->mParts.push_back(Part(streams, 3, Indices({0, 1, 2}, 2)));
        mesh->mPrimitiveGroups = {{kMeshTriangleList, 0, 0, 3, 0}};
        return mesh;
    }

    // The instance's arena with its skinned part and meshes, the resource's under the posed
    // group; the instance shows the first and is animated by its part.
    void MakeModels(bool blenders)
    {
        const float h = std::sqrt(0.5f);
        SkinPart instancePart = MakeSkinPart(
            mMemory, {{10, 20},
                      {0, 3},
                      {tz::anim::Matrix4::Identity(), TranslationMatrix(0, -1, 0)},
                      {TestKey{0, {0, 0, 0, 1}, {1, 0, 0}}, TestKey{0, {0, 0, h, h}, {0, 1, 0}}},
                      {},
                      true,
                      true});
        const TestKey rest{0, {0, 0, 0, 1}, {0, 0, 0}};
        SkinPart resourcePart = MakeSkinPart(
            mMemory,
            {{10, 99, 20},
             {0, 3, 3},
             {tz::anim::Matrix4::Identity(), TranslationMatrix(0, 0, -5), TranslationMatrix(0, -1, 0)},
             {rest, rest, rest},
             {},
             true,
             true});
        cObjectArenaResource* shown = PutArena(instancePart.objects, kGroup, Mesh({0, 0, 0, 0, 1, 0, 1, 1, 0}, true));
        mResource = PutArena(resourcePart.objects, kPosedGroup, Mesh(std::vector<float>(9, 5.0f), false));

        mInstance = new cModelInstance;
        mInstance->AddRef();
        mInstance->InitFromObjectResource(shown); // no mesh links: holds the model only
        auto* state = new cModelAnimationState;
        state->AddRef();
        if (blenders)
            state->SetFlags(false, true);
        state->InitFromModel(shown);
        if (blenders) {
            uint32_t key = 0;
            ASSERT_EQ(state->GetPieceBoneKeys(0, &key, false), 1);
            ASSERT_TRUE(state->SetPlaying(key, 0, true, 0, false));
        }
        ASSERT_EQ(state->UsesBlenders(), blenders);
        mInstance->SetAnimationState(state);
        state->Release();
    }

    // Transfers with the resource's root placed where the instance's stands and checks the
    // posed copies, the holder and the palette.
    void ExpectTransfer()
    {
        ExpectTransferThrough([this](const Transform& root) { return Run(root); });
    }
    template <typename Transfer>
    void ExpectTransferThrough(Transfer transfer)
    {
        Transform root;
        const float at[3] = {1, 0, 0};
        root.SetPosition(at);
        ASSERT_EQ(transfer(root), 0);
        EXPECT_EQ(mLoaded, mResource);
        EXPECT_EQ(mLoaded->GetResourceKey(), (Zo::ResourceKey{kModel, kObjectArenaType, kPosedGroup}));
        ASSERT_NE(mHolder, nullptr);
        EXPECT_EQ(mHolder->Count(), 3u);
        ASSERT_EQ(mOut.size(), 1u);
        // Bone 10 at (1, 0, 0); bone 20 turned a quarter about z and at (1, 1, 0), so its
        // vertex (1, 1, 0) reaches (1, 2, 0).
        const std::vector<float> posed = FloatValues(mOut[0]->mStreams[0].mData);
        const std::vector<float> expectedPosed = {1, 0, 0, 1, 1, 0, 1, 2, 0};
        ASSERT_EQ(posed.size(), expectedPosed.size());
        for (size_t i = 0; i < posed.size(); ++i)
            EXPECT_NEAR(posed[i], expectedPosed[i], 1e-5f) << i;
        // The resource's palette: bones 10 and 20 skin as the instance's bones do; bone 99
        // follows bone 10.
        const int32_t s = mOut[0]->FindStream(kUsageBoneMatrix, 0, kTypeBoneTransform, kDomainBone);
        ASSERT_GE(s, 0);
        const std::vector<float> palette = FloatValues(mOut[0]->mStreams[size_t(s)].mData);
        const std::vector<float> expected = {1, 0,  0, 1, 0, 1, 0, 0, 0, 0, 1, 0,  // bone 10
                                             1, 0,  0, 1, 0, 1, 0, 0, 0, 0, 1, 0,  // bone 99
                                             0, -1, 0, 2, 1, 0, 0, 1, 0, 0, 1, 0}; // bone 20
        ASSERT_EQ(palette.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(palette[i], expected[i], 1e-5f) << i;
        // The cached meshes of the resource are left as they were.
        std::vector<cMeshData*> again;
        OV::GetObjectMeshes(mResource, again);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(FloatValues(again[0]->mStreams[0].mData), std::vector<float>(9, 5.0f));
        EXPECT_LT(again[0]->FindStream(kUsageBoneMatrix), 0);
        again[0]->Release();
    }

    int Run(const Transform& root = Transform{})
    {
        return TransferPoseForInstance(mInstance, mOut, mLoaded, mHolder, root);
    }

    ResourceManager* mPrevious = nullptr;
    ResourceManager mResources;
    std::vector<IResourceObject*> mHeld;
    TestArena mMemory{1 << 21};
    cObjectArenaResource* mResource = nullptr;
    cModelInstance* mInstance = nullptr;
    std::vector<cMeshData*> mOut;
    IResourceObject* mLoaded = nullptr;
    cBoneOffsetHolder* mHolder = nullptr;
};

TEST_F(PoseTransferModelTest, TheResourceTakesThePoseOfTheArenasInterpolators)
{
    MakeModels(false);
    ExpectTransfer();
}

TEST_F(PoseTransferModelTest, TheResourceTakesThePoseOfBlenders)
{
    MakeModels(true);
    ExpectTransfer();
}

TEST_F(PoseTransferModelTest, APosedModelComesFromTheResourceUnderThePosedGroup)
{
    compat::d3d9::ResetConfig();
    ASSERT_EQ(tz::graphics::Initialize(), 1);
    tz::graphics::DeviceSettings settings{};
    settings.InitForResolution(4);
    ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
    {
        FakeCreaturePartRecords records;
        MakeModels(false);
        cGameModel* model = nullptr;
        ASSERT_EQ(BuildPosedModel(mInstance, model, kInstanceModelKey, 0, 0, Transform{}), 0);
        ASSERT_NE(model, nullptr);
        // The farthest posed vertex, (1, 2, 0), gives the radius.
        EXPECT_NEAR(model->mScale, std::sqrt(5.0f), 1e-5f);
        ASSERT_EQ(records.mCalls.size(), 1u);
        EXPECT_EQ(records.mCalls[0].resource, mResource);
        EXPECT_NE(records.mCalls[0].holder, nullptr);
        EXPECT_EQ(model->mAttachments.size(), 1u);
        model->Release();
    }
    tz::graphics::Shutdown();
}

// The instance the model world's key loader hands out.
cModelInstance* gWorldMesh = nullptr;
bool LoadWorldMesh(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = gWorldMesh;
    if (out)
        out->AddRef();
    return out != nullptr;
}

TEST_F(PoseTransferModelTest, AModelWorldTransfersThePoseOfItsModelsFirstMesh)
{
    compat::d3d9::ResetConfig();
    ASSERT_EQ(tz::graphics::Initialize(), 1);
    tz::graphics::DeviceSettings settings{};
    settings.InitForResolution(4);
    ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
    {
        FakeCreaturePartRecords records;
        MakeModels(false);
        gWorldMesh = mInstance;
        const ModelInstanceLoaders previous = SetModelInstanceLoaders({&LoadWorldMesh, nullptr});
        auto* manager = new cModelWorldManager;
        manager->AddRef();
        // Raw meshes: the key names no description, so the model shows the loaded instance.
        cModelWorld* world = manager->CreateWorld(1, "transfer", true);
        ASSERT_NE(world, nullptr);
        const ModelHandle handle = world->CreateModel(kModel, kGroup, 0);
        ASSERT_NE(handle, kNoModel);
        ASSERT_EQ(world->GetModel(handle)->meshes[0], mInstance);
        ExpectTransferThrough(
            [&](const Transform& root) { return world->TransferPose(handle, mOut, mLoaded, mHolder, root) ? 0 : -1; });

        cGameModel* model = nullptr;
        EXPECT_EQ(world->BuildPosedModel(handle, model, {kInstanceModelKey, 0, 0}), 0);
        ASSERT_NE(model, nullptr);
        EXPECT_NEAR(model->mScale, std::sqrt(5.0f), 1e-5f); // rooted at the identity
        ASSERT_EQ(records.mCalls.size(), 1u);
        EXPECT_EQ(records.mCalls[0].resource, mResource);
        model->Release();
        // The key given is the resource posed onto: a name without a resource fails as the
        // transfer does.
        model = reinterpret_cast<cGameModel*>(uintptr_t(0x10));
        EXPECT_EQ(world->BuildPosedModel(handle, model, {0x99, 0, kGroup}), 1);
        EXPECT_EQ(model, nullptr);

        // Through a destroyed handle nothing is transferred.
        world->DestroyModel(handle, false);
        std::vector<cMeshData*> meshes;
        IResourceObject* resource = nullptr;
        cBoneOffsetHolder* holder = nullptr;
        EXPECT_FALSE(world->TransferPose(handle, meshes, resource, holder, Transform{}));
        EXPECT_EQ(world->BuildPosedModel(handle, model, {kInstanceModelKey, 0, 0}), 3);
        EXPECT_TRUE(meshes.empty());
        EXPECT_EQ(model, nullptr);

        manager->Shutdown();
        manager->Release();
        SetModelInstanceLoaders(previous);
        gWorldMesh = nullptr;
    }
    tz::graphics::Shutdown();
}

TEST_F(PoseTransferModelTest, FailuresGiveTheirCodesAndEmptyOutputs)
{
    MakeModels(false);
    uint32_t record[4] = {};
    Put(MakeArena({{0x200AF, record, sizeof record}}), {0x71, kObjectArenaType, kGroup});
    auto* compiled = new cGameModel;
    compiled->AddRef();
    Put(compiled, {0x72, kObjectArenaType, kGroup});
    auto* bare = new cModelInstance; // shows nothing and has no meshes
    bare->AddRef();
    struct Case
    {
        const char* name;
        cModelInstance* instance;
        Zo::ResourceKey key;
        int code;
    };
    const Case cases[] = {
        {"no instance", nullptr, {kModel, 0, kPosedGroup}, 1},
        {"no resource", mInstance, {0x99, 0, kGroup}, 1},
        {"not an arena", mInstance, {0x72, 0, kGroup}, 1},
        {"vertex-data records", mInstance, {0x71, 0, kGroup}, 2},
        {"instance without meshes", bare, {kModel, 0, kPosedGroup}, 3},
    };
    for (const Case& c : cases) {
        mLoaded = reinterpret_cast<IResourceObject*>(uintptr_t(0x10));
        mHolder = reinterpret_cast<cBoneOffsetHolder*>(uintptr_t(0x10));
        EXPECT_EQ(TransferPoseToModel(c.instance, mOut, mLoaded, mHolder, c.key, Transform{}), c.code) << c.name;
        EXPECT_TRUE(mOut.empty()) << c.name;
        EXPECT_EQ(mLoaded, nullptr) << c.name;
        EXPECT_EQ(mHolder, nullptr) << c.name;
    }
    // An instance that shows no model has no key of its own.
    EXPECT_EQ(TransferPoseForInstance(bare, mOut, mLoaded, mHolder, Transform{}), 1);
    EXPECT_FALSE(TransferPoseSucceeded(bare, mOut, mLoaded, mHolder, Transform{}));
    cGameModel* model = reinterpret_cast<cGameModel*>(uintptr_t(0x10));
    EXPECT_EQ(BuildPosedModel(bare, model, kInstanceModelKey, 0, 0, Transform{}), 1);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(BuildPosedModel(mInstance, model, 0x71, 0, kGroup, Transform{}), 2);
    EXPECT_EQ(model, nullptr);
    EXPECT_TRUE(mOut.empty());
    bare->Release();
}

} // namespace
