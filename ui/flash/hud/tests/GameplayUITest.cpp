/*
 * Tests the in-game HUD as a whole: which widgets it creates, what it does to the world each frame
 * and what it puts back when it goes. A test fills a services block, gets a HUD from Create,
 * drives it with SetHoverObject and Update, and reads the results from the state block, the kit's
 * log and the world's list of calls. The first fixture leaves making and destroying the HUD to the
 * test; the second holds one ready in mHud.
 */
#include "ui/flash/hud/GameplayUI.h"

#include "ui/flash/hud/HUDElement.h"
#include "ui/flash/hud/tests/support/HudFixture.h"

#include "app/kernel/AppLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class cGameplayUITest : public cHudFixture
{
protected:
    // Leaves mpMatch unset, so these HUDs run without a match; the caller owns the result and must
    // hand it to Destroy.
    cGameplayUI* Make()
    {
        cGameplayUI::cServices services;
        services.mpUI = &mUI;
        services.mpState = &mState;
        services.mpWorld = &mWorld;
        services.mpManager = &mManager;
        services.mpGame = &mGame;
        return cGameplayUI::Create(services);
    }
};

TEST_F(cGameplayUITest, WidgetsLoadAtTheirCatalogueDepthsAndRegister)
{
    cGameplayUI* hud = Make();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->FindWidget("HarloHUDBase"), nullptr);
    EXPECT_EQ(hud->FindWidget("HarloHUDBase")->GetDepth(), 150);
    EXPECT_EQ(mManager.mScreens.size(), hud->GetWidgets().size());
    cGameplayUI::Destroy(hud);
    EXPECT_TRUE(mManager.mScreens.empty());
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloHUDBase"));
}

// Entry i of the catalogue gets depth 150 + i, from 150 for entry 0 to 165 for entry 15, except
// entry 11: the scoreboard takes 200 in place of 161. The loads are compared in list order too, so
// moving a widget fails the test even if its depth stays.
TEST_F(cGameplayUITest, TheSixteenWidgetsTakeTheirCataloguePlacesAndTheScoreboardSitsAt200)
{
    cGameplayUI::cServices services;
    services.mpUI = &mUI;
    services.mpState = &mState;
    services.mpManager = &mManager;
    services.mpGame = &mGame;
    services.mpMatch = &mMatch;
    mKit.ClearLog();
    cGameplayUI* hud = cGameplayUI::Create(services);
    ASSERT_NE(hud, nullptr);
    const struct
    {
        const char* mMovie;
        const char* mFile;
        int32_t mDepth;
    } catalogue[] = {
        {"HarloHUDBase", "HUD_Base.swf", 150},           {"HarloActionBar", "HUD_ActionBar.swf", 151},
        {"HarloHUDBuffs", "HUD_Modifiers.swf", 152},     {"HarloNPCBar", "HUD_NPCBar.swf", 153},
        {"HarloPlayerDeck", "HUD_PlayerDeck.swf", 154},  {"HarloOverdrive", "HUD_OverDrive.swf", 155},
        {"HarloHUDXPBar", "HUD_XP.swf", 156},            {"HarloBeamOut", "HUD_BeamOut.swf", 157},
        {"HarloHUDTimer", "HUD_Timer.swf", 158},         {"HarloHUDCatalysts", "HUD_Crystals.swf", 159},
        {"HarloWarningMessage", "HUD_Warning.swf", 160}, {"HarloScoreboard", "teamStatusToggle.swf", 200},
        {"HarloCountdown", "PvP_HUD_countdown.swf", 162}, {"HarloVictoryDefeat", "PvP_HUD_victoryDefeat.swf", 163},
        {"HarloToaster", "HUD_Toaster.swf", 164},        {"HarloCardSelect", "HUD_SwapCreatures.swf", 165},
    };
    ASSERT_EQ(hud->GetWidgets().size(), std::size(catalogue));
    std::vector<std::string> loads;
    for (size_t i = 0; i < std::size(catalogue); ++i)
    {
        EXPECT_STREQ(hud->GetWidgets()[i]->GetMovieName(), catalogue[i].mMovie);
        EXPECT_EQ(hud->GetWidgets()[i]->GetDepth(), catalogue[i].mDepth) << catalogue[i].mMovie;
        loads.push_back(std::string("gContainer.LoadMovie(\"") + catalogue[i].mFile + "\", \"" + catalogue[i].mMovie +
                        "\", " + std::to_string(catalogue[i].mDepth) + ")");
    }
    EXPECT_EQ(mKit.LogTextsOf("LoadMovie"), loads);
    EXPECT_EQ(mManager.mScreens.size(), std::size(catalogue));
    EXPECT_EQ(hud->GetHealthBars(), nullptr) << "no overhead bars without enableHealthBars";
    cGameplayUI::Destroy(hud);
}

