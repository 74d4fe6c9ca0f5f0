#pragma once
// The running game as the HUD widgets read it: the game client's local player, its deck and
// current creature, the ability table, the local cast state and the action checks. What the
// game does not offer yet (the cooldown change flags, the swap test and request, targets and
// modifiers) answers "none" and is logged once.

#include "ui/flash/hud/HudGame.h"

class cProgramHudGame final : public IHudGame
{
public:
    bool HasLocalPlayer() override;
    bool HasCreature() override;
    int32_t GetActiveDeckIndex() override;
    int32_t GetDeckCount() override;
    uint32_t GetDeckAssetId(int32_t deck) override;
    uint32_t GetCreatureHandle() override;
    bool HasCreatureLeft() override;
    bool GetCast(cHudCast& out) override;
    void GetCreatureVitals(double& health, double& maxHealth, double& mana, double& maxMana) override;
    void GetStoredVitals(int32_t deck, double& health, double& maxHealth, double& mana, double& maxMana) override;
    uint32_t GetAbilityId(int32_t slot) override;
    bool GetAbility(uint32_t abilityId, cHudAbility& out) override;
    std::string GetIconKeyText(uint32_t iconId) override;
    bool GetSlotState(int32_t slot) override;
    bool CanAct() override;
    bool IsSlotAvailable(int32_t slot) override;
    bool HaveCooldownsChanged() override { return false; }
    void ClearCooldownsChanged() override {}
    bool TakeAbilityChanged(uint32_t) override { return false; }
    double GetCooldownRemainingMs(uint32_t abilityId) override;
    double GetCooldownTotalMs(uint32_t abilityId) override;
    void SelectAbility(int32_t slot) override;
    void UseAbility(int32_t slot) override;
    bool CanSwap() override;
    int32_t TestSwap(int32_t deck) override;
    void RequestSwap(int32_t deck) override;
    double GetSwapCooldownEndMs(int32_t) override { return 0.0; }
    double GetSwapCooldownSeconds() override { return 30.0; }
    std::string GetCreatureImageKey(int32_t) override { return std::string(); }
    void GetCreatureClass(int32_t, int32_t& classId, int32_t& kind) override { classId = kind = 0; }
    bool GetTarget(uint32_t, cHudTarget&) override { return false; }
    bool GetCreatureType(int32_t&) override { return false; }
    void GetDifficulty(int32_t& major, int32_t& minor) override { major = minor = 1; }
    bool GetModifiers(std::vector<cHudModifier>&) override { return false; }
    bool GetModifierTooltip(uint32_t, std::u16string[4]) override { return false; }
    double GetSimTimeMs() override;
    double GetSimFrameSeconds() override;

private:
    double mLastFrameMs = 0.0;
    bool mSwapLogged = false;
};
