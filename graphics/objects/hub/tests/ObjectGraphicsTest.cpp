// The object graphics records and the object pass: collection, the attachment list, dying
// effects, world transforms through the attach-point modes, network states, the random entry
// and the wind sway (expected values from tests/support/object_graphics_reference.py).

#include "graphics/objects/hub/tests/ObjectGraphicsTestSupport.h"

#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/GameModelWorld.h"
#include "graphics/objects/hub/WindSway.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeFlashUI.h"
#include "client/creatures/CreatureController.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelLights.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/Asset.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/system/ShaderData.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/time/ProgramRand.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/AssetCatalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace HubTest;
using namespace ObjectGraphics;

namespace {

// Fixture for the tests that need a whole hub. Each test places objects in mScene, makes their
// graphics with Graphics(), adds model attachments with Model() and then either runs a pass with
// Frame() or sets the frame number by hand and asks for one result directly. The hub works on
// mScene and mObjects through pointers, so both must outlive it.
class ObjectGraphicsTest : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        // The effect records go in before Load() and MakeHub(). "spark" is the effect that the
        // attachment tests below make by its name.
        AddEffect("spark", [] {
            Plexa::EffectRecord record;
            record.mComponents = {PlexaTest::Entry(3)};
            return record;
        }());
        AddEffect("broken_effect", [] {
            Plexa::EffectRecord record;
            record.mComponents = {PlexaTest::Entry(4)};
            return record;
        }());
        Load();
        MakeHub();
        // The scene and the attachment objects are set on the hub once it exists, and before a
        // test makes any graphics through it.
        mHub->SetScene(&mScene);
        mHub->SetAttachmentObjects(&mObjects);
    }
    void TearDown() override
    {
        // The hub goes first, while the objects it points to still exist. Members of this class
        // are destroyed before those of HubFixture, so a hub left for later could outlive mScene
        // and mObjects.
        DestroyHub();
        HubFixture::TearDown();
    }
    // The frame number is raised before the pass, so whatever the pass stamps carries the number
    // GetFrameNumber() still returns afterwards. Values kept per frame are computed anew in each
    // call.
    void Frame()
    {
        mHub->SetFrameNumber(mHub->GetFrameNumber() + 1);
        mHub->ObjectPass(0.0f);
    }
    // Gives the hub's own record, not a copy, so a test can write its fields and the next pass
    // sees them. A second call for the same object gives the same record.
    cGameObjectGraphics& Graphics(cGameObject& object)
    {
        cGameObjectGraphics* record = mHub->CreateObjectGraphics(object);
        EXPECT_NE(record, nullptr);
        return *record;
    }
    // A model attachment of the record (the recording objects make it).
    uint32_t Model(cGameObjectGraphics& record, uint32_t instance)
    {
        // A type key of 0 gives a model here, where the effect tests pass the name "effect". The
        // instance number is free to choose and comes back in the log of mObjects, as in "release
        // model 11 0".
        cGraphicsAttachments* a = mHub->NewAttachment(record.mHandle);
        EXPECT_TRUE(mHub->AttachFromKey(*a, instance, 0, 0));
        return a->mHandle;
    }
    // Copies the list, so a test can hold the handles from before a rebuild and compare them with
    // those after it.
    std::vector<uint32_t> Handles(const cGameObjectGraphics& record)
    {
        return std::vector<uint32_t>(record.mAttachments.Data(), record.mAttachments.Data() + record.mAttachments.Size());
    }
    // Counts every entry with the object's handle instead of stopping at the first, so an object
    // listed twice gives 2 and fails a test that expects 1.
    uint32_t DrawnCount(const cGameObject& object)
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < mHub->GetDrawnCount(); ++i)
            n += mHub->GetDrawnHandle(i) == object.mHandle ? 1u : 0u;
        return n;
    }

    cTestScene mScene;
    cRecordingObjects mObjects;
};

TEST_F(ObjectGraphicsTest, AnObjectFoundByBothQueriesIsListedOnce)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    Graphics(object);
    const float centre[3] = {0, 0, 0};
    // The object stands at the centre of the shadow caster query and in view as well, so both
    // queries find it. The drawn list and the candidate list must still hold one entry each.
    mHub->SetShadowCasterQuery(centre, 50.0f);
    Frame();
    EXPECT_EQ(DrawnCount(object), 1u);
    EXPECT_EQ(mHub->GetDrawnCount(), 1u);
    EXPECT_EQ(mHub->GetCandidateCount(), 1u);
}

TEST_F(ObjectGraphicsTest, AHiddenRecordIsNotCollectedButTheRefreshWalkAppendsIt)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    record.mHidden = 1;
    // The refresh request is cleared first, so that this frame shows the effect of mHidden alone.
    record.mRefresh = 0;
    Frame();
    EXPECT_EQ(DrawnCount(object), 0u);
    EXPECT_EQ(record.mLastCollectedFrame, mHub->GetFrameNumber()); // seen, not listed
    record.mRefresh = 1;
    Frame();
    EXPECT_EQ(DrawnCount(object), 0u) << "collected this frame, so the refresh walk leaves it";
    // Out of view (its leaf gone), the refresh walk appends it.
    mScene.mTree->Remove(mScene.mLeaves[object.mHandle]);
    mScene.mLeaves.erase(object.mHandle);
    record.mRefresh = 1;
    Frame();
    EXPECT_EQ(DrawnCount(object), 1u);
    // The walk uses the request up: it appends the object once and clears mRefresh, so a later
    // appearance needs a new request.
    EXPECT_EQ(record.mRefresh, 0);
}

