// The part drag tool's set-up and mouse handling: the chains it builds, the part it drags, the
// drag mode and scorer of each node kind, the free-drag plane and the release.

#include "editor/tools/PartDragTool.h"

#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"
#include "editor/tools/tests/support/RecordingRigblockChain.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets a test stand in for the per-frame move that changes the model.
class TestPartDragTool final : public cPartDragTool
{
public:
    using cPartDragTool::cPartDragTool;
    void MarkChanged() { mbChanged = true; }
};

class PartDragToolTest : public ::testing::Test
{
protected:
    PartDragToolTest()
    {
        mHip = mTree.Make({cEditorRigblock::kFlagSegment});
        mKnee = mTree.Make({cEditorRigblock::kFlagSegment});
        mFoot = mTree.Make();
        mHip->AddChild(mKnee);
        mKnee->AddChild(mFoot);
        const float hip[3] = {0.5f, 0, 1.0f}, knee[3] = {0.75f, 0.25f, 0.5f};
        mHip->SetPosition(hip);
        mKnee->SetPosition(knee);
        mTree.mModel->SetBoundsCeiling(2.0f);
        // Each chain: the part as its only node, of the kind the test chose.
        mOps.mBuildChain = [this](cEditorRigblock* part, bool) {
            mChains.push_back(std::make_unique<RecordingRigblockChain>());
            mChains.back()->Add(part, mKind);
            return mChains.back().get();
        };
    }
    ~PartDragToolTest() override { Drop(); }
    TestPartDragTool* Make(cEditorPartHandle* handle, cEditorRigblock* part, uint32_t modifiers = 0)
    {
        Drop();
        mTool = new TestPartDragTool(&mOps, nullptr, [this](float up[3]) {
            for (int i = 0; i < 3; ++i)
                up[i] = mUp[i];
            return true;
        });
        mTool->AddRef();
        mTool->Setup(handle, part, nullptr, 0.0f, 0.0f, 0.125f, modifiers);
        return mTool;
    }
    void Drop()
    {
        if (mTool)
        {
            mTool->End();
            mTool->Release();
        }
        mTool = nullptr;
    }
    // A size handle on the part (released by the fixture).
    cEditorPartHandle* Handle(cEditorRigblock* part)
    {
        auto* handle = new cEditorPartHandle;
        handle->AddRef();
        handle->Attach(part, false, 0, 0);
        mHandles.emplace_back(handle);
        return handle;
    }
    struct HandleRelease
    {
        void operator()(cEditorPartHandle* handle) const
        {
            handle->Detach();
            handle->Release();
        }
    };

    PartTestTree mTree;
    RecordingPartOperations mOps;
    std::vector<std::unique_ptr<RecordingRigblockChain>> mChains;
    std::vector<std::unique_ptr<cEditorPartHandle, HandleRelease>> mHandles;
    int32_t mKind = 0;
    float mUp[3] = {0, 0, 1};
    cEditorRigblock* mHip = nullptr;
    cEditorRigblock* mKnee = nullptr;
    cEditorRigblock* mFoot = nullptr;
    TestPartDragTool* mTool = nullptr;
};

TEST_F(PartDragToolTest, APressWithoutTwinOrHandleBuildsOnlyTheChain)
{
    TestPartDragTool* tool = Make(nullptr, mKnee);
    ASSERT_EQ(mOps.mChainsBuilt.size(), 1u);
    EXPECT_EQ(mOps.mChainsBuilt[0], std::make_pair(mKnee, false)); // the part is the root
    EXPECT_EQ(tool->GetChain(), mChains[0].get());
    EXPECT_EQ(tool->GetTwinChain(), nullptr);
    EXPECT_EQ(tool->GetParentTwinChain(), nullptr);
    EXPECT_EQ(mChains[0]->mRestPart, mKnee);
    EXPECT_EQ(tool->GetDragMode(), 6);
    EXPECT_EQ(tool->GetScorer(), nullptr);
    tool->End();
    EXPECT_EQ(tool->GetChain(), nullptr);
    EXPECT_EQ(mChains[0]->mCounts["Clear"], 1);
    EXPECT_EQ(mChains[0]->mCounts["Destroy"], 1);
}

