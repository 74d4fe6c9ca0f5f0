/*
 * Checks the scoreboard, countdown, result banner and loot toaster against a scripted match, with
 * the kit standing for their movies. Input reaches the widgets through the shared UI state (held
 * key, countdown seconds, queued toasts) and through the match's mode, state and players; output
 * is read from the kit's log of invokes and frame jumps. Some widgets write back to the state,
 * clearing the countdown or emptying the toast queue, and the tests check that along with the
 * messages. The frame, category and colour rules are also tested alone, without a fixture.
 */
#include "ui/flash/hud/ArenaWidgets.h"

#include "app/kernel/FrontEndText.h"
#include "ui/flash/hud/LootToast.h"
#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

namespace {

// Answers the two strings a loot toast takes from the text tables, its heading and its second
// line. Any other id returns false and leaves the text as it was.
bool ToastTexts(uint32_t tableId, uint32_t stringId, std::u16string& text)
{
    if (tableId == 0xB6F72728 && stringId == 0x0A263394)
        text = u"Loot!";
    else if (tableId == 0xB6F72728 && stringId == 0x0A263395)
        text = u"added to your inventory";
    else
        return false;
    return true;
}

class cArenaWidgetsTest : public cHudFixture
{
protected:
    void SetUp() override
    {
        cHudFixture::SetUp();
        SetFrontEndTextSource(&ToastTexts);
    }
    std::vector<std::string> Frame(cHUDElement& widget)
    {
        // Only invokes on the given widget's own movie are returned, and only those of this
        // Update.
        mKit.ClearLog();
        widget.Update();
        return TakeInvokes(widget.GetMovieName());
    }
};

TEST_F(cArenaWidgetsTest, TheScoreboardKeyLoadsThePanelAtDepth200AndItsCardsBringNamesAndImages)
{
    mMatch.AddPlayer(3, 1, 300);
    // A deck of two leaves the third card of this player's row without a creature, which shows up
    // below as a hidden card.
    mMatch.AddPlayer(4, 2, 400).mDeckCount = 2;
    mMatch.mNames = {{300, "ann"}, {400, "bob"}};
    mMatch.mPlayers[1].mHealth[0] = 25;
    cScoreboard board(mUI, mState, &mMatch);
    // The depth passed in is not used: the scoreboard reports 200 both before and after its movie
    // is loaded.
    board.Load(161);
    EXPECT_EQ(board.GetDepth(), 200);
    mState.mScoreboardHeld = 0;
    board.Update();
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloScoreboard"));
    // The second pass expects the same messages as the first, so nothing remembered from one
    // showing may suppress sends in the next.
    for (int pass = 0; pass < 2; ++pass)
    {
        mKit.ClearLog();
        mState.mScoreboardHeld = 1;
        board.Update();
        EXPECT_EQ(board.GetDepth(), 200);
        // The movie is there and already receives the mode and row visibility, but the board does
        // not count as loaded until the movie reports its cards.
        EXPECT_FALSE(board.IsLoaded());
        EXPECT_EQ(TakeInvokes("HarloScoreboard"),
                  (std::vector<std::string>{"SetModePvP(2)", "SetPlayerVisibility(0, true)",
                                            "SetPlayerVisibility(1, true)", "SetPlayerVisibility(2, false)",
                                            "SetPlayerVisibility(3, false)"}));
        mKit.CallFromMovie(cScoreboard::kCardsLoaded, {});
        // Names and images go out inside the movie's call itself, with no Update in between.
        EXPECT_EQ(TakeInvokes("HarloScoreboard"),
                  (std::vector<std::string>{
                      "SetPlayerName(0, \"ann\")", "SetCreatureImage(\"img3_0\", 0, 0, 10, 3)",
                      "SetCreatureImage(\"img3_1\", 0, 1, 11, 3)", "SetPlayerName(1, \"bob\")",
                      "SetCreatureImage(\"img4_0\", 1, 0, 10, 4)", "SetCreatureImage(\"img4_1\", 1, 1, 11, 4)"}));
        // The first Update sends each card of both visible rows: 25 health gives 0.25, and the
        // card hidden for the short deck still gets its values. After that only changes are sent,
        // hence the empty frame.
        EXPECT_EQ(Frame(board), (std::vector<std::string>{
                                    "SetCreatureHealthAndMana(0, 0, 1, 1)", "SetCreatureHealthAndMana(0, 1, 1, 1)",
                                    "SetCreatureHealthAndMana(0, 2, 1, 1)", "SetCreatureHealthAndMana(1, 0, 0.25, 1)",
                                    "SetCreatureHealthAndMana(1, 1, 1, 1)", "SetCreatureVisibility(1, 2, false)",
                                    "SetCreatureHealthAndMana(1, 2, 1, 1)"}));
        EXPECT_TRUE(Frame(board).empty());
        // Releasing the key unloads the movie and also removes its callback, so the next press
        // starts from nothing.
        mState.mScoreboardHeld = 0;
        board.Update();
        EXPECT_FALSE(mKit.IsMovieLoaded("HarloScoreboard"));
        EXPECT_FALSE(mUI.IsRegistered(cScoreboard::kCardsLoaded));
    }
}

TEST_F(cArenaWidgetsTest, TheScoreboardStopsAtTheFirstMissingPlayerAndIsPvEOutsideTheArena)
{
    mMatch.mGameMode = 1;
    mMatch.mMissingIndices = {9};
    mMatch.AddPlayer(3, 1, 300);
    mState.mScoreboardHeld = 1;
    cScoreboard board(mUI, mState, &mMatch);
    mKit.ClearLog();
    // With the key already held, Load itself brings the movie up and sends the rows; no Update is
    // needed.
    board.Load(161);
    EXPECT_EQ(TakeInvokes("HarloScoreboard"),
              (std::vector<std::string>{"SetModePvE(2)", "SetPlayerVisibility(0, true)",
                                        "SetPlayerVisibility(1, false)", "SetPlayerVisibility(2, false)",
                                        "SetPlayerVisibility(3, false)"}));
    mKit.CallFromMovie(cScoreboard::kCardsLoaded, {});
    // The unnamed player keeps an empty name; the missing one gets nothing.
    EXPECT_EQ(TakeInvokes("HarloScoreboard").front(), "SetPlayerName(0, \"\")");
    // Three messages are one row's three cards; the missing player adds none.
    EXPECT_EQ(Frame(board).size(), 3u);
    board.Unload();
}

TEST_F(cArenaWidgetsTest, TheCountdownRunsSilentlyUntil517SecondsAreLeftThenStartsTheMovieOnce)
{
    cCountdown countdown(mUI, mState, &mMatch);
    countdown.Load(162);
    mState.mCountdownSeconds = 8.0f;
    mMatch.mFrameSeconds = 0.5;
    std::vector<size_t> played;
    for (int i = 0; i < 12; ++i)
    {
        countdown.Update();
        played.push_back(mKit.FramesPlayed("HarloCountdown").size());
    }
    // 8, 7.5, ... 5.5 count down; with 5 left (the seventh frame) the movie starts at
    // floor(0.17 x 30) + 11, and never again.
    EXPECT_EQ(played, (std::vector<size_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(mKit.FramesPlayed("HarloCountdown"), (std::vector<std::string>{"16"}));
    // Twelve frames of 0.5 s would only bring 8 down to 2. The 0 shows that starting the movie
    // clears the value, which also keeps it from starting again.
    EXPECT_EQ(mState.mCountdownSeconds, 0.0f);
    countdown.Unload();
}

TEST(CountdownFrames, FromElevenJustBelow517)
{
    const struct
    {
        double mLeft;
        int32_t mFrame;
    } cases[] = {{5.169, 11}, {5.0, 16}, {4.17, 41}, {1.0, 136}, {0.01, 165}};
    for (const auto& c : cases)
        EXPECT_EQ(cCountdown::StartFrame(c.mLeft), c.mFrame) << c.mLeft;
}

TEST_F(cArenaWidgetsTest, TheCountdownIsClearedOutsideTheStartStateAndWaitsOutsideTheArena)
{
    cCountdown countdown(mUI, mState, &mMatch);
    countdown.Load(162);
    // 4 seconds is already below 5.17, so in the arena the first Update would start the movie at
    // once.
    mState.mCountdownSeconds = 4.0f;
    mMatch.mGameMode = 1;
    countdown.Update();
    EXPECT_EQ(mState.mCountdownSeconds, 4.0f);
    // Leaving the start state drops the pending countdown even outside the arena, whereas the
    // wrong mode alone leaves it untouched.
    mMatch.mState = 7;
    countdown.Update();
    EXPECT_EQ(mState.mCountdownSeconds, 0.0f);
    EXPECT_TRUE(mKit.FramesPlayed("HarloCountdown").empty());
    countdown.Unload();
}

TEST_F(cArenaWidgetsTest, TheResultWaitsWhileBothTeamsLiveAndPlaysOncePerStay)
{
    mMatch.mLocal.mTeam = 1;
    mMatch.AddPlayer(0, 1);
    mMatch.AddPlayer(1, 2);
    cVictoryDefeat result(mUI, &mMatch);
    result.Load(163);
    EXPECT_TRUE(Frame(result).empty());
    // Now only the local team, team 1, has a living creature, which decides the round as a
    // victory.
    mMatch.mPlayers[1].mHasLivingCreature = false;
    EXPECT_EQ(Frame(result), (std::vector<std::string>{"PlayVictoryAnimation()"}));
    mMatch.mState = 7;
    EXPECT_TRUE(Frame(result).empty());
    mMatch.mState = 8;
    EXPECT_TRUE(Frame(result).empty());
    // After state 8 the result may play again. Player 1 still has no living creature, so now
    // neither team lives, and that counts as a defeat.
    mMatch.mState = 6;
    mMatch.mPlayers[0].mHasLivingCreature = false;
    EXPECT_EQ(Frame(result), (std::vector<std::string>{"PlayDefeatAnimation()"}));
    result.Unload();
}

TEST_F(cArenaWidgetsTest, ToastsQueuedBeforeTheToasterLoadsWaitAndLongNamesAreCut)
{
    cHudLootItem item;
    // The name is cut after 31 characters, which here leaves the space behind "A" at the end of
    // the text sent.
    item.mName = u"The Exceedingly Long Name Of A Blade";
    item.mIcon = "0x1!0x2.0x3";
    // The low five bits all set give category -1 and 0x8 gives bit 3; rarity 3 is colour 0x950EE0,
    // which is the 9768672 expected below.
    item.mFirstMask = 0x1F;
    item.mSecondMask = 0x8;
    item.mRarity = 3;
    mMatch.mLoot[21] = item;
    item.mName = u"Cap";
    item.mFirstMask = 0x4;
    item.mSecondMask = 0;
    item.mRarity = 9;
    mMatch.mLoot[22] = item;
    EXPECT_TRUE(QueueLootToast(mState, mMatch, 21));
    EXPECT_TRUE(QueueLootToast(mState, mMatch, 22));
    // An item the match does not know is refused and queues nothing, so two toasts remain.
    EXPECT_FALSE(QueueLootToast(mState, mMatch, 23));
    // The movie now finishes loading only at the next Advance, so the first Update meets a toaster
    // that is not loaded and must leave the queue alone.
    mMovies["HUD_Toaster.swf"].mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
    RegisterMovies();
    cToaster toaster(mUI, mState);
    toaster.Load(164);
    toaster.Update();
    EXPECT_EQ(mState.mToasts.size(), 2u);
    mKit.Advance();
    // A single Update sends the whole queue, oldest first. The second item's empty mask gives 32,
    // and its rarity 9, outside the table, gives white (16777215).
    EXPECT_EQ(Frame(toaster),
              (std::vector<std::string>{
                  "AddToastAlert(u\"Loot!\", u\"The Exceedingly Long Name Of A \", u\"added to your inventory\", "
                  "\"0x1!0x2.0x3\", -1, 3, 9768672)",
                  "AddToastAlert(u\"Loot!\", u\"Cap\", u\"added to your inventory\", \"0x1!0x2.0x3\", 2, 32, "
                  "16777215)"}));
    EXPECT_TRUE(mState.mToasts.empty());
    toaster.Unload();
}

TEST(LootToastRules, CategoriesAndRarityColours)
{
    // A category is the lowest set bit, so 0x1E gives 1, and an empty mask gives 32. The first
    // mask has one exception: with its low five bits all set it gives -1.
    EXPECT_EQ(cLootToast::FirstCategory(0), 32);
    EXPECT_EQ(cLootToast::FirstCategory(0x3F), -1);
    EXPECT_EQ(cLootToast::FirstCategory(0x1E), 1);
    EXPECT_EQ(cLootToast::SecondCategory(0x80000000u), 31);
    const uint32_t colours[] = {0xFFFFFF, 0x3BE50D, 0x3468E7, 0x950EE0, 0xFFFE00, 0xFFB400, 0xA85421, 0xFFFFFF};
    for (int32_t rarity = 0; rarity < 8; ++rarity)
        EXPECT_EQ(cLootToast::RarityColour(rarity, false), colours[rarity]) << rarity;
    // The flag overrides the table: rarity 3 would otherwise be 0x950EE0. A negative rarity is
    // white too, not a read before the table.
    EXPECT_EQ(cLootToast::RarityColour(3, true), 0xFFFFFFu);
    EXPECT_EQ(cLootToast::RarityColour(-1, false), 0xFFFFFFu);
}

} // namespace
