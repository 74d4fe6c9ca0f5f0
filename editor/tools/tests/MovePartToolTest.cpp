// The move part tool: the glide towards the target, re-attachment over other parts, the
// symmetry snap sounds, the release events and the parent's display mode.

#include "editor/tools/MovePartTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"
#include "editor/tools/tests/support/RecordingSoundSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// FNV-1 (lower case) of "editor_sym_snap" and "editor_sym_unsnap", worked out by a short script.
constexpr uint32_t kSnapSound = 0x5AA050E9u;
constexpr uint32_t kUnsnapSound = 0x25BAF398u;

// Straight down through the screen point, from z = 10.
bool DownRay(float x, float y, float origin[3], float direction[3])
{
    origin[0] = x, origin[1] = y, origin[2] = 10.0f;
    direction[0] = 0, direction[1] = 0, direction[2] = -1.0f;
    return true;
}

class MovePartToolTest : public ::testing::Test
{
protected:
    MovePartToolTest()
    {
        mParent = mTree.Make();
        mOther = mTree.Make();
        mPart = mTree.Make();
        mChild = mTree.Make();
        mParent->AddChild(mPart);
        mPart->AddChild(mChild);
        mTree.mModel->SetBoundsWidth(3.0f);
    }
    ~MovePartToolTest() override
    {
        if (mTool)
            mTool->Release();
    }
    cMovePartTool* Press(bool setupFlag = false, float offsetZ = 0.0f)
    {
        mTool = new cMovePartTool(&mOps, DownRay);
        mTool->AddRef();
        mTool->Setup(mPart, 0, 0, offsetZ, setupFlag);
        mTool->MouseDown(kEditorButtonLeft, 0, 0, 0);
        return mTool;
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    RecordingSound mSound;
    cEditorRigblock* mParent = nullptr;
    cEditorRigblock* mOther = nullptr;
    cEditorRigblock* mPart = nullptr;
    cEditorRigblock* mChild = nullptr;
    cMovePartTool* mTool = nullptr;
};

TEST_F(MovePartToolTest, EachHundredMillisecondFrameCoversSixtyPercentOfTheRest)
{
    mOps.mbReattachMoves = false; // the part stays; its target is the hit point
    mOps.mpHitPart = mOther;
    mOps.mHit[0] = 1.0f;
    cMovePartTool* tool = Press();
    ASSERT_TRUE(tool->MouseMove(10, 0, 0));
    EXPECT_EQ(tool->GetTargetPosition()[0], 1.0f);
    // t = min(0.1, 0.05) x 12 = 0.6: 0.6, then 0.6 + 0.4 x 0.6 = 0.84; 16 ms: 0.84 + 0.16 x 0.192.
    const float expected[] = {0.6f, 0.84f, 0.87072f};
    const float frames[] = {100.0f, 100.0f, 16.0f};
    for (int i = 0; i < 3; ++i)
    {
        tool->Update(frames[i]);
        EXPECT_NEAR(mPart->mPosition[0], expected[i], 1e-5f) << "frame " << i;
    }
    ASSERT_FALSE(mOps.mMoves.empty());
    EXPECT_NEAR(mOps.mMoves[mOps.mMoves.size() - 3][0], 0.6f, 1e-5f); // the attached parts follow
    EXPECT_FALSE(mOps.mbFloorClamp);
}

TEST_F(MovePartToolTest, OverTheParentNothingChangesOverAnotherPartItReattachesAtOnce)
{
    const float at[3] = {0.5f, 0, 0};
    mPart->SetPosition(at);
    cMovePartTool* tool = Press(false, 0.25f);
    EXPECT_EQ(mOps.mAlsoIgnored.size(), 0u); // nothing asked yet
    mOps.mpHitPart = mParent;
    mOps.mHit[0] = 2.0f;
    tool->MouseMove(10, 0, 0);
    EXPECT_EQ(mOps.Count("ReattachPart"), 0);
    EXPECT_EQ(mPart->GetParent(), mParent);
    EXPECT_EQ(mPart->mPosition[0], 0.5f);
    EXPECT_EQ(mOps.mRayOrigin[2], 10.25f); // the grab offset is added to the ray's origin
    EXPECT_EQ(mOps.mIgnored, mPart);
    EXPECT_EQ(mOps.mAlsoIgnored, std::vector<cEditorRigblock*>{mChild});

    mOps.mpHitPart = mOther;
    mOps.mHit[0] = 2.0f;
    mOps.mHit[2] = 1.0f;
    tool->MouseMove(20, 0, 0);
    ASSERT_EQ(mOps.mReattachedTo, std::vector<cEditorRigblock*>{mOther});
    EXPECT_EQ(mPart->GetParent(), mOther);
    // The offset grows by the jump: start (0.5, 0, 0) minus the hit (2, 0, 1).
    EXPECT_FLOAT_EQ(tool->GetGrabOffset()[0], -1.5f);
    EXPECT_FLOAT_EQ(tool->GetGrabOffset()[2], 0.25f - 1.0f);
    tool->MouseMove(30, 0, 0); // over the new parent now
    EXPECT_EQ(mOps.Count("ReattachPart"), 1);
}

TEST_F(MovePartToolTest, SnapAndUnsnapSoundsPlayOnlyWhenTheAnswerChanges)
{
    // Answers: the press, then five moves over nothing.
    mOps.mSymmetryAnswers = {-1.0f, 0.5f, 0.3f, -1.0f, -1.0f, 0.2f};
    cMovePartTool* tool = Press();
    EXPECT_FALSE(tool->IsSnapped());
    const int snaps[] = {1, 1, 1, 1, 2};
    const int unsnaps[] = {0, 0, 1, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        tool->MouseMove(float(10 + i), 0, 0);
        EXPECT_EQ(mSound.Played(kSnapSound), snaps[i]) << "move " << i;
        EXPECT_EQ(mSound.Played(kUnsnapSound), unsnaps[i]) << "move " << i;
    }
    // The fit is offered with 0.667 of the model size first.
    EXPECT_FLOAT_EQ(mOps.mFloatingFactor, 3.0f * 0.667f);
    EXPECT_TRUE(mPart->IsFloating());
}

TEST_F(MovePartToolTest, ASnappedPressPlaysTheUnsnapSoundOnLeaving)
{
    mOps.mSymmetryAnswers = {0.5f, -1.0f};
    cMovePartTool* tool = Press();
    EXPECT_TRUE(tool->IsSnapped());
    tool->MouseMove(10, 0, 0);
    EXPECT_EQ(mSound.Played(kUnsnapSound), 1);
    EXPECT_EQ(mSound.Played(kSnapSound), 0);
}

TEST_F(MovePartToolTest, ACloseSymmetryAnswerPutsThePartAtTheTestPoint)
{
    struct Case
    {
        float mAnswer;
        bool mAtTestPoint;
    };
    const Case cases[] = {{-1.0f, true}, {0.005f, true}, {0.01f, true}, {0.5f, false}};
    for (const Case& c : cases)
    {
        const float at[3] = {0.4f, 1.0f, 0.0f};
        mPart->SetPosition(at);
        mOps = RecordingPartOperations{};
        mOps.mbSymmetryMovesPoint = true;
        mOps.mSymmetryPoint[1] = 0.3f;
        mOps.mSymmetryAnswers = {-1.0f, c.mAnswer};
        cMovePartTool* tool = Press();
        tool->MouseMove(10, 0, 0);
        EXPECT_EQ(mPart->mPosition[1], c.mAtTestPoint ? 0.3f : 1.0f) << c.mAnswer;
        EXPECT_EQ(mOps.Count("MoveAlongRay"), c.mAtTestPoint ? 0 : 1) << c.mAnswer;
        tool->Release();
        mTool = nullptr;
    }
}

TEST_F(MovePartToolTest, TheFitWithoutAModelUsesFour)
{
    cEditorRigblock* loose = mTree.Make();
    loose->SetModel(nullptr);
    mOps.mbPlaceFloating = true;
    mTool = new cMovePartTool(&mOps, DownRay);
    mTool->AddRef();
    mTool->Setup(loose, 0, 0, 0, false);
    mTool->MouseDown(kEditorButtonLeft, 0, 0, 0);
    mTool->MouseMove(10, 0, 0);
    EXPECT_EQ(mOps.mFloatingFactor, 4.0f);
    EXPECT_FALSE(loose->IsFloating()); // only parts of a model float
    EXPECT_EQ(mOps.Count("SymmetryTest"), 1); // the press only: the fit succeeded
}

TEST_F(MovePartToolTest, ReleaseEvents)
{
    struct Case
    {
        int mFlag;
        bool mSetupFlag;
        bool mMove;
        uint32_t mEvent; // 0: none
    };
    const Case cases[] = {
        {1, true, false, kEditorEventPartDetached},     {2, true, false, 0},
        {-1, true, false, kEditorEventPartAttached},    {-1, false, false, 0},
        {-1, false, true, kEditorEventPartReattached},  {1, false, true, kEditorEventPartDetached},
    };
    for (const Case& c : cases)
    {
        RecordingMessageServer server({kMsgEditorEvent});
        mPart->SetFlag(1, c.mFlag == 1);
        mPart->SetFlag(2, c.mFlag == 2);
        cMovePartTool* tool = Press(c.mSetupFlag);
        if (c.mMove)
            tool->MouseMove(10, 0, 0);
        EXPECT_TRUE(tool->OnMouseUp(kEditorButtonLeft, 10, 0, 0));
        server.Dispatch();
        if (c.mEvent == 0)
            EXPECT_TRUE(server.mReceived.empty()) << c.mFlag << c.mSetupFlag << c.mMove;
        else
        {
            ASSERT_EQ(server.mReceived.size(), 1u);
            auto* message = server.Message<cEditorEventMessage>(0);
            EXPECT_EQ(message->GetKind(), c.mEvent);
            EXPECT_EQ(message->GetPart(), mPart);
            EXPECT_EQ(message->GetModel(), mTree.mModel);
        }
        EXPECT_EQ(mOps.mCalls.back(), "EndPartEdit");
        tool->End();
        tool->Release();
        mTool = nullptr;
    }
}

TEST_F(MovePartToolTest, TheParentIsShadedDuringTheDragAndRestoredAfter)
{
    for (bool reattach : {false, true})
    {
        if (mPart->GetParent() != mParent)
        {
            mPart->GetParent()->RemoveChild(mPart);
            mParent->AddChild(mPart);
        }
        mParent->SetDisplayModeTree(5, true, true);
        mOther->SetDisplayModeTree(0, true, true);
        cMovePartTool* tool = Press();
        EXPECT_EQ(mParent->mDisplayMode, 2u);
        if (reattach)
        {
            mOps.mpHitPart = mOther;
            tool->MouseMove(10, 0, 0);
            ASSERT_EQ(mPart->GetParent(), mOther);
        }
        tool->OnMouseUp(kEditorButtonLeft, 10, 0, 0);
        EXPECT_EQ(mParent->mDisplayMode, 5u) << reattach;
        EXPECT_EQ(mOther->mDisplayMode, 0u) << reattach;
        tool->Release();
        mTool = nullptr;
        mOps.mpHitPart = nullptr;
    }
}

TEST_F(MovePartToolTest, ThePressCollectsTheAttachedPartsWithoutThePart)
{
    cEditorRigblock* grandchild = mTree.Make();
    mChild->AddChild(grandchild);
    cMovePartTool* tool = Press();
    const std::vector<cEditorRigblock*> expected{mChild, grandchild};
    EXPECT_EQ(tool->GetTouchedParts(), expected);
    EXPECT_EQ(mOps.mSnapshot, expected);
    EXPECT_EQ(mOps.Count("PrepareUnmirroredMove"), 1); // the model does not mirror edits
    EXPECT_EQ(tool->GetActivePart(), mPart);
    EXPECT_NE(tool->Cast(kEditorToolCastId), nullptr);
    EXPECT_EQ(tool->Cast(cMovePartTool::kKindId), nullptr);
}

} // namespace

