#pragma once
// The HUD's status widgets: the overdrive meter with its button, the XP bar with the level-up
// alert, the arena match clock, the low-health warning and the beam-out button. Each sends a
// value only when it differs from the last one it sent, and only while its movie is loaded.

#include "ui/flash/hud/HUDElement.h"

#include <string>

class IHudGame;
class IHudMatch;
struct cUIState;

class cOverdrive final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cOverdrive";
    static constexpr const char* kMovieName = "HarloOverdrive";
    static constexpr const char* kMovieFile = "HUD_OverDrive.swf";
    static constexpr const char* kClicked = "HarloOverdrive.OnOverdriveClicked";
    static constexpr const char* kGetTitle = "HarloOverdrive.GetOverdriveTitle";
    static constexpr uint32_t kTitleString = 0x0A8A2BDC;

    cOverdrive(cFlashUI& ui, cUIState& state, IHudGame* game, IHudMatch* match)
        : cHUDElement(ui), mState(state), mGame(game), mMatch(match)
    {
    }
    ~cOverdrive() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;

    // The overdrive fraction: value over the maximum by the HUD's fraction rule, raised to 0
    // when negative; and the percent of the title, truncated toward zero.
    static double Fraction(double value, double maximum);
    static int32_t Percent(double value, double maximum);
    // The string table of the HUD's texts.
    static uint32_t TitleTable();

private:
    static void OnClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnGetTitle(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    cUIState& mState;
    IHudGame* mGame;
    IHudMatch* mMatch;
    double mAmountValue = 0.0;
    bool mShowOverdrive = true;
    bool mEnableOverdrive = true;
    bool mOverdriveActive = false;
};

class cXPBar final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cXPBar";
    static constexpr const char* kMovieName = "HarloHUDXPBar";
    static constexpr const char* kMovieFile = "HUD_XP.swf";
    static constexpr uint32_t kAlertTable = 0xB6F72728;
    static constexpr uint32_t kLevelUpString = 0x09D6D8B0;

    cXPBar(cFlashUI& ui, IHudMatch* match) : cHUDElement(ui), mMatch(match) {}
    ~cXPBar() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override { LoadMovie(kMovieFile, depth, &OnMovieLoaded); }
    void Unload() override { UnloadCommon(); }
    void Update() override;

private:
    IHudMatch* mMatch;
    // -1: nothing shown yet, so the first level seen fills the bar without an alert.
    int64_t mLevel = -1;
    double mXPFraction = 0.0;
};

class cTimer final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cTimer";
    static constexpr const char* kMovieName = "HarloHUDTimer";
    static constexpr const char* kMovieFile = "HUD_Timer.swf";
    static constexpr int32_t kArenaMode = 3;

    cTimer(cFlashUI& ui, IHudMatch* match) : cHUDElement(ui), mMatch(match) {}
    ~cTimer() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;

    // The seconds the clock shows: in the arena what is left of the match (0 once it is
    // below 1), elsewhere the elapsed seconds; and their "mm:ss" text.
    static int64_t ShownSeconds(int64_t elapsedMs, bool arena, double matchSeconds);
    static std::u16string ClockText(int64_t seconds);

private:
    static void OnTimerLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    IHudMatch* mMatch;
    FlashValue mTimerText;
    int64_t mShownSeconds = -1;
    bool mClockVisible = true;
};

class cWarningMessage final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cWarningMessage";
    static constexpr const char* kMovieName = "HarloWarningMessage";
    static constexpr const char* kMovieFile = "HUD_Warning.swf";

    cWarningMessage(cFlashUI& ui, IHudGame* game, IHudMatch* match) : cHUDElement(ui), mGame(game), mMatch(match) {}
    ~cWarningMessage() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override { LoadMovie(kMovieFile, depth, &OnMovieLoaded); }
    void Unload() override { UnloadCommon(); }
    void Update() override;

private:
    IHudGame* mGame;
    IHudMatch* mMatch;
    bool mWarningShown = false;
};

class cBeamOut final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cBeamOut";
    static constexpr const char* kMovieName = "HarloBeamOut";
    static constexpr const char* kMovieFile = "HUD_BeamOut.swf";
    static constexpr const char* kClicked = "HarloBeamOut.OnBeamOutClicked";
    static constexpr int32_t kBeamOutCommand = 32;

    cBeamOut(cFlashUI& ui, IHudMatch* match) : cHUDElement(ui), mMatch(match) {}
    ~cBeamOut() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;

private:
    static void OnClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    IHudMatch* mMatch;
    bool mReadyForBeamOut = false;
};
