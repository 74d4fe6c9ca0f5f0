/*
 * Drives the statistics display against a small tree of in-memory windows and checks the
 * rectangles, captions, colours and visibility it leaves there. The fixture builds the main rows
 * and the bonus panel, Init gives the bars their base widths, and Update then eases the shown
 * values towards a snapshot. The shown values, speeds and change bits belong to the fixture and
 * are edited in place by Update, so consecutive updates within a test build on each other. Preview
 * and hover act on the same row windows without going through the easing.
 */
#include "editor/mode/game/EditorStatisticsDisplay.h"

#include "editor/mode/game/tests/TreeWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Display = cEditorStatisticsDisplay;

using game_test::TreeWindow;

// An attribute that a test leaves out reads as value 0, maximum 0, no bonus and not a percentage,
// so each test sets just the entries it cares about.
class Snapshot final : public IStatSnapshot
{
public:
    float GetValue(uint32_t a) const override { return Get(mValues, a); }
    float GetMaximum(uint32_t a) const override { return Get(mMaxima, a); }
    float GetBonusSum(uint32_t a) const override { return Get(mBonus, a); }
    bool IsPercent(uint32_t a) const override { return mPercent.count(a) != 0; }
    static float Get(const std::map<uint32_t, float>& map, uint32_t a)
    {
        // A lookup with find keeps the const getters from adding entries, which operator[] would
        // do.
        const auto it = map.find(a);
        return it == map.end() ? 0.0f : it->second;
    }
    std::map<uint32_t, float> mValues, mMaxima, mBonus;
    std::set<uint32_t> mPercent;
};

// Bonus rows made as children of the panel, counted.
class RowFactory final : public IBonusRowFactory
{
public:
    // The row takes the requested id as its window id, which is how the tests find it again under
    // the bonus panel. The cast holds because the panel handed to the display is a TreeWindow.
    IUIWindow* CreateBonusRow(IUIWindow* panel, uint32_t id) override
    {
        ++mMade;
        TreeWindow* row = static_cast<TreeWindow*>(panel)->Add(id);
        row->Add(Display::kText);
        row->Add(Display::kBonusLabel);
        return row;
    }
    // Tells a row that was hidden and shown again from one that was created a second time.
    int32_t mMade = 0;
};

// One id has a real name and any other gives "ERROR", so a caption shows which label id the
// display asked for.
std::u16string Label(uint32_t id) { return id == 0x0A3C7F84 ? u"Strength" : u"ERROR"; }

class EditorStatisticsDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TreeWindow* main = mPanel.Add(Display::kMainPanel);
        for (const sStatRow& row : Display::kMainRows)
        {
            TreeWindow* window = main->Add(row.mWindow);
            // The background starts 2 left of the fill. Both keep their own left edge when
            // resized, so a base width of 50 ends the background at 58 and the fill at 60.
            window->Add(Display::kBarBackground, {8, 0, 300, 10});
            window->Add(Display::kBarFill, {10, 0, 110, 10}); // 100 wide
            window->Add(Display::kGainSegment);
            window->Add(Display::kLossSegment);
            window->Add(Display::kChangeDetail);
            window->Add(Display::kText);
            window->Add(Display::kTextAnchor, {0, 0, 0, 10});
        }
        mBonus = mPanel.Add(Display::kBonusPanel, {0, 0, 200, 900});
        mBonus->Add(Display::kOverflowMarker);
    }
    // Takes the position in kMainRows, not the attribute id: row 0 shows attribute 4. The lookups
    // rely on SetUp having added the window, since At gives null for an unknown id.
    TreeWindow* Row(int32_t row) { return mPanel.At(Display::kMainPanel)->At(Display::kMainRows[row].mWindow); }
    TreeWindow* Part(int32_t row, uint32_t id) { return Row(row)->At(id); }
    void Init(std::vector<float> maxima)
    {
        // Base fields in record order: attributes 4, 5, 0, 1, 2, 7, unused, 9, 10.
        const float base[9] = {50, 20, 30, 40, 10, 70, 0, 90, 25};
        mDisplay.InitStatBars(base, maxima);
    }

    TreeWindow mPanel;
    TreeWindow* mBonus = nullptr;
    RowFactory mRows;
    // Built before SetUp adds any window, so the constructor sees an empty panel and the rows can
    // be found only by later calls. It points at the two members above and therefore has to be
    // declared after them.
    Display mDisplay{&mPanel, &mRows, &Label};
    Snapshot mSnapshot;
    // Indexed by attribute id. The change bits pack 32 attributes to a word, so attribute 40 would
    // be bit 8 of word 1, and four words cover the 112 entries.
    float mShown[112] = {};
    float mSpeed[112] = {};
    uint32_t mChanged[4] = {};
};

