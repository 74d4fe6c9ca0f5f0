/*
 * Tests the budget meter panel with fake windows, layouts and swatches. The fixture builds a
 * budget of six counters and a layout with a bar, an icon and a frame, then hands them to the
 * panel's Init. Hover notices reach the panel through the message server and mark whether a pulse
 * is wanted; Update, called with chosen milliseconds, starts the pulse, moves its time and shades
 * the icon. The tests read the outcome from what the fakes recorded, so the order of the Hover and
 * Update calls matters.
 */
#include "editor/ui/BudgetMeterPanel.h"

#include "editor/ui/EditorBudget.h"
#include "editor/ui/EditorCounterDisplay.h"
#include "editor/ui/PaletteItemHoverMessage.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeWindows.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EditorUITest;

namespace {

uint32_t White(double alpha)
{
    // lround rounds halves away from zero, so White(0.5) turns 127.5 into 128 and gives
    // 0x80FFFFFF.
    return uint32_t(std::lround(alpha * 255)) << 24 | 0xFFFFFFu;
}

class BudgetMeterPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBudget = new cEditorBudget;
        mBudget->AddRef();
        mBudget->Resize(6);
        for (uint32_t i = 0; i < 6; ++i)
            mBudget->SetCount(i, 10);
        cPropertyList* big = mManager.Make(0x70, 0x60);
        // Whether 6 goes over depends on counter 1's count: it does at 10, and the last test
        // raises the count to 20 to make the same 6 fit.
        SetInt32(big, 0x3C652302u, 6); // over counter 1: state 3
        mOver.mKey = {0x70, kListType, 0x60};
        mFits.mKey = {0x71, kListType, 0x60}; // no list: fits
        mBar = mLayouts.mLayout.Add(cBudgetMeterPanel::kBarWindow);
        // The bar is 100 wide from x = 10, so a fraction f puts its right edge at 10 + 100 x f.
        const float area[4] = {10, 20, 110, 30};
        mBar->SetArea(area);
        mIcon = mLayouts.mLayout.Add(cBudgetMeterPanel::kIconWindow);
        const float icon[4] = {200, 0, 240, 40};
        mIcon->SetArea(icon);
        mIcon->mHasValueDisplay = true;
        mFrame = mLayouts.mLayout.Add(cBudgetMeterPanel::kFrameWindow);
        mPanel = new cBudgetMeterPanel;
        mPanel->AddRef();
        ASSERT_TRUE(mPanel->Init(&mLayouts, &mParent, mBudget));
    }
    void TearDown() override
    {
        // Shutdown has to bear a second call: in ShutdownLetsGoOfEverything the test body has
        // already made the first.
        mPanel->Shutdown();
        mPanel->Release();
        mBudget->Release();
    }
    void Hover(IPaletteItemProcedure* procedure, uint32_t id)
    {
        auto* message = new cPaletteItemHoverMessage(procedure);
        // This reference keeps the message alive across Send, whatever the receivers add and
        // release. The tests check the panel right after, so delivery has to happen inside Send.
        message->AddRef();
        mServer->Send(id, message);
        message->Release();
    }
    sUIMessage HoverChange(IUIWindow* window)
    {
        sUIMessage message;
        message.mpWindow = window;
        message.mType = kUIMessageHoverChange;
        // The panel reacts to the value 1; the rollover test sets 0 to show that such a message is
        // ignored.
        message.mValue = 1;
        return message;
    }

    ListingPropertyManager mManager;
    ServerInPlace mServer;
    FakeLayouts mLayouts;
    FakeWindow mParent;
    FakeWindow* mBar = nullptr;
    FakeWindow* mIcon = nullptr;
    FakeWindow* mFrame = nullptr;
    Swatch mOver, mFits;
    cEditorBudget* mBudget = nullptr;
    cBudgetMeterPanel* mPanel = nullptr;
};

} // namespace

