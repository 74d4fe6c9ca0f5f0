/*
 * Checks the small HUD widgets (overdrive meter, XP bar, match clock, low-health warning and
 * beam-out button) by the calls and text they send to their movies. Each test loads a widget,
 * scripts mMatch, mGame or mState, runs Update and compares what the kit logged. Requests going
 * the other way, such as telemetry, alerts and commands, are read from mMatch.mCalls. Several
 * widgets remember what they last sent, so the order of the frames within a test matters.
 */
#include "ui/flash/hud/StatusWidgets.h"

#include "app/kernel/FrontEndText.h"
#include "ui/flash/hud/tests/support/HudFixture.h"

#include <gtest/gtest.h>

namespace {

// The HUD string table is the lower-case FNV-1 of "HUD" (worked out apart: 0x268ab804).
bool StatusTexts(uint32_t tableId, uint32_t stringId, std::u16string& text)
{
    // Both ids must match; for any other pair the text is left as it was and false is returned.
    // The names between tildes are filled in by the widgets, as in "Level 8 reached".
    if (tableId == 0x268AB804 && stringId == 0x0A8A2BDC)
        text = u"Overdrive ~overdrivePercent~%";
    else if (tableId == 0xB6F72728 && stringId == 0x09D6D8B0)
        text = u"Level ~level~ reached";
    else
        return false;
    return true;
}

class cStatusWidgetsTest : public cHudFixture
{
protected:
    // The overdrive title and the level-up alert are built from these texts, so the source has to
    // be in place before a widget asks for them.
    void SetUp() override
    {
        cHudFixture::SetUp();
        SetFrontEndTextSource(&StatusTexts);
    }
    // Returns only function calls on the widget's own movie. Text written to a movie's member does
    // not show up here, which is why the level number and the clock are checked with ReadMember or
    // LogTexts.
    std::vector<std::string> Frame(cHUDElement& widget)
    {
        mKit.ClearLog();
        widget.Update();
        return TakeInvokes(widget.GetMovieName());
    }
};

// With a maximum of 0 the value 40 counts as 0, which equals the starting value, so nothing is
// sent. With 80 it becomes 40 / 80 = 0.5.
TEST_F(cStatusWidgetsTest, OverdriveSendsChangesOnlyAndAZeroMaximumShowsAnEmptyMeter)
{
    cOverdrive overdrive(mUI, mState, &mGame, &mMatch);
    overdrive.Load(155);
    ASSERT_TRUE(overdrive.IsLoaded());
    // A maximum of 0 from tuning: the meter stays at its empty start, frame after frame.
    mMatch.mOverdriveMaximum = 0;
    mMatch.mLocal.mOverdrive = 40;
    EXPECT_TRUE(Frame(overdrive).empty());
    EXPECT_TRUE(Frame(overdrive).empty());
    mMatch.mOverdriveMaximum = 80;
    mMatch.mLocal.mOverdriveActive = true;
    mMatch.mLocal.mOverdriveLocked = true;
    mGame.mCanAct = false;
    mState.mBlinks.mOverdriveBlink = 1;
    // The lock hides the meter and mCanAct disables it; these are two separate calls, and the
    // blink comes last.
    EXPECT_EQ(Frame(overdrive), (std::vector<std::string>{"SetOverdriveAmount(0.5)", "SetOverdriveActive(true)",
                                                          "SetOverdriveVisibility(false)", "SetOverdriveEnabled(false)",
                                                          "PlayOverdriveBlink()"}));
    mState.mBlinks.mOverdriveBlink = 0;
    EXPECT_TRUE(Frame(overdrive).empty());
    // A negative value is raised to 0; the meter has no upper clamp.
    mMatch.mLocal.mOverdrive = -5;
    EXPECT_EQ(Frame(overdrive), (std::vector<std::string>{"SetOverdriveAmount(0)"}));
    // 120 of 80 goes out as 1.5, so the movie has to cope with amounts above 1.
    mMatch.mLocal.mOverdrive = 120;
    EXPECT_EQ(Frame(overdrive), (std::vector<std::string>{"SetOverdriveAmount(1.5)"}));
    overdrive.Unload();
    EXPECT_FALSE(mUI.IsRegistered(cOverdrive::kClicked));
    EXPECT_FALSE(mUI.IsRegistered(cOverdrive::kGetTitle));
}

// The title is worked out when the movie asks for it, from the values at that moment; no Update
// runs between the cases. 1 of 3 is 33.3 and is cut to 33, 57.9 to 57, and a zero maximum or a
// negative value gives 0.
TEST_F(cStatusWidgetsTest, TheOverdriveTitleCarriesTheTruncatedPercent)
{
    cOverdrive overdrive(mUI, mState, &mGame, &mMatch);
    overdrive.Load(155);
    const struct
    {
        double mValue, mMaximum;
        const char* mTitle;
    } cases[] = {{57.9, 100, "Overdrive 57%"}, {1, 3, "Overdrive 33%"}, {40, 0, "Overdrive 0%"}, {-10, 100, "Overdrive 0%"}};
    for (const auto& c : cases)
    {
        mMatch.mLocal.mOverdrive = c.mValue;
        mMatch.mOverdriveMaximum = c.mMaximum;
        const FlashKit::cLoggedValue title = mKit.CallFromMovie(cOverdrive::kGetTitle, {});
        EXPECT_EQ(title.mText, c.mTitle) << c.mValue << " of " << c.mMaximum;
    }
    overdrive.Unload();
}

// A refused click leaves no telemetry either. An accepted one records the telemetry first and then
// makes the request.
TEST_F(cStatusWidgetsTest, AnOverdriveClickAsksOnlyWhenThePlayerMayOverdrive)
{
    cOverdrive overdrive(mUI, mState, &mGame, &mMatch);
    overdrive.Load(155);
    mMatch.mCanOverdrive = false;
    mKit.CallFromMovie(cOverdrive::kClicked, {});
    EXPECT_TRUE(mMatch.mCalls.empty());
    mMatch.mCanOverdrive = true;
    mKit.CallFromMovie(cOverdrive::kClicked, {});
    EXPECT_EQ(mMatch.mCalls,
              (std::vector<std::string>{"telemetry TARN_REQ_OVERDRIVE posn=1.00,2.50,-3.00", "overdrive"}));
    overdrive.Unload();
}

// The first level seen has nothing to be compared with, so 7 is shown without an alert; otherwise
// joining a match would announce a level-up. The step to 8 sends telemetry and the alert. The bar
// follows mXPFraction, while mLevelProgress appears only in the telemetry as prog=40.
TEST_F(cStatusWidgetsTest, TheFirstLevelOnlyFillsTheBarAndTheNextOneIsALevelUp)
{
    cXPBar bar(mUI, &mMatch);
    bar.Load(156);
    mMatch.mLocal.mLevel = 7;
    mMatch.mLocal.mLevelProgress = 40;
    mMatch.mLocal.mXPFraction = 0.25;
    EXPECT_EQ(Frame(bar), (std::vector<std::string>{"SetXPPercent(0.25)"}));
    EXPECT_EQ(mKit.ReadMember("HarloHUDXPBar/xpNum1", "text").Text(), "\"7\"");
    EXPECT_TRUE(mMatch.mCalls.empty());
    EXPECT_TRUE(Frame(bar).empty());
    mMatch.mLocal.mLevel = 8;
    mMatch.mLocal.mXPFraction = 0.0;
    EXPECT_EQ(Frame(bar), (std::vector<std::string>{"SetXPPercent(0)"}));
    EXPECT_EQ(mKit.ReadMember("HarloHUDXPBar/xpNum1", "text").Text(), "\"8\"");
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"telemetry TARN_PLAYER_LEVELED levl=8&prog=40", "alert 0"}));
    EXPECT_EQ(mMatch.mAlerts, (std::vector<std::u16string>{u"Level 8 reached"}));
    bar.Unload();
}

