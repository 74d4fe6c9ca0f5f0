// Creature graphics: the animated creature of a creature noun, footprints by draw class and
// size, the bounded footprint lists, water splashes and foam, and the appearance effects write.

#include "graphics/objects/hub/tests/ObjectGraphicsTestSupport.h"

#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/CreatureAppearance.h"

#include "client/creatures/CreatureController.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "effects/core/VisualEffect.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/startup/CreatureWorldFactory.h"
#include "animation/runtime/tests/support/ModelBuilder.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/script/linescript/Parser.h"
#include "skinner/tests/support/FakeCreatureModelLoader.h"

#include <gtest/gtest.h>

#include <list>

using namespace HubTest;
using namespace ObjectGraphics;

namespace {

// Sends footsteps, water and appearance changes through a hub and checks what they leave in the
// effect lists, on the attachments and on the creature. The fixture registers a handful of
// effects, makes the hub over a test scene, and Creature() gives an object a single attachment
// that leads through a controller to a fake creature. Tests then call OnFootstepEvent,
// UpdateCreatureWater or UpdateCreature by hand, each call standing for one event or one update.
// Further fixtures replace parts of this with real ones: ShippedWaterTest the water renderer and
// occluder manager, HandleCreatureTest the animation and model worlds.
class CreatureGraphicsTest : public HubFixture
{
protected:
    // Runs once for a suite and not before each test; HandleCreatureTest inherits it.
    static void SetUpTestSuite() { OV::InitTypeDescriptors(); }
    void SetUp() override
    {
        OV::AssetCatalog::Init({});
        HubFixture::SetUp();
        // Gives the six effects the component ids 3 to 8, one each.
        int id = 3;
        for (const char* name : {"cryosfootstep", "puddle_stomp", "diving_water_splash", "wading_water_foam", "spark", "overdrive_end"})
        {
            Plexa::EffectRecord record;
            record.mComponents = {PlexaTest::Entry(id++)};
            AddEffect(name, record);
        }
        Load();
        MakeHub();
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mObjects);
        mHub->Activate(0);
        cFootstepState& footsteps = mHub->GetFootstepState();
        footsteps.Refresh();
        // Written after Refresh, so these values and not the ones it finds are what the tests run
        // with. Both class options start at 0; a test that wants prints from other draw classes
        // than 2 turns them on itself.
        footsteps.mFeedback = 1;
        footsteps.mDefaultFootprints = 1;
        footsteps.mOddClasses = 0;
        footsteps.mEvenClasses = 0;
    }
    void TearDown() override
    {
        // The hub goes first, while the scene, the recording objects and the fake creatures it
        // points to still exist; they are members of the fixture and die later.
        DestroyHub();
        // The data are nouns on the stack of the test body, which has returned by now. The
        // pointers are cleared before the catalog shuts down, so it finds nothing stale in them.
        for (OV::cAsset* asset : mAssets)
            asset->mData = nullptr;
        HubFixture::TearDown();
        OV::AssetCatalog::Shutdown();
    }
    // An object with a creature of the draw class (its record's only attachment).
    cCreatureController& Creature(cGameObject& object, int32_t drawClass)
    {
        cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
        // What the hub built by itself is removed, so the creature made below is at
        // mAttachments[0], where the tests look for it.
        while (!record->mAttachments.Empty())
            mHub->DestroyAttachment(record->mAttachments.Back(), true, false);
        cGraphicsAttachments* a = mHub->NewAttachment(record->mHandle);
        auto* controller = new cCreatureController();
        // emplace_back on a std::list leaves earlier elements where they are, and controllers keep
        // plain pointers to them. A vector would move them when it grows.
        cFakeCreature& creature = mCreatures.emplace_back(mAnimations);
        creature.AddRef();
        creature.SetGameOwner(object.mHandle);
        creature.mModelLoaded = true;
        controller->mCreature = &creature;
        controller->mOwner = &object;
        controller->mDrawClass = drawClass;
        // The kind tells how mObject is to be read, so the two are set together.
        a->mKind = kKindCreature;
        a->mObject = controller;
        return *controller;
    }
    // The cast is unchecked: it holds for controllers made by Creature(), whose creature is a
    // cFakeCreature, and not for one the hub has built over a real animation world.
    static cFakeCreature& Fake(cCreatureController& controller) { return *static_cast<cFakeCreature*>(controller.mCreature); }
    // A planted foot is the plain case; tests that want a lifted or a wet one change the step
    // afterwards.
    cCreatureFootstep Step(cCreatureController& controller, float width, float length)
    {
        cCreatureFootstep step;
        step.mCreature = controller.mCreature;
        step.mFootWidth = width;
        step.mFootLength = length;
        step.mPlanted = true;
        return step;
    }
    // List 0 takes the prints of draw class 2 and also the water splashes; the prints of the
    // optional draw classes go to list 1.
    size_t Prints(int list) { return mHub->GetFootstepState().mLists[list].Effects().size(); }

