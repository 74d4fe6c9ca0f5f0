/*
 * Runs cEditorAnimWorld against fake neighbours and checks the traces it leaves in them. The
 * fixture puts a fake world, creature tools and builder in place; a test then calls Init, adds
 * creatures by id, and either queues requests for Update to play or hands them straight to
 * PlayRequest. Results are read back from the world's log, the chooser's list of chosen
 * animations, the records and the creatures. Init comes before Add, and the tests call it
 * themselves because its second argument decides whether a chooser is made.
 */
#include "editor/ui/EditorAnimWorld.h"
#include "editor/ui/EditorAnimRequest.h"
#include "editor/ui/tests/FakeAnimNeighbours.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EditorUITest;

namespace {

// Init is left to the test body, but TearDown runs Shutdown regardless, so Shutdown has to bear a
// second call when a test has already made one.
class EditorAnimWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWorlds.mWorlds[u"Editor"] = &mWorld;
        mNeighbours->mpAnimWorlds = &mWorlds;
        mNeighbours->mpCreatureTools = &mTools;
        mNeighbours->mpCreatureBuilder = &mBuilder;
        mAnim = new cEditorAnimWorld;
        mAnim->AddRef();
    }
    void TearDown() override
    {
        mAnim->Shutdown();
        mAnim->Release();
    }
    uint32_t Add(bool withMesh = true)
    {
        // The model and mesh are addresses of plain ints, so creation may pass them on and compare
        // them with null but must not look inside them.
        return mAnim->AddCreature(reinterpret_cast<cEditorModel*>(&mModelStandIn),
                                  withMesh ? reinterpret_cast<Skinner::cSkinMesh*>(&mMeshStandIn) : nullptr, false, 0,
                                  false);
    }
    cEditorAnimRequest* Request(uint32_t id, uint32_t animation, float delay)
    {
        auto* request = new cEditorAnimRequest;
        // This reference belongs to the fixture and is given back in its destructor, whatever the
        // queue does with its own.
        request->AddRef();
        request->mCreatureId = id;
        request->mAnimationId = animation;
        request->mDelay = delay;
        mOwned.push_back(request);
        return request;
    }
    // The id must name a live creature: the lookup answers null for kNoCreature, and the result is
    // dereferenced unchecked.
    FakeAnimCreature& Creature(uint32_t id) { return *static_cast<FakeAnimCreature*>(mAnim->GetAnimatedCreature(id)); }
    // gtest runs TearDown before the destructor, so the requests outlive mAnim and its queue.
    ~EditorAnimWorldTest() override
    {
        for (cEditorAnimRequest* request : mOwned)
            request->Release();
    }

    NeighboursInPlace mNeighbours;
    FakeAnimWorld mWorld;
    FakeAnimWorlds mWorlds;
    FakeCreatureTools mTools;
    FakeCreatureBuilder mBuilder;
    cEditorAnimWorld* mAnim = nullptr;
    int mModelStandIn = 0;
    int mMeshStandIn = 0;
    std::vector<cEditorAnimRequest*> mOwned;
};

TEST_F(EditorAnimWorldTest, SetsTheWorldUpForItsModeAndMakesAChooserOnlyWhenAnimating)
{
    mAnim->Init(nullptr, false);
    EXPECT_EQ(mWorld.mLog, (Log{"setup 1000"}));
    EXPECT_EQ(mTools.mChooser.mInits, 0);
    // A second instance shares the same fake world and tools, so its setup line is appended to the
    // same log and the chooser count moves from 0 to 1.
    cEditorAnimWorld* animating = new cEditorAnimWorld;
    animating->AddRef();
    animating->Init(nullptr, true);
    EXPECT_EQ(mWorld.mLog.back(), "setup 1101");
    EXPECT_EQ(mTools.mChooser.mInits, 1);
    animating->Shutdown();
    animating->Release();
}

// Even a request with delay 0 waits for Update. After 16 ms the first is due (0 - 0.016 < 0),
// while the other two keep 0.034 s and stay queued.
TEST_F(EditorAnimWorldTest, DueRequestsPlayOnTheNextUpdateInQueueOrder)
{
    mAnim->Init(nullptr, true);
    const uint32_t id = Add();
    mAnim->QueueRequest(Request(id, 0xA1, 0.0f));
    mAnim->QueueRequest(Request(id, 0xB2, 0.05f));
    mAnim->QueueRequest(Request(id, 0xC3, 0.05f));
    EXPECT_TRUE(mTools.mChooser.mChosen.empty());
    mAnim->Update(16);
    EXPECT_EQ(mTools.mChooser.mChosen, (std::vector<uint32_t>{0xA1}));
    EXPECT_EQ(mAnim->GetQueuedCount(), 2u);
    mAnim->Update(40); // 0.05 - 0.016 - 0.040 < 0 for both
    EXPECT_EQ(mTools.mChooser.mChosen, (std::vector<uint32_t>{0xA1, 0xB2, 0xC3}));
    EXPECT_EQ(mAnim->GetQueuedCount(), 0u);
    // Both remaining requests played in one update, so the record holds the later one.
    EXPECT_EQ(mTools.mRecords[0]->mAnimationId, 0xC3u);
    EXPECT_EQ(Creature(id).mChooserValue, 77u);
}

