// The credits page's rows, automatic scrolling and wheel, and the controls-help page's areas.

#include "ui/windows/settings/tests/SettingsTestEnvironment.h"

#include "ui/controls/scrollbar/WinScrollbar.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/text/WinText.h"

#include <algorithm>

namespace {

using namespace SettingsTesting;

class CreditsAndHelp : public SettingsFixture
{
protected:
    // The credits list: (table, string) keys.
    void Credits(const std::vector<std::pair<uint32_t, uint32_t>>& entries)
    {
        // The string id goes first in the key and the table last, the reverse of the pairs passed
        // in.
        std::vector<Zo::ResourceKey> keys;
        for (const auto& [table, string] : entries)
            keys.push_back({string, 0, table});
        cPropertyList::SetArrayKey(&mProperties.List(cCreditsList::kInstance, cCreditsList::kGroup), cCreditsList::kEntries,
                                   uint32_t(keys.size()), keys.data());
    }
    // The widths of the row windows, in the order they were added.
    std::vector<float> RowWidths()
    {
        std::vector<float> widths;
        IWindow* container = mpScreen->Credits().GetContainer();
        for (auto it = container->ChildrenBegin(); it != container->ChildrenEnd(); ++it)
            widths.push_back((*it)->GetArea().Width());
        std::reverse(widths.begin(), widths.end()); // the newest child is in front
        return widths;
    }
    void Wheel(int32_t delta)
    {
        // The delta travels in slot 3, and the message goes straight to the page with its
        // container as the receiving window.
        WinMessage m = MakeMessage(kMsgMouseWheel);
        m.SetInt(3, delta);
        mpScreen->Credits().HandleUIMessage(mpScreen->Credits().GetContainer(), m);
    }
    void CreditsTick(uint64_t ms)
    {
        // The clock moves before the update is sent, so the page sees the full step when it
        // handles the message.
        mTime.mClock.AdvanceMilliseconds(ms);
        WinMessage m = MakeMessage(kMsgUpdate);
        mpScreen->Credits().HandleUIMessage(nullptr, m);
    }
};

// Entries are taken in pairs, left and right. String 1 is paired with table 1 and spans the row, 2
// and 3 share a row as two columns, and 4 has no partner and spans again. Two columns of 330 and a
// gap of 30 make up the 690.
TEST_F(CreditsAndHelp, RowsSpanTheWidthWhenTheRightEntryIsTableOneOrMissing)
{
    // The host is 720 wide: full rows 690, half columns 330.
    Credits({{0x77, 1}, {1, 0}, {0x77, 2}, {0x77, 3}, {0x77, 4}});
    Open();
    ASSERT_NE(mpScreen->Credits().GetContainer(), nullptr);
    EXPECT_EQ(RowWidths(), (std::vector<float>{690, 330, 330, 690}));
}

TEST_F(CreditsAndHelp, RowsAreAsHighAsTheirText)
{
    // Style 1 in the test font: lines 13 high. The blank tables' texts are one space: one line.
    Testing::cTextTestFonts fonts;
    // The typesetter and style must be in place before Open, because the rows are measured while
    // the page is built.
    mEnv.mManager.SetTextLayout(&fonts.mTypesetter);
    ZoText::GetStyleManager(true)->AddStyle(1, fonts.mStyle);
    // The three pairs give a full row, a two-column row and another full row, hence four windows
    // in three lines.
    Credits({{0, 1}, {1, 0}, {0, 2}, {0, 3}, {0, 4}, {1, 0}});
    Open();
    std::vector<WinRect> rows;
    IWindow* container = mpScreen->Credits().GetContainer();
    ASSERT_NE(container, nullptr);
    for (auto it = container->ChildrenBegin(); it != container->ChildrenEnd(); ++it)
        rows.push_back((*it)->GetArea());
    std::reverse(rows.begin(), rows.end());
    // Both are taken back before the size checks: the style manager is shared with other tests,
    // and the typesetter belongs to the local fonts object.
    ZoText::GetStyleManager(true)->RemoveStyle(1);
    mEnv.mManager.SetTextLayout(nullptr);
    // Rows start at 15 and 15 below the row above: 15, 43 (both columns) and 71.
    ASSERT_EQ(rows.size(), 4u);
    // Each top is the one above plus 13 of text and 15 of space: 15 + 28 = 43 and 43 + 28 = 71.
    // The two middle windows are columns of one row and share a top.
    const float tops[] = {15, 43, 43, 71};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FLOAT_EQ(rows[i].mTop, tops[i]) << i;
        EXPECT_FLOAT_EQ(rows[i].Height(), 13.0f) << i;
    }
    EXPECT_FLOAT_EQ(rows[0].Width(), 690.0f) << "the width stays";
}