TEST_F(ObjectGraphicsTest, TheCandidateWalkKeepsAnObjectWithAVisibleEffect)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    cGraphicsAttachments* effect = mHub->NewAttachment(record.mHandle);
    ASSERT_TRUE(mHub->AttachFromKey(*effect, PlexaTest::NameId("spark"), PlexaTest::NameId("effect"), 0));
    // The object has to be drawn once while its leaf is still in the tree. The later frames can't
    // find it there, so they show what the effect alone does.
    Frame();
    ASSERT_EQ(DrawnCount(object), 1u);
    // Out of view now: kept through its effect whose culled flag is clear, hidden as well.
    mScene.mTree->Remove(mScene.mLeaves[object.mHandle]);
    mScene.mLeaves.erase(object.mHandle);
    record.mHidden = 1;
    Frame();
    EXPECT_EQ(DrawnCount(object), 1u);
    // Setting the flag by hand stands for an effect that is out of view. Nothing is left to hold
    // the object, and it drops out of the drawn list in the next pass.
    effect->mCulled = 1;
    Frame();
    EXPECT_EQ(DrawnCount(object), 0u);
}

TEST_F(ObjectGraphicsTest, ADyingEffectStaysUntilItsInstanceEndsAndTheNextPassRemovesIt)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    // The graphics already start with an attachment of their own, so the end of the test compares
    // with this size and not with 0.
    const size_t before = record.mAttachments.Size();
    cGraphicsAttachments* a = mHub->NewAttachment(record.mHandle);
    ASSERT_TRUE(mHub->AttachFromKey(*a, PlexaTest::NameId("spark"), PlexaTest::NameId("effect"), 0));
    const uint32_t handle = a->mHandle;
    // The instance is fetched while the attachment is certain to exist, because the test has to
    // stop it by hand later.
    auto* effect = static_cast<Plexa::cVisualEffect*>(a->mObject);
    // With false as its second argument the call only marks an effect as dying. The tests that
    // pass true there see the attachment gone from the list at once.
    mHub->DestroyAttachment(handle, false, false);
    ASSERT_NE(mHub->GetAttachment(handle), nullptr);
    EXPECT_EQ(mHub->GetAttachment(handle)->mDying, 1u);
    EXPECT_TRUE(effect->IsActive()) << "fading, not stopped hard";
    Frame();
    EXPECT_NE(mHub->GetAttachment(handle), nullptr) << "still alive: still listed";
    // Stopping the instance doesn't touch the attachment. The handle stays valid until the next
    // object pass finds the effect ended, so code between the two may still look it up.
    effect->Stop(1);
    EXPECT_NE(mHub->GetAttachment(handle), nullptr);
    Frame();
    EXPECT_EQ(mHub->GetAttachment(handle), nullptr);
    EXPECT_EQ(record.mAttachments.Size(), before);
}

TEST_F(ObjectGraphicsTest, RemovingFromTheMiddleMovesTheLastIntoItsPlace)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    // The attachment that comes with the graphics is removed, so the list holds just the four
    // models and the expected orders can be written out in full.
    mHub->DestroyAttachment(record.mAttachments[0], true, false);
    ASSERT_TRUE(record.mAttachments.Empty());
    const uint32_t a = Model(record, 11), b = Model(record, 12), c = Model(record, 13), d = Model(record, 14);
    // b is at index 1 of {a, b, c, d}. The last entry, d, takes its place, which gives {a, d, c}.
    // Removing a at index 0 then moves c to the front and gives {c, d}. The order of the list
    // therefore means nothing after a removal.
    mHub->DestroyAttachment(b, true, false);
    EXPECT_EQ(Handles(record), (std::vector<uint32_t>{a, d, c}));
    mHub->DestroyAttachment(a, true, false);
    EXPECT_EQ(Handles(record), (std::vector<uint32_t>{c, d}));
    EXPECT_EQ(mObjects.mLog.back(), "release model 11 0");
}

TEST_F(ObjectGraphicsTest, ANetworkStateEqualToTheOldOneDoesNotRebuild)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    object.mGraphicsState = 2;
    cGameObjectGraphics& record = Graphics(object);
    // The handles tell whether a rebuild took place: attachments that were made again have other
    // handles, so equal lists mean the old ones were kept.
    const std::vector<uint32_t> built = Handles(record);
    ASSERT_FALSE(built.empty());
    // State 2 is the current state, so the attachments stay as they are. The start time is still
    // taken over and becomes 100.
    mHub->OnNetworkObjectState(object, 2, 100);
    EXPECT_EQ(Handles(*mHub->GraphicsOf(object)), built);
    EXPECT_EQ(object.mGraphicsStateStartTimeMs, 100u);
    // Another state rebuilds and the rebuilt record is not hidden.
    mHub->GraphicsOf(object)->mHidden = 1;
    mHub->OnNetworkObjectState(object, 3, 200);
    // The record is looked up again after the rebuild and checked for null before its fields are
    // read.
    cGameObjectGraphics* rebuilt = mHub->GraphicsOf(object);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(object.mGraphicsState, 3u);
    EXPECT_NE(Handles(*rebuilt), built);
    EXPECT_EQ(rebuilt->mHidden, 0);
}

