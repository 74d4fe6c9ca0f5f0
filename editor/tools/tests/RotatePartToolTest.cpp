// The rotate tool's ring: the turn of a ray along the ring plane, the snap to the world
// directions (its faster rate, its time limit and its arming) and the handle picked again after a
// side change.

#include "editor/tools/RotatePartTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/IRotationHandle.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"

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

} // namespace
