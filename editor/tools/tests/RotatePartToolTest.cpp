// The rotate tool's ring: the turn of a ray along the ring plane, the snap to the world
// directions (its faster rate, its time limit and its arming) and the handle picked again after a
// side change.

#include "editor/tools/RotatePartTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/IRotationHandle.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"
#include "editor/tools/tests/support/RecordingSoundSystem.h"

#include <gtest/gtest.h>

#include <deque>

#include <cmath>

namespace {

constexpr float kDegrees = 57.29578f;

// A ring about z starting along y, on the part.
class TestRing final : public IRotationHandle
{
public:
    explicit TestRing(cEditorRigblock* part, uint32_t id) : mpPart(part), mId(id) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    cEditorRigblock* GetPart() override { return mpPart; }
    bool IsRing() override { return true; }
    void GetRingStart(float out[3]) override { out[0] = 0, out[1] = 1, out[2] = 0; }
    void GetRingAxis(float out[3]) override { out[0] = 0, out[1] = 0, out[2] = 1; }
    uint32_t GetRingId() override { return mId; }
    void GetPosition(float out[3]) override { out[0] = out[1] = out[2] = 0; }
    void SetState(int32_t state) override { mState = state; }

    cEditorRigblock* mpPart;
    uint32_t mId;
    int32_t mRefs = 0;
    int32_t mState = 0;
};

class RotatePartToolTest : public ::testing::Test
{
protected:
    RotatePartToolTest()
    {
        mPart = mTree.Make();
        mTree.mModel->SetBoundsWidth(2.0f);
    }
    ~RotatePartToolTest() override
    {
        if (mTool)
        {
            mTool->End();
            mTool->Release();
        }
    }
    // Down through (x, y, 5), or along +y from (x, -5, y) when flat.
    cRotatePartTool* Press(TestRing& ring, float x, float y)
    {
        mTool = new cRotatePartTool(&mOps, [this](float sx, float sy, float o[3], float d[3]) {
            if (mbFlat)
                o[0] = sx, o[1] = -5, o[2] = sy, d[0] = 0, d[1] = 1, d[2] = 0;
            else
                o[0] = sx, o[1] = sy, o[2] = 5, d[0] = 0, d[1] = 0, d[2] = -1;
            return true;
        });
        mTool->AddRef();
        mTool->Setup(&ring, 0, 0, 0, 0, 0, 0);
        mTool->SetDragThresholdEnabled(false);
        EXPECT_FALSE(mTool->MouseDown(kEditorButtonLeft, x, y, 0));
        return mTool;
    }
    // Moves the pointer to the angle (degrees) around the ring from its start along y.
    void TurnTo(float degrees, float ms = 16.0f)
    {
        const float a = degrees / kDegrees;
        mTool->MouseMove(-std::sin(a), std::cos(a), 0);
        mTool->Update(ms);
    }