TEST_F(EditorStatisticsDisplayTest, AShortMaximumArraySetsUpOnlyThatManyRows)
{
    Init({100, 0, 60});
    // 100 x 50/100 and 30/60; a maximum of 0 takes the fill's whole width.
    ASSERT_EQ(mDisplay.GetFullBaseWidths(), (std::vector<float>{50, 100, 50}));
    // The left edge 8 plus the full 100, the width taken when the maximum is 0.
    EXPECT_EQ(Part(1, Display::kBarBackground)->mArea[2], 108.0f);
    EXPECT_EQ(Part(0, Display::kTextAnchor)->mArea[2], 65.0f);                 // 10 + 50 + 5
    EXPECT_EQ(Part(0, Display::kBarBackground)->mArea[2], 58.0f);              // 8 + 50
    EXPECT_EQ(Part(2, Display::kBarBackground)->mArea[2], 58.0f);
    EXPECT_EQ(Part(3, Display::kBarBackground)->mArea[2], 300.0f); // not set up
    EXPECT_EQ(Part(7, Display::kTextAnchor)->mArea[2], 0.0f);
    EXPECT_TRUE(mPanel.Visible());
}

TEST_F(EditorStatisticsDisplayTest, TheRowsTakeTheirBaseFieldsInTableOrder)
{
    // With a fill 100 wide and each maximum at 100, a base width equals its base field. The eight
    // fields differ from one another, so a swapped pair of rows shows up as a wrong number.
    Init({100, 100, 100, 100, 100, 100, 100, 100});
    // Rows show attributes 4, 5, 0, 1, 2, 10, 7, 9: base fields 50, 20, 30, 40, 10, 25, 70, 90.
    const float expected[8] = {50, 20, 30, 40, 10, 25, 70, 90};
    ASSERT_EQ(mDisplay.GetFullBaseWidths().size(), 8u);
    for (int32_t row = 0; row < 8; ++row)
        EXPECT_FLOAT_EQ(mDisplay.GetFullBaseWidths()[size_t(row)], expected[row]) << row;
}

TEST_F(EditorStatisticsDisplayTest, ASlowRiseStillMovesOnePerUpdateAndAZeroMaximumDrawsTheFullWidth)
{
    Init({100, 100, 100, 100, 100, 100, 100, 100});
    const uint32_t a = 4; // row 0
    mChanged[0] = 1u << a;
    mShown[a] = 10.0f;
    // Slow enough that the minimum step of one decides: 10 goes to 11, then 12, and the last step
    // is cut to 0.5 so the value lands on 12.5 instead of passing it.
    mSpeed[a] = 0.1f;
    mSnapshot.mValues[a] = 12.5f;
    mSnapshot.mMaxima[a] = 50.0f;
    const float expected[] = {11.0f, 12.0f, 12.5f};
    for (float value : expected)
    {
        mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 0.5f);
        EXPECT_EQ(mShown[a], value);
    }
    // Arriving clears both the change bit and the speed. Any further movement needs the bit set
    // again, as the falling case below does.
    EXPECT_EQ(mChanged[0] & (1u << a), 0u);
    EXPECT_EQ(mSpeed[a], 0.0f);
    EXPECT_EQ(Part(0, Display::kText)->mCaption, u"12/50"); // "%.0f" rounds 12.5 to even
    // The fill's left edge plus a quarter of the row's base width of 50, which gives 22.5.
    EXPECT_EQ(Part(0, Display::kBarFill)->mArea[2], 10.0f + 12.5f / 50.0f * 50.0f);
    EXPECT_TRUE(Part(0, Display::kChangeDetail)->Visible());

    // Falling: at least one per update too.
    mChanged[0] = 1u << a;
    mSnapshot.mValues[a] = 12.0f;
    mSnapshot.mMaxima[a] = 0.0f;
    // The remaining distance is 0.5, less than the minimum step, so the value stops at 12 and does
    // not go on to 11.5.
    mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 0.5f);
    EXPECT_EQ(mShown[a], 12.0f);
    EXPECT_EQ(Part(0, Display::kBarFill)->mArea[2], 10.0f + 50.0f); // the full base width
    // No change bit: nothing moves.
    mSnapshot.mValues[a] = 40.0f;
    // Emptied first, so that an untouched caption can be told from one rewritten with the same
    // text.
    Part(0, Display::kText)->mCaption.clear();
    mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 0.5f);
    EXPECT_EQ(mShown[a], 12.0f);
    EXPECT_EQ(Part(0, Display::kText)->mCaption, u"");
}

