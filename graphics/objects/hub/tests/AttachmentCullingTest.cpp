// Attachment culling, readiness, creature detail levels within their budgets, picking, the
// animation of an object's creatures and the creature part selection.

#include "graphics/objects/hub/tests/ObjectGraphicsTestSupport.h"

#include "graphics/objects/hub/AttachmentCulling.h"

#include "client/creatures/CreatureController.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

using namespace HubTest;
using namespace ObjectGraphics;

namespace {

class AttachmentCullingTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        AddEffect("spark", [] {
            Plexa::EffectRecord record;
            record.mComponents = {PlexaTest::Entry(3)};
            return record;
        }());
        Load();
        MakeHub();
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mObjects);
        // A new record's mLastCollectedFrame is 0, so at frame 100 it counts as not drawn. Tests
        // that need a drawn object set that field to the current frame number.
        mHub->SetFrameNumber(100);
    }
    void TearDown() override
    {
        // The hub goes first, while the scene, the recording objects and the creatures it points
        // to still exist: the fixture's members are destroyed only after TearDown.
        DestroyHub();
        HubFixture::TearDown();
    }
    // A record without attachments.
    cGameObjectGraphics& Bare(cGameObject& object)
    {
        cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
        // The look may have brought attachments of its own. The loop ends because
        // DestroyAttachment takes the handle off the record's list, so Back() is a different one
        // each time.
        while (!record->mAttachments.Empty())
            mHub->DestroyAttachment(record->mAttachments.Back(), true, false);
        return *record;
    }
    // Puts the attachment together by hand instead of loading it by key, so that a test keeps hold
    // of the fake creature behind the controller.
    cGraphicsAttachments& Creature(cGameObjectGraphics& record, cFakeCreature& creature)
    {
        cGraphicsAttachments* a = mHub->NewAttachment(record.mHandle);
        auto* controller = new cCreatureController();
        // This reference belongs to the controller and is given back when the attachment goes.
        creature.AddRef();
        controller->mCreature = &creature;
        a->mKind = kKindCreature;
        a->mObject = controller;
        return *a;
    }
    // The attach is checked with EXPECT because ASSERT can only be used in functions that return
    // void; a failure here is reported but does not stop the test.
    cGraphicsAttachments& Kind2(cGameObjectGraphics& record)
    {
        cGraphicsAttachments* a = mHub->NewAttachment(record.mHandle);
        EXPECT_TRUE(mHub->AttachFromKey(*a, 5, 0x72047DE2, 0));
        return *a;
    }
    // Every plane's half-space excludes everything.
    void ViewNothing()
    {
        float planes[6][4] = {};
        for (auto& plane : planes)
        {
            plane[2] = 1.0f;
            plane[3] = 1.0e6f;
        }
        mHub->SetViewFrusta(planes, planes);
    }

    // Creatures live past the hub, which releases them with their attachments.
    cFakeCreature& NewCreature() { return mCreatures.emplace_back(mAnimations); }

    cTestScene mScene;
    cRecordingObjects mObjects;
    cFakeAnimManager mAnimations;
    // A list, because controllers hold plain pointers to the elements and adding another creature
    // must not move them. It is declared after mAnimations, which the creatures are built with,
    // and is therefore destroyed before it.
    std::list<cFakeCreature> mCreatures;
};

