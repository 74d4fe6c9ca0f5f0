/*
 * Feeds five small HUD movies with values polled from the game and the match. The Update methods
 * compare current values with cached copies and call the movie on a change, so a cached field must
 * be written together with its call. The overdrive and beam-out buttons work the other way: the
 * movie calls a static handler with the widget as its first argument, and the handler passes the
 * request to the match. The game and match pointers may be null and are tested before use.
 */
#include "ui/flash/hud/StatusWidgets.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/FrontEndText.h"
#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/hud/HudGame.h"
#include "ui/flash/hud/HudMatch.h"

#include <cmath>
#include <cstdio>

namespace {

std::u16string Utf16(const char* text) { return ConvertToString16(text); }

} // namespace

// ---- cOverdrive ----

double cOverdrive::Fraction(double value, double maximum)
{
    const double fraction = HudFraction(value, maximum);
    return fraction < 0.0 ? 0.0 : fraction;
}

// Truncation keeps the title from reaching 100 early: 199.9 of 200 is 99.95 percent and shows as
// 99.
int32_t cOverdrive::Percent(double value, double maximum)
{
    return FlashNumberToInt(Fraction(value, maximum) * 100.0, eFlashRounding::kTruncate);
}

// The table id is a hash of its name that ignores case, so the name's spelling must stay but its
// case is free.
uint32_t cOverdrive::TitleTable() { return Zo::StdC::FNV1HashString8NoCase("HUD"); }

void cOverdrive::Load(int32_t depth)
{
    mUI.RegisterCallback(this, kClicked, &OnClicked);
    mUI.RegisterCallback(this, kGetTitle, &OnGetTitle);
    // The state a new movie is taken to start in: empty, visible, enabled and not active. Update
    // sends only departures from it, so a change to the movie's defaults has to be made here too.
    mAmountValue = 0.0;
    mShowOverdrive = true;
    mEnableOverdrive = true;
    mOverdriveActive = false;
    LoadMovie(kMovieFile, depth, &OnMovieLoaded);
}

void cOverdrive::Unload()
{
    mUI.UnregisterCallback(kClicked);
    mUI.UnregisterCallback(kGetTitle);
    UnloadCommon();
}

void cOverdrive::OnClicked(void* handler, const char*, const FlashValue*, uint32_t)
{
    IHudMatch* match = static_cast<cOverdrive*>(handler)->mMatch;
    // The match is asked at the moment of the click, not the cached mEnableOverdrive, which
    // follows CanAct and may be an update old.
    if (!match || !match->CanOverdrive())
        return;
    float position[3] = {};
    match->GetCreaturePosition(position);
    // A position of 1, 2.5, -3 is logged as "posn=1.00,2.50,-3.00"; snprintf cuts longer text to
    // the buffer.
    char data[96];
    std::snprintf(data, sizeof data, "posn=%2.2f,%2.2f,%2.2f", double(position[0]), double(position[1]),
                  double(position[2]));
    match->LogTelemetry("TARN_REQ_OVERDRIVE", data);
    match->RequestOverdrive();
}

void cOverdrive::OnGetTitle(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* widget = static_cast<cOverdrive*>(handler);
    IHudMatch* match = widget->mMatch;
    cHudLocalStatus status;
    // Stays 0 without a match or a local status, so the movie still gets a complete title.
    int32_t percent = 0;
    if (match && match->GetLocalStatus(status))
        percent = Percent(status.mOverdrive, match->GetOverdriveMaximum());
    char number[16];
    std::snprintf(number, sizeof number, "%d", percent);
    const std::u16string title = FrontEndTextWithTokens(TitleTable(), kTitleString, {{"overdrivePercent", Utf16(number)}});
    // The movie is waiting for an answer to its own call, so the title goes back as the callback's
    // result and not through Invoke.
    widget->mUI.SetCallbackResult(FlashValue(title.c_str()));
}

