// The editor mode's name panel: made on the editor screen's window 0x272EB68E when the edit
// starts, it shows the adopted model's name and description and gives an edited name and
// description back to the model through the mode's naming operations; it goes with the edit.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/EditorModel.h"
#include "editor/ui/EditorNameBox.h"
#include "editor/ui/tests/FakeWindows.h"
#include "web/telemetry/TelemetryRecorder.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;
using namespace EditorUITest;

struct EditorNamePanelTest : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        // The screen's window holds the panel's frame (the same id), its label, its text edit
        // and its description field.
        panel.mChildren[cEditorNameBox::kFrame] = &frame;
        panel.mChildren[cEditorNameBox::kLabel] = &label;
        panel.mChildren[cEditorNameBox::kTextEdit] = &edit;
        panel.mChildren[cEditorNameBox::kSecondText] = &second;
        Config();
        mode->mbRealUI = true;
    }
    // A test stopped early may leave the editor with the recorder still in the slot: the
    // fixture's end runs while the recorder lives, then empties the slot.
    void TearDown() override
    {
        EditorModeFixture::TearDown();
        TelemetryRecorderSlot() = nullptr;
    }

    FakeWindow panel, frame, label, edit, second;
    cTelemetryRecorder telemetry{42};
};

TEST_F(EditorNamePanelTest, ThePanelShowsTheModelsNameAndGivesAnEditedOneBack)
{
    // Without the screen's window there is no panel.
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    EXPECT_EQ(mode->GetNamePanel(), nullptr);
    manager->SetModeById(kTrundleModeId);

    mode->mScreenWindows[cEditorNameBox::kFrame] = &panel;
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    cEditorNameBox* box = mode->GetNamePanel();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(frame.mProcedures.size(), 1u) << "the frame takes the box's presses";

    auto* model = new cEditorModel;
    model->AddRef();
    model->SetName(u"Grubble");
    model->SetDescription(u"Walks on two legs");
    mode->SetModel(model);
    model->Release();
    EXPECT_EQ(label.mCaption, u"Grubble");
    EXPECT_EQ(second.mCaption, u"Walks on two legs");

    // An edit ends with the trimmed name and the description given to the model.
    box->SetEditing(true);
    edit.mCaption = u"  Snorvel ";
    second.mCaption = u"Hops";
    box->SetEditing(false);
    EXPECT_EQ(std::u16string(mode->GetModelName()), u"Snorvel");
    EXPECT_EQ(std::u16string(mode->GetModelDescription()), u"Hops");
    EXPECT_EQ(label.mCaption, u"Snorvel");

    // The panel goes with the edit and takes its procedure off the frame.
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(mode->GetNamePanel(), nullptr);
    EXPECT_TRUE(frame.mProcedures.empty());
}

TEST_F(EditorNamePanelTest, ThePreviewSubModeHidesThePanelUntilItIsLeft)
{
    mode->mScreenWindows[cEditorNameBox::kFrame] = &panel;
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_NE(mode->GetNamePanel(), nullptr);
    panel.mFlags |= cEditorNameBox::kWindowFlagVisible;
    // Painting keeps it; the preview shows the creature without it.
    ASSERT_TRUE(mode->SetSubMode(1, false));
    EXPECT_TRUE(panel.mFlags & cEditorNameBox::kWindowFlagVisible);
    ASSERT_TRUE(mode->SetSubMode(2, false));
    EXPECT_FALSE(panel.mFlags & cEditorNameBox::kWindowFlagVisible);
    // Leaving the preview for either other sub-mode brings it back, so the creation can be named.
    for (int32_t next : {0, 1})
    {
        ASSERT_TRUE(mode->SetSubMode(next, false));
        EXPECT_TRUE(panel.mFlags & cEditorNameBox::kWindowFlagVisible) << "back to " << next;
        ASSERT_TRUE(mode->SetSubMode(2, false));
        EXPECT_FALSE(panel.mFlags & cEditorNameBox::kWindowFlagVisible);
    }
    manager->SetModeById(kTrundleModeId);
}

TEST_F(EditorNamePanelTest, EnteringAndLeavingThePreviewEachLeaveARecord)
{
    TelemetryRecorderSlot() = &telemetry;
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    const size_t before = telemetry.GetHeldCount();
    ASSERT_TRUE(mode->SetSubMode(1, false));
    EXPECT_EQ(telemetry.GetHeldCount(), before) << "build to paint records nothing";
    ASSERT_TRUE(mode->SetSubMode(2, false));
    EXPECT_EQ(telemetry.GetHeldCount(), before + 1) << "the preview's start";
    ASSERT_TRUE(mode->SetSubMode(0, false));
    EXPECT_EQ(telemetry.GetHeldCount(), before + 2) << "the preview's end";
    manager->SetModeById(kTrundleModeId);
}

} // namespace