    cTestScene mScene;
    cRecordingObjects mObjects;
    cFakeAnimManager mAnimations;
    std::list<cFakeCreature> mCreatures;
    // Each asset a test gives stack data to has to be added here, or TearDown leaves its pointer
    // dangling.
    std::vector<OV::cAsset*> mAssets;
};

// One row: a draw class, the two class options, and the number of prints expected in list 0 and in
// list 1.
struct cClassCase
{
    int32_t mClass;
    uint8_t mOdd;
    uint8_t mEven;
    size_t mFirst;
    size_t mSecond;
};

TEST_F(CreatureGraphicsTest, DrawClassTwoLeavesFootprintsWithBothOptionsOff)
{
    // Class 8 needs the even option, 33 and 65 the odd one; {33, 0, 1} shows that the wrong option
    // does not help, and {65, 1, 1} that both together still leave one print, not two.
    const cClassCase cases[] = {
        {2, 0, 0, 1, 0}, {8, 0, 0, 0, 0}, {8, 0, 1, 0, 1}, {33, 0, 1, 0, 0}, {33, 1, 0, 0, 1}, {65, 1, 1, 0, 1},
    };
    for (const cClassCase& c : cases)
    {
        cFootstepState& footsteps = mHub->GetFootstepState();
        // The hub is shared by all rows, so prints of the row before would be counted again
        // without this.
        footsteps.Clear();
        footsteps.mOddClasses = c.mOdd;
        footsteps.mEvenClasses = c.mEven;
        cCreatureController& controller = Creature(mScene.Add(0, 0, 0), c.mClass);
        // Large enough to rule out the size limit: sqrt(0.5^2 + 0.5^2) x 1.8 = 1.27, well over
        // 0.25.
        cCreatureFootstep step = Step(controller, 0.5f, 0.5f);
        // The event counts as handled even when no print is left, as in the row {8, 0, 0}.
        EXPECT_TRUE(mHub->OnFootstepEvent(step));
        EXPECT_EQ(Prints(0), c.mFirst) << c.mClass;
        EXPECT_EQ(Prints(1), c.mSecond) << c.mClass;
    }
}

TEST_F(CreatureGraphicsTest, AFootBelowAQuarterLeavesNone)
{
    cCreatureController& controller = Creature(mScene.Add(0, 0, 0), 2);
    // sqrt(0.1^2 + 0.1^2) x 1.8 = 0.2546 leaves one; 0.09 each gives 0.2291, which does not.
    cCreatureFootstep step = Step(controller, 0.09f, 0.09f);
    mHub->OnFootstepEvent(step);
    EXPECT_EQ(Prints(0), 0u);
    step = Step(controller, 0.1f, 0.1f);
    mHub->OnFootstepEvent(step);
    EXPECT_EQ(Prints(0), 1u);
    // Not planted, or feedback off: nothing.
    step.mPlanted = false;
    // Only mPlanted differs from the step that has just left a print, so the count staying at 1 is
    // due to it.
    mHub->OnFootstepEvent(step);
    EXPECT_EQ(Prints(0), 1u);
}