// The 1000 ms frame moves the world by only 0.2 s, yet the 0.9 s delay runs out in it. Counting
// the capped time would leave 0.7 s and play nothing.
TEST_F(EditorAnimWorldTest, LongFramesAdvanceTheWorldByAtMostAFifthOfASecondButCountFullyAgainstDelays)
{
    mAnim->Init(nullptr, true);
    const uint32_t id = Add();
    mAnim->QueueRequest(Request(id, 0x11, 0.9f));
    mAnim->Update(1000);
    ASSERT_EQ(mWorld.mAdvances.size(), 1u);
    EXPECT_FLOAT_EQ(mWorld.mAdvances[0], 0.2f);
    EXPECT_EQ(mTools.mChooser.mChosen, (std::vector<uint32_t>{0x11}));
    mAnim->Update(50);
    EXPECT_FLOAT_EQ(mWorld.mAdvances[1], 0.05f);
    // The records receive the uncapped milliseconds.
    EXPECT_EQ(mTools.mRecords[0]->mUpdates, (std::vector<uint32_t>{1000, 50}));
}

// An angle read from a quaternion usually wraps at pi, so 3.3 would come back as about -2.98. The
// heading must instead carry on from its last value, which works here because each step between
// the angles is well under half a turn.
TEST_F(EditorAnimWorldTest, TheHeadingFollowsTheFacingPastAHalfTurnWithoutJumping)
{
    mAnim->Init(nullptr, false);
    const uint32_t id = Add();
    FakeRecord& record = *mTools.mRecords[0];
    // Facing angle t about z: q = (0, 0, sin t/2, cos t/2).
    for (const float angle : {3.0f, 3.3f, 3.6f, 4.5f})
    {
        Creature(id).mOrientation[2] = std::sin(angle / 2);
        Creature(id).mOrientation[3] = std::cos(angle / 2);
        mAnim->Update(16);
        EXPECT_NEAR(record.mHeading, angle, 1e-3) << angle;
    }
}

// Without a mesh, creation stops before the builder is used. When the world refuses, the one thing
// built is freed again. Neither failure uses up an id, so the next two creatures get 0 and 1.
TEST_F(EditorAnimWorldTest, AFailedCreationAnswersTheNoneIdAndTheIdsGoOnFromZero)
{
    mAnim->Init(nullptr, false);
    EXPECT_EQ(Add(false), cEditorAnimWorld::kNoCreature);
    EXPECT_EQ(mBuilder.mBuilt, 0);
    mWorld.mFails = true;
    EXPECT_EQ(Add(), cEditorAnimWorld::kNoCreature);
    EXPECT_EQ(mBuilder.mFreed, 1);
    mWorld.mFails = false;
    EXPECT_EQ(Add(), 0u);
    EXPECT_EQ(Add(), 1u);
    // The none id names no creature: removing it leaves creature 0 alone.
    mAnim->RemoveCreature(cEditorAnimWorld::kNoCreature);
    EXPECT_EQ(mAnim->GetCreatureCount(), 2u);
    EXPECT_EQ(mAnim->GetAnimatedCreature(cEditorAnimWorld::kNoCreature), nullptr);
    EXPECT_EQ(mTools.mRecords[0]->mRefs, 1);
}

// PlayRequest is called directly, so no delay or Update is involved. Five listed ids play despite
// the unready record, three of them slowed, and the unlisted one is refused.
TEST_F(EditorAnimWorldTest, PlaysTheSlowedAnimationsAtTwoThirdsAndForcesTheListedOnes)
{
    mAnim->Init(nullptr, true);
    const uint32_t id = Add();
    FakeRecord& record = *mTools.mRecords[0];
    record.mReady = false; // an idle creature whose record is not ready plays only forced ones
    struct Case
    {
        uint32_t animation;
        bool plays;
        float speed;
    };
    const Case cases[] = {{0x06035c10, true, 0.667f}, {0xf77c2e23, true, 0.667f}, {0x89d6008b, true, 0.667f},
                          {0x1d9547b2, true, 1.0f},   {0xed65cbf6, true, 1.0f},   {0x12345678, false, 0.0f}};
    for (const Case& c : cases)
    {
        // Taken before the call so that a refusal can be shown to set no speed at all.
        const size_t speeds = Creature(id).mSpeeds.size();
        EXPECT_EQ(mAnim->PlayRequest(*Request(id, c.animation, 0)), c.plays) << std::hex << c.animation;
        if (c.plays)
        {
            ASSERT_EQ(Creature(id).mSpeeds.size(), speeds + 1);
            EXPECT_FLOAT_EQ(Creature(id).mSpeeds.back(), c.speed);
        }
        else
            EXPECT_EQ(Creature(id).mSpeeds.size(), speeds);
    }
    // A busy creature plays the unlisted one too, looping without end when asked.
    Creature(id).mPending = 1;
    cEditorAnimRequest* looping = Request(id, 0x12345678, 0);
    looping->mLoop = true;
    EXPECT_TRUE(mAnim->PlayRequest(*looping));
    EXPECT_EQ(Creature(id).mLog.back(), "loop 121 on");
    // A single entry also shows that the plays in the loop above set no end time.
    EXPECT_EQ(Creature(id).mEndTimes, (std::vector<float>{-1.0f}));
}