// Mode 3 counts down from five minutes in whole elapsed seconds: 299500 ms is 299 s, leaving 1,
// and 239999 ms is 239 s, leaving 61, shown as 01:01. Past the end it stays at 00:00. Other modes
// count up, and the minutes run past 59: 3725 s is 62:05.
TEST_F(cStatusWidgetsTest, TheMatchClockCountsDownInTheArenaAndUpElsewhere)
{
    const struct
    {
        int32_t mMode;
        int64_t mElapsedMs;
        const char* mText;
    } cases[] = {
        {3, 0, "u\"05:00\""},      {3, 299500, "u\"00:01\""}, {3, 300000, "u\"00:00\""}, {3, 412000, "u\"00:00\""},
        {3, 239999, "u\"01:01\""}, {1, 125000, "u\"02:05\""}, {1, 3725000, "u\"62:05\""}, {1, 999, "u\"00:00\""},
    };
    for (const auto& c : cases)
    {
        cTimer timer(mUI, &mMatch);
        timer.Load(158);
        mMatch.mGameMode = c.mMode;
        mMatch.mElapsedMs = c.mElapsedMs;
        timer.Update();
        EXPECT_EQ(mKit.ReadMember("HarloHUDTimer/timerMC", "text").Text(), c.mText) << c.mElapsedMs;
        timer.Unload();
    }
}

