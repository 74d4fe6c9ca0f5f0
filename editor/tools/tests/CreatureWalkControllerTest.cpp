/*
 * Drives the walk controller frame by frame against a recording creature and a flat floor, and
 * checks what reaches the creature: position, orientation, look point and flags. The fixture
 * attaches both to a fresh controller before each test. A test sets goals such as a target, a
 * heading or a hover height, then calls Update with elapsed milliseconds. The controller's own
 * position and the creature's are checked separately, because ground height and hover are added to
 * the creature's alone. Several tests switch the ground trace off so that the two agree.
 */
#include "editor/tools/CreatureWalkController.h"

#include "editor/tools/tests/support/RecordingCreature.h"

#include "graphics/world/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979323846f;

// A floor at a fixed height under every point, recording the segments cast.
class FlatGround final : public IWalkGround
{
public:
    // Keeps the start point and the end height of the segment, even when there is no floor, so a
    // test can count casts that miss. The hit lies straight below or above the start, at mHeight,
    // without checking that the segment reaches it.
    bool CastGround(const float start[3], const float end[3], float hit[3]) override
    {
        mCasts.push_back({start[0], start[1], start[2], end[2]});
        if (!mbPresent)
            return false;
        hit[0] = start[0];
        hit[1] = start[1];
        hit[2] = mHeight;
        return true;
    }
    float mHeight = 0.5f;
    bool mbPresent = true;
    std::vector<std::vector<float>> mCasts;
};

class WalkControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mController = new cCreatureWalkController;
        mController->AddRef();
        mController->Attach(&mCreature, &mGround);
    }
    // Runs before the fixture's members are destroyed, so the controller lets go of the creature
    // and the ground while both still exist.
    void TearDown() override { mController->Release(); }
    void Run(int frames, float ms)
    {
        for (int i = 0; i < frames; ++i)
            mController->Update(ms);
    }

    RecordingCreature mCreature;
    FlatGround mGround;
    cCreatureWalkController* mController = nullptr;
};

TEST_F(WalkControllerTest, AttachHoldsTheCreatureAndDetachLetsItGo)
{
    // One reference is the creature's own and one is the controller's; attaching another creature
    // must give the second back.
    EXPECT_EQ(mCreature.mRefCount, 2);
    RecordingCreature other;
    mController->Attach(&other, &mGround);
    EXPECT_EQ(mCreature.mRefCount, 1);
    EXPECT_EQ(other.mRefCount, 2);
    // The other creature is a local object, so the controller has to drop it before this test
    // returns.
    mController->Detach();
    EXPECT_EQ(other.mRefCount, 1);
    EXPECT_EQ(mController->GetCreature(), nullptr);
    mController->Update(16); // nothing to drive
    mController->Attach(&mCreature, &mGround);
}

TEST_F(WalkControllerTest, ATargetBeyondTheRadiusIsHeldOnIt)
{
    // The radius is 5: a target 8 away is pulled in to 5 along its own direction, while the
    // requested target keeps the 8 it was given.
    const float far[3] = {0, 8, 0};
    mController->SetTarget(far, false, false);
    EXPECT_EQ(mController->GetRequestedTarget()[1], 8.0f);
    EXPECT_FLOAT_EQ(mController->GetTarget()[1], 5.0f);
    const float diagonal[3] = {6, 0, 8}; // |p| = 10
    // Length 10 is scaled by 5 / 10, so (6, 0, 8) becomes (3, 0, 4). With the last argument true
    // the height is dropped to 0.
    mController->SetTarget(diagonal, false, false);
    EXPECT_FLOAT_EQ(mController->GetTarget()[0], 3.0f);
    EXPECT_FLOAT_EQ(mController->GetTarget()[2], 4.0f);
    mController->SetTarget(diagonal, false, true);
    EXPECT_EQ(mController->GetTarget()[2], 0.0f);
    EXPECT_TRUE(mGround.mCasts.empty()); // not applied
}

TEST_F(WalkControllerTest, AnAppliedFlatTargetStandsOnTheGround)
{
    const float point[3] = {1, 2, 3};
    // Applying the target moves the creature at once, without an Update. The ground is searched at
    // (1, 2) from 500 down to -500, and the floor height 0.5 goes to the creature while the
    // controlled position stays at height 0.
    mController->SetTarget(point, true, true);
    EXPECT_EQ(mController->GetPosition()[2], 0.0f);
    EXPECT_EQ(mCreature.mPosition[0], 1.0f);
    EXPECT_EQ(mCreature.mPosition[2], 0.5f);
    ASSERT_EQ(mGround.mCasts.size(), 1u);
    EXPECT_EQ(mGround.mCasts[0], (std::vector<float>{1, 2, 500, -500}));
    EXPECT_EQ(mCreature.mRefreshes, 1);
}

TEST_F(WalkControllerTest, WalksAtItsPaceAndStaysInTheCircle)
{
    mController->SetNoGroundTrace(true);
    const float point[3] = {0, 4, 0};
    mController->SetTarget(point, false, false);
    mController->Update(400); // 2.5 units a second
    EXPECT_FLOAT_EQ(mController->GetPosition()[1], 1.0f);
    EXPECT_FLOAT_EQ(mCreature.mPosition[1], 1.0f);
    // Ten more frames could cover 10 units, but 3 are left, so the walk must end exactly on the
    // target.
    Run(10, 400);
    EXPECT_EQ(mController->GetPosition()[1], 4.0f);
}

