#pragma once
// cActionBar: the active creature's health and mana bars and its ability buttons with icons,
// cooldown sweeps, availability and blinks. Values go to the movie only when they differ from
// the last sent; every load restarts the health and mana caches at 1 and the slot caches at
// true, while the deck index and asset of the last ability refresh survive reloads. The movie
// reports readiness through "HarloActionBar.OnAbilitiesLoaded".
//
// Slots 0..8: visibility and enabled state for 0, 1, 2, 3, 6, 7, 8; icons and cooldowns for
// 0, 2, 3, 6, 7, 8; slots 4 and 5 are never touched.

#include "ui/flash/hud/HUDElement.h"

class IHudGame;
struct cUIState;

class cActionBar final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cActionBar";
    static constexpr const char* kMovieName = "HarloActionBar";
    static constexpr const char* kMovieFile = "HUD_ActionBar.swf";
    static constexpr const char* kAbilitiesLoaded = "HarloActionBar.OnAbilitiesLoaded";
    static constexpr const char* kAbilityClicked = "HarloActionBar.OnAbilityClicked";
    static constexpr int32_t kSlots = 9;
    static constexpr int32_t kUseAtOnce = 3;

    cActionBar(cFlashUI& ui, cUIState& state, IHudGame* game) : cHUDElement(ui), mState(state), mGame(game) {}
    ~cActionBar() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;

private:
    static void OnAbilitiesLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnAbilityClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void SendAbilityData(int32_t slot);
    void SendCooldown(int32_t slot, bool force);
    void SendSlotState(int32_t slot, bool canAct);

    cUIState& mState;
    IHudGame* mGame;
    double mHealthValue = 1.0;
    double mManaValue = 1.0;
    int32_t mDeckIndex = -1;
    uint32_t mCreatureAsset = 0xFFFFFFFFu;
    bool mSlotVisible[kSlots] = {true, true, true, true, true, true, true, true, true};
    bool mSlotEnabled[kSlots] = {true, true, true, true, true, true, true, true, true};
};
