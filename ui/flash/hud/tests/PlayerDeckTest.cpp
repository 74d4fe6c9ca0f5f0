/*
 * Drives the deck widget and the swap window against a scripted game and a recording Flash kit,
 * and checks the exact calls their movies receive. A test changes mGame or mState, runs Update or
 * plays a movie callback through mKit, then compares the invokes in order. Both widgets read the
 * cards from the same mGame, while blinks, the swap request and its timer reach them through
 * mState. The last two tests check the timer and cooldown arithmetic alone, without the fixture.
 */
#include "ui/flash/hud/PlayerDeck.h"

#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

namespace {

class cPlayerDeckTest : public cHudFixture
{
protected:
    // Card 0 passes the swap test and card 1 is refused, as its test answers 3; card 2 keeps the
    // defaults, so it passes too but has no image set. The clock stands at 1000 ms, from which the
    // cooldown figures below are counted.
    void SetUp() override
    {
        cHudFixture::SetUp();
        mGame.mCards[0].mImage = "img0";
        mGame.mCards[0].mAsset = 7;
        mGame.mCards[0].mClassId = 11;
        mGame.mCards[0].mKind = 2;
        mGame.mCards[1].mImage = "img1";
        mGame.mCards[1].mSwapTest = 3;
        mGame.mNowMs = 1000;
    }
    // The log is cleared first, so the result holds only the invokes of this one Update and none
    // left over from Load or a callback.
    std::vector<std::string> Frame(cHUDElement& widget, const char* movie)
    {
        mKit.ClearLog();
        widget.Update();
        return TakeInvokes(movie);
    }
};

// Card 1 has 30 of 60 health, 0.5, and a maximum mana of 0 gives 0. Its swap cooldown ends at
// 16000 ms, so 15000 ms of the 30 s are left: 0.5. Card 2 lies beyond the deck count of 2 and is
// hidden.
TEST_F(cPlayerDeckTest, CardsGetIndexVitalsCooldownsAndAHiddenCardStillGetsItsValues)
{
    mGame.mDeckCount = 2;
    mGame.mCards[1].mHealth = 30;
    mGame.mCards[1].mMaxHealth = 60;
    mGame.mCards[1].mMana = 0;
    mGame.mCards[1].mMaxMana = 0;
    mGame.mCards[1].mSwapEndMs = 16000;
    cPlayerDeck deck(mUI, mState, &mGame);
    deck.Load(154);
    EXPECT_FALSE(deck.IsLoaded());
    mKit.ClearLog();
    // Load alone does not count as loaded: the images go out when the movie reports its cards,
    // here for the two within the deck count.
    mKit.CallFromMovie(cPlayerDeck::kCardsLoaded, {});
    EXPECT_EQ(TakeInvokes("HarloPlayerDeck"), (std::vector<std::string>{"SetCreatureImage(\"img0\", 0, 11, 2)",
                                                                        "SetCreatureImage(\"img1\", 1, 0, 0)"}));
    EXPECT_EQ(Frame(deck, "HarloPlayerDeck"),
              (std::vector<std::string>{
                  "SetCurrentDeckIndex(0)",
                  "SetCreatureHealthAndMana(0, 1, 1)",
                  "SetCreatureCooldownPercent(0, 0)",
                  "SetCreatureHealthAndMana(1, 0.5, 0)",
                  "SetCreatureCooldownPercent(1, 0.5)",
                  "SetCreatureVisibility(2, false)",
                  "SetCreatureHealthAndMana(2, 1, 1)",
                  "SetCreatureCooldownPercent(2, 0)",
                  "SetCreatureImage(\"img0\", 0, 11, 2)",
              }));
    // In the second frame the unchanged vitals and visibility are not repeated, but the cooldown
    // percents are sent again although they are the same.
    mState.mBlinks.mCreatureBlink[1] = 1;
    mGame.mCanSwap = false;
    EXPECT_EQ(Frame(deck, "HarloPlayerDeck"),
              (std::vector<std::string>{
                  "SetCreatureEnabled(0, false)", "SetCreatureCooldownPercent(0, 0)", "SetCreatureEnabled(1, false)",
                  "SetCreatureCooldownPercent(1, 0.5)", "SetCreatureEnabled(2, false)",
                  "SetCreatureCooldownPercent(2, 0)", "PlayCreatureBlink(1)",
              }));
    deck.Unload();
    EXPECT_FALSE(mUI.IsRegistered(cPlayerDeck::kCreatureClicked));
}

TEST_F(cPlayerDeckTest, TheDeckWidgetAlwaysSwapsWhileTheSwapWindowAsksTheSwapTest)
{
    cPlayerDeck deck(mUI, mState, &mGame);
    deck.Load(154);
    // The movie passes a plain number whose fraction is dropped, so 1.7 asks for card 1. The swap
    // is requested even though that card's test answers 3.
    mKit.CallFromMovie(cPlayerDeck::kCreatureClicked, {FlashKit::cLoggedValue::Number(1.7)});
    EXPECT_EQ(mGame.mCalls, (std::vector<std::string>{"swap 1"}));
    deck.Unload();

    mGame.mCalls.clear();
    cCardSelectWindow window(mUI, mState, &mGame);
    window.Load(165);
    // Card 1 is dead or cooling down (its test answers 3): nothing.
    mKit.CallFromMovie(cCardSelectWindow::kCardClicked, {FlashKit::cLoggedValue::Number(1.0)});
    EXPECT_TRUE(mGame.mCalls.empty());
    EXPECT_TRUE(mKit.FramesPlayed("HarloCardSelect").empty());
    mKit.CallFromMovie(cCardSelectWindow::kCardClicked, {FlashKit::cLoggedValue::Number(2.0)});
    EXPECT_EQ(mGame.mCalls, (std::vector<std::string>{"swap 2"}));
    EXPECT_EQ(mKit.FramesPlayed("HarloCardSelect"), (std::vector<std::string>{"outro"}));
    window.Unload();
}

TEST_F(cPlayerDeckTest, TheSwapWindowsCardsShowWhichAreSelectable)
{
    mState.mShowCreatureSwap = 1;
    cCardSelectWindow window(mUI, mState, &mGame);
    window.Load(165);
    // The deck count is still 3 here, but card 2 has no image set and gets no call. The last
    // argument is the outcome of the swap test: 0 gives true, 3 gives false.
    mKit.ClearLog();
    mKit.CallFromMovie(cCardSelectWindow::kCardsLoaded, {});
    EXPECT_EQ(TakeInvokes("HarloCardSelect"), (std::vector<std::string>{"SetCreatureImage(\"img0\", 0, true)",
                                                                        "SetCreatureImage(\"img1\", 1, false)"}));
    EXPECT_TRUE(window.AreCardsLoaded());
    window.Unload();
    EXPECT_EQ(TakeInvokes("HarloCardSelect"), (std::vector<std::string>{"ClearTimer()", "Shutdown()"}));
    EXPECT_FALSE(window.AreCardsLoaded());
}

TEST_F(cPlayerDeckTest, ATimerArrivingBeforeTheCardsIsShortenedUntilTheyAreLoaded)
{
    mState.mShowCreatureSwap = 1;
    cCardSelectWindow window(mUI, mState, &mGame);
    window.Load(165);
    // Two frames of 0.8 s take the waiting timer from 5.0 to 3.4 without a call to the movie. The
    // frame that starts it takes nothing off: 2.6 would have given 3, not 4.
    mGame.mFrameSeconds = 0.8;
    mState.mSwapTimerSeconds = 5.0f;
    EXPECT_TRUE(Frame(window, "HarloCardSelect").empty());
    EXPECT_TRUE(Frame(window, "HarloCardSelect").empty());
    EXPECT_NEAR(mState.mSwapTimerSeconds, 3.4f, 1e-5);
    mKit.CallFromMovie(cCardSelectWindow::kCardsLoaded, {});
    // 3.4 s left: the nearest whole 3, and one more as 3.4 is above it.
    EXPECT_EQ(Frame(window, "HarloCardSelect"), (std::vector<std::string>{"StartTimer(4)"}));
    // Handing the timer to the movie zeroes the request, otherwise the next frame would start it
    // again.
    EXPECT_EQ(mState.mSwapTimerSeconds, 0.0f);
    EXPECT_TRUE(Frame(window, "HarloCardSelect").empty());
    window.Unload();
}

TEST_F(cPlayerDeckTest, TheSwapWindowFollowsTheStateBlocksRequest)
{
    cCardSelectWindow window(mUI, mState, &mGame);
    window.Load(165);
    window.Update();
    EXPECT_FALSE(window.IsShown());
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloCardSelect"));
    mState.mShowCreatureSwap = 1;
    window.Update();
    EXPECT_TRUE(window.IsShown());
    EXPECT_TRUE(mKit.IsMovieLoaded("HarloCardSelect"));
    EXPECT_EQ(window.GetDepth(), 165);
    window.Unload();
}

// The result is the seconds rounded up: 2.2 and 2.7 both give 3, while an exact 3.0 stays 3.
TEST(SwapTimer, StartsFromTheWholeSecondsAbove)
{
    const struct
    {
        double seconds;
        int32_t expected;
    } cases[] = {{2.2, 3}, {2.7, 3}, {3.0, 3}, {2.5, 3}, {0.4, 1}, {9.99, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(cCardSelectWindow::TimerSeconds(c.seconds), c.expected) << c.seconds;
}

// The end and the current time are in milliseconds, the length in seconds: (16000 - 1000) / (30 x
// 1000) = 0.5. An end already passed gives 0, one 60 s away is held at 1, and a length of 0 or
// less gives 0 before it can divide.
TEST(SwapCooldown, FallsLinearlyFromOneAndIsZeroWithoutALength)
{
    const struct
    {
        double endMs, nowMs, length, expected;
    } cases[] = {
        {31000, 1000, 30, 1.0}, {16000, 1000, 30, 0.5}, {1000, 1000, 30, 0.0}, {500, 1000, 30, 0.0},
        {61000, 1000, 30, 1.0}, {31000, 1000, 0, 0.0},  {31000, 1000, -1, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SwapCooldownFraction(c.endMs, c.nowMs, c.length), c.expected) << c.endMs << " " << c.length;
}

} // namespace