TEST_F(BudgetMeterPanelTest, InitLoadsTheLayoutAndAttachesToTheIcon)
{
    ASSERT_EQ(mLayouts.mLayout.mLoads.size(), 1u);
    EXPECT_EQ(mLayouts.mLayout.mLoads[0], (std::vector<uint32_t>{0x2793D3E9u, 0x0510A95Bu, 0x40464100u, 1, 0x05B598FAu}));
    EXPECT_EQ(mLayouts.mLayout.mParent, &mParent);
    EXPECT_EQ(mFrame->mFlags & 1, 1u);
    ASSERT_EQ(mIcon->mProcedures.size(), 1u);
    EXPECT_EQ(mIcon->mProcedures[0], mPanel);
    // One reference is the fake's own and one the panel's; Shutdown brings the count back to 1.
    EXPECT_EQ(mBar->mRefs, 2);
    EXPECT_EQ(mPanel->GetPulsePeriod(), 1000);
}

TEST_F(BudgetMeterPanelTest, ProgressFillsTheBarWithinItsArea)
{
    // Fractions are held to 0..1: 1.5 stops at 110, -1 stops at 10, and 0.25 gives 10 + 25 = 35.
    // Keep 0.25 last, since the icon's value after the loop is expected to be 25.
    const std::pair<float, float> cases[] = {{1.5f, 110}, {-1.0f, 10}, {0.25f, 35}};
    for (const auto& [fraction, right] : cases)
    {
        mPanel->SetProgress(fraction);
        EXPECT_EQ(mBar->mArea[0], 10);
        EXPECT_EQ(mBar->mArea[1], 20);
        EXPECT_EQ(mBar->mArea[2], right) << fraction;
        EXPECT_EQ(mBar->mArea[3], 30);
    }
    mPanel->Update(16);
    EXPECT_EQ(mIcon->mDisplayValues.back(), 25.0f); // progress x 100
}

TEST_F(BudgetMeterPanelTest, HoveringAnItemOverALimitPulses)
{
    Hover(&mFits, kMsgPaletteItemEntered);
    mPanel->Update(16);
    EXPECT_FALSE(mPanel->IsPulsing());
    Hover(&mOver, kMsgPaletteItemEntered);
    EXPECT_TRUE(mPanel->IsPulseWanted());
    // The shade comes from the pulse time before the step is added: it is worked out at 0, and
    // only then does the time become 250.
    mPanel->Update(250);
    EXPECT_TRUE(mPanel->IsPulsing());
    EXPECT_EQ(mIcon->mShadeColours.back(), White(1.0)); // |500 - 0| / 500
    mPanel->Update(250);
    EXPECT_EQ(mIcon->mShadeColours.back(), White(0.5)); // |500 - 250| / 500
    mPanel->Update(600);                                 // 500 -> 1100 passes 1000: wraps
    EXPECT_EQ(mPanel->GetPulseTime(), 100);
    // Leaving lets the period end in opaque white.
    Hover(&mOver, kMsgPaletteItemLeft);
    EXPECT_FALSE(mPanel->IsPulseWanted());
    // 100 + 500 = 600 is still inside the period of 1000, so the pulse runs on although it is no
    // longer wanted.
    mPanel->Update(500);
    EXPECT_TRUE(mPanel->IsPulsing());
    mPanel->Update(500); // 1100
    EXPECT_FALSE(mPanel->IsPulsing());
    EXPECT_EQ(mIcon->mShadeColours.back(), 0xFFFFFFFFu);
}

TEST_F(BudgetMeterPanelTest, AProcedureThatIsNoSwatchLeavesTheWish)
{
    Hover(&mOver, kMsgPaletteItemEntered);
    NotASwatch plain;
    Hover(&plain, kMsgPaletteItemEntered);
    EXPECT_TRUE(mPanel->IsPulseWanted());
}

TEST_F(BudgetMeterPanelTest, APeriodBelowTwoPulsesAsTwo)
{
    // The shade is divided by half the period, and the integer half of 1 would be 0; hence the
    // floor of 2.
    for (int32_t period : {1, 0, -5})
    {
        mPanel->SetPulsePeriod(period);
        EXPECT_EQ(mPanel->GetPulsePeriod(), 2);
    }
    Hover(&mOver, kMsgPaletteItemEntered);
    mPanel->Update(1); // h = 1: alpha |1 - 0| / 1
    EXPECT_EQ(mIcon->mShadeColours.back(), White(1.0));
    mPanel->Update(1);
    EXPECT_EQ(mIcon->mShadeColours.back(), White(0.0));
    mPanel->Update(1); // 3 passes 2: wraps to 1
    EXPECT_EQ(mPanel->GetPulseTime(), 1);
}