TEST_F(CreditsAndHelp, GatedAndEnglishOnlyRowsAreLeftOut)
{
    // The gated and English-only tables stand on the left of their pairs, yet the ordinary entry
    // on the right goes with them: a row is dropped as a whole. Only the pair of string 3 and
    // table 1 is left.
    Credits({{cCreditsList::kGatedTable, 5}, {0x77, 1}, {cCreditsPanel::kEnglishOnlyTable, 1}, {0x77, 2}, {0x77, 3}, {1, 0}});
    Open();
    // Without the App property and the "en-us" locale only the last row stays.
    EXPECT_EQ(RowWidths(), (std::vector<float>{690}));
}

TEST_F(CreditsAndHelp, TextsOfTheBlankTablesAreOneSpace)
{
    cCreditsList list;
    Credits({{0, 7}, {1, 7}, {cCreditsList::kGatedTable, 0}});
    // The list is loaded directly, without a screen. All three entries are kept, the gated one
    // too, so leaving out gated rows is not done by Load.
    list.Load();
    ASSERT_EQ(list.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetText(i), u" ");
}

TEST_F(CreditsAndHelp, AutoScrollStartsThreeSecondsAfterTheLastInteraction)
{
    Open();
    cCreditsPanel& credits = mpScreen->Credits();
    // No credits are set up here, so the scroll range is given by hand.
    credits.SetMax(100);
    CreditsTick(2999);
    EXPECT_FALSE(credits.IsAutoScrolling());
    CreditsTick(1);
    EXPECT_TRUE(credits.IsAutoScrolling());
    // The wheel, a tab switch and a scroll-bar jump of more than 10 restart the wait.
    Wheel(-10);
    EXPECT_FALSE(credits.IsAutoScrolling());
    CreditsTick(2999);
    EXPECT_FALSE(credits.IsAutoScrolling());
    // By the next check 5998 ms have passed since the wheel, so the wait can still be running only
    // if the tab click restarted it.
    Click(Find(0x0473FF88));
    CreditsTick(2999);
    EXPECT_FALSE(credits.IsAutoScrolling());
    CreditsTick(1);
    EXPECT_TRUE(credits.IsAutoScrolling());
}

TEST_F(CreditsAndHelp, OnlyAScrollBarJumpOfMoreThanTenRestartsTheWait)
{
    // Enough rows that the frame scrolls.
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    for (uint32_t i = 0; i < 60; ++i)
        rows.push_back({0x77, i + 1});
    Credits(rows);
    Open();
    cCreditsPanel& credits = mpScreen->Credits();
    WinScrollbar* bar = credits.GetScrollBar();
    ASSERT_NE(bar, nullptr);
    // The maximum lies far above the tested values, so that it does not limit them.
    bar->SetMaximum(1000, false);
    bar->SetPageSize(10, false);
    // Each value is a jump from the one before: 0 to 10 is exactly 10 and keeps scrolling, 10 to
    // 21 is 11 and restarts the wait, and 21 to 11 is 10 backwards and keeps scrolling.
    struct Case
    {
        int32_t mValue;
        bool mRestarts;
    } cases[] = {{10, false}, {21, true}, {11, false}};
    for (const Case& c : cases) {
        CreditsTick(3000);
        ASSERT_TRUE(credits.IsAutoScrolling());
        bar->SetValue(c.mValue, true);
        // Position and target must agree at once: a scroll-bar move takes effect without gliding
        // there.
        EXPECT_FLOAT_EQ(credits.GetPosition(), float(c.mValue));
        EXPECT_FLOAT_EQ(credits.GetTarget(), float(c.mValue));
        EXPECT_EQ(!credits.IsAutoScrolling(), c.mRestarts) << c.mValue;
    }
}

