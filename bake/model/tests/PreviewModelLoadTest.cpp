// The models the builds register, read back through the model loading the model world uses:
// the preview's model and every variant build's model load as instances of their keys, with
// the bone records the builds hand over.
#include "bake/model/CreatureModelBuild.h"
#include "bake/model/CreatureModelVariants.h"
#include "bake/model/PreviewModel.h"
#include "bake/model/tests/support/TriangleSkin.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/render/MeshData.h"
#include "bake/skin/tests/QuadMesh.h"
#include "graphics/mesh/morph/MorphDraw.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class PreviewModelLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = GetResourceManager();
        SetResourceManager(&mResources);
        ASSERT_NE(CreateResourceCache(&mResources), nullptr);
        bakemodeltest::MakeTriangleSkin(mSkin, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, true);
    }
    void TearDown() override
    {
        AppPropertyList().RemoveProperty(kAppBuildCreatureVariant);
        ShutdownResourceCache(&mResources);
        SetResourceManager(mPrevious);
    }
    // The compiled model an instance of (instance, group) loads with; null when none loads.
    static bool Loads(uint32_t instance, uint32_t group, size_t& attachments)
    {
        cModelInstance* loaded = nullptr;
        if (!LoadModelInstanceByKey(instance, group, loaded, 0) || !loaded)
            return false;
        auto* model = dynamic_cast<cGameModel*>(loaded->GetModel());
        attachments = model ? model->mAttachments.size() : 0;
        loaded->Release();
        return model != nullptr;
    }

    ResourceManager* mPrevious = nullptr;
    ResourceManager mResources;
    Skinner::cCreatureSkin mSkin;
};

TEST_F(PreviewModelLoadTest, ThePreviewModelLoadsUnderItsKey)
{
    cPreviewModelHolder holder;
    ASSERT_TRUE(BuildPreviewModel(mSkin, nullptr, holder, false, nullptr));
    ASSERT_NE(holder.mModel, nullptr);
    size_t attachments = 0;
    ASSERT_TRUE(Loads(holder.mKey.mInstance, holder.mKey.mGroup, attachments));
    // The build without parts to merge hands over one bone record: the part joints'.
    EXPECT_EQ(attachments, 1u);
    EXPECT_EQ(holder.mModel->mAttachments.size(), 1u);
}

TEST_F(PreviewModelLoadTest, EveryVariantBuildLoadsUnderItsGroup)
{
    cJobManager jobs;
    jobs.Init(0, nullptr);
    cJobThread* main = jobs.CreateThread(0xFFFFFFFFu, false, -1);
    IJobManager* previousJobs = SetJobManager(&jobs);
    AppPropertyList().SetBool(kAppBuildCreatureVariant, true);
    const Zo::ResourceKey key{0x1234u, 0x2B978C46u, 0x42626200u};
    BuildCreatureModelVariants(mSkin, key, nullptr, 0x42626100u, 0x42626200u, nullptr);
    for (int i = 0; i < 100 && jobs.RunJobs(main, nullptr, true); ++i)
    {
    }
    SetJobManager(previousJobs);
    jobs.DestroyThread(main);
    jobs.Shutdown();
    for (uint32_t group : {0x42626200u, 0x42626100u, 0x41626200u})
    {
        size_t attachments = 0;
        EXPECT_TRUE(Loads(0x1234u, group, attachments)) << std::hex << group;
        EXPECT_EQ(attachments, 1u) << std::hex << group;
    }
}

// The merged meshes the builds hand over: their positions and triangles.
struct MergedCounts
{
    uint32_t mPositions = 0;
    uint32_t mTriangles = 0;
};
std::vector<MergedCounts> gMerged;
CreatureModelCreator gRealCreator = nullptr;

bool CountMerged(const CreatureModelOutput& output)
{
    if (output.mMesh)
        gMerged.push_back({output.mMesh->FindStreamArray(kUsagePosition).mCount, output.mMesh->CountPrimitives()});
    return gRealCreator(output);
}