TEST_F(AttachmentCullingTest, AnUnloadedRendererModelKeepsItsVisibility)
{
    cGameObjectGraphics& record = Bare(mScene.Add(0, 0, 0));
    cGraphicsAttachments& a = Kind2(record);
    cTestObject& model = cRecordingObjects::Of(a.mObject);
    model.mVisible = false;
    // Attaching may have written to the log, so it is emptied to leave only what the visibility
    // calls do.
    mObjects.mLog.clear();
    // The result tells whether the attachment is culled. While the model is not loaded the last
    // argument comes straight back, whichever value it has.
    EXPECT_FALSE(UpdateAttachmentVisibility(*mHub, a, false));
    EXPECT_TRUE(UpdateAttachmentVisibility(*mHub, a, true));
    EXPECT_TRUE(mObjects.mLog.empty()) << "visibility untouched";
    // Loaded with bounds: tested against the view, visibility given the shown state.
    model.mLoaded = true;
    model.mHasSphere = true;
    // Culled is passed in and not culled comes out, so the view test decides here and not the
    // argument.
    EXPECT_FALSE(UpdateAttachmentVisibility(*mHub, a, true));
    EXPECT_EQ(mObjects.mLog, (std::vector<std::string>{"visible 1"}));
    ViewNothing();
    EXPECT_TRUE(UpdateAttachmentVisibility(*mHub, a, false));
    // Loaded without bounds: the flag.
    model.mHasSphere = false;
    EXPECT_FALSE(UpdateAttachmentVisibility(*mHub, a, false));
    EXPECT_TRUE(UpdateAttachmentVisibility(*mHub, a, true));
}

TEST_F(AttachmentCullingTest, AnAlwaysVisibleEffectIsNeverCulled)
{
    cGameObjectGraphics& record = Bare(mScene.Add(0, 0, 0));
    cGraphicsAttachments* a = mHub->NewAttachment(record.mHandle);
    ASSERT_TRUE(mHub->AttachFromKey(*a, PlexaTest::NameId("spark"), PlexaTest::NameId("effect"), 0));
    auto* effect = static_cast<Plexa::cVisualEffect*>(a->mObject);
    ViewNothing();
    // Set by hand because a negative radius, the default, would skip the view test.
    a->mRadius = 1.0f;
    EXPECT_TRUE(UpdateAttachmentVisibility(*mHub, *a, false));
    EXPECT_TRUE(effect->IsHidden());
    // View and radius stay as they were, so the changed result comes from this flag alone. The
    // call must also show the effect again that the previous one hid.
    a->mAlwaysVisible = 1;
    EXPECT_FALSE(UpdateAttachmentVisibility(*mHub, *a, false));
    EXPECT_FALSE(effect->IsHidden());
    // No radius yet: not tested.
    a->mAlwaysVisible = 0;
    a->mRadius = -1.0f;
    EXPECT_FALSE(UpdateAttachmentVisibility(*mHub, *a, false));
}

// Closes one gate at a time and opens it again before the next, so that each false result has a
// single cause.
TEST_F(AttachmentCullingTest, ReadinessFollowsTheGates)
{
    cGameObjectGraphics& record = Bare(mScene.Add(0, 0, 0));
    cGraphicsAttachments& model = Kind2(record);
    cFakeCreature& creature = NewCreature();
    cGraphicsAttachments& c = Creature(record, creature);
    EXPECT_FALSE(IsAttachmentReady(*mHub, c.mHandle)) << "creatures always update";
    EXPECT_TRUE(IsAttachmentReady(*mHub, model.mHandle)) << "owner not drawn this frame";
    model.mBusy = 1;
    EXPECT_FALSE(IsAttachmentReady(*mHub, model.mHandle));
    model.mBusy = 0;
    // Any value other than zero closes this gate; 3 shows that it is not compared with 1.
    model.mPending = 3;
    EXPECT_FALSE(IsAttachmentReady(*mHub, model.mHandle));
    model.mPending = 0;
    // Drawn this frame: a loaded model with bounds is not ready, one still loading is.
    record.mLastCollectedFrame = mHub->GetFrameNumber();
    EXPECT_FALSE(IsAttachmentReady(*mHub, model.mHandle)) << "the owner is drawn: not current";
    record.mLastCollectedFrame = 0;
    // The child's own gates are open and its owner is not drawn, so only the parent's kind can
    // change the answer: a creature holds the child back, a ready model does not.
    cGraphicsAttachments* child = mHub->NewAttachment(record.mHandle);
    child->mParent = c.mHandle;
    EXPECT_FALSE(IsAttachmentReady(*mHub, child->mHandle)) << "its parent is a creature";
    child->mParent = model.mHandle;
    EXPECT_TRUE(IsAttachmentReady(*mHub, child->mHandle));
}