TEST_F(CreatureGraphicsTest, AFootInWaterStompsAndReportsIt)
{
    cCreatureController& controller = Creature(mScene.Add(0, 0, 0), 2);
    cCreatureFootstep step = Step(controller, 0.5f, 0.5f);
    step.mInWater = true;
    mHub->OnFootstepEvent(step);
    ASSERT_EQ(Prints(0), 1u);
    EXPECT_EQ(mHub->GetFootstepState().mLists[0].Effects()[0]->mNameId, PlexaTest::NameId("puddle_stomp"));
    // The step goes in by reference and comes back with the kind of footstep filled in, so the
    // test reads it from the same object.
    EXPECT_EQ(step.mFootstepKind, 2);
}

TEST_F(CreatureGraphicsTest, FullFootprintListsDropTheirOldest)
{
    cCreatureController& controller = Creature(mScene.Add(0, 0, 0), 2);
    // 24 prints fill the list exactly; the next one has to push one out.
    for (int i = 0; i < 24; ++i)
    {
        cCreatureFootstep step = Step(controller, 0.5f, 0.5f);
        mHub->OnFootstepEvent(step);
    }
    ASSERT_EQ(Prints(0), 24u);
    Plexa::cVisualEffect* oldest = mHub->GetFootstepState().mLists[0].Effects()[0];
    Plexa::cVisualEffect* second = mHub->GetFootstepState().mLists[0].Effects()[1];
    // The list lets go of this effect when it is pushed out. Without a reference of its own the
    // test could read mFlags from an effect that is already gone.
    oldest->AddRef();
    cCreatureFootstep step = Step(controller, 0.5f, 0.5f);
    mHub->OnFootstepEvent(step);
    EXPECT_EQ(Prints(0), 24u);
    // The remaining prints move up by one, so index 0 is the oldest at any time.
    EXPECT_EQ(mHub->GetFootstepState().mLists[0].Effects()[0], second);
    // The dropped effect is told to stop, which is more than being taken off the list.
    EXPECT_NE(oldest->mFlags & Plexa::cVisualEffect::kFlagStopping, 0u);
    oldest->Release();
}

TEST_F(CreatureGraphicsTest, StandingInWaterHasNoFoamAndEnteringTwiceSplashesOnce)
{
    cGameObject& object = mScene.Add(1, 1, 0);
    cCreatureController& controller = Creature(object, 2);
    IAttachmentObjects::cWaterSurface water;
    // The creature stands in this surface at (1, 1) and outside it at (10, 10), the two places the
    // test moves it between.
    water.mHalfSize[0] = water.mHalfSize[1] = 2.0f;
    mObjects.mWater.push_back(water);
    Transform at;
    const float position[3] = {1, 1, 0};
    at.SetPosition(position);
    mHub->UpdateCreatureWater(controller, object, at, 0.1f);
    EXPECT_EQ(controller.mInWater, 1);
    EXPECT_EQ(Prints(0), 1u) << "the splash";
    EXPECT_EQ(controller.mFoam, 0u) << "standing still";
    // rfind with position 0 is a test for the beginning: the entry may go on after the 0.75.
    EXPECT_EQ(mObjects.mLog.back().rfind("ripple 0 round_brush 0.75", 0), 0u);
    mHub->UpdateCreatureWater(controller, object, at, 0.1f);
    // The splash belongs to the change of mInWater from 0 to 1, so a second update in the same
    // place adds none.
    EXPECT_EQ(Prints(0), 1u) << "already in the water";
    // Wading: the foam follows; standing again: it goes.
    object.mLinearVelocity = {1, 0, 0};
    // Wading is judged by the object's velocity: the position handed in is the same as before.
    mHub->UpdateCreatureWater(controller, object, at, 0.1f);
    ASSERT_NE(controller.mFoam, 0u);
    // mFoam is an attachment handle, 0 when there is none, so the foam can be looked up in the hub
    // like any other attachment.
    EXPECT_EQ(mHub->GetAttachment(controller.mFoam)->mSuppressed, 1);
    object.mLinearVelocity = {0, 0, 0};
    mHub->UpdateCreatureWater(controller, object, at, 0.1f);
    EXPECT_EQ(controller.mFoam, 0u);
    // Out of the water and back: a second splash.
    const float away[3] = {10, 10, 0};
    at.SetPosition(away);
    mHub->UpdateCreatureWater(controller, object, at, 0.1f);
    EXPECT_EQ(controller.mInWater, 0);
    at.SetPosition(position);
    mHub->UpdateCreatureWater(controller, object, at, 0.1f);
    // The first splash is still in the list, hence 2 and not 1.
    EXPECT_EQ(Prints(0), 2u);
}

