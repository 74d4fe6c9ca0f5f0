// The move creature tool: the body slides in its symmetry plane within the model's bounds.

#include "editor/tools/spine/tests/SpineTestFixture.h"

#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/spine/MoveCreatureTool.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"

namespace {

class MoveCreatureToolTest : public SpineTest
{
protected:
    cMoveCreatureTool* Tool(EditorPointerRay ray = SideRay)
    {
        mTool = new cMoveCreatureTool;
        mTool->AddRef();
        mTool->Setup(mModel, mWorld, std::move(ray));
        return mTool;
    }
    ~MoveCreatureToolTest() override
    {
        if (mTool)
        {
            mTool->End();
            mTool->Release();
        }
    }
    // The vertebrae's box as the spine world measures it.
    PartBox SpineBox() const
    {
        PartBox box;
        for (cEditorRigblock* p = mWorld->GetHead(); p; p = cEditorRigblock::FindFlaggedChild(p))
        {
            PartBox b;
            mWorld->GetVertebraBounds(p->mScale, p->mPosition, p->mOrientation, p->mScale, b.mMin, b.mMax);
            box.Unite(b);
        }
        return box;
    }
    cMoveCreatureTool* mTool = nullptr;
};

TEST_F(MoveCreatureToolTest, FrontAndBackStopAtHalfTheModelSize)
{
    MakeWorld(4, 0.5f);
    cMoveCreatureTool* tool = Tool();
    EXPECT_NE(tool->Cast(cMoveCreatureTool::kKindId), nullptr);
    tool->MouseDown(kEditorButtonLeft, 0.0f, 1.0f, 0);
    EXPECT_TRUE(tool->MouseMove(40.0f, 1.0f, 0));
    EXPECT_NEAR(SpineBox().mMax[1], 2.0f, 1e-4f); // half of the size 4
    EXPECT_TRUE(tool->MouseMove(-40.0f, 1.0f, 0));
    EXPECT_NEAR(SpineBox().mMin[1], -2.0f, 1e-4f);
    for (cEditorRigblock* p : mModel->GetRigblocks())
        EXPECT_EQ(p->mPosition[0], 0.0f);
    EXPECT_TRUE(tool->HasChanged());
}

TEST_F(MoveCreatureToolTest, DownStopsOnTheFloorAndNeverPushesFurther)
{
    MakeWorld(3, 0.5f);
    cMoveCreatureTool* tool = Tool();
    tool->MouseDown(kEditorButtonLeft, 0.0f, 1.0f, 0);
    tool->MouseMove(0.0f, -40.0f, 0);
    EXPECT_NEAR(tool->GetBounds().mMin[2], -2.0f, 1e-4f);
    EXPECT_NEAR(SpineBox().mMin[2], -2.0f, 1e-4f);
    tool->OnMouseUp(kEditorButtonLeft, 0, -40, 0);
    tool->End();
    tool->Release();
    mTool = nullptr;

    // A part that already hangs below the floor: the body is not pushed further down.
    auto* low = new cEditorRigblock;
    low->AddRef();
    low->SetModel(mModel);
    mModel->AddRigblock(low);
    const float at[3] = {0, 0, -3.0f};
    low->SetPosition(at);
    mWorld->GetHead()->AddChild(low);
    low->Release();
    tool = Tool();
    tool->MouseDown(kEditorButtonLeft, 0.0f, 1.0f, 0);
    const float lowest = tool->GetBounds().mMin[2];
    ASSERT_LT(lowest, -2.0f);
    tool->MouseMove(0.0f, -10.0f, 0);
    EXPECT_NEAR(tool->GetBounds().mMin[2], lowest, 1e-4f);
    EXPECT_NEAR(low->mPosition[2], -3.0f, 1e-4f);
    // Upward it moves freely.
    tool->MouseMove(0.0f, 1.5f, 0);
    EXPECT_NEAR(low->mPosition[2], -2.5f, 1e-4f);
}

TEST_F(MoveCreatureToolTest, PressAndReleaseStillPostsTheEvent)
{
    RecordingMessageServer server({kMsgEditorEvent});
    MakeWorld(3, 0.5f);
    mModel->SetMirrorEdits(1);
    cMoveCreatureTool* tool = Tool();
    tool->MouseDown(kEditorButtonLeft, 0.0f, 1.0f, 0);
    EXPECT_EQ(mModel->GetMirrorEdits(), 0);
    EXPECT_FALSE(tool->OnMouseUp(kEditorButtonLeft, 0.0f, 1.0f, 0));
    EXPECT_EQ(mModel->GetMirrorEdits(), 1);
    EXPECT_FALSE(tool->HasChanged());
    server.Dispatch();
    ASSERT_EQ(server.mReceived.size(), 1u);
    EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetKind(), kEditorEventCreatureMoved);
    EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetPart(), nullptr);
    server.Clear();
}

TEST_F(MoveCreatureToolTest, CameraOnTheVerticalAxisFallsBackToTheHorizontalPlane)
{
    MakeWorld(2, 0.5f);
    // Straight above the origin, looking down and forward: no horizontal direction to face.
    cMoveCreatureTool* tool = Tool([](float, float, float o[3], float d[3]) {
        o[0] = 0;
        o[1] = 0;
        o[2] = 10;
        d[0] = 0;
        d[1] = 0.6f;
        d[2] = -0.8f;
        return true;
    });
    float p[3];
    tool->DragPlanePoint(0, 0, p);
    // The plane x = 0 holds the ray; the floor plane z = 0 meets it at t = 12.5.
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    EXPECT_FLOAT_EQ(p[1], 7.5f);
    EXPECT_FLOAT_EQ(p[2], 0.0f);
}

TEST_F(MoveCreatureToolTest, ObliqueCameraUsesTheTurnedPlane)
{
    MakeWorld(2, 0.5f);
    // Camera at (1, 4, 0): h = (-1, -4) / sqrt(17), e = 0.2425 < 0.5: n = (0.485, 0.515, 0)
    // (same signs); the ray along -y from there meets the plane through the origin at
    // t = n . (0 - O) / n . D = (-0.485 - 2.0599) / -0.515 = 4.9417.
    cMoveCreatureTool* tool = Tool([](float, float, float o[3], float d[3]) {
        o[0] = 1;
        o[1] = 4;
        o[2] = 0.5f;
        d[0] = 0;
        d[1] = -1;
        d[2] = 0;
        return true;
    });
    float p[3];
    tool->DragPlanePoint(0, 0, p);
    const float e = 1.0f / std::sqrt(17.0f);
    const float nx = 2 * e, ny = 1 - 2 * e;
    const float t = (-nx * 1 - ny * 4) / -ny;
    EXPECT_NEAR(p[1], 4 - t, 1e-4f);
    EXPECT_FLOAT_EQ(p[2], 0.5f);
}

} // namespace