TEST_F(ObjectGraphicsTest, MakingTheGraphicsAgainRebuildsTheLookOnce)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    ASSERT_EQ(record.mAttachments.Size(), 1u);
    // The second call returns the same record. Its list and the pool both stay at one attachment,
    // so the look is neither doubled nor left behind in the pool.
    EXPECT_EQ(mHub->CreateObjectGraphics(object), &record);
    EXPECT_EQ(record.mAttachments.Size(), 1u);
    EXPECT_EQ(mHub->GetAttachmentPool().GetUsedCount(), 1u);
}

TEST_F(ObjectGraphicsTest, DestroyingTheGraphicsFreesRecordAndAttachments)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    Model(record, 21);
    // At least two are in use: the attachment made with the graphics and the model added above.
    // The test then shows that destruction frees both kinds.
    const uint32_t used = mHub->GetAttachmentPool().GetUsedCount();
    ASSERT_GE(used, 2u);
    // The notice is given through the IGameGraphics interface. It must free the record with all
    // its attachments and set the object's handle back to 0, so that the object doesn't name a
    // freed record.
    static_cast<IGameGraphics*>(mHub)->OnGameObjectDestroyed(object);
    EXPECT_EQ(object.mGraphicsHandle, 0u);
    EXPECT_EQ(mHub->GetObjectGraphicsPool().GetUsedCount(), 0u);
    EXPECT_EQ(mHub->GetAttachmentPool().GetUsedCount(), 0u);
}

// A drawn combatant carries the HUD's overhead plate while the HUD wants one: made once, made
// again when the HUD no longer knows it (a new HUD), released when unwanted and when the
// graphics go; an object without combat data asks nothing.
TEST_F(ObjectGraphicsTest, ADrawnCombatantKeepsItsOverheadPlateAsTheHudWantsIt)
{
    cCallLog log;
    cFakeGameUI ui(log);
    IGameUI* previous = gNeighbourServices.mGameUI;
    // The fake HUD is a local, so the global pointer has to be put back before the test ends.
    gNeighbourServices.mGameUI = &ui;
    OV::cCombatantData combat{};
    cGameObject& object = mScene.Add(0, 0, 0);
    // Only this object gets combat data. The prop is wanted by the HUD as well, but without combat
    // data no plate is ever added for it.
    object.mCombatantData = &combat;
    cGameObject& prop = mScene.Add(1, 0, 0);
    Graphics(object);
    Graphics(prop);
    const std::string add = "ui.addHudEntry " + std::to_string(object.mHandle);
    Frame();
    EXPECT_EQ(combat.mHudEntry, 0u) << "not wanted yet";
    ui.mWantsHudEntry = {object.mHandle, prop.mHandle};
    Frame();
    Frame();
    EXPECT_EQ(combat.mHudEntry, 1u);
    EXPECT_EQ(log.Count(add), 1u) << "one plate while it lives";
    // The HUD forgets its plates while the combatant still holds entry 1. The next frame must
    // notice that 1 is no longer live and ask for a new one, which is entry 2.
    ui.mLiveHudEntries.clear();
    Frame();
    EXPECT_EQ(combat.mHudEntry, 2u);
    EXPECT_EQ(log.Count(add), 2u);
    ui.mWantsHudEntry.clear();
    Frame();
    EXPECT_EQ(combat.mHudEntry, 0u);
    EXPECT_EQ(log.Count("ui.releaseHudEntry 2"), 1u);
    ui.mWantsHudEntry = {object.mHandle};
    Frame();
    ASSERT_EQ(combat.mHudEntry, 3u);
    // Destroying the graphics releases the plate directly, with no further frame, and sets the
    // entry back to 0.
    mHub->DestroyObjectGraphics(object);
    EXPECT_EQ(combat.mHudEntry, 0u);
    EXPECT_EQ(log.Count("ui.releaseHudEntry 3"), 1u);
    EXPECT_EQ(log.Count("ui.addHudEntry " + std::to_string(prop.mHandle)), 0u);
    // The combat data is a local too, while the object stays in mScene until the fixture goes, so
    // the pointer is cleared.
    object.mCombatantData = nullptr;
    gNeighbourServices.mGameUI = previous;
}

TEST_F(ObjectGraphicsTest, WorldTransformsAreComputedOncePerFrame)
{
    cGameObject& object = mScene.Add(1, 2, 3);
    cGameObjectGraphics& record = Graphics(object);
    cGraphicsAttachments* a = mHub->GetAttachment(Model(record, 31));
    mHub->SetFrameNumber(5);
    // The first request in frame 5 computes the transform and keeps it. The second request in the
    // same frame returns the kept value of 1, although the record has moved to 9 by then.
    const Transform& first = mHub->GetAttachmentWorldTransform(*a);
    EXPECT_EQ(first.mPosition[0], 1.0f);
    record.mPosition[0] = 9.0f; // read again only in the next frame
    EXPECT_EQ(mHub->GetAttachmentWorldTransform(*a).mPosition[0], 1.0f);
    mHub->SetFrameNumber(6);
    EXPECT_EQ(mHub->GetAttachmentWorldTransform(*a).mPosition[0], 9.0f);
}