TEST_F(CreatureGraphicsTest, AnAppearanceItsEffectStopsWritingIsUndoneOneUpdateLater)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cCreatureController& controller = Creature(object, 65);
    cGameObjectGraphics& record = *mHub->GraphicsOf(object);
    cGraphicsAttachments& a = *mHub->GetAttachment(record.mAttachments[0]);
    // The layer mask to go back to. It is set by hand so that the restored 0x30 can be told from
    // the 0 in force during the effect.
    controller.mSavedLayerMask[0] = 0x30;
    cCreatureAppearance& look = *EnsureAttachmentListener(controller);
    // 0 stands for freshly written. The first update applies the values and leaves -2; the second
    // finds nothing new, undoes them and leaves -1. An effect that wants to last has to write
    // again before each update.
    look.mState = 0;
    look.mMaterialState = 0;
    look.mMaterialId = 5;
    look.mTint[0] = look.mTint[1] = look.mTint[2] = 0.5f;
    look.mTintWeight = 1.0f;
    look.mFourthWeight = 0.5f;
    look.mPlaneSwitch = 1;
    look.mPlaneFactor = 1.0f;
    look.mScaleSwitch = 1;
    look.mScaleValue = 2.0f;
    cFakeCreature& creature = Fake(controller);
    mHub->UpdateCreature(controller, a, 0.1f);
    cMaterialInfo* info = creature.GetModelMaterialInfo();
    ASSERT_NE(info, nullptr);
    // FindData gives an index into the entries, or a negative number when the material info has no
    // such data.
    const int32_t entry = info->FindData(716);
    ASSERT_GE(entry, 0);
    EXPECT_GE(info->FindData(696), 0);
    // Layout 0: rows 0 and 1 are (0, P); P = (0.5, 0.5, 0.5, (0 - 1) x 0.5 + 1); row 6 the weights.
    const auto* rows = static_cast<const float*>(info->GetEntries()[size_t(entry)]->mPayload);
    // Seven rows of four floats. Row 1 is P with the tint 0.5 and the fourth value 0.5, and row 6
    // begins with mTintWeight 1.0 and mFourthWeight 0.5.
    const float expected[28] = {0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 1, 1, 1, 0,
                                1, 1, 1, 1, 0, 0, 0, 0, 1.0f, 0.5f, 0, 0};
    for (int i = 0; i < 28; ++i)
        EXPECT_FLOAT_EQ(rows[i], expected[i]) << i;
    EXPECT_EQ(record.mScaleMultiplier, 2.0f);
    EXPECT_EQ(creature.mOverrideMaterial, 5u);
    EXPECT_EQ(creature.mLayerMask, 0u);
    EXPECT_EQ(look.mState, -2);
    // The effect writes no more: one update later all is undone.
    mHub->UpdateCreature(controller, a, 0.1f);
    // Both entries are taken out again, not merely set to neutral values.
    EXPECT_LT(info->FindData(716), 0);
    EXPECT_LT(info->FindData(696), 0);
    EXPECT_EQ(record.mScaleMultiplier, 1.0f);
    EXPECT_EQ(creature.mOverrideMaterial, 0u);
    EXPECT_EQ(creature.mLayerMask, 0x30u);
    EXPECT_EQ(look.mState, -1);
}