// A creature's detail word and the level expected for it.
struct cDetailCase
{
    int32_t mWord;
    int32_t mLevel;
};

TEST_F(AttachmentCullingTest, BothBaseLevelsZeroGiveLevelThreeUnlessTheWordIsTwoOrFive)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    OV::cCombatantData combat{};
    combat.mHitPoints = 100.0f;
    // The object points at a local variable and outlives it in the scene, so the pointer is
    // cleared at the end of the test.
    object.mCombatantData = &combat;
    cGameObjectGraphics& record = Bare(object);
    cFakeCreature& creature = NewCreature();
    Creature(record, creature);
    // Marks the object as drawn in the current frame; without this each case would answer 4, as
    // the end of the test shows.
    record.mLastCollectedFrame = mHub->GetFrameNumber();
    cAnimationDetail detail;
    detail.StartFrame();
    const cDetailCase cases[] = {{0, 3}, {1, 3}, {2, 1}, {3, 3}, {4, 3}, {5, 0}, {6, 3}};
    for (const cDetailCase& c : cases)
    {
        EXPECT_EQ(AssignAnimationDetail(*mHub, detail, {c.mWord, 10.0f, &object}), c.mLevel) << c.mWord;
        EXPECT_EQ(creature.mDetailLevel, c.mLevel);
        EXPECT_TRUE(creature.mDetailDrawn);
        // The step goes with the level: 0.02 for levels 0 and 1, 0.0008 for level 3.
        EXPECT_FLOAT_EQ(creature.mDetailStep, c.mLevel <= 1 ? 0.02f : 0.0008f);
    }
    // Base level 1 for odd words: 2, and 1 for 5 is 0.
    detail.mBaseOdd = 1;
    // The base is taken off level 3, so word 3 gives 3 - 1 = 2.
    EXPECT_EQ(AssignAnimationDetail(*mHub, detail, {3, 10.0f, &object}), 2);
    // The base of 2 stays set for the checks that follow. Word 3 at depth 10 would then give 3 - 2
    // = 1, but depth 60 or an object that is not drawn overrides it.
    detail.mBaseOdd = 2;
    EXPECT_EQ(AssignAnimationDetail(*mHub, detail, {5, 10.0f, &object}), 0);
    // Far away, or not drawn.
    EXPECT_EQ(AssignAnimationDetail(*mHub, detail, {3, 60.0f, &object}), 3);
    record.mLastCollectedFrame = 0;
    // The answer for an object that is not drawn is 4, yet the creature itself is given level 3,
    // marked as not drawn and with a step of 0.
    EXPECT_EQ(AssignAnimationDetail(*mHub, detail, {3, 10.0f, &object}), 4);
    EXPECT_EQ(creature.mDetailLevel, 3);
    EXPECT_FALSE(creature.mDetailDrawn);
    EXPECT_EQ(creature.mDetailStep, 0.0f);
    object.mCombatantData = nullptr;
}