void cOverdrive::Update()
{
    cHudLocalStatus status;
    if (!mLoaded || !mMatch || !mMatch->GetLocalStatus(status))
        return;
    const double fraction = Fraction(status.mOverdrive, mMatch->GetOverdriveMaximum());
    // Compared as floats, so a difference too small for a float does not cause a call.
    if (float(fraction) != float(mAmountValue))
    {
        mAmountValue = fraction;
        cFlashArguments arguments;
        arguments.Number(fraction);
        Invoke("SetOverdriveAmount", arguments);
    }
    if (status.mOverdriveActive != mOverdriveActive)
    {
        cFlashArguments arguments;
        arguments.Bool(status.mOverdriveActive);
        Invoke("SetOverdriveActive", arguments);
        mOverdriveActive = status.mOverdriveActive;
    }
    const bool visible = !status.mOverdriveLocked;
    if (visible != mShowOverdrive)
    {
        mShowOverdrive = visible;
        cFlashArguments arguments;
        arguments.Bool(visible);
        Invoke("SetOverdriveVisibility", arguments);
    }
    // Enabled depends on whether the player can act, and hidden on the overdrive lock; the two
    // change independently. Without a game the button is disabled.
    const bool enabled = mGame && mGame->CanAct();
    if (enabled != mEnableOverdrive)
    {
        mEnableOverdrive = enabled;
        cFlashArguments arguments;
        arguments.Bool(enabled);
        Invoke("SetOverdriveEnabled", arguments);
    }
    // Not cached: the blink is played on each update while the flag is set.
    if (mState.mBlinks.mOverdriveBlink)
        Invoke("PlayOverdriveBlink");
}

// ---- cXPBar ----

void cXPBar::Update()
{
    cHudLocalStatus status;
    if (!mLoaded || !mMatch || !mMatch->GetLocalStatus(status))
        return;
    // The comparison is made in 64 bits, so the -1 start value cannot equal an unsigned level.
    if (int64_t(status.mLevel) != mLevel)
    {
        char level[16];
        std::snprintf(level, sizeof level, "%u", status.mLevel);
        // Going from level 7 to 8 logs "levl=8" with the progress and raises the alert. The test
        // is for a different level, not a higher one.
        if (mLevel != -1)
        {
            char data[64];
            std::snprintf(data, sizeof data, "levl=%d&prog=%d", int32_t(status.mLevel), status.mLevelProgress);
            mMatch->LogTelemetry("TARN_PLAYER_LEVELED", data);
            mMatch->DisplayTextAlert(FrontEndTextWithTokens(kAlertTable, kLevelUpString, {{"level", Utf16(level)}}), 0);
        }
        FlashValue text;
        // The number is written straight into the clip's text field, while the XP fraction below
        // goes through a movie function.
        if (mMovieClip.GetMember("xpNum1", &text))
            text.SetMember("text", FlashValue(level));
        mLevel = status.mLevel;
    }
    if (status.mXPFraction != mXPFraction)
    {
        mXPFraction = status.mXPFraction;
        cFlashArguments arguments;
        arguments.Number(status.mXPFraction);
        Invoke("SetXPPercent", arguments);
    }
}

// ---- cTimer ----

int64_t cTimer::ShownSeconds(int64_t elapsedMs, bool arena, double matchSeconds)
{
    // Whole seconds only: 90500 ms gives 90. In an arena match of 300 s the clock then shows 210.
    int64_t seconds = elapsedMs / 1000;
    if (arena)
    {
        const double whole = std::trunc(matchSeconds);
        // Converting a NaN, infinite or huge double to an integer is undefined, so such a length
        // counts as 0 and the arena clock reads 0.
        const int64_t length = std::isfinite(whole) && std::fabs(whole) < 1e15 ? int64_t(whole) : 0;
        const int64_t remaining = length - seconds;
        seconds = remaining >= 1 ? remaining : 0;
    }
    return seconds;
}

std::u16string cTimer::ClockText(int64_t seconds)
{
    // Minutes are not carried into hours: 125 gives "02:05" and 6000 gives "100:00".
    const int64_t minutes = seconds < 1 ? 0 : seconds / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld", static_cast<long long>(minutes),
                  static_cast<long long>(seconds % 60));
    return Utf16(text);
}