    // A ring the fixture keeps, so that it outlives the tool the fixture ends at teardown.
    TestRing& Ring(uint32_t id)
    {
        mRings.emplace_back(mPart, id);
        return mRings.back();
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    cEditorRigblock* mPart = nullptr;
    std::deque<TestRing> mRings;
    cRotatePartTool* mTool = nullptr;
    bool mbFlat = false;
};

TEST_F(RotatePartToolTest, ARayAlongTheRingPlaneStillTurnsByThePointersOffset)
{
    TestRing& ring = Ring(0);
    mbFlat = true;
    cRotatePartTool* tool = Press(ring, 0, 0);
    // Along +y past the pick point at x = 0.1: b = y x z = x, offset 0.1, x 5.0 / size 2 = 0.25.
    tool->MouseMove(0.1f, 0, 0);
    tool->Update(16);
    EXPECT_NEAR(tool->GetTargetAngle(), 0.25f * kDegrees, 1e-3f);
    // One step of 0.25 x 14 x 0.016.
    EXPECT_NEAR(tool->GetCurrentAngle(), 0.056f, 1e-5f);
    EXPECT_TRUE(tool->HasChanged());
}

TEST_F(RotatePartToolTest, SnappingNeedsArmingTurnsFasterAndStopsAfterItsTime)
{
    TestRing& ring = Ring(cRotatePartTool::kRingZ);
    cRotatePartTool* tool = Press(ring, 0, 1); // pressed on the ring's start
    TurnTo(2.0f); // starting on +Y: not armed yet, and it stays unarmed this near
    EXPECT_NEAR(tool->GetTargetAngle(), 2.0f, 1e-3f);
    EXPECT_FALSE(tool->IsSnapArmed());
    TurnTo(45.0f); // away from every direction by more than 0.1: armed
    EXPECT_TRUE(tool->IsSnapArmed());
    // Each frame covers the difference x rate x 0.016: first 2 degrees, then towards 45.
    const float first = 0.0349066f * 14.0f * 0.016f;
    const float current = first + (0.785398f - first) * 14.0f * 0.016f;
    EXPECT_NEAR(tool->GetCurrentAngle(), current, 1e-5f);
    TurnTo(2.0f); // within 0.05 of +Y: snapped onto 0 at the rate 35
    EXPECT_NEAR(tool->GetTargetAngle(), 0.0f, 1e-3f);
    EXPECT_NEAR(tool->GetCurrentAngle(), current * (1.0f - 35.0f * 0.016f), 1e-5f);
    EXPECT_NEAR(tool->GetSnapTime(), 0.016f, 1e-6f);
    TurnTo(2.0f, 700.0f);
    TurnTo(2.0f, 700.0f); // 1.416 s snapped
    EXPECT_GT(tool->GetSnapTime(), cRotatePartTool::kMaxSnapSeconds);
    TurnTo(2.0f);
    EXPECT_NEAR(tool->GetTargetAngle(), 2.0f, 1e-3f); // snapping is off for the gesture
    TurnTo(45.0f);
    TurnTo(2.0f);
    EXPECT_NEAR(tool->GetTargetAngle(), 2.0f, 1e-3f);
}

TEST_F(RotatePartToolTest, ARingOfAnotherIdNeverSnaps)
{
    TestRing& ring = Ring(0x12345678u);
    cRotatePartTool* tool = Press(ring, 0, 1);
    TurnTo(45.0f);
    TurnTo(2.0f);
    EXPECT_NEAR(tool->GetTargetAngle(), 2.0f, 1e-3f);
    EXPECT_EQ(tool->GetSnapTime(), 0.0f);
}

TEST_F(RotatePartToolTest, ASideChangePicksTheEquivalentHandle)
{
    struct Case
    {
        uint32_t mRing;
        int32_t mIndex;
    };
    const Case cases[] = {{cRotatePartTool::kRingZ, 2}, {cRotatePartTool::kRingY, 1}, {cRotatePartTool::kRingX, 0},
                          {0x12345678u, 0}};
    mTree.Mirror(true);
    const float at[3] = {0.5f, 0, 0};
    for (const Case& c : cases)
    {
        mPart->SetPosition(at);
        mPart->SetSide(-1); // stored on the other side: the first frame changes it
        TestRing ring(mPart, c.mRing);
        TestRing next(mPart, c.mRing);
        mOps.mpRotationHandle = &next;
        mOps.mRotationHandleAsked.clear();
        cRotatePartTool* tool = Press(ring, 0, 1);
        TurnTo(30.0f);
        ASSERT_EQ(mOps.mRotationHandleAsked.size(), 1u) << c.mRing;
        EXPECT_EQ(mOps.mRotationHandleAsked[0], c.mIndex) << c.mRing;
        EXPECT_EQ(next.mState, 2);
        EXPECT_EQ(tool->GetCurrentAngle(), 0.0f); // the drag begins again
        tool->End();
        tool->Release();
        mTool = nullptr;
    }
}

// The ball: a handle that is no ring, at a fixed position.
class TestBall final : public IRotationHandle
{
public:
    TestBall(cEditorRigblock* part, float x, float y, float z) : mpPart(part), mAt{x, y, z} {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    cEditorRigblock* GetPart() override { return mpPart; }
    bool IsRing() override { return false; }
    void GetRingStart(float out[3]) override { out[0] = out[1] = out[2] = 0; }
    void GetRingAxis(float out[3]) override { out[0] = out[1] = out[2] = 0; }
    uint32_t GetRingId() override { return 0; }
    void GetPosition(float out[3]) override { out[0] = mAt[0], out[1] = mAt[1], out[2] = mAt[2]; }
    void SetState(int32_t state) override { mState = state; }

    cEditorRigblock* mpPart;
    float mAt[3];
    int32_t mRefs = 0;
    int32_t mState = 0;
};

// The ball's turns, worked out by hand: the look rotation has the rows right = forward x up,
// forward = the negated drag direction, up = right x forward; the result is
// transpose(base) x look x transpose(saved user orientation), base taking (0, -1, 0) onto the
// part's free axis.
class RotateBallTest : public ::testing::Test
{
protected:
    ~RotateBallTest() override
    {
        if (mTool)
        {
            mTool->End();
            mTool->Release();
        }
    }
    // Presses the ball and runs one frame with the pointer ray from origin along direction.
    void Drag(TestBall& ball, std::initializer_list<float> origin, std::initializer_list<float> direction)
    {
        std::copy(origin.begin(), origin.end(), mOrigin);
        std::copy(direction.begin(), direction.end(), mDirection);
        mTool = new cRotatePartTool(&mOps, [this](float, float, float o[3], float d[3]) {
            std::copy(mOrigin, mOrigin + 3, o);
            std::copy(mDirection, mDirection + 3, d);
            return true;
        });
        mTool->AddRef();
        mTool->Setup(&ball, 0, 0, 0, 0, 0, 0);
        mTool->SetDragThresholdEnabled(false);
        mTool->MouseDown(kEditorButtonLeft, 0, 0, 0);
        mTool->MouseMove(1, 1, 0);
        mTool->Update(16);
    }
    void ExpectRows(const float (&rows)[9])
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(mPart->mOrientation[i], rows[i], 1e-5f) << i;
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    RecordingSound mSound;
    cEditorRigblock* mPart = mTree.Make();
    cRotatePartTool* mTool = nullptr;
    float mOrigin[3] = {0, 0, 0};
    float mDirection[3] = {0, 0, -1};
};

TEST_F(RotateBallTest, ThePartFacesWhereTheRayMeetsItsSphere)
{
    const float at[3] = {2, 0, 0};
    mPart->SetPosition(at);
    TestBall ball(mPart, 2, -1, 0); // radius 1
    mOps.mSoundText = "spin";
    // Along +y at height 0.6: the sphere is met at (2, -0.8, 0.6), d = (0, -0.8, 0.6).
    Drag(ball, {2, -5, 0.6f}, {0, 1, 0});
    ExpectRows({1, 0, 0, 0, 0.8f, -0.6f, 0, 0.6f, 0.8f});
    EXPECT_EQ(ball.mState, 2);
    // The amount: the angle between d and up (cos 0.6) over pi.
    ASSERT_FALSE(mSound.mSent.empty());
    const SentCommand& last = mSound.mSent.back();
    ASSERT_EQ(last.mParameters.size(), 4u);
    EXPECT_NEAR(last.mParameters[2].mFloat, 0.9272952f / 3.14159265f, 1e-5f);
    EXPECT_EQ(mSound.mSent[mSound.mSent.size() - 2].mText, "spin");
}

TEST_F(RotateBallTest, PastTheOutlineTheNearestPointOfTheSphereCounts)
{
    const float at[3] = {2, 0, 0};
    mPart->SetPosition(at);
    TestBall ball(mPart, 2, -1, 0);
    // Along +y at x = 4 misses; the plane y = 0 is met at (4, 0, 0), pulled in to (3, 0, 0).
    Drag(ball, {4, -5, 0}, {0, 1, 0});
    ExpectRows({0, 1, 0, -1, 0, 0, 0, 0, 1});
}

TEST_F(RotateBallTest, TheFreeAxisTurnsTheResult)
{
    const float at[3] = {2, 0, 0};
    mPart->SetPosition(at);
    TestBall ball(mPart, 2, -1, 0);
    mOps.mFreeAxis[0] = 3, mOps.mFreeAxis[1] = 0, mOps.mFreeAxis[2] = 0; // normalised to +x
    // Straight at the handle: the look rotation is the identity; base turns -y onto +x about z.
    Drag(ball, {2, -5, 0}, {0, 1, 0});
    ExpectRows({0, -1, 0, 1, 0, 0, 0, 0, 1});
}

TEST_F(RotateBallTest, OnTheSymmetryPlaneThePartTurnsWithinItsOwnXPlane)
{
    mTree.Mirror(true);
    mPart->SetSide(0);
    TestBall ball(mPart, 0, -1, 0);
    // The plane x = 0 is met at (0, -1, 1); d = (0, -1, 1) from (0, 0, 0).
    Drag(ball, {-5, -1, 1}, {1, 0, 0});
    EXPECT_EQ(mOps.Count("FlattenFreeAxis"), 1);
    const float h = 0.70710678f;
    ExpectRows({1, 0, 0, 0, h, -h, 0, h, h});
}

TEST_F(RotateBallTest, ARayAlongTheSymmetryPlaneTurnsNothing)
{
    mTree.Mirror(true);
    mPart->SetSide(0);
    TestBall ball(mPart, 0, -1, 0);
    Drag(ball, {-5, -1, 1}, {0, 1, 0});
    EXPECT_EQ(mOps.Count("MoveTo"), 0);
}

} // namespace