// The world transforms follow each change of what the owner's frame is made from: the noun's
// graphics scale (its record written, or replaced), the scale multiplier and the orientation,
// and the attachment's own transform. Rows are the rotation times the scale; points are row
// vectors.
TEST_F(ObjectGraphicsTest, WorldTransformsFollowTheOwnersScaleAndPlace)
{
    Zo::Test::ScratchDirectory root;
    OV::InitTypeDescriptors();
    OV::AssetCatalog::Options options;
    options.mRoot = root.Wide() + u"/"; // the catalog puts its AssetData folder below the root
    OV::AssetCatalog::Init(options);
    OV::Noun noun{};
    noun.mGraphicsScale = 2.0f;
    OV::Noun replacement{};
    replacement.mGraphicsScale = 4.0f;
    OV::cAsset* asset = OV::AssetCatalog::CreateAsset("Plinth.Noun");
    // A plain test instead of an assertion: an ASSERT returns from the function at once and would
    // skip the Shutdown() below. The missing asset is reported after it.
    if (asset)
    {
        asset->mData = &noun;
        // The record is a local of this test, so the asset must not take it as its own to free.
        asset->mDataOwner = OV::kAssetDataNone;
        cGameObject& object = mScene.Add(1, 2, 3);
        object.mNoun = asset;
        cGameObjectGraphics& record = Graphics(object);
        cGraphicsAttachments* a = mHub->GetAttachment(Model(record, 31));
        // The quaternion (0, 0, s, s) has the sine and cosine of 45 degrees, half the angle, and
        // so turns by 90 degrees about z.
        const float s = std::sqrt(0.5f);
        // One change and the world transform expected after it. The steps build on each other, so
        // their order matters.
        struct cStep
        {
            const char* mChange;
            std::function<void()> mApply;
            float mWorld[3];
            float mRows[9];
        };
        // The scale is the noun's value times the multiplier: 2, then 3, then 3 * 0.5 = 1.5, and
        // with the replacement 4 * 0.5 = 2. The quarter turn sends the x row to y, so (1.5, 0, 0)
        // becomes (0, 1.5, 0).
        const cStep steps[] = {
            {"built", [] {}, {1, 2, 3}, {2, 0, 0, 0, 2, 0, 0, 0, 2}},
            {"the noun's record written",
             [&] {
                 // The write lock is put together by hand: the writer count is raised here and the
                 // scale is changed before Release(). A later step swaps mData without a lock, so
                 // both ways of changing the record have to reach the world transform.
                 OV::cAssetLock lock;
                 lock.mAsset = asset;
                 lock.mMode = OV::cAssetLock::kWrite;
                 ++asset->mWriters;
                 noun.mGraphicsScale = 3.0f;
                 lock.Release();
             },
             {1, 2, 3},
             {3, 0, 0, 0, 3, 0, 0, 0, 3}},
            {"the multiplier", [&] { record.mScaleMultiplier = 0.5f; }, {1, 2, 3}, {1.5f, 0, 0, 0, 1.5f, 0, 0, 0, 1.5f}},
            {"a quarter turn about z",
             [&] {
                 const float q[4] = {0, 0, s, s};
                 std::copy(q, q + 4, record.mOrientation);
             },
             {1, 2, 3},
             {0, 1.5f, 0, -1.5f, 0, 0, 0, 0, 1.5f}},
            {"the noun's record replaced", [&] { asset->mData = &replacement; }, {1, 2, 3}, {0, 2, 0, -2, 0, 0, 0, 0, 2}},
            {"its own position",
             [&] {
                 // The point (1, 0, 0) times the rows of this step gives (0, 2, 0). Added to the
                 // owner's place (1, 2, 3) it lands at (1, 4, 3).
                 const float local[3] = {1, 0, 0};
                 a->mLocal.SetPosition(local);
             },
             {1, 4, 3},
             {0, 2, 0, -2, 0, 0, 0, 0, 2}},
        };
        uint32_t frame = 40;
        for (const cStep& step : steps)
        {
            step.mApply();
            // Each step needs a frame number of its own, because within one frame the transform is
            // not computed again.
            mHub->SetFrameNumber(++frame);
            const Transform& world = mHub->GetAttachmentWorldTransform(*a);
            Matrix4 m;
            world.ToMatrix4(m);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(world.mPosition[i], step.mWorld[i], 1e-5f) << step.mChange;
            // The matrix has rows of four values and the table rows of three, hence the two
            // strides. The position is checked separately above.
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(m[4 * r + k], step.mRows[3 * r + k], 1e-5f) << step.mChange;
        }
        mHub->DestroyObjectGraphics(object);
        object.mNoun = nullptr;
        // The pointer to the local record is taken out before the catalog shuts down, after the
        // graphics and the object have let go of the asset.
        asset->mData = nullptr;
    }
    OV::AssetCatalog::Shutdown();
    ASSERT_NE(asset, nullptr);
}