TEST_F(PartDragToolTest, TheLimbBaseIsDraggedOnlyForTheBaseModifierAlone)
{
    struct Case
    {
        uint32_t mModifiers;
        bool mBase;
    };
    const Case cases[] = {{0, false}, {0x08, true}, {0x0A, false}, {0x02, false}, {0x28, true}};
    for (const Case& c : cases)
    {
        TestPartDragTool* tool = Make(nullptr, mKnee, c.mModifiers);
        EXPECT_EQ(tool->GetActivePart(), c.mBase ? mHip : mKnee) << c.mModifiers;
        // The offset moves by base - part: (0.5, 0, 1) - (0.75, 0.25, 0.5).
        const float expected[3] = {c.mBase ? -0.25f : 0.0f, c.mBase ? -0.25f : 0.0f, c.mBase ? 0.625f : 0.125f};
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(tool->GetGrabOffset()[i], expected[i]) << c.mModifiers << " " << i;
    }
    EXPECT_EQ(cPartDragTool::FindLimbBase(mHip), mHip); // its parent has neither flag
    EXPECT_EQ(cPartDragTool::FindLimbBase(mFoot), mHip);
}

TEST_F(PartDragToolTest, NodeKindsChooseTheModeAndScorer)
{
    struct Case
    {
        int32_t mKind;
        int32_t mMode;
        uint32_t mScorerKind; // 0: none
    };
    const Case cases[] = {{0, 0, 0},
                          {1, 1, cPlacementScorer1::kKind},
                          {2, 2, cPlacementScorer2::kKind},
                          {3, 3, cPlacementScorer3::kKind},
                          {4, 4, 0},
                          {5, 5, 0},
                          {6, 3, 0},
                          {-1, 3, 0}};
    cEditorPartHandle* handle = Handle(mKnee);
    for (const Case& c : cases)
    {
        mKind = c.mKind;
        TestPartDragTool* tool = Make(handle, nullptr);
        EXPECT_EQ(tool->GetActivePart(), mKnee);
        EXPECT_EQ(mOps.mChainsBuilt.back(), std::make_pair(mKnee, true)); // the limb's root is found
        EXPECT_EQ(tool->GetDragMode(), c.mMode) << c.mKind;
        if (c.mScorerKind)
        {
            ASSERT_NE(tool->GetScorer(), nullptr) << c.mKind;
            EXPECT_EQ(tool->GetScorer()->GetKind(), c.mScorerKind);
        }
        else
            EXPECT_EQ(tool->GetScorer(), nullptr) << c.mKind;
    }
    // Without a handle: mode 7 under a part with flag bit 7, 8 or 35, else 6.
    for (int bit : {7, 8, 35})
    {
        mHip->SetFlag(bit, true);
        EXPECT_EQ(Make(nullptr, mKnee)->GetDragMode(), 7) << bit;
        mHip->SetFlag(bit, false);
    }
}

TEST_F(PartDragToolTest, TwinChainsAreBuiltForTheTwinOrWithAHandleForTheParentsTwin)
{
    cEditorRigblock* twinHip = mTree.Make({cEditorRigblock::kFlagSegment});
    PartTestTree::Twin(mHip, twinHip);
    cEditorPartHandle* handle = Handle(mKnee);
    TestPartDragTool* tool = Make(handle, nullptr);
    ASSERT_EQ(mOps.mChainsBuilt.size(), 2u);
    EXPECT_EQ(mOps.mChainsBuilt[1], std::make_pair(twinHip, true));
    EXPECT_EQ(tool->GetParentTwinChain(), mChains[1].get());
    EXPECT_EQ(tool->GetTwinChain(), nullptr);

    // Without a handle the parent's twin is left alone.
    mOps.mChainsBuilt.clear();
    Make(nullptr, mKnee);
    EXPECT_EQ(mOps.mChainsBuilt.size(), 1u);

    // A part with its own twin: the twin's chain.
    mOps.mChainsBuilt.clear();
    cEditorRigblock* twinKnee = mTree.Make({cEditorRigblock::kFlagSegment});
    PartTestTree::Twin(mKnee, twinKnee);
    tool = Make(handle, nullptr);
    ASSERT_EQ(mOps.mChainsBuilt.size(), 2u);
    EXPECT_EQ(mOps.mChainsBuilt[1].first, twinKnee);
    EXPECT_NE(tool->GetTwinChain(), nullptr);
    EXPECT_EQ(mChains.back()->mRestPart, twinKnee);
}

