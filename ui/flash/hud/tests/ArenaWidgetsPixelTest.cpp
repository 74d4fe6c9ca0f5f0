// The arena's match widgets on the data folder's movies, drawn by the game's Flash renderer on
// the Vulkan back end as their game sides drive them: the victory banner, the start countdown
// in its third-last second, a loot toast and the held scoreboard's creature cards.

#include "ui/flash/UIState.h"
#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/hud/ArenaWidgets.h"
#include "ui/flash/hud/LootToast.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace MoviePixels;

class cArenaWidgetsPixelTest : public cMoviePixelFixture
{
protected:
    // The pixels of the stage rectangle that pass the test.
    template <typename tTest>
    static uint32_t Count(const std::vector<uint32_t>& pixels, uint32_t left, uint32_t top, uint32_t right,
                          uint32_t bottom, tTest test)
    {
        uint32_t count = 0;
        for (uint32_t y = top; y < bottom; y += 2)
            for (uint32_t x = left; x < right; x += 2)
                count += test(At(pixels, x, y)) ? 1u : 0u;
        return count;
    }
    cUIState mState;
    cScriptedHudMatch mMatch;
};

// The local team alone has a living creature at the end of an arena round: VICTORY in gold fades
// in over the band across the screen's middle; no red DEFEAT shows.
TEST_F(cArenaWidgetsPixelTest, TheVictoryBannerFadesInInGold)
{
    cVictoryDefeat banner(mUI, &mMatch);
    banner.Load(160);
    ASSERT_TRUE(banner.IsLoaded());
    mMatch.mGameMode = 3;
    mMatch.mState = 7;
    mMatch.mLocal.mTeam = 1;
    mMatch.AddPlayer(0, 1);
    mMatch.AddPlayer(1, 2).mHasLivingCreature = false;
    const std::vector<uint32_t> before = Frame("victory_before.ppm");
    EXPECT_EQ(At(before, 500, 340), 0x303030u);
    banner.Update();
    std::vector<uint32_t> shown;
    for (int frame = 0; frame < 16; ++frame)
        shown = Frame("victory.ppm");
    // The band's left half at x 500 of the stage (238 of its 250): alpha 238/250 of E0 over the
    // ground, 101620 x 0.836 + 303030 x 0.164 = (21, 26, 35).
    EXPECT_TRUE(Near(At(shown, 500, 340), 0x151A23, 3)) << std::hex << At(shown, 500, 340);
    // The word (y 254-334) in F0C840; none of DEFEAT's E04040.
    EXPECT_GT(Count(shown, 262, 254, 762, 334,
                    [](uint32_t p) { return Red(p) > 200 && Green(p) > 160 && Blue(p) < 110; }),
              50u);
    EXPECT_EQ(Count(shown, 262, 254, 762, 334, [](uint32_t p) { return Red(p) > 180 && Green(p) < 100; }), 0u);
    banner.Unload();
}

// Three seconds before the start the game jumps the countdown to frame 76: the digit 3 in white
// on its disc, whose gold rim tops it at y 284.
TEST_F(cArenaWidgetsPixelTest, TheCountdownShowsItsThirdLastSecond)
{
    cCountdown countdown(mUI, mState, &mMatch);
    countdown.Load(161);
    ASSERT_TRUE(countdown.IsLoaded());
    mMatch.mGameMode = 3;
    mMatch.mState = 6;
    const std::vector<uint32_t> idle = Frame("countdown_idle.ppm");
    EXPECT_EQ(At(idle, 512, 384), 0x303030u) << "nothing before the game's jump";
    mState.mCountdownSeconds = 3.0f;
    countdown.Update();
    const std::vector<uint32_t> three = Frame("countdown.ppm");
    EXPECT_TRUE(Near(At(three, 512, 284), 0xE0B030, 3)) << std::hex << At(three, 512, 284);
    // The disc's C0101620 inside the rim, left of the digit: (24, 28, 36).
    EXPECT_TRUE(Near(At(three, 430, 384), 0x181C24, 3)) << std::hex << At(three, 430, 384);
    EXPECT_GT(Count(three, 412, 324, 612, 444, [](uint32_t p) { return Red(p) > 220 && Blue(p) > 220; }), 30u);
    countdown.Unload();
}

