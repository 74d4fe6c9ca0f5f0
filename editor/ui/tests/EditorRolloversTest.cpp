// The editor's rollovers: the sell-back rollovers' caption, price, colours and frames and the
// message rollover's fitted text.

#include "editor/ui/MessageRollover.h"
#include "editor/ui/SellBackRollover.h"

#include "editor/ui/tests/FakeWindows.h"

#include <gtest/gtest.h>

#include <array>

using namespace EditorUITest;

namespace {

using Area = std::array<float, 4>;
// Copies the four edges into a std::array, because a raw float[4] would compare by address, so one
// EXPECT_EQ covers left, top, right and bottom together.
Area AreaOf(const FakeWindow* window) { return {window->mArea[0], window->mArea[1], window->mArea[2], window->mArea[3]}; }
// Bit 1 of the window flags is the shown bit.
bool Visible(const FakeWindow* window) { return (window->mFlags & 1) != 0; }

// Offers a layout holding the seven windows a sell-back rollover fills or resizes. One FakeLayouts
// serves the whole test, so its records of loads and parents add up across rollovers and have to
// be read as running totals.
class SellBackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeLayout& layout = mLayouts.mLayout;
        for (const uint32_t id : {cSellBackRolloverBase::kRoot, cSellBackRolloverBase::kFrame,
                                  cSellBackRolloverBase::kAltFrame})
            layout.Add(id);
        for (const uint32_t id : {cSellBackRolloverBase::kCaption, cSellBackRolloverBase::kCaption2})
        {
            // Starts with no width and a height of 16 at 7 per character, so "Leg" measures 3 * 7
            // = 21 wide and any width seen later comes from fitting the text.
            FakeWindow* caption = layout.Add(id);
            caption->mCharWidth = 7.0f;
            std::copy_n(std::array<float, 4>{0, 0, 0, 16}.data(), 4, caption->mArea);
        }
        for (const uint32_t id : {cSellBackRolloverBase::kPrice, cSellBackRolloverBase::kPrice2})
        {
            FakeWindow* price = layout.Add(id);
            price->mCharWidth = 7.0f;
            std::copy_n(std::array<float, 4>{0, 0, 0, 12}.data(), 4, price->mArea);
        }
    }
    FakeWindow* Window(uint32_t id) { return mLayouts.mLayout.mWindows.at(id).get(); }
    FakeLayouts mLayouts;
};

// Covers a price set with nothing loaded: SetPrice loads the layout itself, and the currency given
// to an earlier Load is still used after Unload.
TEST_F(SellBackTest, SetPriceBeforeLoadLoadsWithTheStoredCurrency)
{
    cSellBackRollover rollover;
    rollover.SetLayouts(&mLayouts);
    rollover.SetPrice(u"Leg", 125, true); // currency 0: no sign
    ASSERT_EQ(mLayouts.mLayout.mLoads.size(), 1u);
    EXPECT_EQ(mLayouts.mLayout.mLoads[0], (std::vector<uint32_t>{0x8104E4B0, 0x0510A95B, 0x40464100, 0, 0}));
    EXPECT_EQ(Window(cSellBackRolloverBase::kPrice)->mCaption, u"125");
    EXPECT_EQ(rollover.GetValue(), 125);
    // This is the second load, and it stores the sign. The SetPrice after Unload has to load a
    // third time, and its -40 then carries the sign from here.
    ASSERT_TRUE(rollover.Load(u'\u00A7'));
    rollover.Unload();
    EXPECT_FALSE(rollover.IsShown());
    rollover.SetPrice(u"Leg", -40, true);
    EXPECT_EQ(mLayouts.mLayout.mLoads.size(), 3u);
    EXPECT_EQ(Window(cSellBackRolloverBase::kPrice)->mCaption, u"-40\u00A7");
    EXPECT_EQ(Window(cSellBackRolloverBase::kPrice2)->mCaption, u"-40\u00A7");
    EXPECT_TRUE(rollover.IsShown());
    // The root goes under the editor's UI layer window; the second kind leaves it alone.
    EXPECT_EQ(mLayouts.mLayout.mParentIds.front(), 0x05B598FAu);
    EXPECT_TRUE(mLayouts.mLayout.mUseLayer.front());
}

