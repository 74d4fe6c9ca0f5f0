/*
 * Stands in for the two interfaces the HUD talks to, so tests can run widgets without a game.
 * Questions are answered from public fields the test sets directly, and most requests are appended
 * as text to mCalls, where their order can be compared. Nothing moves on by itself: clocks,
 * cooldowns and vitals change only when a test changes them. Each fake has its own mCalls, so the
 * order between the two is not recorded.
 */
#pragma once
// The HUD's recording fakes: the world the gameplay UI drives (layout windows, tooltips,
// screen effects) and a scripted local player with its deck, abilities, target and modifiers.

#include "ui/flash/hud/HudGame.h"
#include "ui/flash/hud/HudWorld.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Window areas, visibility and texts are stored by id, and areas and visibility can be read back
// through the interface. The layout, tooltip, portrait and screen effect requests are only logged:
// LoadLayout and UnloadLayout leave mLayoutShown alone, so a test has to set it itself.
class cRecordingHudWorld final : public IHudWorld
{
public:
    float GetFrameSeconds() override { return mFrameSeconds; }
    bool IsCursorInEdgeBand() override { return mInEdgeBand; }
    bool HasLootTooltip(uint32_t handle) override
    {
        for (uint32_t loot : mLoot)
            if (loot == handle)
                return true;
        return false;
    }
    bool IsLayoutShown() override { return mLayoutShown; }
    void LoadLayout() override { mCalls.push_back("load layout"); }
    void UnloadLayout() override { mCalls.push_back("unload layout"); }
    void HideLootTooltip() override { mCalls.push_back("Hide InGameLoot"); }
    void ShowLootTooltip(uint32_t handle) override { mCalls.push_back("Show " + std::to_string(handle)); }
    // An id without an area returns false and leaves the caller's array as it was.
    bool GetWindowArea(uint32_t id, float area[4]) override
    {
        const auto found = mAreas.find(id);
        if (found == mAreas.end())
            return false;
        for (int i = 0; i < 4; ++i)
            area[i] = found->second[i];
        return true;
    }
    // Setting an area also creates the entry, so GetWindowArea succeeds for that id from then on.
    void SetWindowArea(uint32_t id, const float area[4]) override
    {
        for (int i = 0; i < 4; ++i)
            mAreas[id][i] = area[i];
    }
    // Windows count as hidden until they are shown, as the set starts empty.
    bool IsWindowVisible(uint32_t id) override { return mVisible.count(id) > 0; }
    void SetWindowVisible(uint32_t id, bool visible) override
    {
        if (visible)
            mVisible.insert(id);
        else
            mVisible.erase(id);
    }
    void SetWindowText(uint32_t id, const std::u16string& text) override { mTexts[id] = text; }
    void FillPortraits() override { mCalls.push_back("portraits"); }
    void SetGrayScale(bool on) override { mCalls.push_back(std::string("GrayScale ") + (on ? "on" : "off")); }
    void SetRedTinge(bool on) override { mCalls.push_back(std::string("RedTinge ") + (on ? "on" : "off")); }

    bool mLayoutShown = true;
    float mFrameSeconds = 0.0f;
    bool mInEdgeBand = false;
    std::vector<uint32_t> mLoot;
    std::vector<std::string> mCalls;
    std::map<uint32_t, std::array<float, 4>> mAreas;
    std::set<uint32_t> mVisible;
    std::map<uint32_t, std::u16string> mTexts;
};