TEST_F(CreatureGraphicsTest, ACreatureNounGetsAnAnimatedCreatureWithItsCallbacks)
{
    // Has to exist before the object's graphics are made. It notes each creature it is asked for
    // in mMade, and the graphics are destroyed at the end while factory and noun, both locals, are
    // still alive.
    cFakeCreatureFactory factory(mAnimations);
    OV::Noun noun{};
    noun.mIsCreature = true;
    noun.mModelKeyKey = {0x777, 0, 0x40};
    OV::cAsset* asset = OV::AssetCatalog::CreateAsset("Beast.Noun");
    ASSERT_NE(asset, nullptr);
    asset->mData = &noun;
    // The noun is on the stack, so the catalog must not take it for its own.
    asset->mDataOwner = OV::kAssetDataNone;
    mAssets.push_back(asset);
    cGameObject& object = mScene.Add(3, 4, 5);
    object.mNoun = asset;
    cGameObjectGraphics& record = *mHub->CreateObjectGraphics(object);
    ASSERT_EQ(record.mAttachments.Size(), 1u);
    cGraphicsAttachments& a = *mHub->GetAttachment(record.mAttachments[0]);
    ASSERT_EQ(a.mKind, kKindCreature);
    ASSERT_EQ(factory.mMade.size(), 1u);
    EXPECT_EQ(factory.mMade[0].instance, 0x777u);
    EXPECT_EQ(factory.mMade[0].position[2], 5.0f);
    // The object is not turned, so its quaternion has w = 1 and zeros elsewhere; a 1 at index 2
    // shows where w has ended up.
    EXPECT_EQ(factory.mMade[0].rotation[2], 1.0f) << "w handed on third";
    cFakeCreature& creature = *factory.mMade[0].creature;
    EXPECT_EQ(creature.mGameOwner, object.mHandle);
    ASSERT_NE(creature.mFootstepHandler, nullptr);
    ASSERT_NE(creature.mAnimEventHandler, nullptr);
    // The handler is a plain function with a context pointer, so it must be called with the
    // context the creature was given along with it.
    EXPECT_TRUE(creature.mAnimEventHandler(creature.mAnimEventContext, &creature, 0, 5.0f, 0.0f));
    EXPECT_NE(creature.GetModelMaterialInfo(), nullptr) << "the material refresh made its info";
    // Without a factory the creature attachment has no animated creature.
    mHub->DestroyObjectGraphics(object);
}

// Made for an object of a "handle" noun, the creature comes posed: its first animation control
// (from 4 to 14) at 15 % of its range, 4 + 0.15 x 10 = 5.5. A creature noun of another type is
// not posed.
TEST_F(CreatureGraphicsTest, TheCreatureOfAHandleIsPosedWhenItsGraphicsAreMade)
{
    cFakeCreatureFactory factory(mAnimations);
    factory.mControlRanges = {{4.0f, 14.0f}};
    OV::Noun handle{};
    handle.mIsCreature = true;
    handle.mNounType = OV::kNounType_Handle;
    handle.mModelKeyKey = {0x777, 0, 0x40};
    // A copy that differs in the noun type alone, so the missing pose can have no other cause.
    // Both nouns even share the model key.
    OV::Noun beast = handle;
    beast.mNounType = OV::kNounType_Creature;
    OV::cAsset* assets[2] = {OV::AssetCatalog::CreateAsset("Lever.Noun"), OV::AssetCatalog::CreateAsset("Beast.Noun")};
    OV::Noun* nouns[2] = {&handle, &beast};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(assets[i], nullptr);
        assets[i]->mData = nouns[i];
        assets[i]->mDataOwner = OV::kAssetDataNone;
        mAssets.push_back(assets[i]);
    }
    cGameObject& lever = mScene.Add(0, 0, 0);
    lever.mNoun = assets[0];
    cGameObject& other = mScene.Add(2, 0, 0);
    other.mNoun = assets[1];
    mHub->CreateObjectGraphics(lever);
    mHub->CreateObjectGraphics(other);
    // mMade keeps the order of creation: 0 is the lever, 1 the beast.
    ASSERT_EQ(factory.mMade.size(), 2u);
    const cFakeCreature& posed = *factory.mMade[0].creature;
    ASSERT_EQ(posed.mControlsSet.size(), 1u);
    EXPECT_EQ(posed.mControlsSet[0].first, 0);
    EXPECT_FLOAT_EQ(posed.mControlsSet[0].second, 5.5f);
    EXPECT_TRUE(factory.mMade[1].creature->mControlsSet.empty());
    mHub->DestroyObjectGraphics(lever);
    mHub->DestroyObjectGraphics(other);
}

} // namespace