TEST_F(PartDragToolTest, TheFreeDragPlaneTiltsWithTheCameraAndKeepsItsHeightInBounds)
{
    struct Case
    {
        float mUp[3];
        float mRootZ;
        float mLowest;
        float mNormal[3];
        float mPointZ;
    };
    // o = |up.z|; normal = o (0, 0, 1) + (o - 1) up; the height within [lowest, 0.95 x 2].
    const Case cases[] = {
        {{0, 0, 1}, 1.0f, -1e9f, {0, 0, 1}, 1.0f},
        {{0, 0.6f, 0.8f}, 1.0f, -1e9f, {0, -0.12f, 0.64f}, 1.0f},
        {{0, 0, 1}, 3.0f, -1e9f, {0, 0, 1}, 1.9f},
        {{0, 0, 1}, 0.1f, 0.5f, {0, 0, 1}, 0.5f},
    };
    for (const Case& c : cases)
    {
        std::copy(c.mUp, c.mUp + 3, mUp);
        const float at[3] = {0.5f, 0, c.mRootZ};
        mHip->SetPosition(at);
        TestPartDragTool* tool = Make(nullptr, mHip);
        mChains.back()->mLowest = c.mLowest;
        tool->MouseDown(kEditorButtonLeft, 4, 4, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(tool->GetPlaneNormal()[i], c.mNormal[i], 1e-6f) << c.mRootZ << " " << i;
        EXPECT_FLOAT_EQ(tool->GetPlanePoint()[2], c.mPointZ);
        EXPECT_EQ(mChains.back()->mCounts["RefreshTwinsExcept"], 1);
    }
}

TEST_F(PartDragToolTest, TheReleasePostsAnEventOnlyForAChangeWithAParentAtOneEnd)
{
    cEditorRigblock* body = mTree.Make();
    struct Case
    {
        bool mStartAttached;
        bool mEndAttached;
        bool mChanged;
        uint32_t mEvent;
    };
    const Case cases[] = {{true, true, false, 0},
                          {true, true, true, kEditorEventPartReattached},
                          {true, false, true, kEditorEventPartDetached},
                          {false, true, true, kEditorEventPartAttached},
                          {false, false, true, 0}};
    for (const Case& c : cases)
    {
        RecordingMessageServer server({kMsgEditorEvent});
        if (mHip->GetParent())
            mHip->GetParent()->RemoveChild(mHip);
        if (c.mStartAttached)
            body->AddChild(mHip);
        TestPartDragTool* tool = Make(nullptr, mHip);
        mChains.back()->mpAnchor = mKnee; // the event names the chain's anchor
        tool->MouseDown(kEditorButtonLeft, 4, 4, 0);
        if (mHip->GetParent() && !c.mEndAttached)
            mHip->GetParent()->RemoveChild(mHip);
        else if (!mHip->GetParent() && c.mEndAttached)
            body->AddChild(mHip);
        if (c.mChanged)
            tool->MarkChanged();
        tool->OnMouseUp(kEditorButtonLeft, 4, 4, 0);
        server.Dispatch();
        if (c.mEvent)
        {
            ASSERT_EQ(server.mReceived.size(), 1u);
            EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetKind(), c.mEvent);
            EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetPart(), mKnee);
        }
        else
            EXPECT_TRUE(server.mReceived.empty()) << c.mStartAttached << c.mEndAttached << c.mChanged;
        EXPECT_EQ(mChains.back()->mCounts["FinishParts"], 1);
        EXPECT_EQ(mChains.back()->mCounts["RefreshSides"], 1);
        EXPECT_EQ(mOps.mCalls.back(), "EndPartEdit");
    }
}

TEST_F(PartDragToolTest, CastAnswersItsKind)
{
    TestPartDragTool* tool = Make(nullptr, mKnee);
    EXPECT_EQ(tool->Cast(cPartDragTool::kKindId), tool);
    EXPECT_NE(tool->Cast(kEditorToolCastId), nullptr);
    EXPECT_TRUE(tool->GetTouchedParts().empty());
}

} // namespace
