#pragma once
// What the HUD widgets read and ask of the game: the local player's deck and its current
// creature, the abilities of its slots with their cooldowns, the swap rules and the clock of
// the client simulator. Behind one interface so the widgets' rules can be checked against a
// scripted fake; the program's form reads the game client. Without a local player every
// answer is "none".

#include <cstdint>
#include <string>
#include <vector>

// The local cast state: the ability being cast, else the pending one.
struct cHudCast
{
    uint32_t mAbilityId = 0;
    bool mPending = false;
    double mStartMs = 0.0;
    double mEndMs = 0.0;
};

// An ability definition as the HUD shows it.
struct cHudAbility
{
    uint32_t mIconId = 0;
    std::string mTextId;
    uint32_t mFlagMask = 0;
    bool mGlobalCooldown = false;
    int32_t mActivationKind = 0;
    bool mCastBar = false;
    std::u16string mName;
};

// One modifier of the creature's modifier table.
struct cHudModifier
{
    uint32_t mKey = 0;
    uint32_t mDefinitionId = 0;
    int32_t mStartMs = 0;
    int32_t mExtra = 0;
    int32_t mDurationMs = 0;
    int32_t mStackCount = 0;
};

// What the NPC bar reads of the object it shows.
struct cHudTarget
{
    bool mCombatant = false;       // has combatant data
    bool mInteractive = false;     // an interactive object (asset type 0x977af61)
    bool mHasInteraction = false;  // its interaction id is set
    bool mUsedUp = false;          // its interactable state is used up
    bool mCombatantByte = false;
    double mHealth = 0.0;
    double mMaxHealth = 0.0;
    bool mElite = false;           // one of its modifiers is the global elite modifier
    bool mHasNpcData = false;
    int32_t mNpcKind = 0;
    std::u16string mDisplayName;
    std::u16string mEliteName;     // the elite name text with the target as the NPC
    std::u16string mDescription;   // the NPC data's description
    std::u16string mEliteModifiers; // the names of its elite modifiers
    bool mHasType = false;
    int32_t mTypeIndex = 0;
    bool mHasAttributes = false;
    float mKindAttributes[5] = {}; // attributes 43 to 47
    bool mPlayerControlled = false;
    bool mHasPlayerRecord = false;
    int32_t mPlayerLevel = 0;
    double mIdentifier = 0.0;
};

class IHudGame
{
public:
    // The local player record, and its current creature object.
    virtual bool HasLocalPlayer() = 0;
    virtual bool HasCreature() = 0;
    // The active deck index (-1 none) and the number of creatures in the deck.
    virtual int32_t GetActiveDeckIndex() = 0;
    virtual int32_t GetDeckCount() = 0;
    // The deck entry's asset id (0 none).
    virtual uint32_t GetDeckAssetId(int32_t deck) = 0;
    // The current creature's object handle (0 none), and whether the player has a living
    // creature left.
    virtual uint32_t GetCreatureHandle() = 0;
    virtual bool HasCreatureLeft() = 0;
    // The ability being cast, else the pending one; false when neither.
    virtual bool GetCast(cHudCast& out) = 0;
    // The current creature's hit points and mana with their maxima.
    virtual void GetCreatureVitals(double& health, double& maxHealth, double& mana, double& maxMana) = 0;
    // A deck entry's stored values.
    virtual void GetStoredVitals(int32_t deck, double& health, double& maxHealth, double& mana, double& maxMana) = 0;

    // The ability id of a slot of the active creature, and its definition (false: none).
    virtual uint32_t GetAbilityId(int32_t slot) = 0;
    virtual bool GetAbility(uint32_t abilityId, cHudAbility& out) = 0;
    // The icon's resource key in its text form (empty when it cannot be written).
    virtual std::string GetIconKeyText(uint32_t iconId) = 0;
    virtual bool GetSlotState(int32_t slot) = 0;
    // The active creature is alive and free to use abilities; and the slot's own test.
    virtual bool CanAct() = 0;
    virtual bool IsSlotAvailable(int32_t slot) = 0;
    // The local cast state's cooldowns-changed flag.
    virtual bool HaveCooldownsChanged() = 0;
    virtual void ClearCooldownsChanged() = 0;
    // The ability's own cooldown record's changed byte: its value, cleared (the record made
    // on first use).
    virtual bool TakeAbilityChanged(uint32_t abilityId) = 0;
    virtual double GetCooldownRemainingMs(uint32_t abilityId) = 0;
    virtual double GetCooldownTotalMs(uint32_t abilityId) = 0;
    // The action bar's selection: -1 clears it; an ability used at once.
    virtual void SelectAbility(int32_t slot) = 0;
    virtual void UseAbility(int32_t slot) = 0;

    // Swapping: the client's test for the active creature, the player's test for a deck
    // index (0: allowed), the request to the game server.
    virtual bool CanSwap() = 0;
    virtual int32_t TestSwap(int32_t deck) = 0;
    virtual void RequestSwap(int32_t deck) = 0;
    virtual double GetSwapCooldownEndMs(int32_t deck) = 0;
    virtual double GetSwapCooldownSeconds() = 0;
    // The creature image's key text of a deck entry (empty when its id is 0 or unknown to the
    // content-sharing cache) and the creature's class id and kind.
    virtual std::string GetCreatureImageKey(int32_t deck) = 0;
    virtual void GetCreatureClass(int32_t deck, int32_t& classId, int32_t& kind) = 0;

    // The object of a handle as the NPC bar shows it; false when it does not exist. The
    // current creature's type record (false: none). The simulator's difficulty.
    virtual bool GetTarget(uint32_t handle, cHudTarget& out) = 0;
    virtual bool GetCreatureType(int32_t& typeIndex) = 0;
    virtual void GetDifficulty(int32_t& major, int32_t& minor) = 0;

    // The current creature's modifier table in its iteration order (false: the creature or
    // its table does not exist); a modifier's four tooltip texts (name, time remaining,
    // description, overdrive description; false when the table lacks the key).
    virtual bool GetModifiers(std::vector<cHudModifier>& out) = 0;
    virtual bool GetModifierTooltip(uint32_t key, std::u16string texts[4]) = 0;

    // The simulator's time in milliseconds and its frame time in seconds.
    virtual double GetSimTimeMs() = 0;
    virtual double GetSimFrameSeconds() = 0;

protected:
    ~IHudGame() = default;
};