// A scripted local player: a deck of up to three creatures, the current one's vitals, the
// abilities of its slots and their cooldowns; what the widgets ask is recorded.
class cScriptedHudGame final : public IHudGame
{
public:
    // The defaults are a healthy card with full bars that may be swapped in: mSwapTest 0 passes,
    // and the tests use 3 for a refusal. mSwapEndMs is on the same clock as mNowMs, so its default
    // 0 means no cooldown is running.
    struct Card
    {
        uint32_t mAsset = 0;
        double mHealth = 100, mMaxHealth = 100, mMana = 50, mMaxMana = 50;
        double mSwapEndMs = 0;
        int32_t mSwapTest = 0;
        std::string mImage;
        int32_t mClassId = 0, mKind = 0;
    };
    bool HasLocalPlayer() override { return mPlayer; }
    bool HasCreature() override { return mCreature; }
    uint32_t GetCreatureHandle() override { return mCreature ? mCreatureHandle : 0; }
    bool HasCreatureLeft() override { return mCreatureLeft; }
    // The cast is copied out even when the answer is false, so a caller must go by the return
    // value.
    bool GetCast(cHudCast& out) override
    {
        out = mCast;
        return mCasting;
    }
    int32_t GetActiveDeckIndex() override { return mActive; }
    int32_t GetDeckCount() override { return mDeckCount; }
    // The deck index goes straight into mCards here and in the other card getters, so it must be 0
    // to 2. It is not checked against mDeckCount: cards beyond the count still answer.
    uint32_t GetDeckAssetId(int32_t deck) override { return mCards[deck].mAsset; }
    // These are the active creature's own fields, not those of mCards[mActive]. A test that
    // changes the active creature's health for both views has to set both.
    void GetCreatureVitals(double& health, double& maxHealth, double& mana, double& maxMana) override
    {
        health = mHealth, maxHealth = mMaxHealth, mana = mMana, maxMana = mMaxMana;
    }
    void GetStoredVitals(int32_t deck, double& health, double& maxHealth, double& mana, double& maxMana) override
    {
        const Card& card = mCards[deck];
        health = card.mHealth, maxHealth = card.mMaxHealth, mana = card.mMana, maxMana = card.mMaxMana;
    }
    // An empty slot gives 0. Otherwise the id depends on the active creature: base 5 is 1005 for
    // deck index 0 and 2005 for index 1, so changing mActive changes the ability of each filled
    // slot.
    uint32_t GetAbilityId(int32_t slot) override
    {
        const auto found = mSlotAbility.find(slot);
        return found == mSlotAbility.end() ? 0 : found->second + 1000 * uint32_t(mActive + 1);
    }
    bool GetAbility(uint32_t abilityId, cHudAbility& out) override
    {
        const auto found = mAbilities.find(abilityId);
        if (found == mAbilities.end())
            return false;
        out = found->second;
        return true;
    }
    std::string GetIconKeyText(uint32_t iconId) override { return "icon" + std::to_string(iconId); }
    // Slots are shown and available unless listed in mHiddenSlots or mUnavailable, so a test names
    // only the exceptions.
    bool GetSlotState(int32_t slot) override { return !mHiddenSlots.count(slot); }
    bool CanAct() override { return mCanAct; }
    bool IsSlotAvailable(int32_t slot) override { return !mUnavailable.count(slot); }
    bool HaveCooldownsChanged() override { return mCooldownsChanged; }
    void ClearCooldownsChanged() override { mCooldownsChanged = false; }
    // Erasing makes the answer true once per mark: a second call for the same ability returns
    // false until the test inserts it again.
    bool TakeAbilityChanged(uint32_t abilityId) override { return mChanged.erase(abilityId) > 0; }
    // The remaining and total times ignore the ability id, so all abilities share one cooldown.
    double GetCooldownRemainingMs(uint32_t) override { return mRemainingMs; }
    double GetCooldownTotalMs(uint32_t) override { return mTotalMs; }
    void SelectAbility(int32_t slot) override { mCalls.push_back("select " + std::to_string(slot)); }
    void UseAbility(int32_t slot) override { mCalls.push_back("use " + std::to_string(slot)); }
    bool CanSwap() override { return mCanSwap; }
    int32_t TestSwap(int32_t deck) override { return mCards[deck].mSwapTest; }
    void RequestSwap(int32_t deck) override { mCalls.push_back("swap " + std::to_string(deck)); }
    double GetSwapCooldownEndMs(int32_t deck) override { return mCards[deck].mSwapEndMs; }
    // This length is in seconds while the end time above is in milliseconds.
    double GetSwapCooldownSeconds() override { return mSwapCooldownSeconds; }
    std::string GetCreatureImageKey(int32_t deck) override { return mCards[deck].mImage; }
    void GetCreatureClass(int32_t deck, int32_t& classId, int32_t& kind) override
    {
        classId = mCards[deck].mClassId, kind = mCards[deck].mKind;
    }
    bool GetTarget(uint32_t handle, cHudTarget& out) override
    {
        const auto found = mTargets.find(handle);
        if (found == mTargets.end())
            return false;
        out = found->second;
        return true;
    }
    // A negative mCreatureType stands for no type: it is still written out, but the call returns
    // false.
    bool GetCreatureType(int32_t& typeIndex) override
    {
        typeIndex = mCreatureType;
        return mCreatureType >= 0;
    }
    void GetDifficulty(int32_t& major, int32_t& minor) override
    {
        major = mDifficultyMajor;
        minor = mDifficultyMinor;
    }
    // Without a creature the list is still filled; only the return value says it does not apply.
    bool GetModifiers(std::vector<cHudModifier>& out) override
    {
        out = mModifiers;
        return mCreature;
    }
    // The texts end in the last digit of the key: 23 gives name3, time3, desc3 and od3. Keys 3 and
    // 23 would give the same texts, so tests that tell modifiers apart need different last digits.
    // An unknown key leaves the texts untouched.
    bool GetModifierTooltip(uint32_t key, std::u16string texts[4]) override
    {
        for (const cHudModifier& modifier : mModifiers)
            if (modifier.mKey == key)
            {
                const std::u16string k(1, char16_t(u'0' + key % 10));
                texts[0] = u"name" + k, texts[1] = u"time" + k, texts[2] = u"desc" + k, texts[3] = u"od" + k;
                return true;
            }
        return false;
    }
    double GetSimTimeMs() override { return mNowMs; }
    double GetSimFrameSeconds() override { return mFrameSeconds; }