// Inputs and result of one attach-point case: the owner's place, turn and scale, its bounds, the
// mode with its offset, the attachment's own position and scale, then the expected world position
// and the nine values of the rotation times the scale. Quaternions are stored x, y, z, w.
struct cFrameCase
{
    float mPosition[3];
    float mOrientation[4];
    float mScale;
    float mMin[3];
    float mMax[3];
    int32_t mMode;
    float mOffset[3];
    float mLocal[3];
    float mLocalScale;
    float mWorld[3];
    float mRows[9];
};

TEST_F(ObjectGraphicsTest, AttachPointModesFollowTheReferenceModel)
{
    // The two scales multiply: in the first case 0.7584834 * 1.156673 is about 0.8773, which is
    // also the length of each expected row.
    const cFrameCase cases[] = {
        {{7.913725f, 3.83097f, -0.5321514f}, {-0.5594282f, -0.6110082f, -0.3579526f, 0.4307888f}, 0.7584834f, {-1.334903f, -0.7161206f, -0.2443476f}, {2.360056f, 1.083851f, 0.2212834f}, 2, {-0.8660465f, -0.2019868f, -0.962102f}, {0.9094634f, 0.03134251f, 0.737009f}, 1.156673f, {8.003209f, 4.760838f, 0.2553355f}, {-0.002563603f, 0.3291927f, 0.8132106f, 0.870329f, 0.1033655f, -0.03909933f, -0.1104836f, 0.8066186f, -0.3268725f}},
        {{2.691188f, 2.074399f, 7.708607f}, {-0.8027714f, -0.4018625f, 0.4351227f, -0.06879558f}, 1.265899f, {-0.4137614f, -0.1584842f, -0.7621838f}, {0.1343271f, 0.9088106f, 1.396971f}, 3, {0.9285859f, -0.09166533f, -0.5631775f}, {-0.4079273f, -0.6329321f, 0.4735948f}, 1.06856f, {0.448857f, 1.217325f, 6.840745f}, {0.4035743f, 0.7917812f, -1.019794f, 0.9537497f, -0.9029843f, -0.3236509f, -0.8702059f, -0.6224715f, -0.8276713f}},
        {{-6.271174f, -0.04591878f, 6.578959f}, {0.1178103f, -0.5933335f, 0.2001936f, 0.7707131f}, 0.8356824f, {-0.1107551f, -0.7859252f, -0.6938829f}, {0.6337764f, 2.935983f, 2.978956f}, 7, {-0.1389205f, 0.5336987f, 0.1252202f}, {0.5721032f, -0.53191f, 0.2337601f}, 1.451303f, {-6.453957f, -0.1092306f, 7.007475f}, {0.2616747f, 0.2047037f, 1.166437f, -0.5438144f, 1.081948f, -0.06787874f, -1.05202f, -0.508368f, 0.3252226f}},
        {{-2.363158f, 6.260283f, -7.304989f}, {0.237535f, 0.3208857f, -0.6999673f, -0.5921615f}, 1.913027f, {-0.09801044f, -0.4605924f, -0.6542611f}, {1.685792f, 2.110659f, 1.37709f}, 2, {-0.8498477f, 0.4477677f, -0.9266f}, {-0.637954f, -0.2081682f, -0.7463277f}, 0.8898259f, {-2.692276f, 6.567232f, -8.654526f}, {-0.3163544f, 1.670651f, 0.08085535f, -1.151655f, -0.1578919f, -1.243565f, -1.212973f, -0.2858109f, 1.159612f}},
    };
    int frame = 10;
    for (const cFrameCase& c : cases)
    {
        cGameObject& object = mScene.Add(0, 0, 0);
        cGameObjectGraphics& record = Graphics(object);
        std::copy(c.mPosition, c.mPosition + 3, record.mPosition);
        std::copy(c.mOrientation, c.mOrientation + 4, record.mOrientation);
        record.mScale = c.mScale;
        // The bounds are given as the minimum corner followed by the maximum corner, and are
        // replaced for this object before its transform is asked for.
        mScene.mBounds[object.mHandle] = {c.mMin[0], c.mMin[1], c.mMin[2], c.mMax[0], c.mMax[1], c.mMax[2]};
        cGraphicsAttachments* a = mHub->GetAttachment(Model(record, 41));
        a->mAttachPoint.mMode = c.mMode;
        std::copy(c.mOffset, c.mOffset + 3, a->mAttachPoint.mOffset);
        a->mLocal.SetPosition(c.mLocal);
        a->mLocal.SetScale(c.mLocalScale);
        mHub->SetFrameNumber(uint32_t(++frame));
        const Transform& world = mHub->GetAttachmentWorldTransform(*a);
        Matrix4 m;
        world.ToMatrix4(m);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(world.mPosition[i], c.mWorld[i], 1e-5f) << "mode " << c.mMode;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(m[4 * r + k], c.mRows[3 * r + k], 1e-5f) << "mode " << c.mMode;
    }
}

