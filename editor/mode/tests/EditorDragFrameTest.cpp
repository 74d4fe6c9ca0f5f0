// A part dragged out of the palette when the whole drag comes in one frame (a loaded machine):
// the press, every move and the release reach the tool that carries the part, in order, and
// the part stays where the release put it after a click on another part in the next frame.

#include "editor/mode/PaletteActivationMessage.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/FakeViewer.h"
#include "editor/mode/tests/support/ScriptedPickWorld.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockParts.h"
#include "editor/tools/EditorTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace editormodetest;

constexpr uint32_t kDropPart = 0xA2E50993u;

// A carrying tool that keeps what reaches it. As a placing tool does, it takes the part to the
// last point a move gave it when the button is let go, 100 pixels a unit of x and y; a part
// that no move reached stays where it was made, unplaced.
class cRecordingCarryTool final : public cEditorTool
{
public:
    cRecordingCarryTool(cEditorRigblock* part, std::vector<std::string>& log) : mpPart(part), mLog(log) {}

    bool OnMouseDown(int32_t, float x, float y, uint32_t) override
    {
        Note("down", x, y);
        return true;
    }
    bool OnMouseMove(float x, float y, uint32_t) override
    {
        Note("move", x, y);
        mTarget[0] = x / 100.0f;
        mTarget[1] = y / 100.0f;
        mbMoved = true;
        return true;
    }
    void Update(float) override { mLog.push_back("update"); }
    bool OnMouseUp(int32_t, float x, float y, uint32_t) override
    {
        Note("up", x, y);
        if (mbMoved && mpPart)
        {
            const float at[3] = {mTarget[0], mTarget[1], 0.0f};
            mpPart->SetPosition(at);
            mpPart->SetFlag(cEditorRigblock::kFlagHidden, false);
        }
        return true;
    }
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return {}; }
    void End() override {}

private:
    ~cRecordingCarryTool() override = default;
    void Note(const char* what, float x, float y)
    {
        mLog.push_back(std::string(what) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }

    cEditorRigblock* mpPart;
    std::vector<std::string>& mLog;
    float mTarget[2] = {0, 0};
    bool mbMoved = false;
};

struct DragFrame : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        manager->SetViewer(&viewer);
        cPropertyList* item = blocks.Part(0x100);
        PartsTest::SetKey(item, 0x3A3B9D21u, {0x101, 0, PartsTest::kBlockGroup});
        PartsTest::SetKey(item, 0x0F48EB09u, {0x102, 0, PartsTest::kBlockGroup});
        for (uint32_t block : {0x101u, 0x102u})
            PartsTest::SetBool(blocks.Part(block), 0xAFFF3A14u, true); // a body part
        blocks.Part(0x103);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        // Presses on the body go to the null tool, others move a part; the part dragged out of
        // the palette goes to the recording tool.
        mode->mSettings.mEnabledTools = {EditorToolKinds::kNull, EditorToolKinds::kMovePart};
        mode->SetMainModelWorld(&scripted.world);
        head = new cEditorRigblock;
        head->AddRef();
        ASSERT_TRUE(head->Setup(0x103, PartsTest::kBlockGroup, &scripted.world, nullptr, 1.0f, true, false, false));
        head->SetFlag(cEditorRigblock::kFlagHidden, false);
        head->SetFlag(20, true); // stays where it is put
        mode->GetModel()->AddRigblock(head);
        mode->mToolMaker = [this](const cEditorToolRequest& request) -> cEditorTool* {
            if (!request.mpPart || request.mpPart == head)
                return nullptr;
            auto* tool = new cRecordingCarryTool(request.mpPart, toolLog);
            tool->AddRef();
            return tool;
        };
    }
    void TearDown() override
    {
        mode->ClearPointerState();
        mode->mToolMaker = nullptr;
        mode->SetMainModelWorld(nullptr);
        if (head)
            head->Release();
        manager->SetModeById(kTrundleModeId);
        manager->SetViewer(nullptr);
        EditorModeFixture::TearDown();
    }
    // The palette's drag-out: the part item dropped while the button is down.
    void DropFromPalette()
    {
        auto* message = new cPaletteActivationMessage(int32_t(kDropPart), {0x100, 0, PartsTest::kBlockGroup}, nullptr);
        message->AddRef();
        EXPECT_TRUE(mode->HandleMessage(kMsgPaletteItemActivated, message));
        message->Release();
    }
    bool Holds(const cEditorRigblock* part) const
    {
        const auto& parts = mode->GetModel()->GetRigblocks();
        return std::find(parts.begin(), parts.end(), part) != parts.end();
    }

    PartsTest::FakeBlockParts blocks;
    cFakeViewer viewer;
    ScriptedWorld scripted;
    cEditorRigblock* head = nullptr;
    std::vector<std::string> toolLog;
};

