// The spine physics drag tool and the null tool.

#include "editor/tools/spine/tests/SpineTestFixture.h"

#include "editor/tools/NullTool.h"
#include "editor/tools/spine/SpinePhysicsDragTool.h"

namespace {

// The press and the release share one saved state. Pressing turns mirror edits off, raises the
// drag flag, wakes the world and makes the drag joint. Releasing takes the joint away, stops the
// world and restores the mirror setting.
TEST_F(SpineTest, PhysicsDragPressAndReleaseWithoutMoveChangesNothing)
{
    MakeWorld(3);
    // Set to 1 so that the press (0) and the restore at release (1) can be told apart.
    mModel->SetMirrorEdits(1);
    auto* tool = new cSpinePhysicsDragTool;
    tool->AddRef();
    tool->Setup(Chain()[1], 0, 0, 0, mWorld, mModel, SideRay);
    EXPECT_NE(tool->Cast(cSpinePhysicsDragTool::kKindId), nullptr);
    EXPECT_NE(tool->Cast(kEditorToolCastId), nullptr);
    EXPECT_FALSE(tool->MouseDown(kEditorButtonLeft, 0.1f, 1.0f, 0));
    EXPECT_EQ(mModel->GetMirrorEdits(), 0);
    EXPECT_EQ(mModel->GetSpineDragFlag(), 1);
    EXPECT_TRUE(mWorld->IsActive());
    ASSERT_NE(mWorld->GetDragJoint(), nullptr);
    EXPECT_FALSE(tool->OnMouseUp(kEditorButtonLeft, 0.1f, 1.0f, 0));
    EXPECT_FALSE(tool->HasChanged());
    EXPECT_EQ(mModel->GetMirrorEdits(), 1);
    EXPECT_FALSE(mWorld->IsActive());
    EXPECT_EQ(mWorld->GetDragJoint(), nullptr);
    tool->End();
    tool->Release();
}

TEST_F(SpineTest, PhysicsDragMoveHandsTheRayToTheWorld)
{
    MakeWorld(3);
    auto* tool = new cSpinePhysicsDragTool;
    tool->AddRef();
    // The 0.5 is the grab offset along the plane's first axis: SideRay turns screen x = 0 into 0,
    // and the joint target becomes 0 + 0.5.
    tool->Setup(Chain()[1], 0, 0.5f, 0, mWorld, mModel, SideRay);
    // Pressed at y = 1 and moved to -1.5, the pointer travels 2.5, more than the threshold.
    tool->MouseDown(kEditorButtonLeft, 0.0f, 1.0f, 0);
    // Beyond the drag threshold (2) of the press point.
    EXPECT_TRUE(tool->MouseMove(0.0f, -1.5f, 0));
    EXPECT_TRUE(tool->HasChanged());
    // The grab offset is added to the ray's origin.
    EXPECT_FLOAT_EQ(mWorld->GetDragJoint()->GetTarget().x, 0.5f);
    EXPECT_FLOAT_EQ(mWorld->GetDragJoint()->GetTarget().y, -1.5f);
    tool->OnMouseUp(kEditorButtonLeft, 0.0f, -1.5f, 0);
    tool->Release();

    auto* idle = new cSpinePhysicsDragTool;
    idle->AddRef();
    // Without Setup or a press there is no drag, so a move is answered with false.
    EXPECT_FALSE(idle->OnMouseMove(1, 1, 0));
    idle->Release();
}

TEST_F(SpineTest, NullToolAnswersTrueAndChangesNothing)
{
    MakeWorld(2);
    // The head's height before the gesture is compared exactly afterwards, as even a tiny shift
    // would count as a change.
    const float before = mWorld->GetHead()->mPosition[1];
    auto* tool = new cNullTool;
    tool->AddRef();
    EXPECT_TRUE(tool->MouseDown(kEditorButtonLeft, 3, 3, 0));
    EXPECT_TRUE(tool->MouseMove(30, 30, 0));
    tool->Update(16);
    EXPECT_TRUE(tool->OnMouseUp(kEditorButtonLeft, 30, 30, 0));
    EXPECT_FALSE(tool->HasChanged());
    EXPECT_EQ(tool->GetActivePart(), nullptr);
    EXPECT_TRUE(tool->GetTouchedParts().empty());
    EXPECT_EQ(mWorld->GetHead()->mPosition[1], before);
    EXPECT_EQ(tool->Cast(0x5FDE642Eu), nullptr);
    tool->End();
    tool->Release();
}

} // namespace
