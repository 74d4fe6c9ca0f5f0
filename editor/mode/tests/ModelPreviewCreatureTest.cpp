// The preview world's animated creatures: an instance given the rig of its model is that model
// as a creature of the world's own animation world (made in the animation manager beside the
// manager's other worlds, its model a record of the preview's model world placed where the
// instance stands), which plays the manager's idle animation list while the instance's animation
// and the animation object are on, and stands still otherwise; an animation asked for by id
// plays instead.

#include "editor/mode/ModelPreviewWorld.h"

#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/tests/support/AnimTestDatabase.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/ListFixtures.h"
#include "animation/runtime/tests/support/ModelBuilder.h"

#include "editor/model/EditorModel.h"
#include "editor/mode/tests/support/PreviewBoxScene.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "skinner/SkinPartData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using editormodetest::cPreviewBoxScene;
constexpr uint32_t kClear = cPreviewBoxScene::kClear;
constexpr uint32_t kModels = cPreviewBoxScene::kModels;
constexpr uint32_t kModelInstance = cPreviewBoxScene::kModelInstance;
// The manager's lists: 0x10 and 0x12 (once) plain, 0x21 the idle one; each plays the resident
// one-second animation 0x500.
constexpr uint32_t kIdle = 0x21;

class ModelPreviewCreatureTest : public AnimTest::ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        mFake.AddStandardCapabilityNames();
        mFake.mBodyProcedures = true;
        using namespace AnimTest;
        mDatabase.PutText({1, kAnimListResourceType, 0},
                          ListEntry(0x10, 1, Choice(Animation(0x500))) + ListEntry(0x12, 0, Choice(Animation(0x500))) +
                              "anim2 " + std::to_string(kIdle) + " idle\n  endMode 1\n  idle true\n" +
                              Choice(Animation(0x500)) + "end\n");
        mDatabase.Put(AnimKey(0x500), AnimationBytes());
        SetTuning(kDefaultAnimationProperty, 0x10);
        ResetCreatureWorldTuning();
        mAnimations = CreateCreatureAnimManager();
        mAnimations->AddRef();
        ASSERT_TRUE(mAnimations->Init(false));

        ASSERT_TRUE(mScene.Start());
        cPropertyList* description = MakeOneLevelDescription(kModelInstance, kModels, 10);
        description->AddRef();
        mProperties->SetPropertyList(description, kModelInstance, kModels);
        description->Release();
        mManager = new cModelWorldManager;
        mManager->AddRef();

        mWorld = new cModelPreviewWorld(mManager, mAnimations);
        mWorld->AddRef();
        mWorld->Init(false);
        mModel = new cEditorModel;
        mModel->AddRef();

        // The rig of the skin build: a body with two legs and two feet, as the runtime's own
        // tests build their creatures.
        ModelBuilder built = Creature();
        mRig = new Skinner::cSkinPartData;
        mRig->AddRef();
        mRig->mRecords.resize(built.blocks.size() / kModelBlockRecordSize);
        std::memcpy(static_cast<void*>(mRig->mRecords.data()), built.blocks.data(), built.blocks.size());
        mRig->mCapabilityCodes = built.capIds;
        mRig->mCapabilityLevels = built.capLevels;
    }
    void TearDown() override
    {
        if (mWorld)
            mWorld->Release();
        if (mModel)
            mModel->Release();
        if (mRig)
            mRig->Release();
        if (mManager)
        {
            mManager->Shutdown();
            mManager->Release();
        }
        mScene.Stop();
        if (mAnimations)
        {
            mAnimations->Shutdown();
            mAnimations->Release();
        }
        ResetCreatureWorldTuning();
        ServicesFixture::TearDown();
    }

    std::vector<uint32_t> Draw() { return mScene.Draw(*mWorld); }
    static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return cPreviewBoxScene::At(pixels, x, y);
    }
    // How far the creature is into the animation it plays (seconds); -1 when it plays none.
    static float PlayedTime(cAnimatedCreature* creature)
    {
        uint32_t id = 0;
        float time = 0;
        return creature && creature->GetCurrentAnimation(id, time) ? time : -1.0f;
    }
    // An animated instance of the model, set up as the editor mode sets its preview instance up.
    uint32_t AddCreature(const float at[3])
    {
        const uint32_t id = mWorld->AddInstance(mModel, true, false, false);
        mWorld->PlaceInstance(id, at);
        mWorld->SetUpInstance(id, 0x509991E6u, true);
        EXPECT_TRUE(mWorld->ShowInstanceCreature(id, kModelInstance, kModels, mRig));
        return id;
    }

    FakeProceduralAnim mFake;
    cCreatureAnimManager* mAnimations = nullptr;
    cPreviewBoxScene mScene;
    cModelWorldManager* mManager = nullptr;
    cModelPreviewWorld* mWorld = nullptr;
    cEditorModel* mModel = nullptr;
    Skinner::cSkinPartData* mRig = nullptr;
};

