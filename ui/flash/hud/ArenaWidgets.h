#pragma once
// The HUD's match widgets: the scoreboard shown while its key is held, the arena start
// countdown, the arena's victory and defeat banners and the loot toaster.

#include "ui/flash/hud/HUDElement.h"

class IHudMatch;
struct cUIState;

class cScoreboard final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cScoreboard";
    static constexpr const char* kMovieName = "HarloScoreboard";
    static constexpr const char* kMovieFile = "teamStatusToggle.swf";
    static constexpr const char* kCardsLoaded = "HarloScoreboard.OnCreatureCardsLoaded";
    // The scoreboard sits above the other widgets whatever depth it is given.
    static constexpr int32_t kDepth = 200;
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kDeck = 3;

    cScoreboard(cFlashUI& ui, cUIState& state, IHudMatch* match) : cHUDElement(ui), mState(state), mMatch(match) {}
    ~cScoreboard() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;

private:
    static void OnBoardLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnCardsLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    // The movie's script object called whether or not the cards have reported.
    void InvokeNow(const char* function, const class cFlashArguments& arguments);

    cUIState& mState;
    IHudMatch* mMatch;
    bool mCreatureVisible[kSlots][kDeck] = {};
    double mCreatureHealth[kSlots][kDeck] = {};
    double mCreatureMana[kSlots][kDeck] = {};
};

class cCountdown final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cCountdown";
    static constexpr const char* kMovieName = "HarloCountdown";
    static constexpr const char* kMovieFile = "PvP_HUD_countdown.swf";
    // The movie's last 5.17 seconds start at frame 11 and run at 30 frames a second.
    static constexpr double kMovieSeconds = 5.17;
    static constexpr int32_t kFirstFrame = 11;
    static constexpr int32_t kArenaStartState = 6;

    cCountdown(cFlashUI& ui, cUIState& state, IHudMatch* match) : cHUDElement(ui), mState(state), mMatch(match) {}
    ~cCountdown() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override { LoadMovie(kMovieFile, depth, &OnMovieLoaded); }
    void Unload() override { UnloadCommon(); }
    void Update() override;

    // The frame the movie starts from with t seconds left.
    static int32_t StartFrame(double secondsLeft);

private:
    cUIState& mState;
    IHudMatch* mMatch;
};

class cVictoryDefeat final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cVictoryDefeat";
    static constexpr const char* kMovieName = "HarloVictoryDefeat";
    static constexpr const char* kMovieFile = "PvP_HUD_victoryDefeat.swf";

    cVictoryDefeat(cFlashUI& ui, IHudMatch* match) : cHUDElement(ui), mMatch(match) {}
    ~cVictoryDefeat() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override { LoadMovie(kMovieFile, depth, &OnMovieLoaded); }
    void Unload() override { UnloadCommon(); }
    void Update() override;

private:
    IHudMatch* mMatch;
    bool mResultPlayed = false;
};

class cToaster final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cToaster";
    static constexpr const char* kMovieName = "HarloToaster";
    static constexpr const char* kMovieFile = "HUD_Toaster.swf";

    cToaster(cFlashUI& ui, cUIState& state) : cHUDElement(ui), mState(state) {}
    ~cToaster() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override { LoadMovie(kMovieFile, depth, &OnMovieLoaded); }
    void Unload() override { UnloadCommon(); }
    void Update() override;

private:
    cUIState& mState;
};