// A rare loot toast slides in at the bottom right: its stripe in the rarity's orange beside its
// texts on the plate.
TEST_F(cArenaWidgetsPixelTest, ALootToastShowsItsRarityAndTexts)
{
    cToaster toaster(mUI, mState);
    toaster.Load(162);
    ASSERT_TRUE(toaster.IsLoaded());
    cLootToast toast;
    std::memcpy(toast.mHeading, u"NEW LOOT", sizeof u"NEW LOOT");
    std::memcpy(toast.mItemName, u"Ion Lance", sizeof u"Ion Lance");
    std::memcpy(toast.mSecondLine, u"Level 12", sizeof u"Level 12");
    toast.mRarityColour = 0xE08020;
    cUIToast record;
    static_assert(sizeof toast <= sizeof record.mBytes);
    std::memcpy(record.mBytes, &toast, sizeof toast);
    mState.mToasts.push_back(record);
    toaster.Update();
    EXPECT_TRUE(mState.mToasts.empty());
    std::vector<uint32_t> shown;
    for (int frame = 0; frame < 12; ++frame)
        shown = Frame("toast.ppm");
    // The first place, (764, 480)-(1016, 534): the stripe at x 764-770, the plate E0101620 over
    // the ground, (20, 25, 34), at its right end.
    EXPECT_TRUE(Near(At(shown, 766, 506), 0xE08020)) << std::hex << At(shown, 766, 506);
    EXPECT_TRUE(Near(At(shown, 1004, 506), 0x141922)) << std::hex << At(shown, 1004, 506);
    EXPECT_GT(Count(shown, 776, 498, 1000, 516, [](uint32_t p) { return Green(p) > 200; }), 10u) << "the item's name";
    toaster.Unload();
}

// Held, the scoreboard shows each player's creatures: the first player's first creature at half
// health and full mana.
TEST_F(cArenaWidgetsPixelTest, TheHeldScoreboardShowsTheCreaturesHealthAndMana)
{
    mMatch.mGameMode = 3;
    cHudPlayer& first = mMatch.AddPlayer(0, 1, 100);
    first.mHealth[0] = 50;
    mMatch.mNames[100] = "ann";
    mMatch.AddPlayer(1, 2, 200);
    cScoreboard board(mUI, mState, &mMatch);
    board.Load(cScoreboard::kDepth);
    mState.mScoreboardHeld = 1;
    board.Update();
    Frame("scoreboard_loading.ppm");
    ASSERT_TRUE(board.IsLoaded()) << "the movie told the game its cards are ready";
    board.Update();
    const std::vector<uint32_t> shown = Frame("scoreboard.ppm");
    // Row 0's card 0: the health bar over x 420-524 at y 206-214, half of it green (30C060), the
    // rest its ground (0A0E16); the mana bar at y 218-226 full (3070E0).
    EXPECT_EQ(At(shown, 440, 210), 0x30C060u);
    EXPECT_EQ(At(shown, 500, 210), 0x0A0E16u);
    EXPECT_EQ(At(shown, 500, 222), 0x3070E0u);
    // Rows 2 and 3 stay hidden: the panel's E0101620 over the ground.
    EXPECT_TRUE(Near(At(shown, 440, 382), 0x141922)) << std::hex << At(shown, 440, 382);
    EXPECT_GT(Count(shown, 232, 192, 392, 212, [](uint32_t p) { return Green(p) > 200; }), 5u) << "the name";
    mState.mScoreboardHeld = 0;
    board.Update();
    EXPECT_EQ(At(Frame("scoreboard_gone.ppm"), 440, 210), 0x303030u);
}

} // namespace