TEST_F(ModelPreviewCreatureTest, TheCreaturesModelIsDrawnWhereTheInstanceStands)
{
    ASSERT_NE(mWorld->GetAnimWorld(), nullptr);
    const auto& worlds = mAnimations->GetWorlds();
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0]->GetName(), std::u16string(cModelPreviewWorld::kAnimWorldName));
    const float at[3] = {2, 10, 0};
    const uint32_t id = AddCreature(at);
    cAnimatedCreature* creature = mWorld->GetInstanceCreature(id);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->mPosition[0], 2.0f);
    EXPECT_EQ(creature->mPosition[1], 10.0f);
    // One model, the creature's: the instance's own plain model is not made beside it.
    std::vector<ModelHandle> models;
    mWorld->GetWorld()->GetModels(models, ModelFilter{});
    EXPECT_EQ(models.size(), 1u);
    mWorld->Update(20.0f);
    EXPECT_EQ(mWorld->GetInstanceState(id) & IEditorPreviewWorld::kStateBuilt, IEditorPreviewWorld::kStateBuilt);

    // Worked by hand (as for the standing model): the test viewer at the origin looking along
    // +y puts (x, y, z) at column 320 + 240 x / y and row 240 - 240 z / y; the box of +-1 at
    // (2, 10, 0) covers columns 346.7 to 400 and rows 213.3 to 266.7.
    std::vector<uint32_t> pixels = Draw();
    EXPECT_EQ(At(pixels, 373, 240), 0x00FF00u) << std::hex << At(pixels, 373, 240);
    EXPECT_EQ(At(pixels, 335, 240), kClear & 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 320, 240), kClear & 0xFFFFFFu);
    // Hidden, it is not drawn.
    mWorld->SetInstanceVisible(id, false);
    mWorld->Update(20.0f);
    EXPECT_EQ(At(Draw(), 373, 240), kClear & 0xFFFFFFu);

    // Removed, the creature and its model go.
    mWorld->RemoveInstance(id);
    const std::vector<cAnimatedCreature*>& listed = *mWorld->GetAnimWorld()->GetCreatureList();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), nullptr), std::ptrdiff_t(listed.size()));
    models.clear();
    mWorld->GetWorld()->GetModels(models, ModelFilter{});
    EXPECT_TRUE(models.empty());
}

TEST_F(ModelPreviewCreatureTest, TheIdlePlaysWhileTheAnimationIsOnAndStandsStillOtherwise)
{
    EXPECT_EQ(mWorld->GetIdleAnimation(), kIdle);
    const float at[3] = {0, 10, 0};
    const uint32_t id = AddCreature(at);
    cAnimatedCreature* creature = mWorld->GetInstanceCreature(id);
    ASSERT_NE(creature, nullptr);
    // The animation object is off (as in the build sub-mode): no animation, no time passes.
    mWorld->Update(100.0f);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), 0u);
    EXPECT_LT(PlayedTime(creature), 0.0f);

    // On (the preview sub-mode): the idle list plays and its time runs with the frames.
    mWorld->SetAnimationObjectOn(true);
    mWorld->Update(100.0f);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), kIdle);
    const float first = PlayedTime(creature);
    mWorld->Update(100.0f);
    mWorld->Update(100.0f);
    const float later = PlayedTime(creature);
    EXPECT_NEAR(later - first, 0.2f, 1e-3f);

    // The animation object off (a save under way): the creature holds where it is.
    mWorld->SetAnimationObjectOn(false);
    mWorld->Update(100.0f);
    EXPECT_NEAR(PlayedTime(creature), later, 1e-6f);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), kIdle);

    // The instance's animation off (the build and paint sub-modes): it stands in its rest pose
    // again, a creature with no animation where the instance stands, until it is on again.
    mWorld->SetInstanceAnimation(id, false);
    cAnimatedCreature* resting = mWorld->GetInstanceCreature(id);
    ASSERT_NE(resting, nullptr);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), 0u);
    EXPECT_LT(PlayedTime(resting), 0.0f);
    EXPECT_EQ(resting->mPosition[1], 10.0f);
    mWorld->SetAnimationObjectOn(true);
    mWorld->Update(100.0f);
    EXPECT_LT(PlayedTime(resting), 0.0f);
    mWorld->SetInstanceAnimation(id, true);
    mWorld->Update(100.0f);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), kIdle);
    EXPECT_GE(PlayedTime(resting), 0.0f);
}