TEST_F(cGameplayUITest, ShutdownSwitchesRedTingeAndGrayScaleOff)
{
    cGameplayUI::Destroy(Make());
    // The HUD layout is loaded first at the start and let go before the screen effects.
    EXPECT_EQ(mWorld.mCalls,
              (std::vector<std::string>{"load layout", "unload layout", "RedTinge off", "GrayScale off"}));
}

TEST_F(cGameplayUITest, WithoutTheFlashUIOrTheStateThereIsNoHud)
{
    cGameplayUI::cServices services;
    services.mpState = &mState;
    EXPECT_EQ(cGameplayUI::Create(services), nullptr);
    services.mpState = nullptr;
    services.mpUI = &mUI;
    EXPECT_EQ(cGameplayUI::Create(services), nullptr);
}

TEST_F(cGameplayUITest, ABlinkSetWhileNoHudExistsIsClearedWhenTheHudIsMade)
{
    // The state block belongs to the fixture and outlives a HUD, so requests can be left in it
    // before Create. They must not act on the new HUD.
    mState.mBlinks.mHealthBlink = 1;
    mState.mBlinks.mCreatureBlink[2] = 1;
    mState.mScoreboardHeld = 1;
    mState.mShowCreatureSwap = 1;
    cGameplayUI* hud = Make();
    EXPECT_EQ(mState.mBlinks.mHealthBlink, 0);
    EXPECT_EQ(mState.mBlinks.mCreatureBlink[2], 0);
    EXPECT_EQ(mState.mScoreboardHeld, 0);
    EXPECT_EQ(mState.mShowCreatureSwap, 0);
    // One set after a frame lives until the end of the next frame.
    hud->Update();
    mState.mBlinks.mAbilityBlink[3] = 1;
    hud->Update();
    EXPECT_EQ(mState.mBlinks.mAbilityBlink[3], 0);
    cGameplayUI::Destroy(hud);
}

TEST_F(cGameplayUITest, TheTargetIsKeptWhileHoveredOutsideTheEdgeBandAndDroppedOnceNoneIs)
{
    cGameplayUI* hud = Make();
    mWorld.mFrameSeconds = 0.25f;
    hud->SetHoverObject(7);
    EXPECT_EQ(hud->GetTargetId(), 7u);
    hud->SetHoverObject(9);
    EXPECT_EQ(hud->GetTargetId(), 9u);
    // In the edge band the object counts as none: the timer (at 0) drops the target.
    mWorld.mInEdgeBand = true;
    hud->SetHoverObject(9);
    EXPECT_EQ(hud->GetTargetId(), 0u);
    mWorld.mInEdgeBand = false;
    hud->SetHoverObject(5);
    hud->SetHoverObject(0);
    EXPECT_EQ(hud->GetTargetId(), 0u);
    cGameplayUI::Destroy(hud);
}