TEST_F(EditorStatisticsDisplayTest, BonusRowsAreMadeOnceHiddenAtZeroAndStackedDownThePanel)
{
    const uint32_t first = Display::kBonusRows[0].mAttribute;  // 22, window 0x0A401D05
    const uint32_t second = Display::kBonusRows[1].mAttribute; // 24, window 0x0A401D07
    mSnapshot.mValues[second] = 30.0f;
    mSnapshot.mValues[first] = -3.0f; // eased to 0 or below: never shown
    // No change bit is set here: the bonus rows follow the snapshot's values by themselves. With
    // 1.0 as the last argument, 30 is reached from 0 in a single call.
    mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 1.0f);
    EXPECT_EQ(mRows.mMade, 1);
    EXPECT_EQ(mBonus->At(0x0A401D05), nullptr);
    TreeWindow* row = mBonus->At(0x0A401D07);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Visible());
    EXPECT_EQ(row->mCaption, u"");
    EXPECT_EQ(row->At(Display::kText)->mCaption, u"30");
    EXPECT_EQ(row->At(Display::kBonusLabel)->mCaption, u"ERROR");
    // Row 0 of the panel: left 6, top 16, bottom 31, right 10 inside the panel's 200.
    const float placed[4] = {6, 16, 190, 31};
    EXPECT_TRUE(std::equal(placed, placed + 4, row->mArea));

    // The first row comes in: it is made with its label and takes row 0; the other moves down.
    mSnapshot.mValues[first] = 5.0f;
    // Repeated because a right edge worked out from the row's previous one would shrink a little
    // with each update, which one call would not reveal.
    for (int i = 0; i < 3; ++i)
        mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 1.0f);
    EXPECT_EQ(mRows.mMade, 2);
    EXPECT_EQ(mBonus->At(0x0A401D05)->At(Display::kBonusLabel)->mCaption, u"Strength");
    // Rows are 15 high and 16 apart, so row 1 spans 16 + 16 = 32 to 47. The order follows the
    // table and not the order of arrival, which is why the older row is the one that moves.
    const float moved[4] = {6, 32, 190, 47}; // the right edge stays put update after update
    EXPECT_TRUE(std::equal(moved, moved + 4, row->mArea));

    // Gone to zero: hidden, and made again never.
    mSnapshot.mValues[second] = 0.0f;
    mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 1.0f);
    EXPECT_FALSE(row->Visible());
    mSnapshot.mValues[second] = 8.0f;
    mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 1.0f);
    EXPECT_TRUE(row->Visible());
    EXPECT_EQ(mRows.mMade, 2);
}

TEST_F(EditorStatisticsDisplayTest, BonusValuesEaseAndPercentagesShowAHundredTimes)
{
    const uint32_t a = Display::kBonusRows[1].mAttribute;
    mSnapshot.mValues[a] = 0.5f;
    mSnapshot.mPercent.insert(a); // 50
    // A step of 0.5 covers half of the remaining distance: 0 to 25, then 25 to 37.5.
    mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 0.2f); // step 0.5: 25
    EXPECT_EQ(mShown[a], 25.0f);
    mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 0.2f); // 37.5
    EXPECT_EQ(mShown[a], 37.5f);
    // Half of the remaining 0.5 would give 49.75. Being within 0.7 of the target, the value is set
    // to 50 instead, and the change bit set below is cleared with it.
    mShown[a] = 49.5f; // within 0.7: arrives
    mChanged[a / 32] = 1u << (a % 32);
    mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 0.2f);
    EXPECT_EQ(mShown[a], 50.0f);
    EXPECT_EQ(mChanged[a / 32], 0u);
}

TEST_F(EditorStatisticsDisplayTest, TheOverflowMarkerShowsPastFortyRows)
{
    // Rows whose window and attribute appear once in the table.
    std::map<uint32_t, int> windows, attributes;
    for (const sStatRow& row : Display::kBonusRows)
    {
        ++windows[row.mWindow];
        ++attributes[row.mAttribute];
    }
    // Rows sharing a window or an attribute would make the number of shown rows differ from the
    // number of values set, so the test keeps to the entries for which the two agree.
    std::vector<uint32_t> single;
    for (const sStatRow& row : Display::kBonusRows)
        if (windows[row.mWindow] == 1 && attributes[row.mAttribute] == 1)
            single.push_back(row.mAttribute);
    ASSERT_GE(single.size(), 41u);
    // The two sides of the limit. The second pass adds one row to the forty that are already
    // shown.
    for (size_t count : {40u, 41u})
    {
        for (size_t i = 0; i < single.size(); ++i)
            mSnapshot.mValues[single[i]] = i < count ? 7.0f : 0.0f;
        mDisplay.Update(mSnapshot, mShown, mSpeed, mChanged, 1.0f);
        EXPECT_EQ(mDisplay.GetShownBonusRows(), int32_t(count));
        EXPECT_EQ(mBonus->At(Display::kOverflowMarker)->Visible(), count == 41) << count;
    }
}