// An attachment whose own transform adds nothing (the default, or a scale of 1 set on it)
// takes its attach-point frame as it stands: the owner's place, after the offset of mode 7.
// Values from a script (rows are the rotation of the orientation times the scale, points
// are row vectors).
TEST_F(ObjectGraphicsTest, AnAttachmentThatAddsNothingTakesItsAttachPointFrame)
{
    struct cCase
    {
        float mPosition[3];
        float mOrientation[4];
        float mScale;
        int32_t mMode;
        float mOffset[3];
        bool mScaleSet;
        float mWorld[3];
        float mRows[9];
    };
    // The second case by hand: a quarter turn at scale 0.5 has the rows (0, 0.5, 0), (-0.5, 0, 0)
    // and (0, 0, 0.5). The offset (1.5, -2, 0.25) becomes (1, 0.75, 0.125), and added to (-2, 4,
    // 0.5) it gives (-1, 4.75, 0.625).
    const cCase cases[] = {
        {{3.5f, -1.25f, 2.0f}, {0.2f, -0.4f, 0.1f, 0.8888194f}, 1.75f, 0, {0, 0, 0}, false, {3.5f, -1.25f, 2.0f},
         {1.155f, 0.03108679f, 1.314347f, -0.5910868f, 1.575f, 0.4821736f, -1.174347f, -0.7621736f, 1.05f}},
        {{-2.0f, 4.0f, 0.5f}, {0.0f, 0.0f, 0.7071068f, 0.7071068f}, 0.5f, 7, {1.5f, -2.0f, 0.25f}, true,
         {-1.0f, 4.75f, 0.625f}, {0, 0.5f, 0, -0.5f, 0, 0, 0, 0, 0.5f}},
    };
    int frame = 20;
    for (const cCase& c : cases)
    {
        cGameObject& object = mScene.Add(0, 0, 0);
        cGameObjectGraphics& record = Graphics(object);
        std::copy(c.mPosition, c.mPosition + 3, record.mPosition);
        std::copy(c.mOrientation, c.mOrientation + 4, record.mOrientation);
        record.mScale = c.mScale;
        cGraphicsAttachments* a = mHub->GetAttachment(Model(record, 43));
        a->mAttachPoint.mMode = c.mMode;
        std::copy(c.mOffset, c.mOffset + 3, a->mAttachPoint.mOffset);
        if (c.mScaleSet)
            a->mLocal.SetScale(1.0f);
        mHub->SetFrameNumber(uint32_t(++frame));
        const Transform& world = mHub->GetAttachmentWorldTransform(*a);
        Matrix4 m;
        world.ToMatrix4(m);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(world.mPosition[i], c.mWorld[i], 1e-5f) << "mode " << c.mMode;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(m[4 * r + k], c.mRows[3 * r + k], 1e-5f) << "mode " << c.mMode;
        // The world must be marked as having rotation, position and scale even though the
        // attachment adds none of them. The mask lets other flags be set or clear.
        const uint16_t want = Transform::kFlagRotation | Transform::kFlagPosition | Transform::kFlagScale;
        EXPECT_EQ(world.mFlags & want, want) << "mode " << c.mMode;
        // The next frame finds the same values: the world keeps its change count.
        const uint16_t count = world.mChangeCount;
        mHub->SetFrameNumber(uint32_t(++frame));
        EXPECT_EQ(mHub->GetAttachmentWorldTransform(*a).mChangeCount, count) << "mode " << c.mMode;
    }
}

TEST_F(ObjectGraphicsTest, BodyPartModesUseTheCreaturePartElseTheCentre)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    record.mPosition[0] = 5.0f;
    // The centre of these bounds is (1, 2, 3). With the record at x = 5 and a scale of 1 it comes
    // out at (6, 2, 3), the place used while the owner has no creature.
    mScene.mBounds[object.mHandle] = {0, 0, 0, 2, 4, 6};
    cGraphicsAttachments* a = mHub->GetAttachment(Model(record, 51));
    a->mAttachPoint.mMode = kAttachBodyPart;
    a->mAttachIndex = 1;
    mHub->SetFrameNumber(20);
    const Transform& centre = mHub->GetAttachmentWorldTransform(*a);
    EXPECT_EQ(centre.mPosition[0], 6.0f);
    EXPECT_EQ(centre.mPosition[1], 2.0f);
    EXPECT_EQ(centre.mPosition[2], 3.0f);
    // With a creature, part 1's rest position (record at 5, 0, 0, scale 1).
    cFakeAnimManager animations;
    cFakeCreature creature(animations);
    // mAttachIndex is 1, so the second part counts: (1, 2, 3) from the record at x = 5 gives (6,
    // 2, 3). The first part would give (14, 9, 9).
    creature.mParts = {{7, {9, 9, 9}, 0}, {7, {1, 2, 3}, 0}};
    cGraphicsAttachments* c = mHub->NewAttachment(record.mHandle);
    auto* controller = new cCreatureController();
    controller->mCreature = &creature;
    // The controller is given its own reference to the creature, which is a local of this test and
    // not a heap object.
    creature.AddRef();
    c->mKind = kKindCreature;
    c->mObject = controller;
    // A new frame number is needed, since the transform of the attachment was already computed for
    // frame 20.
    mHub->SetFrameNumber(21);
    const Transform& part = mHub->GetAttachmentWorldTransform(*a);
    EXPECT_EQ(part.mPosition[0], 6.0f);
    EXPECT_EQ(part.mPosition[1], 2.0f);
    EXPECT_EQ(part.mPosition[2], 3.0f);
    // The attachment goes now, while the creature and the animation manager, both locals, still
    // exist.
    mHub->DestroyAttachment(c->mHandle, true, false);
}

