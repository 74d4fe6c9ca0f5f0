// The editor mode's status and message panels and its rollovers: the panels are made over the
// mode's own part budget when the edit starts (the status panel's layout named by the
// configuration, under the screen's window 0x0A57DCBC; the meter under window 0xF383C97D), show
// its counters as the part budget changes them, and go with the edit; the message rollover and
// the two sell-back rollovers load their layouts by name and start hidden.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/tools/PartBudget.h"
#include "editor/ui/BudgetMeterPanel.h"
#include "editor/ui/EditorCounterDisplay.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/MessageRollover.h"
#include "editor/ui/SellBackRollover.h"
#include "editor/ui/tests/FakeWindows.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;
using namespace EditorUITest;

constexpr uint32_t kStatusLayoutKey = 0x0B0353DDu;
constexpr uint32_t kStatusWindow = 0x0A57DCBCu;
constexpr uint32_t kMessageWindow = 0xF383C97Du;
constexpr uint32_t kLayoutType = 0x0510A95Bu;
constexpr uint32_t kLayoutGroup = 0x40464100u;
constexpr uint32_t kLayerWindow = 0x05B598FAu;
// FNV-1 of the lower-cased layout names (worked out with a short Python loop).
constexpr uint32_t kMessageRolloverName = 0x054DCD56u; // "rollovereditormessage"
constexpr uint32_t kSellBackRolloverName = 0x8104E4B0u; // "rollovereditorsellback"

struct EditorHelpersTest : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        mPreviousLayouts = EditorUINeighbours().mpLayouts;
        EditorUINeighbours().mpLayouts = &layouts;
        Config();
        mode->mbRealUI = true;
    }
    void TearDown() override
    {
        manager->SetModeById(kTrundleModeId);
        EditorUINeighbours().mpLayouts = mPreviousLayouts;
        EditorModeFixture::TearDown();
    }
    // The layout loads as (instance, type, group, visible, parent id).
    std::vector<std::vector<uint32_t>> Loads() const { return layouts.mLayout.mLoads; }

    FakeLayouts layouts;
    FakeWindow statusWindow, messageWindow;
    IUILayouts* mPreviousLayouts = nullptr;
};

TEST_F(EditorHelpersTest, ThePanelsAreMadeOverThePartBudgetAndShowItsCounts)
{
    SetKey(Config(), kStatusLayoutKey, 0x00C0FFEE, 0, 0);
    mode->mScreenWindows[kStatusWindow] = &statusWindow;
    mode->mScreenWindows[kMessageWindow] = &messageWindow;
    FakeWindow* count = layouts.mLayout.Add(0x100);
    layouts.mLayout.Add(cBudgetMeterPanel::kBarWindow);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));

    cEditorCounterDisplay* status = mode->GetStatusPanel();
    cBudgetMeterPanel* meter = mode->GetMessagePanel();
    ASSERT_NE(status, nullptr);
    ASSERT_NE(meter, nullptr);
    // The status layout: the configured instance in the layouts' type and group, under the
    // UI layer; the meter's own layout after it; the three rollovers' after those.
    const std::vector<std::vector<uint32_t>> expected = {
        {0x00C0FFEE, kLayoutType, kLayoutGroup, 1, kLayerWindow},
        {cBudgetMeterPanel::kLayoutInstance, kLayoutType, kLayoutGroup, 1, kLayerWindow},
        {kMessageRolloverName, kLayoutType, kLayoutGroup, 0, 0},
        {kSellBackRolloverName, kLayoutType, kLayoutGroup, 0, 0},
        {kSellBackRolloverName, kLayoutType, kLayoutGroup, 0, 0},
    };
    EXPECT_EQ(Loads(), expected);

    // The part budget's own notices reach the status panel: a counter it shows counts on to
    // the part budget's new value, one a frame for a change of 5.
    cPartBudget* budget = mode->GetBudget();
    ASSERT_NE(budget, nullptr);
    budget->SetCount(0, 0);
    ASSERT_TRUE(status->AddCounter(0x100, 0));
    budget->SetCount(0, 5);
    EXPECT_EQ(status->FindEntry(0)->mTarget, 5);
    for (int frame = 1; frame <= 5; ++frame)
        mode->UpdateEditorHelpers(16.0f);
    EXPECT_EQ(status->FindEntry(0)->mShown, 5);
    EXPECT_EQ(count->mCaption, u"5");
    // A notice from another source is not the part budget's: the panel reads the count again
    // only on the part budget's own notice (the cap lowers the count to 3 without one).
    budget->SetLimit(0, 3);
    budget->ClampToLimit(0);
    ASSERT_EQ(budget->GetCount(0), 3);
    SendCounterChanged(&messageWindow, 0);
    EXPECT_EQ(status->FindEntry(0)->mTarget, 5);
    budget->NotifyChanged(0);
    EXPECT_EQ(status->FindEntry(0)->mTarget, 3);

    // Both panels go with the edit.
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(mode->GetStatusPanel(), nullptr);
    EXPECT_EQ(mode->GetMessagePanel(), nullptr);
}

TEST_F(EditorHelpersTest, WithoutTheLayoutKeyTheStatusPanelLoadsNothing)
{
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_NE(mode->GetStatusPanel(), nullptr);
    ASSERT_NE(mode->GetMessagePanel(), nullptr);
    // Only the meter's layout and the rollovers' load.
    ASSERT_EQ(Loads().size(), 4u);
    EXPECT_EQ(Loads()[0][0], cBudgetMeterPanel::kLayoutInstance);
}

TEST_F(EditorHelpersTest, TheRolloversLoadTheirLayoutsAndStartHidden)
{
    FakeWindow* root = layouts.mLayout.Add(0);
    root->mFlags |= 1u;
    for (uint32_t id : {cSellBackRolloverBase::kFrame, cSellBackRolloverBase::kAltFrame, cSellBackRolloverBase::kCaption,
                        cSellBackRolloverBase::kCaption2, cSellBackRolloverBase::kPrice, cSellBackRolloverBase::kPrice2})
        layouts.mLayout.Add(id);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    ASSERT_NE(mode->GetMessageRollover(), nullptr);
    ASSERT_NE(mode->GetSellBackRollover(), nullptr);
    ASSERT_NE(mode->GetSellBackRolloverB(), nullptr);
    EXPECT_FALSE(mode->GetMessageRollover()->IsShown());
    EXPECT_FALSE(mode->GetSellBackRollover()->IsShown());
    EXPECT_FALSE(mode->GetSellBackRolloverB()->IsShown());
    EXPECT_EQ(root->mFlags & 1u, 0u);
    // A price shows the rollover.
    mode->GetSellBackRollover()->SetPrice(u"Claw", 40, true);
    EXPECT_TRUE(mode->GetSellBackRollover()->IsShown());
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(mode->GetMessageRollover(), nullptr);
}

} // namespace
