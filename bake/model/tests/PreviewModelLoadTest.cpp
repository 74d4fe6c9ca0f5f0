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
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/ModelAnimationState.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>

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