TEST_F(ObjectGraphicsTest, TheRandomEntryHoldsFourDrawsInReverseOrder)
{
    cMaterialInfo info;
    // A fixed seed makes the draws repeatable. The first one, about 0.00186, lands in the last
    // component and the fourth in the first, so changing the order of the draws changes the entry.
    Zo::StdC::SeedProgramRand(7);
    GameModelWorld::WriteRandomEntry(info);
    const int32_t index = info.FindData(GameModelWorld::kEntryRandom);
    // A negative index means there is no such entry, so this has to hold before the index is used.
    ASSERT_GE(index, 0);
    EXPECT_EQ(info.GetEntries()[size_t(index)]->mPayloadSize, 16);
    const auto* value = static_cast<const float*>(info.GetEntries()[size_t(index)]->mPayload);
    const float expected[4] = {0.2148503f, 0.4643391f, 0.5316935f, 0.001861629f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(value[i], expected[i], 1e-6f);
    // Written again into the same entry.
    GameModelWorld::WriteRandomEntry(info);
    EXPECT_EQ(info.GetEntries().size(), 1u);
}

TEST_F(ObjectGraphicsTest, MaterialRefreshWritesTheModelEntries)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    cGraphicsAttachments* a = mHub->GetAttachment(record.mAttachments[0]);
    ASSERT_EQ(a->mKind, kKindModel);
    cTestObject& model = cRecordingObjects::Of(a->mObject);
    // Only attachments made from a noun are refreshed.
    EXPECT_LT(model.mInfo.FindData(GameModelWorld::kEntryTeam), 0);
    OV::cAsset noun("noun", 1, 2, 3);
    a->mNoun = &noun;
    mHub->RefreshAttachmentMaterials(record);
    // The noun is a local, and the attachment lives on until the hub is destroyed, so the pointer
    // is cleared as soon as the refresh is done.
    a->mNoun = nullptr;
    EXPECT_GE(model.mInfo.FindData(GameModelWorld::kEntryTeam), 0);
    EXPECT_GE(model.mInfo.FindData(GameModelWorld::kEntryState), 0);
    EXPECT_GE(model.mInfo.FindData(GameModelWorld::kEntryRandom), 0);
    EXPECT_EQ(model.mLayerMask, 0u);
}

TEST_F(ObjectGraphicsTest, ALightTakesItsScaledMatrixTargetAndPosition)
{
    cGameObject& object = mScene.Add(1, 2, 3);
    cGameObjectGraphics& record = Graphics(object);
    OV::cTarnMarker marker{};
    auto* data = static_cast<OV::cSpotLightData*>(ArenaNew<OV::cSpotLightData>());
    marker.mSpotLightData.Set(data);
    // The marker's data decides the kind of attachment: spot light data gives a light, whose
    // recorded type is checked to be 2.
    cGraphicsAttachments& a = *mHub->GetAttachment(mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0));
    ASSERT_EQ(a.mKind, kKindLight);
    cTestObject& light = cRecordingObjects::Of(a.mObject);
    ASSERT_EQ(light.mType, 2);
    mHub->SetFrameNumber(30);
    mHub->UpdateLightAttachment(a.mObject, a, 0.0f);
    // Radius 2 across, length 3 along; the target one length down the light's -z.
    EXPECT_EQ(light.mMatrix[0], 2.0f);
    EXPECT_EQ(light.mMatrix[5], 2.0f);
    EXPECT_EQ(light.mMatrix[10], 3.0f);
    EXPECT_EQ(light.mMatrix[12], 1.0f);
    EXPECT_EQ(light.mTarget[0], 1.0f);
    EXPECT_EQ(light.mTarget[1], 2.0f);
    EXPECT_EQ(light.mTarget[2], 0.0f);
    EXPECT_EQ(light.mPosition[2], 3.0f);
    EXPECT_FALSE(light.mHidden);
    record.mConcealed = 1;
    // The frame number is still 30. Concealing the owner hides the light at the next update,
    // without waiting for a new frame.
    mHub->UpdateLightAttachment(a.mObject, a, 0.0f);
    EXPECT_TRUE(light.mHidden);
}

TEST_F(ObjectGraphicsTest, AWindBlownLightSwaysWithTheWindData)
{
    cGameObject& object = mScene.Add(1, 2, 5);
    cGameObjectGraphics& record = Graphics(object);
    OV::cTarnMarker marker{};
    auto* data = ArenaNew<OV::cPointLightData>();
    data->mWind_blown = true;
    data->mWind_flex = 1.0f;
    marker.mPointLightData.Set(data);
    cGraphicsAttachments& a = *mHub->GetAttachment(mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0));
    static const float kWind[4] = {0, 0, 2, 0};
    static const float kTime[4] = {0.5f, 0, 0, 0};
    SetShaderData(677, kWind, true);
    SetShaderData(584, kTime, true);
    mHub->SetFrameNumber(31);
    // With a time step of 0 the light stays at its place, even though wind and time are set.
    mHub->UpdateLightAttachment(a.mObject, a, 0.0f);
    cTestObject& light = cRecordingObjects::Of(a.mObject);
    EXPECT_EQ(light.mPosition[0], 1.0f) << "no time step: no sway";
    mHub->UpdateLightAttachment(a.mObject, a, 0.1f);
    // The same values as the first case of the WindSway table, with wind 2 and time 0.5. The step
    // of 0.1 only lets the sway happen and does not enter the numbers.
    EXPECT_NEAR(light.mPosition[0], 1.115317f, 1e-5f);
    EXPECT_NEAR(light.mPosition[1], 2.247808f, 1e-5f);
    EXPECT_NEAR(light.mPosition[2], 4.975136f, 1e-5f);
    // Shader data is shared by the whole program, so both entries are taken out again and don't
    // reach later tests.
    SetShaderData(677, nullptr, true);
    SetShaderData(584, nullptr, true);
}