TEST_F(EditorStatisticsDisplayTest, PreviewDrawsAGainOrALossSegment)
{
    Init({100, 100, 100, 100, 100, 100, 100, 100}); // row 0: full base width 50
    Snapshot preview;
    mSnapshot.mMaxima[4] = 200.0f;
    mSnapshot.mValues[4] = 100.0f; // rn 0.5
    preview.mValues[4] = 150.0f;   // rp 0.75, a gain
    // The preview carries no maximum of its own, yet the text reads 150/200 and the ratios use
    // 200: the maximum comes from the current snapshot, the first argument.
    mDisplay.PreviewStats(mSnapshot, preview);
    EXPECT_TRUE(Part(0, Display::kChangeDetail)->Visible());
    EXPECT_TRUE(Part(0, Display::kGainSegment)->Visible());
    EXPECT_FALSE(Part(0, Display::kLossSegment)->Visible());
    EXPECT_EQ(Part(0, Display::kText)->mCaption, u"150/200");
    EXPECT_EQ(Part(0, Display::kText)->mColour, Display::kGainColour);
    // From L = 10 to 0.75 x 50 + 10 - 4 x 0.75 + 5 = 49.5.
    EXPECT_EQ(Part(0, Display::kGainSegment)->mArea[0], 10.0f);
    EXPECT_EQ(Part(0, Display::kGainSegment)->mArea[2], 49.5f);

    preview.mValues[4] = 60.0f; // rp 0.3, a loss
    mDisplay.PreviewStats(mSnapshot, preview);
    EXPECT_TRUE(Part(0, Display::kLossSegment)->Visible());
    // The gain segment is still visible from the call before, so the loss case has to hide it as
    // well as show its own.
    EXPECT_FALSE(Part(0, Display::kGainSegment)->Visible());
    EXPECT_EQ(Part(0, Display::kText)->mColour, Display::kLossColour);
    // From 0.3 x 50 + 10 - 5 = 20 to 0.5 x 50 + 10 - 4 + 3 x min(2.5 x 0.2, 1) + 1 = 33.5.
    EXPECT_FLOAT_EQ(Part(0, Display::kLossSegment)->mArea[0], 20.0f);
    EXPECT_FLOAT_EQ(Part(0, Display::kLossSegment)->mArea[2], 33.5f);

    preview.mValues[4] = 100.0f; // no change and no bonus: plain text, all hidden
    mDisplay.PreviewStats(mSnapshot, preview);
    EXPECT_FALSE(Part(0, Display::kChangeDetail)->Visible());
    EXPECT_FALSE(Part(0, Display::kLossSegment)->Visible());
    EXPECT_EQ(Part(0, Display::kText)->mColour, 0xFF000000u);
}

TEST_F(EditorStatisticsDisplayTest, HoverShowsEveryDetailInBlackAndRestoresTheColour)
{
    // The interface and colour have to be in place before Init, which reads the normal text
    // colour. Row 0 alone has them, and its colour is the one given back to each row when the
    // hover ends.
    Part(0, Display::kText)->mInterfaces.insert(Display::kTextColourInterface);
    Part(0, Display::kText)->mColour = 0xFF123456;
    Init({100, 100, 100, 100, 100, 100, 100, 100});
    EXPECT_EQ(mDisplay.GetTextColour(), 0xFF123456u);
    mDisplay.OnMainPanelHover(true);
    for (int32_t row = 0; row < Display::kMainRowCount; ++row)
    {
        EXPECT_TRUE(Part(row, Display::kChangeDetail)->Visible()) << row;
        EXPECT_EQ(Part(row, Display::kText)->mColour, 0xFF000000u) << row;
    }
    mDisplay.OnMainPanelHover(false);
    for (int32_t row = 0; row < Display::kMainRowCount; ++row)
    {
        EXPECT_FALSE(Part(row, Display::kChangeDetail)->Visible()) << row;
        EXPECT_EQ(Part(row, Display::kText)->mColour, 0xFF123456u) << row;
    }
}

} // namespace