TEST_F(WalkControllerTest, AnAnimationThatForbidsMovementHoldsTheCreature)
{
    ScriptedAnimManager manager;
    cCreatureAnimation still;
    still.mId = 0x1234;
    still.mbAllowsMovement = false;
    manager.mRecords[still.mId] = still;
    // The controller is not handed the manager; the creature's current animation id leads to the
    // record that forbids movement.
    mCreature.mAnimId = still.mId;
    mCreature.mbLookCapable = false; // the look point is the look goal
    mController->SetNoGroundTrace(true);
    const float point[3] = {0, 3, 0};
    mController->SetTarget(point, false, false);
    mController->SetHeading(1.0f, false);
    // Half a second would carry the creature 1.25 units and turn it toward 1 radian; both must
    // stay at 0.
    Run(5, 100);
    EXPECT_EQ(mController->GetPosition()[1], 0.0f);
    EXPECT_EQ(mController->GetHeading(), 0.0f);
    // Behind (-y) and above the creature, at the look distance.
    const float n = std::sqrt(1.5f * 1.5f + 0.5f * 0.5f);
    // The direction (0, -1.5, 0.5) has length 1.581 and is stretched to 5, giving about (0,
    // -4.743, 1.581).
    EXPECT_NEAR(mCreature.mLookPoint[0], 0.0f, 1e-6f);
    EXPECT_NEAR(mCreature.mLookPoint[1], -1.5f / n * 5, 1e-5f);
    EXPECT_NEAR(mCreature.mLookPoint[2], 0.5f / n * 5, 1e-5f);

    // Once it allows movement again, the creature walks.
    manager.mRecords[still.mId].mbAllowsMovement = true;
    mController->Update(100);
    EXPECT_FLOAT_EQ(mController->GetPosition()[1], 0.25f);
}

TEST_F(WalkControllerTest, APacedAnimationScalesWalkAndTurnByItsProgress)
{
    ScriptedAnimManager manager;
    manager.mPaced.insert(0x99);
    mCreature.mAnimId = 0x99;
    mCreature.mbCanTell = true;
    // Progress is 1 / 4, so the 1.0 unit that 400 ms would otherwise cover becomes 0.25.
    mCreature.mPart = 1;
    mCreature.mTotal = 4;
    mController->SetNoGroundTrace(true);
    const float point[3] = {0, 3, 0};
    mController->SetTarget(point, false, false);
    mController->Update(400);
    EXPECT_FLOAT_EQ(mController->GetPosition()[1], 0.25f);
    mCreature.mbCanTell = false; // cannot tell: no progress, no movement
    mController->Update(400);
    EXPECT_FLOAT_EQ(mController->GetPosition()[1], 0.25f);
}

TEST_F(WalkControllerTest, TheHeadingTurnsTheShorterWay)
{
    mController->SetNoGroundTrace(true);
    // Half a turn: reached in one second, the first step to the smaller angle.
    mController->SetHeading(kPi, false);
    // The turn rate is pi radians a second, so 100 ms gives pi / 10. At exactly half a turn both
    // ways are equally long, and the negative one is taken.
    mController->Update(100);
    EXPECT_NEAR(mController->GetHeading(), -kPi / 10, 1e-6f);
    Run(9, 100);
    // Ten steps end near -pi, the same heading as pi but a different number, so the angles are
    // compared instead of the values.
    EXPECT_LT(AngleDifference(mController->GetHeading(), kPi), 1e-5f);
    // The creature's orientation is the heading about z.
    const float h = mController->GetHeading();
    // A rotation by h about z is the quaternion (0, 0, sin(h / 2), cos(h / 2)), stored with w
    // last.
    EXPECT_NEAR(mCreature.mOrientation[2], std::sin(h / 2), 1e-6f);
    EXPECT_NEAR(mCreature.mOrientation[3], std::cos(h / 2), 1e-6f);

    // A whole turn away is the same heading: taken at once.
    mController->SetHeading(0, true);
    mController->SetHeading(2 * kPi, false);
    mController->Update(16);
    // The value is taken as given, not wrapped to 0, since the difference of one whole turn leaves
    // nothing to turn through.
    EXPECT_EQ(mController->GetHeading(), 2 * kPi);

    // A quarter turn the other way, clockwise.
    mController->SetHeading(0, true);
    mController->SetHeading(-kPi / 2, false);
    mController->Update(100);
    EXPECT_NEAR(mController->GetHeading(), -kPi / 10, 1e-6f);
}