TEST_F(cGameplayUITest, MovingBetweenLootHidesAndShowsInOneFrameAndBareGroundOnlyHides)
{
    cGameplayUI* hud = Make();
    // No creature: only the tooltip step of the layout's work runs.
    mGame.mCreature = false;
    mWorld.mLoot = {11, 12};
    hud->SetHoverObject(11);
    hud->Update();
    mWorld.mCalls.clear();
    hud->SetHoverObject(12);
    hud->Update();
    // The hide has to come before the show: it names no object, so the other way round it would
    // close the tooltip just opened.
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"Hide InGameLoot", "Show 12"}));
    mWorld.mCalls.clear();
    hud->Update();
    EXPECT_TRUE(mWorld.mCalls.empty());
    hud->SetHoverObject(0);
    hud->Update();
    EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"Hide InGameLoot"}));
    // An object without loot is no loot under the cursor.
    mWorld.mCalls.clear();
    // 40 is not in mLoot, so HasLootTooltip denies it. The last tooltip was already hidden, which
    // leaves the frame nothing to do.
    hud->SetHoverObject(40);
    EXPECT_EQ(hud->GetHoverLootId(), 0u);
    hud->Update();
    EXPECT_TRUE(mWorld.mCalls.empty());
    cGameplayUI::Destroy(hud);
}

} // namespace

