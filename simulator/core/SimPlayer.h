#pragma once
// cSimPlayer: the record of one player of a match, kept in its simulator's player map under
// the player's 8-bit index. It is the reflected player record (the server's updates land in
// its reflected fields) plus a few members of its own, which live in bytes the reflected
// layout leaves uncovered. Deck indices are 0..2; -1 names the current deck where stated.
// Operations that reach objects, the clock or tuning use the thread's current simulator.

#include "data/descriptors/tables/TarnRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class cGameObject;
namespace OV {
class cAsset;
struct PlayerClass;
struct cCombatantData;
} // namespace OV
namespace Gameplay {
struct LootItem;
}

// The id of "none": no ability.
inline constexpr uint32_t kNoAbilityId = 0x2ca33bdbu;

class cSimPlayer : public OV::tarnPlayer
{
public:
    static constexpr uint32_t kStatusNotCounted = 0x40;
    static constexpr uint32_t kStatusCreatureDown = 0x20;
    static constexpr int32_t kDeckCount = 3;
    static constexpr int32_t kAbilitySlotCount = 9;
    static constexpr uint32_t kOverdriveEventId = 0x078e8fcau;
    static constexpr uint32_t kCreatureDownEventId = 0x659a387fu;

    // Deploy states.
    enum : int32_t
    {
        kDeployable = 0,
        kDeployCoolingDown = 1,
        kDeploySwapDisabled = 2,
        kDeployInvalidOrDead = 3,
        kDeployLocked = 4,
        kDeploySilenced = 5,
        kDeployNotDeployable = 6,
    };

    // Zero except index and team 255, 9 unlocked ability slots, 3 unlocked deck slots and the
    // three factors 1.0.
    cSimPlayer();

    // Gives a loot item to the player. The loot rules, once they have installed their receiver,
    // raise its level for the party and keep it for the player; without them the item is
    // dropped with one trace line.
    void AddLoot(const Gameplay::LootItem& item);
    using LootReceiver = void (*)(cSimPlayer& player, const Gameplay::LootItem& item);
    static void SetLootReceiver(LootReceiver receiver);

    // An observer watches the match without playing: its record carries the not-counted flag,
    // which also leaves it out of the counted player lists.
    bool IsObserving() const { return (mStatus & kStatusNotCounted) != 0; }

    void Reset(int32_t mode);
    void ResetDeckCreature(int32_t deck, int32_t mode);

    // The deck creature's values; live from its object for the current deck, stored otherwise.
    // 0 for a deck outside 0..2.
    float GetDeckCreatureHealth(int32_t deck) const;
    float GetDeckCreatureMaxHealth(int32_t deck) const;
    float GetDeckCreatureMana(int32_t deck) const;
    float GetDeckCreatureMaxMana(int32_t deck) const;
    uint64_t GetDeckCreatureAssetId(int32_t deck) const;
    OV::cAsset* GetDeckCreatureNoun(int32_t deck) const;
    uint32_t GetDeckCreatureType(int32_t deck) const;
    uint32_t GetDeckCreatureAbilityPoints(int32_t deck) const;
    int32_t CountLivingDeckCreatures() const;
    // The entry holds a creature: its creature asset (noun) or its shared-asset id is set (a
    // creature of the game's own data has no shared asset). False for a deck outside 0..2.
    bool HasDeckCreature(int32_t deck) const;
    // The number of deck creatures: entries holding one.
    int32_t CountDeckCreatures() const;

    uint32_t GetCreatureAbilityId(int32_t slot, int32_t deck) const;
    // 0..4 by the class's ability fields, -1 when the class has no such ability.
    static int32_t GetAbilitySlotInClass(OV::cAsset* noun, uint32_t abilityId);
    int32_t FindAbilitySlot(uint32_t abilityId, int32_t deck) const;
    // The rank of a slot 0..8 of the deck creature; 0 for another slot or an invalid deck.
    uint32_t GetAbilityRank(int32_t slot, int32_t deck) const;
    uint32_t GetAbilityRankById(uint32_t abilityId, int32_t deck) const;
    bool GetAbilitySlotState(int32_t slot) const;
    int32_t GetDeployState(int32_t deck) const;
    bool CanDeployFromDeck() const;

    bool GetOverdriveState() const { return mbIsCharged; }
    bool CanUseOverdrive() const;
    void StartOverdrive(bool resume);
    float GetEnergyPoints() const { return mEnergyPoints; }

    void SetStoredHealth(float value, int32_t deck, bool revive);
    void SetStoredMana(float value, int32_t deck);
    float AddHealthFraction(float fraction, int32_t deck, bool revive);
    float AddManaFraction(float fraction, int32_t deck);
    float HealDeck(float fraction, bool revive);
    float RestoreDeckMana(float fraction);
    float ReviveDeck(float fraction, bool firstOnly, bool onlyDead);
    void StoreCreatureVitals(const cGameObject& object);

