// The part drag tool's frame: one run per pointer movement, the floor slide, the far-side
// reversal of the pointer ray, the key nudge, the scored path, the limit sound and the
// re-parenting of a pressed part.

#include "editor/tools/PartDragTool.h"

#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"
#include "editor/tools/tests/support/RecordingRigblockChain.h"
#include "editor/tools/tests/support/RecordingSoundSystem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PartDragUpdateTest : public ::testing::Test
{
protected:
    PartDragUpdateTest()
    {
        mHip = mTree.Make({cEditorRigblock::kFlagSegment});
        mKnee = mTree.Make({cEditorRigblock::kFlagSegment});
        mHip->AddChild(mKnee);
        const float hip[3] = {0.5f, 0, 1.0f}, knee[3] = {0.75f, 0.25f, 0.5f};
        mHip->SetPosition(hip);
        mKnee->SetPosition(knee);
        mTree.mModel->SetBoundsWidth(2.0f);
        mTree.mModel->SetBoundsCeiling(2.0f);
        mOps.mBuildChain = [this](cEditorRigblock* part, bool) {
            mChains.push_back(std::make_unique<RecordingRigblockChain>());
            mChains.back()->Add(part, mKind);
            return mChains.back().get();
        };
    }
    ~PartDragUpdateTest() override
    {
        if (mTool)
        {
            mTool->End();
            mTool->Release();
        }
        if (mHandle)
        {
            mHandle->Detach();
            mHandle->Release();
        }
    }
    // Pressed at (4, 4): with a handle of the node kind on the knee, or on the part itself.
    cPartDragTool* Press(cEditorRigblock* part, bool handle, float offsetZ = 0.125f)
    {
        if (handle)
        {
            mHandle = new cEditorPartHandle;
            mHandle->AddRef();
            mHandle->Attach(part, false, 0, 0);
        }
        mTool = new cPartDragTool(
            &mOps,
            [this](float, float, float origin[3], float direction[3]) {
                for (int i = 0; i < 3; ++i)
                    origin[i] = mOrigin[i], direction[i] = mDirection[i];
                return true;
            },
            nullptr);
        mTool->AddRef();
        mTool->SetKeySource([this](uint32_t key) { return key == mKey; });
        mTool->Setup(handle ? mHandle : nullptr, handle ? nullptr : part, nullptr, 0, 0, offsetZ, 0);
        mTool->MouseDown(kEditorButtonLeft, 4, 4, 0);
        return mTool;
    }
    RecordingRigblockChain& Chain() { return *mChains.front(); }
    void SetRay(float ox, float oy, float oz, float dx, float dy, float dz)
    {
        mOrigin[0] = ox, mOrigin[1] = oy, mOrigin[2] = oz;
        mDirection[0] = dx, mDirection[1] = dy, mDirection[2] = dz;
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    RecordingSound mSound;
    std::vector<std::unique_ptr<RecordingRigblockChain>> mChains;
    cEditorPartHandle* mHandle = nullptr;
    int32_t mKind = 0;
    uint32_t mKey = 0;
    float mOrigin[3] = {0.75f, 0.25f, 10.0f};
    float mDirection[3] = {0, 0, -1};
    cEditorRigblock* mHip = nullptr;
    cEditorRigblock* mKnee = nullptr;
    cPartDragTool* mTool = nullptr;
};

TEST_F(PartDragUpdateTest, TwoFramesWithoutPointerMovementRunTheBodyOnce)
{
    cPartDragTool* tool = Press(mKnee, true);
    tool->Update(16);
    EXPECT_EQ(Chain().mCounts["ResetTargets"], 0); // no move yet
    EXPECT_FALSE(tool->HasChanged());
    tool->MouseMove(10, 4, 0);
    tool->Update(16);
    tool->Update(16);
    EXPECT_EQ(Chain().mCounts["ResetTargets"], 1);
    EXPECT_TRUE(tool->HasChanged());
}

TEST_F(PartDragUpdateTest, TheFloorSlideFollowsTheRayDownAndIgnoresOneGoingUp)
{
    mOps.mGroundOffset[2] = 0.25f;
    cPartDragTool* tool = Press(mKnee, true);
    ASSERT_EQ(tool->GetDragMode(), 0);
    SetRay(1.0f, 0.5f, 2.0f, 0, 0.6f, 0.8f); // upwards: never reaches the floor
    tool->MouseMove(10, 4, 0);
    tool->Update(16);
    EXPECT_EQ(Chain().mCounts["ApplyToParts"], 0);
    EXPECT_EQ(mKnee->mPosition[1], 0.25f);

    // Down from (1, 0.5, 2.125) (the grab offset added) along (0, 0.6, -0.8): at height 0.25
    // after 1.875 / 0.8 = 2.34375, at y = 0.5 + 0.6 x 2.34375.
    SetRay(1.0f, 0.5f, 2.0f, 0, 0.6f, -0.8f);
    tool->MouseMove(20, 4, 0);
    tool->Update(16);
    EXPECT_EQ(Chain().mCounts["ApplyToParts"], 1);
    EXPECT_FLOAT_EQ(mKnee->mPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(mKnee->mPosition[1], 1.90625f);
    EXPECT_FLOAT_EQ(mKnee->mPosition[2], 0.25f);
}

TEST_F(PartDragUpdateTest, AFarSidePartIsPickedWithTheRayReversed)
{
    struct Case
    {
        float mPartX;
        float mOrigin[3];
        float mDirection[3];
        float mOffsetZ;
        bool mReversed;
    };
    const Case cases[] = {
        {-0.5f, {3, 0, 0}, {-1, 0, 0}, 0.125f, true},
        {-0.5f, {0, 0, 3}, {0, 0, -1}, 0.125f, true}, // an origin at x = 0 counts as positive
        {0.5f, {3, 0, 0}, {-1, 0, 0}, 0.125f, false}, // same side
        {-0.5f, {3, 0, 0}, {-1, 0, 0}, 0.1f, false},  // a grab of exactly 0.05 x 2
        {-0.5f, {0.5f, 3, 0}, {0, -1, 0}, 0.125f, false}, // looking along y
    };
    for (const Case& c : cases)
    {
        const float at[3] = {c.mPartX, 0, 1.0f};
        mHip->SetPosition(at);
        SetRay(c.mOrigin[0], c.mOrigin[1], c.mOrigin[2], c.mDirection[0], c.mDirection[1], c.mDirection[2]);
        cPartDragTool* tool = Press(mHip, false, c.mOffsetZ);
        ASSERT_EQ(tool->GetDragMode(), 6);
        tool->MouseMove(10, 4, 0);
        tool->Update(16);
        // Reversed: O + D x 2|O|, then -D; the grab offset is added after.
        const float length = std::sqrt(c.mOrigin[0] * c.mOrigin[0] + c.mOrigin[1] * c.mOrigin[1] +
                                       c.mOrigin[2] * c.mOrigin[2]);
        for (int i = 0; i < 3; ++i)
        {
            const float origin = c.mReversed ? c.mOrigin[i] + c.mDirection[i] * 2 * length : c.mOrigin[i];
            EXPECT_FLOAT_EQ(mOps.mRayOrigin[i], origin + (i == 2 ? c.mOffsetZ : 0.0f)) << c.mPartX << " " << i;
            EXPECT_FLOAT_EQ(mOps.mRayDirection[i], c.mReversed ? -c.mDirection[i] : c.mDirection[i]);
        }
        mTool->End();
        mTool->Release();
        mTool = nullptr;
    }
}

TEST_F(PartDragUpdateTest, HoldingWWhileMovingAHundredPixelsShiftsTheTargetOneAlongY)
{
    mKind = 1;
    mKey = 'W';
    cPartDragTool* tool = Press(mKnee, true);
    ASSERT_EQ(tool->GetDragMode(), 1);
    Chain().mbLimited = true; // a clamp would sound; the nudge does not ask it
    // 100 pixels right in two frames of 50.
    tool->MouseMove(54, 4, 0);
    tool->Update(16);
    tool->MouseMove(104, 4, 0);
    tool->Update(16);
    EXPECT_FLOAT_EQ(mKnee->mPosition[1], 1.25f);
    EXPECT_FLOAT_EQ(mKnee->mPosition[0], 0.75f);
    EXPECT_FLOAT_EQ(mKnee->mPosition[2], 0.5f);
    EXPECT_EQ(Chain().mCounts["ClampTargets"], 0);
    EXPECT_EQ(mSound.Played(cPartDragTool::kLimitSound), 0);
    EXPECT_EQ(mOps.Count("RayThroughPart"), 0);
}

TEST_F(PartDragUpdateTest, APathAcrossTheCentreLineScoresTheCrossingAndFourHundredPoints)
{
    mKind = 1;
    cPartDragTool* tool = Press(mKnee, true);
    cEditorChainNode* node = Chain().GetNode(mKnee);
    const float nearPoint[3] = {0.25f, 0, 1}, farPoint[3] = {-0.75f, 1, 1};
    EXPECT_EQ(tool->SamplePath(node, nearPoint, farPoint), 400);
    const auto& samples = tool->GetSamples();
    // The crossing: from the far point a quarter of the way ... x = -0.75 + t, t = 0.75.
    EXPECT_FLOAT_EQ(samples[0].mPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(samples[0].mPosition[1], 0.25f);
    EXPECT_FLOAT_EQ(samples[1].mPosition[0], -0.75f); // the regular samples: far to near
    EXPECT_FLOAT_EQ(samples[399].mPosition[0], 0.25f);
    EXPECT_NEAR(samples[200].mPosition[0], -0.75f + 199.0f / 398.0f, 1e-6f);

    const float sameSide[3] = {0.75f, 1, 1};
    EXPECT_EQ(tool->SamplePath(node, nearPoint, sameSide), 400);
    EXPECT_FLOAT_EQ(samples[0].mPosition[0], 0.75f);
    EXPECT_FLOAT_EQ(samples[399].mPosition[0], 0.25f);
    EXPECT_NEAR(samples[133].mPosition[0], 0.75f - 0.5f * 133.0f / 399.0f, 1e-6f);
    EXPECT_GE(tool->GetBestSampleIndex(), 0);
}

TEST_F(PartDragUpdateTest, TheLimitSoundPlaysOncePerContact)
{
    cPartDragTool* tool = Press(mKnee, true); // the floor slide
    const bool limited[] = {true, true, false, true};
    const int played[] = {1, 1, 1, 2};
    for (int i = 0; i < 4; ++i)
    {
        Chain().mbLimited = limited[i];
        tool->MouseMove(float(10 + i * 10), 4, 0);
        tool->Update(16);
        EXPECT_EQ(mSound.Played(cPartDragTool::kLimitSound), played[i]) << "frame " << i;
        EXPECT_EQ(tool->IsLimitSoundLatched(), limited[i]);
    }
}

TEST_F(PartDragUpdateTest, TheReparentModifierOverANearerPartReparentsOnce)
{
    RecordingMessageServer server({cPartDragTool::kMsgPartReparented});
    cEditorRigblock* other = mTree.Make();
    mOps.mpHitPart = other;
    mOps.mHit[2] = 0.5f;
    cPartDragTool* tool = Press(mHip, false);
    for (int i = 0; i < 3; ++i)
    {
        tool->MouseMove(float(10 + i * 10), 4, cPartDragTool::kModifierReparent);
        tool->Update(16);
    }
    EXPECT_EQ(mOps.mReattachedTo, std::vector<cEditorRigblock*>{other});
    EXPECT_EQ(mHip->GetParent(), other);
    ASSERT_EQ(server.mReceived.size(), 1u);
    EXPECT_EQ(server.Message<cPartDragValueMessage>(0)->mValue, 18u);
}

} // namespace