namespace {

// The shipped renderer objects of a hub whose water renderer and occluder manager are the real
// ones (every other maker of the recording set).
class cWaterMakers final : public cGameRendererMakers
{
public:
    // The other makers are kept by reference and must outlive this object. A maker without an
    // override here comes from cGameRendererMakers, which is how the water renderer and the
    // occluder manager get to be the real ones.
    explicit cWaterMakers(cGameRendererMakers& others) : mOthers(others) {}
    IStatTrackingListener* MakeStatTrackingListener(const char* tag) override { return mOthers.MakeStatTrackingListener(tag); }
    IPaintEffects* MakePaintEffects(const char* tag) override { return mOthers.MakePaintEffects(tag); }
    ModelRenderer* MakeModelRenderer(const char* tag) override { return mOthers.MakeModelRenderer(tag); }
    ILightRenderer* MakeLightRenderer(const char* tag) override { return mOthers.MakeLightRenderer(tag); }
    IShadowRenderer* MakeGlobalShadowRenderer(const char* tag) override { return mOthers.MakeGlobalShadowRenderer(tag); }
    IShadowRenderer* MakeSpotShadowRenderer(const char* tag) override { return mOthers.MakeSpotShadowRenderer(tag); }
    IGrassRenderer* MakeGrassRenderer(const char* tag) override { return mOthers.MakeGrassRenderer(tag); }
    IDecalRenderer* MakeDecalRenderer(const char* tag) override { return mOthers.MakeDecalRenderer(tag); }
    IMiniMapRenderer* MakeMiniMapRenderer(const char* tag) override { return mOthers.MakeMiniMapRenderer(tag); }
    IAuraRenderer* MakeAuraRenderer(const char* tag) override { return mOthers.MakeAuraRenderer(tag); }
    IGammaRamp* MakeGammaRamp(const char* tag) override { return mOthers.MakeGammaRamp(tag); }
    IDecalManager* MakeDecalManager(const char* tag, IDecalRenderer* decals) override
    {
        return mOthers.MakeDecalManager(tag, decals);
    }
    IWebLayer* MakeWebLayer(const char* tag) override { return mOthers.MakeWebLayer(tag); }
    IRendererCheats* MakeRendererCheats(const char* tag) override { return mOthers.MakeRendererCheats(tag); }
    cGameRendererMakers& mOthers;
};

class ShippedWaterTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        Load();
        // The hub is made directly, not with MakeHub, so that it takes its renderers from mWater.
        // No attachment objects are set either: the test asks the hub for its own.
        mHub = cGameGraphics::Create(&mWater);
        mHub->SetScene(&mScene);
    }
    void TearDown() override
    {
        DestroyHub();
        HubFixture::TearDown();
    }
    // mMakers belongs to the base class and is therefore constructed before this member binds to
    // it.
    cWaterMakers mWater{mMakers};
    cTestScene mScene;
};