// One frame's events, as the mode gets them: the press on the palette's cell, the moves out
// onto the creature with the palette's drop somewhere among them (or none of them, when the
// palette holds the pointer, and the drop with the pointer where it is), and the release; then, in
// the next frame, a plain click on the head, whose gesture ends with the removal of every part
// left unplaced. Before, the moves after the drop stopped at the mode while the button was
// held, and the move at the press point that follows a new part's press went no further than
// the tool's drag threshold: the part was let go where it was made, unplaced, and the click
// removed it; and a drop the palette held the pointer for made and pressed the part where the
// mode's last move had been, over the head, and not where the pointer was.
TEST_F(DragFrame, EveryMoveAndTheReleaseReachThePartsToolAndThePartStaysWhereItWasLetGo)
{
    struct Move
    {
        int32_t x, y;
    };
    struct Case
    {
        const char* mName;
        // The palette held the pointer: neither the press on its cell nor the moves came to
        // the mode, whose last move was over the head before the drag.
        bool mbPaletteHeldPointer;
        std::vector<Move> mBeforeDrop; // the pointer's moves before the palette's drop
        std::vector<Move> mAfterDrop;
        Move mRelease;
        std::vector<std::string> mTool; // what reaches the tool, in order
        float mX, mY;                   // where the part is let go: the last move / 100
    };
    const Case cases[] = {
        {"dropped on the way",
         false,
         {{90, 120}, {200, 180}},
         {{260, 190}, {330, 205}},
         {330, 205},
         {"down 200 180", "move 200 180", "update", "move 260 190", "move 330 205", "up 330 205"},
         3.30f,
         2.05f},
        {"dropped at the end",
         false,
         {{90, 120}, {200, 180}, {330, 205}},
         {},
         {330, 205},
         {"down 330 205", "move 330 205", "update", "up 330 205"},
         3.30f,
         2.05f},
        {"the palette held the pointer",
         true,
         {},
         {},
         {330, 205},
         {"down 330 205", "move 330 205", "update", "up 330 205"},
         3.30f,
         2.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        toolLog.clear();
        cEditorModel* model = mode->GetModel();
        const int32_t before = model->GetRigblockCount();

        mode->mbPointerKnown = false;
        if (c.mbPaletteHeldPointer)
        {
            mode->OnMouseMove(358, 200, 0);
            mode->mbButtonDown = true;
            mode->mbPointerKnown = true;
            mode->mPointer[0] = c.mRelease.x;
            mode->mPointer[1] = c.mRelease.y;
        }
        else
        {
            mode->OnMouseMove(60, 105, 0);
            mode->mbButtonDown = true;
            mode->OnMouseDown(kEditorButtonLeft, 60, 105, 0);
        }
        for (const Move& m : c.mBeforeDrop)
            mode->OnMouseMove(m.x, m.y, 0);
        DropFromPalette();
        mode->mbPointerKnown = false;
        ASSERT_EQ(model->GetRigblockCount(), before + 1);
        cEditorRigblock* added = model->GetRigblock(model->GetRigblockCount() - 1);
        added->AddRef();
        for (const Move& m : c.mAfterDrop)
            mode->OnMouseMove(m.x, m.y, 0);
        mode->mbButtonDown = false;
        mode->OnMouseUp(kEditorButtonLeft, c.mRelease.x, c.mRelease.y, 0);
        EXPECT_EQ(mode->GetCurrentTool(), nullptr);
        EXPECT_EQ(toolLog, c.mTool);

        // The next frame: a click on the head.
        mode->Update(0.5f, 0.5f);
        scripted.objects.clear();
        scripted.Add({EditorPickGroups::kParts}, head, 4);
        mode->SetHoverPart(head, -1);
        mode->mbButtonDown = true;
        mode->OnMouseDown(kEditorButtonLeft, 5, 5, 0);
        ASSERT_NE(mode->GetCurrentTool(), nullptr);
        mode->mbButtonDown = false;
        mode->OnMouseUp(kEditorButtonLeft, 5, 5, 0);
        EXPECT_EQ(mode->GetCurrentTool(), nullptr);
        scripted.objects.clear();

        EXPECT_TRUE(Holds(added));
        EXPECT_EQ(model->GetRigblockCount(), before + 1);
        EXPECT_FALSE(added->HasFlag(cEditorRigblock::kFlagHidden));
        EXPECT_NEAR(added->mPosition[0], c.mX, 1e-5f);
        EXPECT_NEAR(added->mPosition[1], c.mY, 1e-5f);
        added->Release();
    }
}

// The first button's moves over a tool still end a still click beyond 3 pixels, as the other
// buttons' do, now that they go on to the tool; the other buttons' moves are left to the camera.
TEST_F(DragFrame, AFirstButtonMoveOverAToolEndsTheStillClickBeyondThreePixelsAndTheOtherButtonsLeaveItToTheCamera)
{
    struct Case
    {
        int32_t mEvent;
        int32_t mMoveX;
        bool mbStill;
        bool mbToTool;
    };
    const Case cases[] = {{kEditorButtonLeft, 3, true, true},
                          {kEditorButtonLeft, 4, false, true},
                          {kEditorButtonRight, 4, false, false},
                          {kEditorButtonMiddle, 3, true, false}};
    cEditorRigblock* part = new cEditorRigblock;
    part->AddRef();
    for (const Case& c : cases)
    {
        toolLog.clear();
        auto* tool = new cRecordingCarryTool(part, toolLog);
        tool->AddRef();
        tool->SetDragThresholdEnabled(false);
        mode->mpCurrentTool = tool;
        mode->mLastMouseEvent = c.mEvent;
        mode->mPressX = 0;
        mode->mPressY = 0;
        mode->mbStillClick = 1;
        EXPECT_EQ(mode->OnMouseMove(c.mMoveX, 0, 0), c.mbToTool) << c.mEvent << " " << c.mMoveX;
        EXPECT_EQ(mode->IsStillClick(), c.mbStill) << c.mEvent << " " << c.mMoveX;
        EXPECT_EQ(toolLog.size(), c.mbToTool ? 1u : 0u) << c.mEvent << " " << c.mMoveX;
        mode->ReleaseCurrentTool();
    }
    part->Release();
}

} // namespace