    void UndeployCreature(uint32_t objectHandle);
    void MarkCreatureForRemoval();
    void NotifyCreatureDown();

    int32_t GetAvatarXP() const { return int32_t(mAvatarXP); }
    float GetAvatarLevelProgress() const;
    // Whether crystal slot index is occupied; its address in out. False for an index outside
    // 0..8.
    bool GetCrystalSlot(int32_t index, const OV::tarnCrystal** out) const;
    uint32_t GetDeckScore() const { return mDeckScore; }

    // The members of its own.
    float GetEnergyRate() const { return Own<float>(kEnergyRateAt); }
    void SetEnergyRate(float value) { SetOwn(kEnergyRateAt, value); }
    // The no-cost flag the server sets: stored vitals held at their maxima, abilities free of
    // mana and cooldowns (Gameplay::IsNoCostPlayer).
    bool HasUnlimitedVitals() const { return Own<uint8_t>(kUnlimitedVitalsAt) != 0; }
    void SetUnlimitedVitals(bool value) { SetOwn(kUnlimitedVitalsAt, uint8_t(value)); }
    uint32_t GetCrystalUnlockLevel() const { return Own<uint32_t>(kCrystalUnlockLevelAt); }
    void SetCrystalUnlockLevel(uint32_t value) { SetOwn(kCrystalUnlockLevelAt, value); }
    uint32_t GetDiagonalLinesEnabled() const { return Own<uint32_t>(kDiagonalLinesAt); }
    void SetDiagonalLinesEnabled(uint32_t value) { SetOwn(kDiagonalLinesAt, value); }
    // 0 for a slot outside 0..8.
    uint32_t GetCrystalModifierHandle(int32_t slot) const;
    void SetCrystalModifierHandle(int32_t slot, uint32_t handle);
    float GetRandomFactor() const { return Own<float>(kRandomFactorAt); }
    float GetValue(int32_t which) const { return Own<float>(which ? kValueBAt : kValueAAt); }
    void SetValue(int32_t which, float value) { SetOwn(which ? kValueBAt : kValueAAt, value); }
    uint32_t GetCounter(int32_t which) const { return Own<uint32_t>(which ? kCounterBAt : kCounterAAt); }
    void SetCounter(int32_t which, uint32_t value) { SetOwn(which ? kCounterBAt : kCounterAAt, value); }
    float GetFactor(int32_t which) const;

    // Where the members of its own lie.
    static constexpr size_t kEnergyRateAt = 4436;
    static constexpr size_t kUnlimitedVitalsAt = 4441;
    static constexpr size_t kCrystalUnlockLevelAt = 4872;
    static constexpr size_t kDiagonalLinesAt = 4876;
    static constexpr size_t kCrystalModifiersAt = 4880; // 9 words
    static constexpr size_t kRandomFactorAt = 4916;
    static constexpr size_t kValueAAt = 4948;
    static constexpr size_t kValueBAt = 4952;
    static constexpr size_t kCounterAAt = 4956;
    static constexpr size_t kCounterBAt = 4960;
    static constexpr size_t kFactorsAt = 4964; // 3 floats

private:
    template <class T>
    T Own(size_t at) const
    {
        T value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(this) + at, sizeof value);
        return value;
    }
    template <class T>
    void SetOwn(size_t at, T value)
    {
        std::memcpy(reinterpret_cast<uint8_t*>(this) + at, &value, sizeof value);
    }

    // The deck creature record; null for a deck outside 0..2.
    const OV::tarnCharacter* Deck(int32_t deck) const;
    OV::tarnCharacter* Deck(int32_t deck);
    int32_t ResolveDeck(int32_t deck) const { return deck == -1 ? mCurrentDeckIndex : deck; }
    // The deployed creature's live object, or null.
    cGameObject* CreatureObject() const;
    float DeckHealth(int32_t deck) const;
    // The live value of the deployed creature's combatant data for the current deck (0 without
    // object or component), the stored one otherwise; 0 for a deck outside 0..2.
    float LiveOrStored(int32_t deck, float OV::cCombatantData::*live, float OV::tarnCharacter::*stored) const;
    // The deployed creature's attribute for the current deck when it has attribute data, the
    // stored maximum otherwise; 0 for a deck outside 0..2.
    float LiveOrStoredMaximum(int32_t deck, uint32_t attribute, float OV::tarnCharacter::*stored) const;
    // Adds maximum x fraction to the deployed creature's live value, kept in 0..maximum; the gain.
    float AddLiveFraction(float OV::cCombatantData::*value, float maximum, float fraction);
    float HealFactor() const;
};

static_assert(sizeof(cSimPlayer) == sizeof(OV::tarnPlayer) && sizeof(cSimPlayer) == 5096);