TEST_F(CreditsAndHelp, TheWheelKeepsTheTargetWithinTheRange)
{
    Open();
    cCreditsPanel& credits = mpScreen->Credits();
    credits.SetMax(20);
    // A wheel unit moves the target by 0.8 against its sign, and the cases build on each other: 0
    // + 8 = 8, 8 + 80 is cut to 20, 20 - 4 = 16, and 16 - 80 is raised to 0.
    struct Case
    {
        int32_t mDelta;
        float mTarget;
    } cases[] = {{-10, 8.0f}, {-100, 20.0f}, {5, 16.0f}, {100, 0.0f}};
    for (const Case& c : cases) {
        Wheel(c.mDelta);
        EXPECT_FLOAT_EQ(credits.GetTarget(), c.mTarget) << c.mDelta;
    }
    // A range below 0 counts as 0.
    credits.SetMax(-5);
    // The target is already 0 from the last case; this turn would move it to 8 if the negative
    // range were not treated as empty.
    Wheel(-10);
    EXPECT_FLOAT_EQ(credits.GetTarget(), 0.0f);
}

TEST(ControlsHelpAreas, EachAreaLightsItsOverlays)
{
    using View = cControlsHelpPanel::AreaView;
    // Copying only the first mCount entries lets the comparisons check the number and order of the
    // overlays as well as their ids.
    auto overlays = [](const View& v) { return std::vector<uint32_t>(v.mOverlays, v.mOverlays + v.mCount); };
    // Outside the eleven: only 0x067A0AB3, no description.
    for (uint32_t other : {0x067A0A6Cu, 0x067A0A78u, 0u}) {
        // The first two values sit directly beside a span of eleven ids, 0x067A0A6D to 0x067A0A77,
        // so a range that is one too wide at either end shows up here.
        const View v = cControlsHelpPanel::ViewForArea(other, true, false);
        EXPECT_EQ(overlays(v), (std::vector<uint32_t>{0x067A0AB3}));
        EXPECT_EQ(v.mString, 0u);
    }
    // These two areas share one view, and the second argument alone swaps both its overlays and
    // its description.
    for (uint32_t area : {0x067A0A73u, 0x067A0A76u}) {
        const View on = cControlsHelpPanel::ViewForArea(area, true, false);
        EXPECT_EQ(overlays(on), (std::vector<uint32_t>{0x067A0AB5, 0x067A0ABA}));
        EXPECT_EQ(on.mString, 0x090A50A1u);
        const View off = cControlsHelpPanel::ViewForArea(area, false, false);
        EXPECT_EQ(overlays(off), (std::vector<uint32_t>{0x067A0AB4, 0x067A0ABC, 0x067A0AB6, 0x067A0ABB}));
        EXPECT_EQ(off.mString, 0x090A50A8u);
    }
    // With the second argument false, the third one still selects between two descriptions for
    // this area.
    EXPECT_EQ(cControlsHelpPanel::ViewForArea(0x067A0A74, false, true).mString, 0x090A50ABu);
    EXPECT_EQ(cControlsHelpPanel::ViewForArea(0x067A0A74, false, false).mString, 0x090A50A7u);
}

TEST_F(CreditsAndHelp, EnteringAnAreaShowsItsOverlaysOnly)
{
    Option(0x0679B833, 0, 1, 2);
    Open(0x01654C00);
    cControlsHelpPanel& help = mpScreen->ControlsHelp();
    EXPECT_TRUE(IsChecked(FindIn(help, cControlsHelpPanel::kPageBox)));
    auto enter = [&](uint32_t area) {
        IWindow* window = FindIn(help, area);
        WinMessage m = MakeMessage(kMsgFocusChanged, window);
        // Slot 3 holds a plain pointer, so the cast to Window settles which class's address is
        // stored. The page answers false even though it acts on the message.
        m.SetUInt(0, 1).SetPointer(3, static_cast<Window*>(window));
        EXPECT_FALSE(help.HandleUIMessage(window, m));
    };
    auto shown = [&]() {
        std::vector<uint32_t> ids;
        // The walk covers each id from first to last overlay, so all of them must exist in the
        // layout, and the result comes out in ascending id order.
        for (uint32_t id = cControlsHelpPanel::kFirstOverlay; id <= cControlsHelpPanel::kLastOverlay; ++id)
            if (FindIn(help, id)->GetFlags() & kWinVisible)
                ids.push_back(id);
        return ids;
    };
    enter(0x067A0A76);
    EXPECT_EQ(shown(), (std::vector<uint32_t>{0x067A0AB5, 0x067A0ABA, cControlsHelpPanel::kDescription}));
    // Leaving for a window that is no area.
    enter(cControlsHelpPanel::kPageBox);
    EXPECT_EQ(shown(), (std::vector<uint32_t>{0x067A0AB3}));
}

} // namespace