TEST_F(ObjectGraphicsTest, TeleportingMovesTheRecordAtOnce)
{
    cGameObject& object = mScene.Add(1, 2, 3);
    cGameObjectGraphics& record = Graphics(object);
    object.mPosition = {7, 8, 9};
    object.mScale = 2.0f;
    mHub->SetFrameNumber(40);
    // No pass runs here: the record takes the new position and scale within the call and is
    // stamped with the current frame, 40.
    mHub->TeleportObject(object);
    EXPECT_EQ(record.mPosition[0], 7.0f);
    EXPECT_EQ(record.mScale, 2.0f);
    EXPECT_EQ(record.mChangeFrame, 40u);
}

TEST_F(ObjectGraphicsTest, DecalsWaterAndOccludersShowWithTheirOwner)
{
    cGameObject& object = mScene.Add(0, 0, 0);
    cGameObjectGraphics& record = Graphics(object);
    OV::cTarnMarker marker{};
    marker.mDecalData.Set(ArenaNew<OV::cDecalData>());
    cGraphicsAttachments& a = *mHub->GetAttachment(mHub->BuildMarkerAttachment(record.mHandle, marker, 0, &object, false, 0));
    cTestObject& decal = cRecordingObjects::Of(a.mObject);
    // The function returns false whether the decal is shown or hidden, so its visibility has to be
    // read from the object itself.
    EXPECT_FALSE(UpdateAttachmentVisibility(*mHub, a, true));
    EXPECT_TRUE(decal.mVisible);
    record.mHidden = 1;
    EXPECT_FALSE(UpdateAttachmentVisibility(*mHub, a, true));
    EXPECT_FALSE(decal.mVisible);
}

// One sway case: the point, the pivot it sways about, angles in degrees, the flex, the wind and
// time values, and the expected point.
struct cSwayCase
{
    float mPoint[3];
    float mPivot[3];
    float mDegrees[3];
    float mFlex;
    float mWind;
    float mTime;
    float mExpected[3];
};

TEST(WindSway, FollowsTheReferenceModel)
{
    const cSwayCase cases[] = {
        {{1, 2, 5}, {0, 0, 0}, {0, 0, 0}, 1, 2, 0.5f, {1.115317f, 2.247808f, 4.975136f}},
        // Straight above the pivot: the horizontal direction is (0, 0), not a division by 0.
        {{0.5f, -1, 3}, {0.5f, -1, 0}, {0, 0, 0}, 2, 3, 1.25f, {1.010354f, -0.2793472f, 3}},
        {{-0.09776417f, 3.111578f, -2.020289f}, {-0.5693499f, -1.10774f, -1.370107f}, {75.23883f, -65.53459f, 10.99077f}, 1.191076f, 4.64162f, 0.8525593f, {0.185395f, 3.225877f, -0.8653569f}},
        {{-2.923063f, -0.4989701f, -3.711712f}, {-0.4238839f, 1.026105f, -1.991016f}, {13.37143f, 29.25839f, -70.97586f}, 2.38732f, 0.2538488f, 8.459731f, {-2.922816f, -0.4978663f, -3.713824f}},
        {{-2.843344f, 3.124719f, 3.222249f}, {-0.9913095f, -1.833045f, -1.697631f}, {-62.31828f, 45.4538f, -41.64966f}, 0.4669709f, 4.130156f, 6.18897f, {-2.6853f, 3.186144f, 3.24339f}},
    };
    for (const cSwayCase& c : cases)
    {
        float out[3];
        // This variant takes wind and time as arguments, so the table needs no shader data.
        // WindSwayPoint, tested below, has neither among its arguments and depends on the shader
        // data.
        WindSwayPointAt(out, c.mPoint, c.mPivot, c.mDegrees, c.mFlex, c.mWind, c.mTime);
        for (int i = 0; i < 3; ++i)
        {
            // A division by a zero horizontal length would show up here as an infinity or a NaN.
            EXPECT_TRUE(std::isfinite(out[i]));
            EXPECT_NEAR(out[i], c.mExpected[i], 1e-5f);
        }
    }
}

TEST(WindSway, WithoutTheWindDataThePointStays)
{
    SetShaderData(677, nullptr, true);
    const float p[3] = {1, 2, 3}, c[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    float out[3];
    // The result false says there was no sway, but the output is filled with the unchanged point,
    // so a caller can use it either way.
    EXPECT_FALSE(WindSwayPoint(out, p, c, d, 1.0f));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 3.0f);
}

} // namespace