// Runs the whole object pass instead of calling AssignAnimationDetail, so the depth has to come
// from the camera and the word from the creature.
TEST_F(AttachmentCullingTest, TheObjectPassMeasuresTheCreaturesDepthsFromTheModesCamera)
{
    tz::graphics::Driver().backBuffer.width = 640;
    tz::graphics::Driver().backBuffer.height = 480;
    cViewer viewer;
    ASSERT_TRUE(viewer.Initialize(false));
    viewer.SetNearClip(1.0f);
    viewer.SetFarClip(1000.0f);
    // The camera at the origin looking along +y (rows: right, forward, up, eye).
    Matrix4 camera;
    const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(rows, rows + 16, camera.m);
    viewer.SetCameraMatrix(camera);
    auto* modes = new AppModeManager;
    modes->SetViewer(&viewer);
    SetModeManager(modes);
    mHub->UpdateCullFrustaFrom(viewer);
    mHub->SetPipeline(cGameGraphics::kPassPipelineId);
    // Base level 2 for odd words: a drawn creature with word 3 gets 3 - 2 = 1 near the camera and
    // 3 more than 50 in front of it.
    mHub->GetAnimationDetail().mBaseOdd = 2;
    OV::cCombatantData combat{};
    combat.mHitPoints = 100.0f;
    cFakeCreature* creatures[2];
    cGameObject* objects[2];
    const float ahead[2] = {10.0f, 60.0f};
    for (int i = 0; i < 2; ++i)
    {
        cGameObject& object = mScene.Add(0, ahead[i], 0);
        objects[i] = &object;
        object.mCombatantData = &combat;
        cGameObjectGraphics& record = Bare(object);
        creatures[i] = &NewCreature();
        creatures[i]->mDetailWord = 3;
        cGraphicsAttachments& a = Creature(record, *creatures[i]);
        // The sort centre is put where the object stands, so the distance ahead of the camera is
        // known: 10 for the first creature and 60 for the second.
        const float centre[3] = {0, ahead[i], 0};
        std::copy(centre, centre + 3, a.mSortCentre);
    }
    mHub->ObjectPass(0.0f);
    EXPECT_EQ(creatures[0]->mDetailLevel, 1) << "10 in front";
    // Nothing in this test sets mLastCollectedFrame, so the pass itself has to find the object in
    // view and count it as drawn.
    EXPECT_TRUE(creatures[0]->mDetailDrawn);
    EXPECT_EQ(creatures[1]->mDetailLevel, 3) << "60 in front";
    EXPECT_TRUE(creatures[1]->mDetailDrawn);
    // The depth record of the viewer: near 1 and far 1000 give f / (f - n) = 1000 / 999 along +y
    // and -n f / (f - n) as the distance, so 10 and 60 ahead measure 9.009 and 59.06.
    EXPECT_NEAR(mHub->GetDepthPlane()[1], 1000.0f / 999.0f, 1e-6f);
    EXPECT_NEAR(mHub->GetDepthPlane()[3], -1000.0f / 999.0f, 1e-5f);
    EXPECT_NEAR(mHub->GetDepthParameters().mFarScale, 0.1f, 1e-7f);
    // The objects stay in the scene after combat leaves scope, so they must not keep its address.
    for (cGameObject* object : objects)
        object->mCombatantData = nullptr;
    mHub->SetPipeline(0);
    // The manager is taken out of the global slot before its reference is released, and the viewer
    // it points to is shut down last.
    SetModeManager(nullptr);
    modes->Release();
    viewer.Shutdown();
}

TEST_F(AttachmentCullingTest, SpentBudgetsFallToTheNextLowerClass)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Bare(object);
    cFakeCreature& creature = NewCreature();
    Creature(record, creature);
    record.mLastCollectedFrame = mHub->GetFrameNumber();
    cAnimationDetail detail;
    // Fills the budgets for a frame. The checks below show their sizes: 32 for class 2, 1000 for
    // class 1 and 9999999 for class 0.
    detail.StartFrame();
    // Word 5: level 0, class 2 (a dead creature keeps that word's level too).
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(AssignAnimationDetail(*mHub, detail, {5, 1.0f, &object}), 0);
    EXPECT_FLOAT_EQ(creature.mDetailStep, 0.02f);
    // Class 2 is spent, so the request is served from class 1: the level drops from 0 to 2, the
    // step shrinks, and one of the 1000 is used.
    EXPECT_EQ(AssignAnimationDetail(*mHub, detail, {5, 1.0f, &object}), 2) << "the 33rd";
    EXPECT_FLOAT_EQ(creature.mDetailStep, 0.0008f);
    EXPECT_EQ(detail.mBudget[1], 999);
    // Uses up what is left of class 1; only the budget matters here, so the results are dropped.
    for (int i = 0; i < 999; ++i)
        AssignAnimationDetail(*mHub, detail, {5, 1.0f, &object});
    EXPECT_EQ(detail.mBudget[1], 0);
    // With class 1 spent as well the level stays 2, and only the step of 0 and the budget of class
    // 0 tell that the class changed.
    EXPECT_EQ(AssignAnimationDetail(*mHub, detail, {5, 1.0f, &object}), 2);
    EXPECT_EQ(creature.mDetailStep, 0.0f) << "served from class 0";
    EXPECT_EQ(detail.mBudget[0], 9999999 - 1);
}