TEST_F(ShippedWaterTest, AWaterMarkerIsABodyOfTheWaterRendererThatCreaturesFind)
{
    cGameObject& object = mScene.Add(4, 6, -1);
    cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
    while (!record->mAttachments.Empty())
        mHub->DestroyAttachment(record->mAttachments.Back(), true, false);
    OV::cTarnMarker marker{};
    auto* water = ArenaNew<OV::cWaterData>();
    // Full extents: 8 x 6 comes back below as the half sizes 4 and 3.
    water->mSize = {8, 6};
    marker.mWaterData.Set(water);
    const uint32_t handle = mHub->BuildMarkerAttachment(record->mHandle, marker, 0, &object, false, 0);
    ASSERT_NE(handle, 0u);
    IAttachmentObjects& objects = *mHub->GetAttachmentObjects();
    ASSERT_EQ(objects.GetWaterSurfaceCount(), 1u);
    IAttachmentObjects::cWaterSurface surface;
    ASSERT_TRUE(objects.GetWaterSurface(0, surface));
    // The marker has no place of its own here; the surface lies where the object is, at (4, 6,
    // -1).
    EXPECT_EQ(surface.mPosition[0], 4.0f);
    EXPECT_EQ(surface.mPosition[2], -1.0f);
    EXPECT_EQ(surface.mHalfSize[0], 4.0f);
    EXPECT_EQ(surface.mHalfSize[1], 3.0f);
    mHub->DestroyAttachment(handle, true, false);
    EXPECT_EQ(objects.GetWaterSurfaceCount(), 0u);
    // An occluder marker is an occluder of the hub's manager.
    OV::cTarnMarker wall{};
    auto* occluder = ArenaNew<OV::cOccluderData>();
    occluder->mWidth = 3;
    occluder->mHeight = 2;
    occluder->mActive = true;
    wall.mOccluderData.Set(occluder);
    const uint32_t blocker = mHub->BuildMarkerAttachment(record->mHandle, wall, 0, &object, false, 0);
    ASSERT_NE(blocker, 0u);
    EXPECT_EQ(mHub->GetOccluderManager()->GetUsedCount(), 1u);
    // The occluder keeps its full width of 3, unlike the water surface, which reports halves.
    EXPECT_EQ(mHub->GetAttachment(blocker)->mOccluder[0], 3.0f);
    mHub->DestroyAttachment(blocker, true, false);
    EXPECT_EQ(mHub->GetOccluderManager()->GetUsedCount(), 0u);
}

} // namespace

TEST_F(CreatureGraphicsTest, AnOverdriveThatEndsPlaysItsEndEffectAtTheObject)
{
    cGameObject& object = mScene.Add(4, -3, 2);
    cCreatureController& controller = Creature(object, 65);
    cGraphicsAttachments& a = *mHub->GetAttachment(mHub->GraphicsOf(object)->mAttachments[0]);
    struct cFound
    {
        int mCount = 0;
        float mPosition[3] = {0, 0, 0};
    };
    // Walks the whole pool of the effects world and skips empty slots. With several matches the
    // position is that of the last one, so it means something only while the count is 1.
    auto ends = [this] {
        cFound found;
        Plexa::cEffectsWorld* world = mHub->GetEffectsWorld();
        for (uint32_t slot = 0; slot < world->GetPoolSize(); ++slot)
        {
            const Plexa::cVisualEffect* effect = world->GetInstance(slot);
            if (!effect || effect->mNameId != 0xCE7700EFu) // FNV-1 "overdrive_end"
                continue;
            ++found.mCount;
            std::copy(effect->mPlacement.mPosition, effect->mPlacement.mPosition + 3, found.mPosition);
        }
        return found;
    };
    // No overdrive under way: nothing ends.
    mHub->UpdateCreature(controller, a, 0.1f);
    EXPECT_EQ(ends().mCount, 0);
    // The object's overdrive is over (it has no player): the effect plays once, where it stands.
    controller.mOverdrive = 1;
    mHub->UpdateCreature(controller, a, 0.1f);
    // The update clears the flag in the same pass that starts the effect, and that keeps the next
    // update from playing it again.
    EXPECT_EQ(controller.mOverdrive, 0);
    const cFound found = ends();
    EXPECT_EQ(found.mCount, 1);
    EXPECT_FLOAT_EQ(found.mPosition[0], 4.0f);
    EXPECT_FLOAT_EQ(found.mPosition[1], -3.0f);
    EXPECT_FLOAT_EQ(found.mPosition[2], 2.0f);
    mHub->UpdateCreature(controller, a, 0.1f);
    EXPECT_EQ(ends().mCount, 1);
}