TEST_F(WalkControllerTest, WrapAngleAndFiniteVectors)
{
    EXPECT_NEAR(WrapAngle(3 * kPi / 2), -kPi / 2, 1e-5f);
    EXPECT_NEAR(WrapAngle(-3 * kPi / 2), kPi / 2, 1e-5f);
    EXPECT_NEAR(WrapAngle(5 * kPi / 2), kPi / 2, 1e-5f);
    const float fine[3] = {0, 1, -2.5f};
    const float infinite[3] = {0, INFINITY, 0};
    const float nan[3] = {NAN, 0, 0};
    // Below the smallest normal float, about 1.2e-38: finite in the mathematical sense, yet
    // rejected, while an exact 0 is accepted.
    const float denormal[3] = {0, 0, 1e-40f};
    EXPECT_TRUE(cCreatureWalkController::IsFiniteVector(fine));
    EXPECT_FALSE(cCreatureWalkController::IsFiniteVector(infinite));
    EXPECT_FALSE(cCreatureWalkController::IsFiniteVector(nan));
    EXPECT_FALSE(cCreatureWalkController::IsFiniteVector(denormal));
}

TEST_F(WalkControllerTest, TheLookPointLeadsTowardTheTarget)
{
    mController->SetNoGroundTrace(true);
    const float point[3] = {3, 0, 0};
    mController->SetTarget(point, false, false);
    // With no time passed the creature does not walk, but the look point still takes its step:
    // 0.15 x 5 = 0.75.
    mController->Update(0);
    // 0.15 of the way from the origin to 5 units toward the target.
    EXPECT_FLOAT_EQ(mCreature.mLookPoint[0], 0.75f);
    EXPECT_EQ(mCreature.mLookPoint[1], 0.0f);
    EXPECT_FLOAT_EQ(mController->GetLookGoal()[0], 0.75f);
    // At the target, the creature looks ahead (-y turned by its orientation).
    mController->SetTarget(mController->GetPosition(), false, false);
    // Puts the look point back at the origin so that the step again starts from 0 and gives -0.15
    // x 5.
    mCreature.mLookPoint[0] = mCreature.mLookPoint[1] = mCreature.mLookPoint[2] = 0;
    mController->Update(0);
    EXPECT_FLOAT_EQ(mCreature.mLookPoint[1], -0.75f);
}

TEST_F(WalkControllerTest, GroundDelayAndHover)
{
    mController->SetGroundDelay(0.25f);
    // The arguments are the present hover, its goal and the rate per second.
    mController->SetHover(0.0f, 1.0f, 0.5f);
    mController->Update(200);
    EXPECT_FLOAT_EQ(mController->GetGroundDelay(), 0.05f);
    EXPECT_EQ(mCreature.mPosition[2], 0.0f); // still waiting
    mController->Update(200);
    EXPECT_FLOAT_EQ(mController->GetGroundDelay(), -0.15f);
    // The frame in which the delay ran out did not raise the hover. This one places the creature
    // with the old hover of 0 and then raises it by 0.5 x 1 s, so the creature trails the hover by
    // one frame.
    mController->Update(1000);
    EXPECT_FLOAT_EQ(mCreature.mPosition[2], 0.5f); // the floor, hover 0
    EXPECT_FLOAT_EQ(mController->GetHover(), 0.5f);
    Run(3, 1000);
    EXPECT_FLOAT_EQ(mController->GetHover(), 1.0f); // no overshoot
    EXPECT_FLOAT_EQ(mCreature.mPosition[2], 1.5f);
    mGround.mbPresent = false;
    // A height the controller never set, so that the 0 afterwards proves it was written again.
    mCreature.mPosition[2] = 7;
    mController->Update(16);
    EXPECT_EQ(mCreature.mPosition[2], 0.0f); // no ground: the controlled position as it is
}

TEST_F(WalkControllerTest, FollowModeAndFlags)
{
    mController->SetFollowMode(true);
    EXPECT_EQ(mCreature.mLookMode, 2);
    EXPECT_FLOAT_EQ(mController->GetLookTarget()[1], -1.5f);
    EXPECT_FLOAT_EQ(mController->GetLookTarget()[2], 0.5f);
    mController->SetFollowMode(false);
    EXPECT_EQ(mCreature.mLookMode, 1);
    EXPECT_EQ(mCreature.mLookPoint[1], -10.0f);
    EXPECT_EQ(mCreature.mLookPoint[2], 1.0f);

    mCreature.mFlagWord = 0x101;
    mController->SetCreatureFlag(1);
    // Sets bit 0x80 and leaves the rest of the word alone: 0x101 becomes 0x181, and clearing it
    // gives 0x101 back.
    EXPECT_EQ(mCreature.mFlagWord, 0x181u);
    EXPECT_EQ(mCreature.mControllerByte, 1);
    mController->SetCreatureFlag(0);
    EXPECT_EQ(mCreature.mFlagWord, 0x101u);

    EXPECT_TRUE(mController->IsBusy()); // the busy flag starts set
    mController->SetBusyFlag(0);
    EXPECT_FALSE(mController->IsBusy());
    mCreature.mbAction = true;
    // Either source is enough: the flag is now 0, and the creature's own action alone makes the
    // controller busy.
    EXPECT_TRUE(mController->IsBusy());
    mController->SetLastAnimation(0x55);
    EXPECT_TRUE(mController->IsLastAnimation(0x55));
    EXPECT_FALSE(mController->IsLastAnimation(0x56));
}

} // namespace