TEST_F(AttachmentCullingTest, RequestsSortByWordThenDepth)
{
    // The request with word -1 is the deepest and still comes first, so the word counts before the
    // depth. The two with word 2 are given in the wrong order and must be swapped to depths 1 and
    // 5.
    std::vector<cDetailRequest> requests = {{2, 5.0f, nullptr}, {-1, 9.0f, nullptr}, {2, 1.0f, nullptr}, {0, 3.0f, nullptr}};
    SortDetailRequests(requests);
    EXPECT_EQ(requests[0].mWord, -1);
    EXPECT_EQ(requests[1].mWord, 0);
    EXPECT_EQ(requests[2].mDepth, 1.0f);
    EXPECT_EQ(requests[3].mDepth, 5.0f);
}

// An object's creature tells where its root joint stands in the world and its joints from the
// root in its own frame: the creature turned a quarter about z (x to y), a joint 0.2 along the
// world's y and 0.4 down from the root is 0.2 along its own x, and one 0.3 along the world's -x
// is 0.3 along its own y. Without a creature, or for no object, neither answers.
TEST_F(AttachmentCullingTest, ACreaturesRootPlaceIsInTheWorldAndItsJointsFromItsRoot)
{
    cGameObject& object = mScene.Add(2, 3, 0);
    cGameObjectGraphics& record = Bare(object);
    float root[3] = {-1, -1, -1};
    // Holds a value beforehand to show that a failed call empties the vector and does not leave
    // old places in it.
    std::vector<float> places = {1};
    EXPECT_FALSE(mHub->GetCreatureRootPlace(object.mHandle, root));
    EXPECT_FALSE(mHub->GetCreatureJointPlaces(object.mHandle, places));
    EXPECT_TRUE(places.empty());
    cFakeCreature& creature = NewCreature();
    const float h = std::sqrt(0.5f);
    // The quaternion is x, y, z, w: sine and cosine of 45 degrees make a turn of 90 degrees about
    // z.
    const float turn[4] = {0, 0, h, h};
    creature.SetOrientation(turn);
    // The first place is the root. It stands 0.5 above the object's own position, so an answer
    // taken from the object instead of the creature would fail on z.
    creature.mBonePlaces = {{2.0f, 3.0f, 0.5f}, {2.0f, 3.2f, 0.1f}, {1.7f, 3.0f, 0.5f}};
    Creature(record, creature);
    ASSERT_TRUE(mHub->GetCreatureRootPlace(object.mHandle, root));
    EXPECT_FLOAT_EQ(root[0], 2.0f);
    EXPECT_FLOAT_EQ(root[1], 3.0f);
    EXPECT_FLOAT_EQ(root[2], 0.5f);
    ASSERT_TRUE(mHub->GetCreatureJointPlaces(object.mHandle, places));
    // The root is listed too, as (0, 0, 0), so three joints give nine floats.
    const float expected[9] = {0, 0, 0, 0.2f, 0, -0.4f, 0, 0.3f, 0};
    ASSERT_EQ(places.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(places[i], expected[i], 1e-5f) << i;
    EXPECT_FALSE(mHub->GetCreatureRootPlace(0x999, root)) << "no such object";
}

TEST_F(AttachmentCullingTest, PlayingAnAnimationWithoutCreaturesStartsNothing)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    // Bare() is left out on purpose here: the record keeps the model of its look, which must not
    // count as something that can play an animation.
    cGameObjectGraphics& record = *mHub->CreateObjectGraphics(object); // a model only
    EXPECT_FALSE(PlayAnimationOnModels(*mHub, record, 77, 0, 1.0f));
    EXPECT_FALSE(mHub->PlayAnimationOnModels(object.mHandle, 77, 0, 1.0f));
    EXPECT_FALSE(mHub->PlayAnimationOnModels(0x999, 77, 0, 1.0f)) << "no such object";
    cFakeCreature& creature = NewCreature();
    Creature(record, creature);
    mAnimations.Add(77, 2.0f);
    EXPECT_TRUE(mHub->PlayAnimationOnModels(object.mHandle, 77, 0, 1.0f));
    EXPECT_EQ(creature.PlayingAnims(), (std::vector<uint32_t>{77}));
}

