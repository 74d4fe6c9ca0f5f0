#pragma once
// The deck widgets. cPlayerDeck keeps the three creature cards on screen with health, mana,
// swap cooldown and availability; clicking a card always asks the game server for the swap.
// cCardSelectWindow pops up while the active creature is dead and another is left, runs the
// swap countdown the game server asked for once its cards are loaded, and swaps only to a
// card the player's swap test allows.

#include "ui/flash/hud/HUDElement.h"

#include <string>

class IHudGame;
struct cUIState;

class cPlayerDeck final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cPlayerDeck";
    static constexpr const char* kMovieName = "HarloPlayerDeck";
    static constexpr const char* kMovieFile = "HUD_PlayerDeck.swf";
    static constexpr const char* kCardsLoaded = "HarloPlayerDeck.OnCreatureCardsLoaded";
    static constexpr const char* kCreatureClicked = "HarloPlayerDeck.OnCreatureClicked";
    static constexpr int32_t kCards = 3;

    cPlayerDeck(cFlashUI& ui, cUIState& state, IHudGame* game) : cHUDElement(ui), mState(state), mGame(game) {}
    ~cPlayerDeck() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;

private:
    static void OnCardsLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnCreatureClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void SendImage(int32_t deck);

    cUIState& mState;
    IHudGame* mGame;
    double mCurrentDeckIndex = -1.0;
    uint32_t mImageAsset = 0xFFFFFFFFu;
    bool mCardVisible[kCards] = {true, true, true};
    bool mCardEnabled[kCards] = {true, true, true};
    double mCardHealth[kCards] = {};
    double mCardMana[kCards] = {};
};

class cCardSelectWindow final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cCardSelectWindow";
    static constexpr const char* kMovieName = "HarloCardSelect";
    static constexpr const char* kMovieFile = "HUD_SwapCreatures.swf";
    static constexpr const char* kCardsLoaded = "HarloCardSelect.OnCreatureCardsLoaded";
    static constexpr const char* kCardClicked = "HarloCardSelect.OnCreatureCardClicked";

    cCardSelectWindow(cFlashUI& ui, cUIState& state, IHudGame* game) : cHUDElement(ui), mState(state), mGame(game) {}
    ~cCardSelectWindow() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;
    bool AreCardsLoaded() const { return mCardsLoaded; }

    // The whole seconds a countdown of t seconds starts from: the nearest whole number, plus
    // one when t is above it.
    static int32_t TimerSeconds(double seconds);

private:
    static void OnCardsLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnCardClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    cUIState& mState;
    IHudGame* mGame;
    bool mCardsLoaded = false;
};

// The swap cooldown's fraction left: remaining milliseconds over the cooldown's length in
// seconds, at most 1, and 0 for a length that is not positive.
double SwapCooldownFraction(double endMs, double nowMs, double lengthSeconds);