// With the chooser refusing everything, a fallback id helps only a request for kFallbackAnimation,
// and that request still fails if it names no fallback.
TEST_F(EditorAnimWorldTest, TheFallbackStandsInOnlyForItsOwnAnimation)
{
    mAnim->Init(nullptr, true);
    const uint32_t id = Add();
    mTools.mChooser.mRefuses = true;
    cEditorAnimRequest* other = Request(id, 0x12345678, 0);
    other->mFallbackId = 0x22;
    EXPECT_FALSE(mAnim->PlayRequest(*other));
    cEditorAnimRequest* withFallback = Request(id, cEditorAnimWorld::kFallbackAnimation, 0);
    withFallback->mFallbackId = 0x22;
    EXPECT_TRUE(mAnim->PlayRequest(*withFallback));
    EXPECT_EQ(mTools.mRecords[0]->mAnimationId, 0x22u);
    // The fallback loops although the test never set mLoop on the request.
    EXPECT_TRUE(mTools.mRecords[0]->mLoop);
    EXPECT_FALSE(mAnim->PlayRequest(*Request(id, cEditorAnimWorld::kFallbackAnimation, 0)));
}

// Creatures can still be added without a chooser. A queued request is dropped at once rather than
// kept for later, hence the count of 0.
TEST_F(EditorAnimWorldTest, WithoutAChooserTheAnimationOperationsDoNothing)
{
    mTools.mNoChooser = true;
    mAnim->Init(nullptr, true);
    const uint32_t id = Add();
    ASSERT_NE(id, cEditorAnimWorld::kNoCreature);
    mAnim->SetAnimation(id, 0x10);
    mAnim->RestartAnimation(id, 0x10);
    mAnim->ResetCreature(id);
    mAnim->QueueRequest(Request(id, 0x10, 0));
    EXPECT_FALSE(mAnim->PlayRequest(*Request(id, 0x10, 0)));
    EXPECT_TRUE(Creature(id).mLog.empty());
    EXPECT_EQ(mAnim->GetQueuedCount(), 0u);
    EXPECT_EQ(Creature(id).mState.mActivated, -1);
}

// For the current animation 0x50 the play state decides, and 3 makes the answer false. That state
// stays at 3 while 0x60 is accepted, so other animations depend on the playable list instead. A
// pending animation turns even 0x60 down.
TEST_F(EditorAnimWorldTest, CheckAnimationAsksTheStateAboutAnotherAnimationAndThePlayStateOfTheCurrentOne)
{
    mAnim->Init(nullptr, true);
    const uint32_t id = Add();
    FakeAnimCreature& creature = Creature(id);
    creature.mCurrent = 0x50;
    creature.mState.mPlayable = {0x60};
    EXPECT_TRUE(mAnim->CheckAnimation(id, 0x50));
    creature.mState.mPlayState = 3;
    EXPECT_FALSE(mAnim->CheckAnimation(id, 0x50));
    EXPECT_TRUE(mAnim->CheckAnimation(id, 0x60));
    EXPECT_FALSE(mAnim->CheckAnimation(id, 0x70));
    creature.mPending = 1;
    EXPECT_FALSE(mAnim->CheckAnimation(id, 0x60));
    EXPECT_FALSE(mAnim->IsIdle(id));
}

// The clear must be the last thing logged, after the creatures have been taken out.
TEST_F(EditorAnimWorldTest, ShutdownTakesEveryCreatureOutAndClearsTheWorld)
{
    mAnim->Init(nullptr, false);
    Add();
    Add();
    mAnim->Shutdown();
    EXPECT_TRUE(mWorld.mHeld.empty());
    EXPECT_EQ(mWorld.mLog.back(), "clear");
    EXPECT_EQ(mWorld.mRefs, 1);
    for (const auto& record : mTools.mRecords)
        EXPECT_EQ(record->mRefs, 0);
    for (const auto& creature : mWorld.mCreatures)
        EXPECT_EQ(creature->mRefs, 0); // the creation's reference went to the record, and with it
    EXPECT_EQ(mAnim->GetCreatureCount(), 0u);
}

} // namespace