TEST_F(AttachmentCullingTest, PickingKeepsTheSmallestFractionBelowOne)
{
    cGameObjectGraphics& record = Bare(mScene.Add(0, 0, 0));
    cGraphicsAttachments* model = mHub->NewAttachment(record.mHandle);
    ASSERT_TRUE(mHub->AttachFromKey(*model, 3, 0, 0));
    // Models report their hit as a fraction of the segment, while a creature reports a distance
    // that still has to be divided by the segment's length.
    cRecordingObjects::Of(model->mObject).mHit = 0.6f;
    cTestObject& rendered = cRecordingObjects::Of(Kind2(record).mObject);
    rendered.mHit = 1.0f; // not below 1
    cFakeCreature& creature = NewCreature();
    Creature(record, creature);
    creature.mBodyDistance = 2.0f;
    const float start[3] = {0, 0, 0}, end[3] = {0, 0, 10};
    float fraction = -1.0f;
    ASSERT_TRUE(PickObject(*mHub, record, start, end, fraction));
    // The creature's distance of 2 on a segment of length 10 is 0.2, which beats the model's 0.6;
    // the renderer model's 1.0 does not count.
    EXPECT_FLOAT_EQ(fraction, 0.2f);
    EXPECT_FLOAT_EQ(creature.mBodyTolerance, 1.25f);
    // A negative distance is a miss, so the next smallest fraction is left, the model's 0.6.
    creature.mBodyDistance = -1.0f;
    ASSERT_TRUE(PickObject(*mHub, record, start, end, fraction));
    EXPECT_FLOAT_EQ(fraction, 0.6f);
    cRecordingObjects::Of(model->mObject).mHit = -1.0f;
    // Reset so that the last check can show that a pick without a hit leaves the caller's value
    // alone.
    fraction = -1.0f;
    EXPECT_FALSE(PickObject(*mHub, record, start, end, fraction));
    EXPECT_EQ(fraction, -1.0f);
}

TEST(CreatureParts, KindsFollowThePartsReferenceCoordinate)
{
    cFakeAnimManager animations;
    cFakeCreature creature(animations);
    // Each part has an id, a position and a reference coordinate. Four share id 9, with
    // coordinates above, below and at zero; the part with id 8 has the largest coordinate and must
    // still be passed over.
    creature.mParts = {{9, {0, 0, 0}, 2.0f}, {9, {0, 0, 0}, -1.0f}, {9, {0, 0, 0}, -3.0f}, {8, {0, 0, 0}, 5.0f},
                       {9, {0, 0, 0}, 0.0f}};
    struct cCase
    {
        int32_t mKind;
        uint32_t mId;
        std::vector<int32_t> mParts;
    };
    // Kind 5 takes the parts above zero, kind 6 those below, kind 8 the single lowest (-3 at index
    // 2) and kind 4 all with the id. Index 4 lies at zero and belongs to neither side. An id that
    // no part has gives an empty list, and kind 0 gives the one entry -1.
    const cCase cases[] = {
        {5, 9, {0}}, {6, 9, {1, 2}}, {8, 9, {2}}, {4, 9, {0, 1, 2, 4}}, {8, 7, {}}, {0, 0, {-1}},
    };
    // Shared by all cases, so each call has to replace what the one before left in it.
    std::vector<int32_t> out;
    for (const cCase& c : cases)
    {
        const cPartSelector selector{c.mKind, c.mId};
        EXPECT_EQ(SelectCreatureParts(&selector, &creature, out), c.mParts.size()) << c.mKind;
        EXPECT_EQ(out, c.mParts) << c.mKind;
    }
    EXPECT_EQ(SelectCreatureParts(nullptr, &creature, out), 1u);
    EXPECT_EQ(out, (std::vector<int32_t>{-1}));
}