TEST_F(ModelPreviewCreatureTest, AnAnimationAskedForPlaysInsteadOfTheIdle)
{
    const float at[3] = {0, 10, 0};
    const uint32_t id = AddCreature(at);
    mWorld->SetAnimationObjectOn(true);
    EXPECT_TRUE(mWorld->PlayInstanceAnimation(id, 0x12));
    mWorld->Update(100.0f);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), 0x12u);
    uint32_t playing = 0;
    float time = 0;
    ASSERT_TRUE(mWorld->GetInstanceCreature(id)->GetCurrentAnimation(playing, time));
    EXPECT_EQ(playing, 0x12u);
    // A list the manager does not know, no animation and no instance are refused.
    EXPECT_FALSE(mWorld->PlayInstanceAnimation(id, 0x99));
    EXPECT_FALSE(mWorld->PlayInstanceAnimation(id, 0));
    EXPECT_FALSE(mWorld->PlayInstanceAnimation(id + 1, 0x12));
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), 0x12u);
}

// The animation asked for outlives the rest pose between two previews (the creature made anew
// while its animation is off); the creature of a model shown afresh plays the idle one again.
TEST_F(ModelPreviewCreatureTest, TheAnimationAskedForPlaysAgainAfterTheRestPose)
{
    const float at[3] = {0, 10, 0};
    const uint32_t id = AddCreature(at);
    mWorld->SetAnimationObjectOn(true);
    ASSERT_TRUE(mWorld->PlayInstanceAnimation(id, 0x12));
    mWorld->Update(100.0f);

    mWorld->SetInstanceAnimation(id, false);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), 0u) << "at rest";
    EXPECT_LT(PlayedTime(mWorld->GetInstanceCreature(id)), 0.0f);
    mWorld->SetInstanceAnimation(id, true);
    mWorld->Update(100.0f);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), 0x12u);
    uint32_t playing = 0;
    float time = 0;
    ASSERT_TRUE(mWorld->GetInstanceCreature(id)->GetCurrentAnimation(playing, time));
    EXPECT_EQ(playing, 0x12u);

    ASSERT_TRUE(mWorld->ShowInstanceCreature(id, kModelInstance, kModels, mRig));
    mWorld->Update(100.0f);
    EXPECT_EQ(mWorld->GetInstanceAnimation(id), kIdle);
    ASSERT_TRUE(mWorld->GetInstanceCreature(id)->GetCurrentAnimation(playing, time));
    EXPECT_EQ(playing, kIdle);
}

TEST_F(ModelPreviewCreatureTest, WithoutARigTheModelStands)
{
    const uint32_t id = mWorld->AddInstance(mModel, true, false, false);
    ASSERT_TRUE(mWorld->ShowInstanceCreature(id, kModelInstance, kModels, nullptr));
    EXPECT_EQ(mWorld->GetInstanceCreature(id), nullptr);
    EXPECT_FALSE(mWorld->PlayInstanceAnimation(id, 0x12));
    std::vector<ModelHandle> models;
    mWorld->GetWorld()->GetModels(models, ModelFilter{});
    EXPECT_EQ(models.size(), 1u);
}

// Its animation off, a creature that played one is made anew; when that fails (here its rig no
// longer builds: a part's parent out of range), the instance's model stands in its place.
TEST_F(ModelPreviewCreatureTest, ACreatureThatCannotBeMadeAnewLeavesItsModelStanding)
{
    const float at[3] = {0, 10, 0};
    const uint32_t id = AddCreature(at);
    mWorld->SetAnimationObjectOn(true);
    mWorld->Update(100.0f);
    ASSERT_EQ(mWorld->GetInstanceAnimation(id), kIdle);
    ASSERT_FALSE(mRig->mRecords.empty());
    mRig->mRecords[0].mParent = int16_t(mRig->mRecords.size() + 5);
    mWorld->SetInstanceAnimation(id, false);
    EXPECT_EQ(mWorld->GetInstanceCreature(id), nullptr);
    std::vector<ModelHandle> models;
    mWorld->GetWorld()->GetModels(models, ModelFilter{});
    EXPECT_EQ(models.size(), 1u) << "the model stands in the creature's place";
}

TEST_F(ModelPreviewCreatureTest, ShutdownTakesTheAnimationWorldFromTheManager)
{
    const float at[3] = {0, 10, 0};
    AddCreature(at);
    mWorld->Shutdown();
    EXPECT_EQ(mWorld->GetAnimWorld(), nullptr);
    EXPECT_TRUE(mAnimations->GetWorlds().empty());
}

} // namespace