namespace {

// Has a HUD with a world but no match ready for each test, with the calls made by Create already
// dropped from the log. A test that destroys mHud must put a live HUD back in it, as TearDown
// destroys the one it finds there.
class cGameplayFrameTest : public cHudFixture
{
protected:
    void SetUp() override
    {
        cHudFixture::SetUp();
        cGameplayUI::cServices services;
        services.mpUI = &mUI;
        services.mpState = &mState;
        services.mpWorld = &mWorld;
        services.mpManager = &mManager;
        services.mpGame = &mGame;
        mHud = cGameplayUI::Create(services);
        ASSERT_NE(mHud, nullptr);
        mWorld.mCalls.clear();
    }
    void TearDown() override
    {
        cGameplayUI::Destroy(mHud);
        cHudFixture::TearDown();
    }
    cGameplayUI* mHud = nullptr;
};

TEST_F(cGameplayFrameTest, ACreatureAtZeroGreysTheScreenAndAsksForTheSwapWindowOnlyWithAnotherLeft)
{
    // A creature with 0.5 health still counts as up, so health must not be rounded down before it
    // is compared with zero. The order matters as well: the first case raises mShowCreatureSwap to
    // 1 and the next expects 0, so a frame may not leave the last frame's request standing.
    const struct
    {
        double health;
        bool left;
        const char* gray;
        uint8_t swap;
    } cases[] = {{0, true, "GrayScale on", 1}, {0, false, "GrayScale on", 0}, {0.5, true, "GrayScale off", 0}};
    for (const auto& c : cases)
    {
        mGame.mHealth = c.health;
        mGame.mCreatureLeft = c.left;
        mWorld.mCalls.clear();
        mHud->Update();
        EXPECT_EQ(mWorld.mCalls.back(), c.gray) << c.health;
        EXPECT_EQ(mState.mShowCreatureSwap, c.swap) << c.health << " " << c.left;
    }
}

// The HUD switches the grey scale every frame; the log tells when the screen turns grey and when
// it is in colour again, once each. A HUD made after one that went while its creature was down
// starts from colour, so a creature down there is told again.
TEST_F(cGameplayFrameTest, TheGreyScalesChangesAreLoggedOnceEach)
{
    AppLogCapture(true);
    const size_t before = AppLogLines().size();
    // Six frames with two changes: the second frame turns grey, the fifth returns to colour, and
    // the other frames log nothing.
    for (double health : {100.0, 0.0, 0.0, 0.0, 100.0, 100.0})
    {
        mGame.mHealth = health;
        mHud->Update();
    }
    // Counted here, before the later frames and Destroy can add switches of their own: six frames,
    // six calls.
    const auto greySwitches = std::count_if(mWorld.mCalls.begin(), mWorld.mCalls.end(),
                                            [](const std::string& call) { return call.rfind("GrayScale ", 0) == 0; });
    mGame.mHealth = 0.0;
    mHud->Update();
    // Destroyed while grey: the log gets no line for a return to colour, and the fourth line
    // expected comes from the new HUD's first frame.
    cGameplayUI::Destroy(mHud);
    cGameplayUI::cServices services;
    services.mpUI = &mUI;
    services.mpState = &mState;
    services.mpWorld = &mWorld;
    services.mpManager = &mManager;
    services.mpGame = &mGame;
    mHud = cGameplayUI::Create(services);
    ASSERT_NE(mHud, nullptr);
    mHud->Update();
    const std::vector<std::string> lines(AppLogLines().begin() + std::ptrdiff_t(before), AppLogLines().end());
    AppLogCapture(false);
    const std::vector<std::string> expected = {"game UI: the player's creature is down: the screen turns grey",
                                               "game UI: the screen is in colour again",
                                               "game UI: the player's creature is down: the screen turns grey",
                                               "game UI: the player's creature is down: the screen turns grey"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(greySwitches, 6) << "every frame still switches the grey scale";
}

TEST_F(cGameplayFrameTest, ThePortraitsRefillOncePerCreatureChange)
{
    mHud->Update();
    mHud->Update();
    mGame.mCreatureHandle = 78;
    mHud->Update();
    mHud->Update();
    // Four frames make two refills: one on the HUD's first frame, one when the handle becomes 78.
    EXPECT_EQ(std::count(mWorld.mCalls.begin(), mWorld.mCalls.end(), "portraits"), 2);
}

TEST_F(cGameplayFrameTest, ACastStartingNowShowsOnePercentAndAPendingAbilityAnEmptyFill)
{
    mGame.SetSlotAbility(0, 5);
    cHudAbility& ability = mGame.mAbilities[1005];
    ability.mCastBar = true;
    // The frame is 200 wide (100..300); the fill's right edge is 300.
    mWorld.mAreas[cGameplayUI::kCastBarFrame] = {100, 10, 300, 20};
    mWorld.mAreas[cGameplayUI::kCastBarFill] = {100, 10, 300, 20};
    mGame.mNowMs = 5000;
    mGame.mCasting = true;
    // The cast runs from 5000 to 6000 ms and the clock stands at its start, so nothing has passed
    // yet; the fill shows 1% all the same.
    mGame.mCast = cHudCast{1005, false, 5000, 6000};
    mHud->Update();
    EXPECT_TRUE(mWorld.IsWindowVisible(cGameplayUI::kCastBar));
    EXPECT_EQ(mWorld.mTexts[cGameplayUI::kCastBarName], u"Unknown Ability Name");
    // 300 - 200 x 0.01
    EXPECT_FLOAT_EQ(mWorld.mAreas[cGameplayUI::kCastBarFill][0], 298.0f);
    // Half of the second has passed: 300 - 200 x 0.5 = 200. The value checked is the fill's left
    // edge, so the fill grows leftwards from 300.
    mGame.mNowMs = 5500;
    mHud->Update();
    EXPECT_FLOAT_EQ(mWorld.mAreas[cGameplayUI::kCastBarFill][0], 200.0f);
    // The pending flag beats the clock: by time alone 5500 of 6000 ms would put the edge near 117,
    // but the fill stays empty with its left edge at 300.
    mGame.mCast = cHudCast{1005, true, 0, 6000};
    mHud->Update();
    EXPECT_FLOAT_EQ(mWorld.mAreas[cGameplayUI::kCastBarFill][0], 300.0f);
    // Past the end, or an ability without the cast-bar flag: hidden.
    mGame.mNowMs = 6000;
    mHud->Update();
    EXPECT_FALSE(mWorld.IsWindowVisible(cGameplayUI::kCastBar));
}

TEST_F(cGameplayFrameTest, WithoutTheLayoutOnlyTheWidgetsRunAndTheRequestsAreCleared)
{
    mWorld.mLayoutShown = false;
    // Zero health would grey the screen and, with another creature left, ask for the swap window.
    // Without the layout neither happens, yet the blink is still cleared by the end of the frame.
    mGame.mHealth = 0;
    mState.mBlinks.mManaBlink = 1;
    mHud->Update();
    EXPECT_TRUE(mWorld.mCalls.empty());
    EXPECT_EQ(mState.mShowCreatureSwap, 0);
    EXPECT_EQ(mState.mBlinks.mManaBlink, 0);
}

} // namespace