// The text is written on each of these updates, before the display call, which goes out on the
// first update and then only when the visibility changes. Switching to mode 3 at 62 s shows 300 -
// 62 = 238 s, 03:58.
TEST_F(cStatusWidgetsTest, OutsideTheArenaTheClockIsHiddenButKeepsCounting)
{
    cTimer timer(mUI, &mMatch);
    timer.Load(158);
    mMatch.mGameMode = 1;
    mMatch.mElapsedMs = 61000;
    mKit.ClearLog();
    timer.Update();
    EXPECT_EQ(mKit.LogTexts(), (std::vector<std::string>{"HarloHUDTimer/timerMC.text = u\"01:01\"",
                                                         "HarloHUDTimer.SetDisplayInfo(0, 0, false)"}));
    mKit.ClearLog();
    mMatch.mElapsedMs = 62000;
    timer.Update();
    EXPECT_EQ(mKit.LogTexts(), (std::vector<std::string>{"HarloHUDTimer/timerMC.text = u\"01:02\""}));
    mKit.ClearLog();
    mMatch.mGameMode = 3;
    timer.Update();
    EXPECT_EQ(mKit.LogTexts(), (std::vector<std::string>{"HarloHUDTimer/timerMC.text = u\"03:58\"",
                                                         "HarloHUDTimer.SetDisplayInfo(0, 0, true)"}));
    timer.Unload();
}

// The threshold is a quarter of the maximum, exclusive: 24.9 of 100 warns, 25 does not. Health 0
// and a maximum of 0 do not warn either.
TEST_F(cStatusWidgetsTest, TheWarningShowsOnlyStrictlyBetweenDeathAndTheThreshold)
{
    const struct
    {
        double mHealth, mMaxHealth;
        bool mShown;
    } cases[] = {{25, 100, false}, {0, 100, false}, {24.9, 100, true}, {1, 100, true}, {50, 0, false}, {90, 100, false}};
    for (const auto& c : cases)
    {
        // A new widget for each case keeps the shown state of one from affecting the calls of the
        // next.
        cWarningMessage warning(mUI, &mGame, &mMatch);
        warning.Load(160);
        mGame.mHealth = c.mHealth;
        mGame.mMaxHealth = c.mMaxHealth;
        EXPECT_EQ(Frame(warning), c.mShown ? std::vector<std::string>{"DisplayWarning(true)"} : std::vector<std::string>{})
            << c.mHealth << " of " << c.mMaxHealth;
        warning.Unload();
    }
    cWarningMessage warning(mUI, &mGame, &mMatch);
    warning.Load(160);
    // Without a creature the hide call is repeated each frame, not just on the change.
    mGame.mCreature = false;
    EXPECT_EQ(Frame(warning), (std::vector<std::string>{"DisplayWarning(false)"}));
    EXPECT_EQ(Frame(warning), (std::vector<std::string>{"DisplayWarning(false)"}));
    warning.Unload();
}

// The ready call goes out once when beam-out becomes available. After the first click the second
// one sends no command, and the next frame announces readiness again because the flag is still
// set.
TEST_F(cStatusWidgetsTest, BeamOutClickedTwiceSendsOneCommandAndReadinessFollowsTheFlags)
{
    cBeamOut beamOut(mUI, &mMatch);
    beamOut.Load(157);
    EXPECT_TRUE(Frame(beamOut).empty());
    mMatch.mBeamOutAvailable = true;
    EXPECT_EQ(Frame(beamOut), (std::vector<std::string>{"SetReadyForBeamOut()"}));
    mKit.CallFromMovie(cBeamOut::kClicked, {});
    mKit.CallFromMovie(cBeamOut::kClicked, {});
    EXPECT_EQ(mMatch.mCalls, (std::vector<std::string>{"command 32 1.000000"}));
    EXPECT_EQ(Frame(beamOut), (std::vector<std::string>{"SetReadyForBeamOut()"}));
    EXPECT_TRUE(Frame(beamOut).empty());
    beamOut.Unload();
    EXPECT_FALSE(mUI.IsRegistered(cBeamOut::kClicked));
}

} // namespace