TEST_F(SellBackTest, LaysOutThePriceBesideTheCaption)
{
    struct Case
    {
        bool mB;
        Area mPrice;
        Area mPrice2;
        Area mFrame;
    };
    // "Leg" is 21 wide and 16 high; "125" 21 wide and 12 high.
    for (const Case& c : {Case{false, {26, 5, 47, 17}, {28, 7, 49, 19}, {0, 0, 52, 22}},
                          Case{true, {28, 5, 49, 17}, {30, 7, 51, 19}, {0, 0, 56, 24}}})
    {
        // In the first case the price starts 5 past the 21 wide caption (26), ends 21 further
        // (47), and the frame closes 5 after that (52). In the second the gaps are 7: 28, 49 and
        // 56. The price's second window is the same area moved by 2 both ways.
        std::unique_ptr<cSellBackRolloverBase> rollover;
        if (c.mB)
            rollover = std::make_unique<cSellBackRolloverB>();
        else
            rollover = std::make_unique<cSellBackRollover>();
        rollover->SetLayouts(&mLayouts);
        rollover->SetPrice(u"Leg", 125, true);
        EXPECT_EQ(Window(cSellBackRolloverBase::kCaption2)->mCaption, u"Leg");
        EXPECT_EQ(AreaOf(Window(cSellBackRolloverBase::kPrice)), c.mPrice);
        EXPECT_EQ(AreaOf(Window(cSellBackRolloverBase::kPrice2)), c.mPrice2);
        EXPECT_EQ(AreaOf(Window(cSellBackRolloverBase::kFrame)), c.mFrame);
        EXPECT_EQ(AreaOf(Window(cSellBackRolloverBase::kRoot)), c.mFrame);
        // The count runs over both passes: the first pass adds the one parent and the second must
        // add none.
        EXPECT_EQ(mLayouts.mLayout.mParentIds.size(), 1u); // only the first kind attaches
    }
}

TEST_F(SellBackTest, AnUnaffordablePriceIsRedOnTheAlternateFrame)
{
    cSellBackRollover rollover;
    rollover.SetLayouts(&mLayouts);
    // The refused price comes first, so the second pass also shows that an affordable one undoes
    // the red colour and swaps the frames back on the same rollover.
    for (const bool affordable : {false, true})
    {
        rollover.SetPrice(u"Claw", 90, affordable);
        EXPECT_EQ(Window(cSellBackRolloverBase::kPrice)->mTextColours.back(), affordable ? 0xFFFFFFFFu : 0xFFFF0000u);
        EXPECT_EQ(Visible(Window(cSellBackRolloverBase::kFrame)), affordable);
        EXPECT_EQ(Visible(Window(cSellBackRolloverBase::kAltFrame)), !affordable);
        for (const uint32_t id : {cSellBackRolloverBase::kCaption, cSellBackRolloverBase::kCaption2,
                                  cSellBackRolloverBase::kPrice, cSellBackRolloverBase::kPrice2,
                                  cSellBackRolloverBase::kRoot})
            EXPECT_TRUE(Visible(Window(id)));
    }
    rollover.Hide();
    EXPECT_FALSE(rollover.IsShown());
}

// With a single window missing, SetPrice must change nothing: the caption, whose window is there,
// stays empty, so the windows are checked before the first one is filled.
TEST_F(SellBackTest, AMissingWindowLeavesTheRolloverAlone)
{
    mLayouts.mLayout.mWindows.erase(cSellBackRolloverBase::kPrice2);
    cSellBackRollover rollover;
    rollover.SetLayouts(&mLayouts);
    rollover.SetPrice(u"Leg", 5, true);
    EXPECT_TRUE(Window(cSellBackRolloverBase::kCaption)->mCaption.empty());
    EXPECT_FALSE(rollover.IsShown());
}

// Setting a text on an unloaded message rollover loads its layout, fills both text windows and
// sizes the frame and root to the text.
TEST(MessageRolloverTest, SetTextFitsAndShowsItsFrame)
{
    FakeLayouts layouts;
    FakeWindow* root = layouts.mLayout.Add(cMessageRollover::kRoot);
    FakeWindow* frame = layouts.mLayout.Add(cMessageRollover::kFrame);
    for (const uint32_t id : {cMessageRollover::kText, cMessageRollover::kText2})
    {
        FakeWindow* text = layouts.mLayout.Add(id);
        text->mCharWidth = 7.0f;
        std::copy_n(std::array<float, 4>{0, 0, 0, 14}.data(), 4, text->mArea);
    }
    cMessageRollover rollover;
    rollover.SetLayouts(&layouts);
    rollover.SetText(u"Too heavy");
    ASSERT_EQ(layouts.mLayout.mLoads.size(), 1u);
    EXPECT_EQ(layouts.mLayout.mLoads[0][0], 0x054DCD56u);
    EXPECT_EQ(layouts.mLayout.mWindows.at(cMessageRollover::kText2)->mCaption, u"Too heavy");
    for (const uint32_t id : {cMessageRollover::kText, cMessageRollover::kText2})
        EXPECT_EQ(layouts.mLayout.mWindows.at(id)->mTextDrawableSettings, std::vector<int32_t>{0});
    // "Too heavy" has 9 characters at 7 each, so it is 63 wide, and the height stays the 14 given
    // above. No margin is added.
    EXPECT_EQ(AreaOf(frame), (Area{0, 0, 63, 14}));
    EXPECT_EQ(AreaOf(root), (Area{0, 0, 63, 14}));
    EXPECT_TRUE(Visible(frame));
    EXPECT_TRUE(rollover.IsShown());
}

} // namespace