    // The ability of a slot: id = base + 1000 x (active index + 1), so each creature has its own.
    void SetSlotAbility(int32_t slot, uint32_t base, int32_t kind = 0)
    {
        mSlotAbility[slot] = base;
        for (int32_t deck = 0; deck < 3; ++deck)
        {
            cHudAbility ability;
            ability.mIconId = base;
            ability.mTextId = "ability" + std::to_string(base);
            ability.mActivationKind = kind;
            mAbilities[base + 1000 * uint32_t(deck + 1)] = ability;
        }
    }

    std::map<uint32_t, cHudTarget> mTargets;
    std::vector<cHudModifier> mModifiers;
    int32_t mCreatureType = 1, mDifficultyMajor = 2, mDifficultyMinor = 3;
    uint32_t mCreatureHandle = 77;
    bool mCreatureLeft = true, mCasting = false;
    cHudCast mCast;
    // By default there is a player with a creature who may act and swap, and no cooldown change is
    // pending.
    bool mPlayer = true, mCreature = true, mCanAct = true, mCanSwap = true, mCooldownsChanged = false;
    int32_t mActive = 0, mDeckCount = 3;
    double mHealth = 100, mMaxHealth = 100, mMana = 50, mMaxMana = 50;
    double mRemainingMs = 0, mTotalMs = 0, mNowMs = 0, mFrameSeconds = 0, mSwapCooldownSeconds = 30;
    // Three cards, the same number SetSlotAbility registers abilities for.
    Card mCards[3];
    std::map<int32_t, uint32_t> mSlotAbility;
    std::map<uint32_t, cHudAbility> mAbilities;
    std::set<int32_t> mHiddenSlots, mUnavailable;
    std::set<uint32_t> mChanged;
    std::vector<std::string> mCalls;
};