namespace {

// The program's own chain under a handle: the hub's animation world over its model world makes
// the creature of a "handle" noun; its model, made by the creature's key, names one deform
// channel from 2 to 6 in its description, so the creature is posed with that control at
// 2 + 0.15 x 4 = 2.6.
class HandleCreatureTest : public CreatureGraphicsTest
{
protected:
    static constexpr uint32_t kInstance = 0xABCD, kGroup = 0x40626000u;
    void SetUp() override
    {
        // Model and description share instance and group and differ in their type, and the noun's
        // key names the same instance and group. If one of them is changed, the three no longer
        // belong together.
        mLoader.Add({kInstance, kCreatureModelResourceType, kGroup}, mModel.Description());
        auto* description = new cPropertyList;
        description->SetResourceKey({kInstance, kPropertyListTypeId, kGroup});
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        // The ranges are a flat list with two floats for a channel, its lower and its upper end,
        // so one id goes with 2 and 6.
        cPropertyTextReader(false, &mProperties)
            .ReadText("prop uint32s deformChannelIds 0x68945B85\nprop floats deformChannelRanges 2 6\n", *parser,
                      *description);
        parser->Release();
        mProperties.Add(description);
        mAnimManager = CreateCreatureAnimManager();
        mAnimManager->AddRef();
        // Comes before the base SetUp, which makes the hub, so that the manager is in place when
        // the hub is built. TearDown goes the other way round: first the hub, then the manager.
        SetCreatureAnimManager(mAnimManager);
        CreatureGraphicsTest::SetUp();
    }
    void TearDown() override
    {
        CreatureGraphicsTest::TearDown();
        SetCreatureAnimManager(nullptr);
        mAnimManager->Release();
    }

    // The leading :: picks the free function; the fixture's own Creature(object, drawClass) would
    // hide it.
    ModelBuilder mModel = ::Creature();
    FakeCreatureModelLoader mLoader;
    KernelTest::FakePropertyManager mProperties;
    cCreatureAnimManager* mAnimManager = nullptr;
};

TEST_F(HandleCreatureTest, AHandlesCreatureIsPosedWithinTheRangeItsModelsDescriptionGives)
{
    // The creature has to come from the real chain; a fake factory in the slot would make the rest
    // of the test meaningless.
    ASSERT_NE(dynamic_cast<cCreatureWorldFactory*>(CreatureFactorySlot()), nullptr) << "the hub's own factory";
    OV::Noun handle{};
    handle.mIsCreature = true;
    handle.mNounType = OV::kNounType_Handle;
    handle.mModelKeyKey = {kInstance, 0, kGroup};
    OV::cAsset* asset = OV::AssetCatalog::CreateAsset("Lever.Noun");
    ASSERT_NE(asset, nullptr);
    asset->mData = &handle;
    asset->mDataOwner = OV::kAssetDataNone;
    mAssets.push_back(asset);
    cGameObject& lever = mScene.Add(0, 0, 0);
    lever.mNoun = asset;
    AppLogCapture(true);
    // Lines from before this point are skipped, so only what CreateObjectGraphics logs is
    // searched.
    const size_t before = AppLogLines().size();
    mHub->CreateObjectGraphics(lever);
    std::vector<std::string> posed;
    for (size_t i = before; i < AppLogLines().size(); ++i)
        if (AppLogLines()[i].find("the handle") != std::string::npos)
            posed.push_back(AppLogLines()[i]);
    AppLogCapture(false);
    char expected[160];
    // The doubled percent sign prints as one, so the text reads "(15 % of 2.00 to 6.00)".
    std::snprintf(expected, sizeof expected,
                  "game graphics: the handle 0x%08x posed, its creature's first animation control at 2.60 (15 %% of "
                  "2.00 to 6.00)",
                  lever.mHandle);
    // Exactly one line, so the handle is posed once; the check also guards the access to posed[0].
    ASSERT_EQ(posed.size(), 1u);
    EXPECT_NE(posed[0].find(expected), std::string::npos) << posed[0];
    mHub->DestroyObjectGraphics(lever);
}

} // namespace