namespace {

// Press, move and release within one frame (a fast flick, a loaded machine): no frame update
// came between to glide the part to its target, so the release takes it there itself, the
// attached parts along, and places it there before the edit ends. Before, the part was let go
// short of its target, where it had been pressed.
TEST_F(MovePartToolTest, AReleaseInTheFrameOfItsMoveLetsThePartGoAtItsTarget)
{
    mOps.mbReattachMoves = false; // the part stays; its target is the hit point
    mOps.mpHitPart = mOther;
    mOps.mHit[0] = 1.0f;
    cMovePartTool* tool = Press();
    ASSERT_TRUE(tool->MouseMove(10, 0, 0));
    EXPECT_EQ(mPart->mPosition[0], 0.0f);
    tool->OnMouseUp(kEditorButtonLeft, 10, 0, 0);
    EXPECT_EQ(mPart->mPosition[0], 1.0f);
    ASSERT_FALSE(mOps.mMoves.empty());
    EXPECT_EQ(mOps.mMoves.back()[0], 1.0f); // the attached parts follow
    const auto placed = std::find(mOps.mCalls.rbegin(), mOps.mCalls.rend(), "UpdatePlacement");
    const auto moved = std::find(mOps.mCalls.rbegin(), mOps.mCalls.rend(), "MoveAlongRay");
    EXPECT_LT(placed, moved); // placed after the last move
    EXPECT_EQ(mOps.mCalls.back(), "EndPartEdit");
}

} // namespace