TEST_F(AttachmentCullingTest, SettersReachTheTransformTheLightsAndTheMaterials)
{
    cGameObjectGraphics& record = Bare(mScene.Add(0, 0, 0));
    cGraphicsAttachments& model = Kind2(record);
    // The transform setter takes its angles in radians, so 1.5707963 is a quarter turn.
    const float position[3] = {1, 2, 3}, angles[3] = {0, 0, 1.5707963f}, scale = 4.0f;
    EXPECT_TRUE(SetAttachmentTransformValue(model, kTransformPosition, position, 3));
    EXPECT_TRUE(SetAttachmentTransformValue(model, kTransformScale, &scale, 1));
    EXPECT_TRUE(SetAttachmentTransformValue(model, kTransformRotation, angles, 3));
    // The count has to fit the value: a position with two floats is refused, and so is an unknown
    // value id. The position set before must survive both.
    EXPECT_FALSE(SetAttachmentTransformValue(model, kTransformPosition, position, 2));
    EXPECT_FALSE(SetAttachmentTransformValue(model, 0x1234, position, 3));
    EXPECT_EQ(model.mLocal.mPosition[2], 3.0f);
    EXPECT_EQ(model.mLocal.mScale, 4.0f);
    EXPECT_NEAR(model.mLocal.mRotation[1], 1.0f, 1e-6f) << "a quarter turn about z takes x to y";
    EXPECT_EQ(GetAttachmentModel(*mHub, model.mHandle), model.mObject);
    EXPECT_EQ(GetAttachmentMaterialInfo(*mHub, model), &cRecordingObjects::Of(model.mObject).mInfo);
    // A light and a parallel-light record take the colour.
    cGraphicsAttachments* light = mHub->NewAttachment(record.mHandle);
    // Kind and object are filled in directly, which is enough for the colour call: it goes by the
    // kind of each attachment on the record.
    light->mKind = kKindLight;
    light->mObject = mObjects.CreateLight(1, "lamp", nullptr);
    cGraphicsAttachments* parallel = mHub->NewAttachment(record.mHandle);
    parallel->mKind = kKindParallelLight;
    parallel->mObject = mHub->AllocLightRecord();
    const float colour[3] = {0.25f, 0.5f, 1.0f};
    SetAttachmentColour(*mHub, record, colour);
    // The light's colour is seen in the log, while the parallel light is a plain record whose
    // fields are read back: y is the second component, 0.5.
    EXPECT_EQ(mObjects.mLog.back(), "colour light 1 lamp 0.250000");
    EXPECT_EQ(static_cast<cLightRecord*>(parallel->mObject)->mData.mDiffuse_color.y, 0.5f);
    EXPECT_EQ(FindEffectModelAttachment(*mHub, record), nullptr) << "no kind-1 model";
}

TEST(AttachmentHelpers, PlainKindsAndFrames)
{
    EXPECT_TRUE(IsPlainModelKind(0));
    EXPECT_TRUE(IsPlainModelKind(0x2EF661D4));
    EXPECT_TRUE(IsPlainModelKind(0x2FE99727));
    EXPECT_FALSE(IsPlainModelKind(1));
    // Each array repeats one digit, so first * 10 + second spells the pair that was picked: 12 is
    // a then b.
    const float a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2}, c[4] = {3, 3, 3, 3};
    float first[4], second[4];
    SelectAttachmentFrames(a, b, first, second, 2, c);
    EXPECT_EQ(first[0] * 10 + second[0], 12.0f);
    // Value 1 moves on to b and c, and 9, standing for the remaining values, gives b before a.
    SelectAttachmentFrames(a, b, first, second, 1, c);
    EXPECT_EQ(first[0] * 10 + second[0], 23.0f);
    SelectAttachmentFrames(a, b, first, second, 9, c);
    EXPECT_EQ(first[0] * 10 + second[0], 21.0f);
}

} // namespace
