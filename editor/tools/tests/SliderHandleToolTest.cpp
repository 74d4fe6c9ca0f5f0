// The slider handle tool: the value along the handle, pinned at its ends, kept for a ray along
// the axis, and the release that commits without an event when nothing moved.

#include "editor/tools/SliderHandleTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/ISliderHandle.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/tests/support/RecordingPartOperations.h"
#include "editor/tools/tests/support/RecordingSoundSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A handle from (0, 0, 0) to (2, 0, 0) that keeps what it is told.
class TestSliderHandle final : public ISliderHandle
{
public:
    explicit TestSliderHandle(cEditorRigblock* part) : mpPart(part) {}
    // The count never deletes the handle: it is a plain member of the fixture, so a Release down
    // to zero must leave it alive.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    cEditorRigblock* GetPart() override { return mpPart; }
    float GetValue() override { return mValue; }
    // Start, end and direction must agree: they describe a line of length 2 along +x, and the
    // expected values divide the pointer's x by that length.
    void GetStart(float out[3]) override { out[0] = out[1] = out[2] = 0; }
    void GetEnd(float out[3]) override { out[0] = 2, out[1] = out[2] = 0; }
    void GetDirection(float out[3]) override { out[0] = 1, out[1] = out[2] = 0; }
    // The values pile up in order, but the flag keeps only what the latest call passed.
    void ApplyValue(float value, bool final) override { mApplied.push_back(value), mbFinal = final; }
    void Commit() override { ++mCommits; }
    const char* GetName() override { return "slider"; }
    ISliderHandle* GetTwinHandle() override { return nullptr; }
    void SetState(int32_t state) override { mState = state; }

    cEditorRigblock* mpPart;
    int32_t mRefs = 0;
    float mValue = 0.5f;
    std::vector<float> mApplied;
    bool mbFinal = false;
    int mCommits = 0;
    int32_t mState = 0;
};

class SliderHandleToolTest : public ::testing::Test
{
protected:
    // mHandle takes its part from mTree, so mTree has to stay declared before it: members are
    // built in declaration order.
    SliderHandleToolTest() : mHandle(mTree.Make()) {}
    ~SliderHandleToolTest() override
    {
        if (mTool)
            mTool->Release();
    }
    // Overwrites mTool with a new tool, so a test that presses again has to release the earlier
    // one and clear the pointer first.
    cSliderHandleTool* Press()
    {
        // The pointer's x becomes the ray's x, its y is ignored, and the direction is read from
        // mDirection on each call, so a test can turn the ray after the press.
        mTool = new cSliderHandleTool(&mOps, [this](float x, float, float o[3], float d[3]) {
            o[0] = x, o[1] = 0, o[2] = 5;
            for (int i = 0; i < 3; ++i)
                d[i] = mDirection[i];
            return true;
        });
        mTool->AddRef();
        mTool->Setup(&mHandle, 0, 0, 0);
        // The moves in these tests span only a few units, so the threshold is off to let them
        // count at once.
        mTool->SetDragThresholdEnabled(false);
        EXPECT_FALSE(mTool->MouseDown(kEditorButtonLeft, 0.5f, 0, 0));
        EXPECT_EQ(mHandle.mState, 2);
        return mTool;
    }

    PartTestTree mTree;
    RecordingPartOperations mOps;
    RecordingSound mSound;
    TestSliderHandle mHandle;
    cSliderHandleTool* mTool = nullptr;
    float mDirection[3] = {0, 0, -1};
};

TEST_F(SliderHandleToolTest, TheValueFollowsThePointerAndIsPinnedAtTheEnds)
{
    cSliderHandleTool* tool = Press();
    // The press keeps the handle's own 0.5; the pointer at x = 0.5 would give 0.5 / 2 = 0.25.
    EXPECT_EQ(tool->GetValue(), 0.5f);
    struct Step
    {
        float mX;
        float mValue;
    };
    // Straight down onto the handle's line: the value is x over the length 2.
    const Step steps[] = {{0.5f, 0.25f}, {-0.7f, 0.0f}, {1.5f, 0.75f}, {3.5f, 1.0f}};
    // Two steps leave the handle: -0.7 / 2 = -0.35 is pinned to 0 and 3.5 / 2 = 1.75 to 1.
    for (const Step& s : steps)
    {
        tool->MouseMove(s.mX, 0, 0);
        tool->Update(16);
        EXPECT_FLOAT_EQ(tool->GetValue(), s.mValue) << s.mX;
        EXPECT_FLOAT_EQ(mHandle.mApplied.back(), s.mValue);
    }
    // The value parameter 0xFDEDB725 of the manipulation sound, once for each new value.
    EXPECT_EQ(mSound.Count(0x03475376u, 0x034753A7u, 0xFDEDB725u), 4);
}

TEST_F(SliderHandleToolTest, ARayAlongTheAxisKeepsTheValue)
{
    cSliderHandleTool* tool = Press();
    tool->MouseMove(1.0f, 0, 0);
    tool->Update(16);
    ASSERT_FLOAT_EQ(tool->GetValue(), 0.5f);
    const size_t applied = mHandle.mApplied.size();
    // With the ray still pointing down, x = 1.8 would give 0.9, so an unchanged 0.5 shows that the
    // move was refused.
    mDirection[0] = 1, mDirection[2] = 0; // no plane holds the axis and faces this ray
    tool->MouseMove(1.8f, 0, 0);
    tool->Update(16);
    EXPECT_FLOAT_EQ(tool->GetValue(), 0.5f);
    // An equal count shows that the old value was not applied a second time either.
    EXPECT_EQ(mHandle.mApplied.size(), applied);
}

TEST_F(SliderHandleToolTest, AReleaseWithoutAMovePostsNothingButCommits)
{
    for (bool move : {false, true})
    {
        RecordingMessageServer server({kMsgEditorEvent});
        // The handle outlives both rounds, while the server and the tool are new in each.
        mHandle.mCommits = 0;
        cSliderHandleTool* tool = Press();
        if (move)
        {
            // This gives 1 / 2 = 0.5, the value the handle reported at the start, yet an event is
            // expected: the move counts, not a different value.
            tool->MouseMove(1.0f, 0, 0);
            tool->Update(16);
        }
        EXPECT_TRUE(tool->OnMouseUp(kEditorButtonLeft, 0.5f, 0, 0));
        server.Dispatch();
        EXPECT_EQ(server.mReceived.size(), move ? 1u : 0u);
        if (move) {
            EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetKind(), cSliderHandleTool::kEventSliderChanged);
        }
        EXPECT_EQ(mHandle.mCommits, 1);
        // The flag starts out false, so in the round without a move it is true only if a final
        // value was applied anyway.
        EXPECT_TRUE(mHandle.mbFinal);
        EXPECT_EQ(mHandle.mState, 3);
        tool->Release();
        // Cleared so that the fixture's destructor does not release the tool a second time.
        mTool = nullptr;
    }
}

} // namespace