void cTimer::Load(int32_t depth)
{
    // No elapsed time of 0 or more gives -1, so the first update always writes the text. The clip
    // starts out visible, so outside the arena that update also hides it.
    mShownSeconds = -1;
    mClockVisible = true;
    LoadMovie(kMovieFile, depth, &OnTimerLoaded);
}

void cTimer::Unload()
{
    // The text value refers to an object inside the movie, so it is dropped before the movie is
    // unloaded.
    mTimerText.SetNull();
    UnloadCommon();
}

void cTimer::OnTimerLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count)
{
    auto* timer = static_cast<cTimer*>(handler);
    // The order matters: the clip has to be stored before timerMC can be looked up in it, and the
    // timer is marked loaded last, so Update finds the text value filled in.
    StoreMovieValues(handler, name, arguments, count);
    timer->mMovieClip.GetMember("timerMC", &timer->mTimerText);
    timer->SetLoaded(true);
}

void cTimer::Update()
{
    if (!mLoaded || !mMatch)
        return;
    const bool arena = mMatch->GetGameMode() == kArenaMode;
    const int64_t seconds = ShownSeconds(mMatch->GetElapsedMs(), arena, mMatch->GetMatchSeconds());
    if (seconds != mShownSeconds)
    {
        mShownSeconds = seconds;
        const std::u16string text = ClockText(seconds);
        mTimerText.SetMember("text", FlashValue(text.c_str()));
    }
    // Outside the arena the clip is hidden, but the text above still follows the elapsed time.
    if (arena != mClockVisible)
    {
        mClockVisible = arena;
        FlashSetVisible(mMovieClip, arena);
    }
}

// ---- cWarningMessage ----

void cWarningMessage::Update()
{
    if (!mLoaded)
        return;
    if (!mGame || !mGame->HasCreature())
    {
        // Without a creature the hide call is repeated on each update. Clearing the cached flag
        // lets the warning appear again when the next creature is already low on health.
        mWarningShown = false;
        cFlashArguments arguments;
        arguments.Bool(false);
        Invoke("DisplayWarning", arguments);
        return;
    }
    double health = 0.0, maxHealth = 0.0, mana = 0.0, maxMana = 0.0;
    mGame->GetCreatureVitals(health, maxHealth, mana, maxMana);
    const double fraction = HudFraction(health, maxHealth);
    // A quarter of full health is used when there is no match. Both limits are strict: at 0.25, 20
    // of 100 warns, while 25 of 100 and a dead creature at 0 do not.
    const double threshold = mMatch ? mMatch->GetLowHealthThreshold() : 0.25;
    const bool show = 0.0 < fraction && fraction < threshold;
    if (show != mWarningShown)
    {
        mWarningShown = show;
        cFlashArguments arguments;
        arguments.Bool(show);
        Invoke("DisplayWarning", arguments);
    }
}

// ---- cBeamOut ----

void cBeamOut::Load(int32_t depth)
{
    mUI.RegisterCallback(this, kClicked, &OnClicked);
    LoadMovie(kMovieFile, depth, &OnMovieLoaded);
}

void cBeamOut::Unload()
{
    mUI.UnregisterCallback(kClicked);
    UnloadCommon();
}

void cBeamOut::OnClicked(void* handler, const char*, const FlashValue*, uint32_t)
{
    IHudMatch* match = static_cast<cBeamOut*>(handler)->mMatch;
    // The flag set below makes further clicks do nothing, so the command is sent once per request.
    if (!match || match->IsBeamOutRequested())
        return;
    match->SendClientCommand(kBeamOutCommand, 1.0f);
    match->SetBeamOutRequested();
}

void cBeamOut::Update()
{
    if (!mLoaded || !mMatch)
        return;
    // A request ends readiness even while beam-out remains available, so the click itself shows up
    // as a change on the next update.
    const bool ready = mMatch->IsBeamOutAvailable() && !mMatch->IsBeamOutRequested();
    if (ready != mReadyForBeamOut)
    {
        mReadyForBeamOut = ready;
        Invoke("SetReadyForBeamOut");
    }
}