TEST_F(BudgetMeterPanelTest, TheRolloverOpensToTheLeftOfTheIcon)
{
    mLayouts.mRollover.mWidth = 150;
    EXPECT_FALSE(mPanel->HandleUIMessage(mIcon, HoverChange(mIcon)));
    FakeRollover& rollover = mLayouts.mRollover;
    EXPECT_EQ(rollover.mMode, 0x04D97710u);
    EXPECT_EQ(rollover.mFields.count(0x0331CC0Eu), 1u);
    EXPECT_EQ(rollover.mFields[0x04D97708u], u"");
    EXPECT_EQ(rollover.mFields.count(0x0331CC0Fu), 1u);
    ASSERT_EQ(rollover.mShown.size(), 4u);
    // The anchor is the centre of the icon's area: (200 + 240) / 2 = 220 and (0 + 40) / 2 = 20.
    EXPECT_EQ(rollover.mShown[0], 220.0f);
    EXPECT_EQ(rollover.mShown[1], 20.0f);
    EXPECT_FLOAT_EQ(rollover.mShown[2], -150.0f - 0.025f * 800); // -(width) - 20
    EXPECT_FLOAT_EQ(rollover.mShown[3], 0.033333335f * 600);
    // Another window hides it; other message types do nothing.
    EXPECT_FALSE(mPanel->HandleUIMessage(mBar, HoverChange(mBar)));
    EXPECT_EQ(rollover.mHides, 1);
    sUIMessage other = HoverChange(mBar);
    other.mValue = 0;
    mPanel->HandleUIMessage(mBar, other);
    EXPECT_EQ(rollover.mHides, 1);
}

TEST_F(BudgetMeterPanelTest, ShutdownLetsGoOfEverything)
{
    mPanel->Shutdown();
    EXPECT_EQ(mBar->mRefs, 1);
    EXPECT_EQ(mIcon->mRefs, 1);
    EXPECT_TRUE(mIcon->mProcedures.empty());
    EXPECT_EQ(mLayouts.mLayout.mUnloads, 1);
    EXPECT_EQ(mLayouts.mRollover.mUnloads, 1);
    Hover(&mOver, kMsgPaletteItemEntered); // no longer registered
    EXPECT_FALSE(mPanel->IsPulseWanted());
}

// The counter display and the meter listen for the same hover notice: each sees it, whichever
// was registered first.
TEST_F(BudgetMeterPanelTest, TheCounterDisplayAndTheMeterBothSeeAHover)
{
    // The display gets layouts of its own, so its window and loads do not mix with those of the
    // meter.
    FakeLayouts otherLayouts;
    otherLayouts.mLayout.Add(0x100);
    auto* display = new cEditorCounterDisplay;
    display->AddRef();
    ASSERT_TRUE(display->Init(&otherLayouts, {1, 2, 3}, mBudget, 0, &mParent, nullptr, 0x100, 0));
    cPropertyList* both = mManager.Make(0x72, 0x60);
    SetInt32(both, 0x3C652302u, 6); // over counter 1
    SetInt32(both, 0x02166464u, 50); // and short of currency
    mOver.mKey = {0x72, kListType, 0x60};
    mBudget->SetCount(1, 20); // fits counter 1; counter 0 is short: state 2
    Hover(&mOver, kMsgPaletteItemEntered);
    EXPECT_TRUE(display->IsRolloverLocked()); // the meter, registered first, let it go on
    EXPECT_FALSE(mPanel->IsPulseWanted());
    mPanel->Shutdown(); // registered again: now after the display
    mPanel->Init(&mLayouts, &mParent, mBudget);
    // With the count back at 10 the same item changes from state 2, which locks the display's
    // rollover, to state 3, which makes the meter pulse instead.
    mBudget->SetCount(1, 10); // over counter 1: state 3
    Hover(&mOver, kMsgPaletteItemEntered);
    EXPECT_TRUE(mPanel->IsPulseWanted()); // the display let it go on
    EXPECT_FALSE(display->IsRolloverLocked());
    Hover(&mOver, kMsgPaletteItemLeft);
    EXPECT_FALSE(display->IsRolloverLocked());
    display->Shutdown();
    display->Release();
}