// A part model drawing one quad (two triangles, four corners), its instances' meshes.
class cQuadPartModel final : public IModelDrawableFactory
{
public:
    cQuadPartModel()
    {
        cMeshData* quad = Skinner::QuadMesh(true);
        mMeshes = std::make_unique<cMeshListDrawImpl>(std::vector<cMeshData*>{quad});
        quad->Release();
    }
    ICustomDrawable* CreateDrawable() override { return mMeshes->CreateDrawable(); }
    void ComputeBounds(float* boundsMin, float* boundsMax, float* radius) override
    {
        for (int a = 0; a < 3; ++a)
            boundsMin[a] = 0, boundsMax[a] = 1;
        *radius = 1;
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }

private:
    std::unique_ptr<cMeshListDrawImpl> mMeshes;
    int32_t mRefCount = 1;
};

// The eye made a rigid part whose model draws a quad: the full preview merges the quad's two
// triangles after the skin's triangle, its four corners stored once in the drawn mesh (3 + 4
// positions, 3 triangles);
// the skin-only one holds the skin's triangle alone (3 positions, 1 triangle), under a key of
// its own, with the same joints.
TEST_F(PreviewModelLoadTest, WithoutRigidPartsThePreviewHoldsTheSkinAlone)
{
    constexpr uint32_t kQuadInstance = 0x5150u, kQuadGroup = 0x40626200u;
    cQuadPartModel quad;
    ASSERT_TRUE(MakeModelFromDrawable(&quad, kQuadInstance, kQuadGroup));
    Skinner::SkinPartRecord& eye = mSkin.mPartData->mRecords[1];
    eye.mSequence = 1;
    eye.mKeyInstance = kQuadInstance;
    eye.mKeyGroup = kQuadGroup;
    gRealCreator = CreatureModelCreatorSlot();
    CreatureModelCreatorSlot() = &CountMerged;
    struct Case
    {
        bool mRigidParts;
        uint32_t mPositions;
        uint32_t mTriangles;
    };
    std::vector<Zo::ResourceKey> keys;
    for (const Case& c : {Case{true, 7, 3}, Case{false, 3, 1}})
    {
        gMerged.clear();
        cPreviewModelHolder holder;
        EXPECT_TRUE(BuildPreviewModel(mSkin, nullptr, holder, false, nullptr, nullptr, nullptr, kCreatureMaterialId,
                                      c.mRigidParts))
            << c.mRigidParts;
        ASSERT_EQ(gMerged.size(), 1u) << c.mRigidParts;
        EXPECT_EQ(gMerged[0].mPositions, c.mPositions) << c.mRigidParts;
        EXPECT_EQ(gMerged[0].mTriangles, c.mTriangles) << c.mRigidParts;
        EXPECT_EQ(holder.mbRigidParts, c.mRigidParts);
        EXPECT_NE(holder.mModel, nullptr) << c.mRigidParts;
        EXPECT_EQ(holder.mJointCount, 2) << c.mRigidParts;
        keys.push_back(holder.mKey);
    }
    CreatureModelCreatorSlot() = gRealCreator;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0].mInstance, keys[1].mInstance);
    EXPECT_TRUE(UnregisterModelResource(kQuadInstance, kQuadGroup));
}

} // namespace

// The model's first bone record carries the bone count of its first palette segment (the part
// joints: the body and the eye on it, neither a detail part, so 2), and an animation state made
// from the model takes a palette of that many bones from the creature: its meshes draw skinned
// by it. Before, the record carried 0 and the state cut every palette it was handed to none.
TEST_F(PreviewModelLoadTest, TheModelsAnimationStateTakesThePaletteOfItsPartJoints)
{
    Skinner::cCreatureSkin skin;
    bakemodeltest::MakeTriangleSkin(skin, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, true);
    cPreviewModelHolder holder;
    ASSERT_TRUE(BuildPreviewModel(skin, nullptr, holder, false, nullptr));
    ASSERT_NE(holder.mModel, nullptr);
    ASSERT_FALSE(holder.mModel->mAttachments.empty());
    EXPECT_EQ(holder.mJointCount, 2);
    EXPECT_EQ(holder.mModel->mAttachments.front().mWord & 0xFF, 2u);

    auto* made = new cModelAnimationState();
    made->AddRef();
    cModelAnimationState& state = *made;
    state.InitFromModelParts(holder.mModel);
    const float palette[2 * cModelAnimationState::kEntryFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                                                   1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
    state.SetExternalPalette(2, palette);
    EXPECT_EQ(state.externalCount, 2);
    MeshDrawContext context;
    state.PrepareSkinPalette(context);
    EXPECT_EQ(context.noSkinning, 0);
    EXPECT_EQ(context.boneCount, 2);
    made->Release();
}
