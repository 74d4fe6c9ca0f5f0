/*
 * Holds one player's state around a small deck of creatures and answers questions about their
 * health, mana, abilities and readiness to deploy. The entry at mCurrentDeckIndex is special: its
 * health and mana are read from the live object behind mCurrentCreatureId, while other entries use
 * the values stored in mCharacters. StoreCreatureVitals carries the live values back into the
 * deck, and has to run before that handle is cleared. Healing and reviving both go through
 * AddHealthFraction, which picks the live or the stored path. The simulator is looked up on each
 * use and may be absent.
 */
#include "simulator/core/SimPlayer.h"

#include "Core/AxlKernel/time/RandomFloat.h"
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/IAbilityEvents.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>
#include <type_traits>

namespace {

// The members of its own lie in bytes the reflected layout leaves uncovered.
constexpr bool Inside(size_t at, size_t size, size_t reservedAt, size_t reservedSize)
{
    // The end may touch the block's end: 4 bytes at 10 fit a block of 6 at 8, since 14 <= 14.
    return at >= reservedAt && at + size <= reservedAt + reservedSize;
}
// Expands to two arguments, the reserved member's offset and size, which fill the last two
// parameters of Inside.
#define QM_RESERVED(name) offsetof(OV::tarnPlayer, name), sizeof(OV::tarnPlayer::name)
static_assert(Inside(cSimPlayer::kEnergyRateAt, 4, QM_RESERVED(mReserved4436)));
static_assert(Inside(cSimPlayer::kUnlimitedVitalsAt, 1, QM_RESERVED(mReserved4441)));
static_assert(Inside(cSimPlayer::kCrystalUnlockLevelAt, 4, QM_RESERVED(mReserved4872)));
static_assert(Inside(cSimPlayer::kDiagonalLinesAt, 4, QM_RESERVED(mReserved4872)));
static_assert(Inside(cSimPlayer::kCrystalModifiersAt, 36, QM_RESERVED(mReserved4872)));
static_assert(Inside(cSimPlayer::kRandomFactorAt, 4, QM_RESERVED(mReserved4872)));
static_assert(Inside(cSimPlayer::kValueAAt, 8, QM_RESERVED(mReserved4948)));
static_assert(Inside(cSimPlayer::kCounterAAt, 8, QM_RESERVED(mReserved4948)));
static_assert(Inside(cSimPlayer::kFactorsAt, 12, QM_RESERVED(mReserved4948)));
// Inside only shows that a field lies within a reserved block. This shows that these neighbours do
// not overlap, for example that the 36 bytes of nine modifier handles end before the random factor
// begins.
static_assert(cSimPlayer::kCrystalModifiersAt + 36 <= cSimPlayer::kRandomFactorAt &&
              cSimPlayer::kValueBAt == cSimPlayer::kValueAAt + 4 && cSimPlayer::kCounterAAt >= cSimPlayer::kValueBAt + 4 &&
              cSimPlayer::kFactorsAt >= cSimPlayer::kCounterBAt + 4);
#undef QM_RESERVED
// Standard layout allows data members in only one class of the hierarchy. As the base has them,
// adding a data member or a virtual function to cSimPlayer fails here; new state belongs in
// reserved bytes.
static_assert(std::is_standard_layout_v<cSimPlayer>);

// The program-wide simple generator (seeded from the time-stamp counter on first use).
uint32_t gSimpleRandomState = 0;

cGameSimulator* Simulator()
{
    return cGameSimulator::GetCurrent();
}

using OV::tAssetReader;

OV::cAsset* AssetIn(const OV::AssetSlot& slot)
{
    return static_cast<OV::cAsset*>(slot.Get());
}

// The ability ids of a class, in ability-slot order 0..4.
bool ClassAbilities(OV::cAsset* noun, uint32_t out[5])
{
    // Both failure returns leave out unwritten, so callers must test the result before reading it.
    tAssetReader<OV::Noun> nounRecord(noun);
    if (!nounRecord.Get())
        return false;
    tAssetReader<OV::PlayerClass> playerClass(AssetIn(nounRecord.Get()->mPlayerClassData));
    const OV::PlayerClass* record = playerClass.Get();
    if (!record)
        return false;
    out[0] = record->mBasicAbilityKey.mInstance;
    out[1] = record->mPassiveAbilityKey.mInstance;
    out[2] = record->mSpecialAbility1Key.mInstance;
    out[3] = record->mSpecialAbility2Key.mInstance;
    // Index 4 is also reachable from other deck entries, as slots 6 to 8 of GetCreatureAbilityId.
    out[4] = record->mSpecialAbility3Key.mInstance;
    return true;
}

float HitPoints(const cGameObject* object)
{
    return object && object->mCombatantData ? object->mCombatantData->mHitPoints : 0.0f;
}

float ManaPoints(const cGameObject* object)
{
    return object && object->mCombatantData ? object->mCombatantData->mManaPoints : 0.0f;
}

} // namespace

cSimPlayer::cSimPlayer()
{
    // This also zeroes the fields reached through Own and SetOwn, which lie in the base's reserved
    // bytes, so the non-zero defaults have to follow it.
    std::memset(static_cast<void*>(static_cast<OV::tarnPlayer*>(this)), 0, sizeof(OV::tarnPlayer));
    mPlayerIndex = 255;
    mTeam = 255;
    // With 9, GetAbilitySlotState accepts slots 0 to 8; with 3 in the next line, GetDeployState
    // reports indices from 3 up as locked.
    mLockedAbilityMin = 9;
    mLockedDeckIndexMin = 3;
    for (size_t i = 0; i < 3; ++i)
        SetOwn(kFactorsAt + 4 * i, 1.0f);
}

float cSimPlayer::GetFactor(int32_t which) const
{
    return which >= 0 && which < 3 ? Own<float>(kFactorsAt + 4 * size_t(which)) : 0.0f;
}

uint32_t cSimPlayer::GetCrystalModifierHandle(int32_t slot) const
{
    return slot >= 0 && slot < 9 ? Own<uint32_t>(kCrystalModifiersAt + 4 * size_t(slot)) : 0;
}

void cSimPlayer::SetCrystalModifierHandle(int32_t slot, uint32_t handle)
{
    if (slot >= 0 && slot < 9)
        SetOwn(kCrystalModifiersAt + 4 * size_t(slot), handle);
}

const OV::tarnCharacter* cSimPlayer::Deck(int32_t deck) const
{
    return deck >= 0 && deck < kDeckCount ? &mCharacters[deck] : nullptr;
}

OV::tarnCharacter* cSimPlayer::Deck(int32_t deck)
{
    return deck >= 0 && deck < kDeckCount ? &mCharacters[deck] : nullptr;
}

cGameObject* cSimPlayer::CreatureObject() const
{
    // Resolved from the handle on each call, not cached, so callers must handle null.
    cGameSimulator* simulator = Simulator();
    return simulator ? simulator->FindObject(mCurrentCreatureId) : nullptr;
}

namespace {
// One receiver serves all players; while it is null, AddLoot drops items with a trace message.
cSimPlayer::LootReceiver gLootReceiver = nullptr;
}

void cSimPlayer::SetLootReceiver(LootReceiver receiver) { gLootReceiver = receiver; }

void cSimPlayer::AddLoot(const Gameplay::LootItem& item)
{
    if (!gLootReceiver) {
        Zo::Trace::OutputDebugString("cSimPlayer::AddLoot: no loot rules; the item is dropped\n");
        return;
    }
    gLootReceiver(*this, item);
}

// Modes 0 and 2 also clear the two stored values and, through ResetDeckCreature, the creatures
// themselves. Other modes keep both and just clear the cooldowns and refill health and mana.
void cSimPlayer::Reset(int32_t mode)
{
    const Gameplay::cGameplayTuning& tuning = Gameplay::GetGameplayTuning();
    mCurrentDeckIndex = -1;
    mQueuedDeckIndex = -1;
    for (int32_t i = 0; i < kDeckCount; ++i)
        ResetDeckCreature(i, mode);
    mCurrentCreatureId = 0;
    mEnergyPoints = tuning.mInitialOverdriveEnergy;
    SetEnergyRate(tuning.mEnergyRate);
    mbIsCharged = false;
    mDNA = 0;
    if (mode == 0 || mode == 2) {
        SetValue(0, 0.0f);
        SetValue(1, 0.0f);
    }
    mStatus &= ~kStatusCreatureDown;
    const float u = Zo::StdC::RandomFloat(gSimpleRandomState);
    // Scales u into the tuning range: with a minimum of 0.5, a maximum of 1.5 and u = 0.25 the
    // factor is 0.75.
    SetOwn(kRandomFactorAt, tuning.mRandomFactorMin + u * (tuning.mRandomFactorMax - tuning.mRandomFactorMin));
    SetCounter(0, 0);
    SetCounter(1, 0);
}

void cSimPlayer::ResetDeckCreature(int32_t deck, int32_t mode)
{
    OV::tarnCharacter* character = Deck(deck);
    if (!character)
        return;
    // Empties the entry and sets its ability ranks to 1 in mode 0 or 2 in mode 2. The maximum
    // health and mana are left alone, and the refill below copies them.
    if (mode == 0 || mode == 2) {
        character->mStaticData_assetID = 0;
        character->mStaticData_version = 0;
        character->mStaticData_nounDef = OV::AssetSlot();
        character->mAbilityPoints = 0;
        std::fill(std::begin(character->mAbilityRanks), std::end(character->mAbilityRanks), mode == 0 ? 1u : 2u);
    }
    character->mDeployCooldownMs = 0;
    character->mHealthPoints = character->mMaxHealthPoints;
    character->mManaPoints = character->mMaxManaPoints;
}

// The stored value can lag behind the deployed creature, so its entry reads the combatant data
// instead. If the object or that data is missing the answer is 0, not the stored value.
float cSimPlayer::LiveOrStored(int32_t deck, float OV::cCombatantData::*live, float OV::tarnCharacter::*stored) const
{
    const OV::tarnCharacter* character = Deck(deck);
    if (!character)
        return 0.0f;
    if (deck != mCurrentDeckIndex)
        return character->*stored;
    const cGameObject* object = CreatureObject();
    return object && object->mCombatantData ? object->mCombatantData->*live : 0.0f;
}

// Unlike LiveOrStored, this falls back to the stored maximum when the object or its attribute data
// is missing, so a limit used for clamping does not drop to 0.
float cSimPlayer::LiveOrStoredMaximum(int32_t deck, uint32_t attribute, float OV::tarnCharacter::*stored) const
{
    const OV::tarnCharacter* character = Deck(deck);
    if (!character)
        return 0.0f;
    if (deck == mCurrentDeckIndex)
        if (const cGameObject* object = CreatureObject(); object && object->mAttributeData)
            return object->mAttributeData->GetValue(attribute);
    return character->*stored;
}

float cSimPlayer::GetDeckCreatureHealth(int32_t deck) const
{
    return LiveOrStored(deck, &OV::cCombatantData::mHitPoints, &OV::tarnCharacter::mHealthPoints);
}

float cSimPlayer::GetDeckCreatureMaxHealth(int32_t deck) const
{
    return LiveOrStoredMaximum(deck, cAttributeData::kMaxHealth, &OV::tarnCharacter::mMaxHealthPoints);
}

float cSimPlayer::GetDeckCreatureMana(int32_t deck) const
{
    return LiveOrStored(deck, &OV::cCombatantData::mManaPoints, &OV::tarnCharacter::mManaPoints);
}

float cSimPlayer::GetDeckCreatureMaxMana(int32_t deck) const
{
    return LiveOrStoredMaximum(deck, cAttributeData::kMaxMana, &OV::tarnCharacter::mMaxManaPoints);
}

// Passes the index through ResolveDeck, unlike the health and mana getters, which take it as
// given.
uint64_t cSimPlayer::GetDeckCreatureAssetId(int32_t deck) const
{
    const OV::tarnCharacter* character = Deck(ResolveDeck(deck));
    return character ? character->mStaticData_assetID : 0;
}

OV::cAsset* cSimPlayer::GetDeckCreatureNoun(int32_t deck) const
{
    const OV::tarnCharacter* character = Deck(ResolveDeck(deck));
    return character ? AssetIn(character->mStaticData_nounDef) : nullptr;
}

bool cSimPlayer::HasDeckCreature(int32_t deck) const
{
    const OV::tarnCharacter* character = deck >= 0 ? Deck(deck) : nullptr;
    // Either a noun or an asset id fills an entry, whereas GetDeployState insists on the noun.
    return character && (character->mStaticData_nounDef || character->mStaticData_assetID != 0);
}

int32_t cSimPlayer::CountDeckCreatures() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < kDeckCount; ++i)
        count += HasDeckCreature(i) ? 1 : 0;
    return count;
}

uint32_t cSimPlayer::GetDeckCreatureType(int32_t deck) const
{
    // Follows the deck entry to its noun and then to the player class; a gap at either step gives
    // 0.
    tAssetReader<OV::Noun> noun(GetDeckCreatureNoun(deck));
    if (!noun.Get())
        return 0;
    tAssetReader<OV::PlayerClass> playerClass(AssetIn(noun.Get()->mPlayerClassData));
    return playerClass.Get() ? uint32_t(playerClass.Get()->mCreatureType) : 0;
}

uint32_t cSimPlayer::GetDeckCreatureAbilityPoints(int32_t deck) const
{
    const OV::tarnCharacter* character = Deck(ResolveDeck(deck));
    return character ? character->mAbilityPoints : 0;
}

float cSimPlayer::DeckHealth(int32_t deck) const
{
    return GetDeckCreatureHealth(deck);
}

int32_t cSimPlayer::CountLivingDeckCreatures() const
{
    int32_t living = 0;
    // The deployed creature is judged by its live health, the others by their stored health.
    for (int32_t i = 0; i < kDeckCount; ++i)
        if (DeckHealth(i) > 0.0f)
            ++living;
    return living;
}

uint32_t cSimPlayer::GetCreatureAbilityId(int32_t slot, int32_t deck) const
{
    deck = ResolveDeck(deck);
    if (deck < 0 || deck >= kDeckCount)
        return kNoAbilityId;
    if (slot >= 0 && slot <= 4) {
        uint32_t abilities[5];
        if (!ClassAbilities(AssetIn(mCharacters[deck].mStaticData_nounDef), abilities))
            return kNoAbilityId;
        return abilities[slot];
    }
    // Slots 6 to 8 name the slot 4 ability of entries 0 to 2, whichever deck was asked for: slot 7
    // becomes GetCreatureAbilityId(4, 1). The recursion ends there because slot 4 is handled
    // above. Slot 5 falls through to kNoAbilityId.
    if (slot >= 6 && slot <= 8)
        return GetCreatureAbilityId(4, slot - 6);
    return kNoAbilityId;
}

int32_t cSimPlayer::GetAbilitySlotInClass(OV::cAsset* noun, uint32_t abilityId)
{
    uint32_t abilities[5];
    if (!ClassAbilities(noun, abilities))
        return -1;
    for (int32_t slot = 0; slot < 5; ++slot)
        if (abilities[slot] == abilityId)
            return slot;
    return -1;
}

// Reverses the slot numbering of GetCreatureAbilityId. The creature's own class is searched first,
// then slot 4 of the other entries, reported as 6 + i, so a match in entry 2 gives 8.
int32_t cSimPlayer::FindAbilitySlot(uint32_t abilityId, int32_t deck) const
{
    deck = ResolveDeck(deck);
    if (const OV::tarnCharacter* character = Deck(deck)) {
        const int32_t slot = GetAbilitySlotInClass(AssetIn(character->mStaticData_nounDef), abilityId);
        if (slot >= 0)
            return slot;
    }
    for (int32_t i = 0; i < kDeckCount; ++i) {
        // Already searched above, where its slot 4 is reported as 4 and not as 6 + i.
        if (i == deck)
            continue;
        uint32_t abilities[5];
        if (ClassAbilities(AssetIn(mCharacters[i].mStaticData_nounDef), abilities) && abilities[4] == abilityId)
            return 6 + i;
    }
    return -1;
}

uint32_t cSimPlayer::GetAbilityRank(int32_t slot, int32_t deck) const
{
    const OV::tarnCharacter* character = Deck(ResolveDeck(deck));
    if (!character || slot < 0 || slot >= kAbilitySlotCount)
        return 0;
    return character->mAbilityRanks[slot];
}

uint32_t cSimPlayer::GetAbilityRankById(uint32_t abilityId, int32_t deck) const
{
    const int32_t slot = FindAbilitySlot(abilityId, deck);
    // The rank comes from the given deck's own row even when the ability belongs to another entry
    // and the slot is 6 to 8.
    return slot < 0 ? 0 : GetAbilityRank(slot, deck);
}

bool cSimPlayer::GetAbilitySlotState(int32_t slot) const
{
    const int32_t n = int32_t(mLockedAbilityMin);
    if (slot < n)
        return true;
    // At a limit of exactly 5, the one slot from 6 to 8 that matches the current entry opens as
    // well: with entry 1 deployed, slot 7 is true while 6 and 8 are false.
    if (n == 5) {
        return (slot == 6 && mCurrentDeckIndex == 0) || (slot == 7 && mCurrentDeckIndex == 1) ||
               (slot == 8 && mCurrentDeckIndex == 2);
    }
    return false;
}

// The first test that applies decides the result, so their order matters: a locked entry reports
// locked even if dead, and a dead one reports dead even while swapping is disabled.
int32_t cSimPlayer::GetDeployState(int32_t deck) const
{
    if (deck >= int32_t(mLockedDeckIndexMin))
        return kDeployLocked;
    if (deck < 0 || deck >= kDeckCount)
        return kDeployInvalidOrDead;
    if (DeckHealth(deck) <= 0.0f)
        return kDeployInvalidOrDead;
    // These attributes belong to the creature now deployed, not to the entry asked about, so they
    // block a swap to any entry that gets this far.
    if (const cGameObject* object = CreatureObject(); object && object->mAttributeData) {
        if (object->mAttributeData->GetValue(cAttributeData::kSwapDisabled) > 0.0f)
            return kDeploySwapDisabled;
        if (object->mAttributeData->GetValue(cAttributeData::kSilence) > 0.0f)
            return kDeploySilenced;
    }
    cGameSimulator* simulator = Simulator();
    const uint32_t now = simulator ? uint32_t(simulator->GetTimeMs64()) : 0;
    // The signed difference keeps working when the 32-bit clock wraps: an end of 0x10 and a now of
    // 0xFFFFFFF0 differ by 32, so the entry is still cooling down.
    if (int32_t(uint32_t(mCharacters[deck].mDeployCooldownMs) - now) > 0)
        return kDeployCoolingDown;
    if (mCharacters[deck].mStaticData_nounDef && deck != mCurrentDeckIndex)
        return kDeployable;
    return kDeployNotDeployable;
}

bool cSimPlayer::CanDeployFromDeck() const
{
    for (int32_t i = 0; i < kDeckCount; ++i)
        if (GetDeployState(i) == kDeployable)
            return true;
    return false;
}

bool cSimPlayer::CanUseOverdrive() const
{
    if (mbLockedOverdrive || mbIsCharged)
        return false;
    return mEnergyPoints >= Gameplay::GetGameplayTuning().mOverdriveEnergyThreshold;
}

// A fresh start sets the charged flag and ends the deployed creature's slot 1 ability before the
// events go out; resume skips both and just sends the events. The flag is set even without a
// simulator, and CanUseOverdrive then returns false.
void cSimPlayer::StartOverdrive(bool resume)
{
    cGameSimulator* simulator = Simulator();
    Gameplay::IAbilityEvents* events = simulator ? simulator->GetAbilityEvents() : nullptr;
    if (!resume) {
        mbIsCharged = true;
        if (cGameObject* object = CreatureObject(); object && events)
            events->EndAbilityInstances(*object, GetCreatureAbilityId(1, -1));
    }
    if (!events)
        return;
    events->SendAbilityEventToObject(kOverdriveEventId, mCurrentCreatureId);
    // The lock limit may exceed the deck, hence the cap. With a limit of 2, the slot 1 abilities
    // of entries 0 and 1 are sent, both to the current creature.
    const int32_t unlocked = int32_t(std::min<uint32_t>(mLockedDeckIndexMin, kDeckCount));
    for (int32_t i = 0; i < unlocked; ++i)
        events->SendAbilityEventToObject(GetCreatureAbilityId(1, i), mCurrentCreatureId);
}

void cSimPlayer::SetStoredHealth(float value, int32_t deck, bool revive)
{
    OV::tarnCharacter* character = Deck(deck);
    if (!character)
        return;
    const float maximum = GetDeckCreatureMaxHealth(deck);
    if (HasUnlimitedVitals()) {
        character->mHealthPoints = maximum;
        return;
    }
    // A stored health of 0 means dead and stays that way unless revive is set. With a maximum of
    // 100, a value of 130 is stored as 100 and -5 as 0.
    if (character->mHealthPoints > 0.0f || revive)
        character->mHealthPoints = std::min(maximum, std::max(value, 0.0f));
}

void cSimPlayer::SetStoredMana(float value, int32_t deck)
{
    OV::tarnCharacter* character = Deck(deck);
    if (!character)
        return;
    if (HasUnlimitedVitals()) {
        character->mManaPoints = character->mMaxManaPoints;
        return;
    }
    // A dead entry keeps its stored mana, so a caller storing both has to set the health first.
    if (character->mHealthPoints > 0.0f)
        character->mManaPoints = std::min(character->mMaxManaPoints, std::max(value, 0.0f));
}

float cSimPlayer::AddLiveFraction(float OV::cCombatantData::*value, float maximum, float fraction)
{
    cGameObject* object = CreatureObject();
    if (!object || !object->mCombatantData)
        return 0.0f;
    float& live = object->mCombatantData->*value;
    const float old = live;
    // The fraction is of the maximum, not of the present value: with a maximum of 200, 150 left
    // and a fraction of 0.5, 250 is cut to 200 and the result is 50.
    live = std::min(maximum, std::max(maximum * fraction + old, 0.0f));
    return live - old;
}

float cSimPlayer::AddHealthFraction(float fraction, int32_t deck, bool revive)
{
    OV::tarnCharacter* character = Deck(deck);
    if (!character)
        return 0.0f;
    // The deployed creature changes on its live object, where revive plays no part; the stored
    // copy is not updated here.
    if (deck == mCurrentDeckIndex)
        return AddLiveFraction(&OV::cCombatantData::mHitPoints, GetDeckCreatureMaxHealth(deck), fraction);
    const float old = character->mHealthPoints;
    SetStoredHealth(GetDeckCreatureMaxHealth(deck) * fraction + old, deck, revive);
    // Measured after clamping, so a dead entry that is not revived reports 0.
    return character->mHealthPoints - old;
}

float cSimPlayer::AddManaFraction(float fraction, int32_t deck)
{
    OV::tarnCharacter* character = Deck(deck);
    if (!character)
        return 0.0f;
    if (deck == mCurrentDeckIndex)
        return AddLiveFraction(&OV::cCombatantData::mManaPoints, GetDeckCreatureMaxMana(deck), fraction);
    const float old = character->mManaPoints;
    SetStoredMana(character->mMaxManaPoints * fraction + old, deck);
    return character->mManaPoints - old;
}

float cSimPlayer::HealFactor() const
{
    const Gameplay::cGameplayTuning& tuning = Gameplay::GetGameplayTuning();
    switch (CountLivingDeckCreatures()) {
    case 2:
        return tuning.mHealFactorTwoLiving;
    case 1:
        return tuning.mHealFactorOneLiving;
    // Applies to any other count, including a deck with nobody alive.
    default:
        return 1.0f;
    }
}

float cSimPlayer::HealDeck(float fraction, bool revive)
{
    // Taken once before the loop, because a creature revived on the way changes the living count
    // and would alter the factor for later entries.
    const float factor = HealFactor();
    float best = 0.0f;
    for (int32_t i = 0; i < kDeckCount; ++i)
        best = std::max(best, AddHealthFraction(factor * fraction, i, revive));
    // The largest single gain, not the sum: gains of 10, 40 and 25 return 40.
    return best;
}

float cSimPlayer::RestoreDeckMana(float fraction)
{
    const float factor = HealFactor();
    float best = 0.0f;
    for (int32_t i = 0; i < kDeckCount; ++i)
        best = std::max(best, AddManaFraction(factor * fraction, i));
    return best;
}

// Uses the fraction as given, without HealFactor. With firstOnly the loop stops after the first
// entry that onlyDead did not skip, even if that entry gained nothing.
float cSimPlayer::ReviveDeck(float fraction, bool firstOnly, bool onlyDead)
{
    float best = 0.0f;
    for (int32_t i = 0; i < kDeckCount; ++i) {
        if (onlyDead && DeckHealth(i) > 0.0f)
            continue;
        best = std::max(best, AddHealthFraction(fraction, i, true));
        if (firstOnly)
            break;
    }
    return best;
}

void cSimPlayer::StoreCreatureVitals(const cGameObject& object)
{
    // Health goes first because SetStoredMana looks at the stored health: a creature stored at 0
    // keeps its earlier mana.
    SetStoredHealth(HitPoints(&object), mCurrentDeckIndex, false);
    SetStoredMana(ManaPoints(&object), mCurrentDeckIndex);
}

void cSimPlayer::UndeployCreature(uint32_t objectHandle)
{
    cGameSimulator* simulator = Simulator();
    cGameObject* object = simulator ? simulator->FindObject(objectHandle) : nullptr;
    if (!object || !object->mbPlayerControlled)
        return;
    // The player is found through the object, so the one changed below need not be this one.
    cSimPlayer* player = simulator->FindPlayer(object->mPlayerIdx);
    if (!player)
        return;
    // Must come before mCurrentCreatureId is cleared, since the maximum that limits the stored
    // health is read through that handle.
    player->StoreCreatureVitals(*object);
    object->mPendingDestroy = true;
    player->mCurrentCreatureId = 0;
}

void cSimPlayer::MarkCreatureForRemoval()
{
    // Unlike UndeployCreature, this neither stores the vitals nor clears mCurrentCreatureId.
    if (cGameObject* object = CreatureObject())
        object->mPendingDestroy = true;
}

void cSimPlayer::NotifyCreatureDown()
{
    cGameSimulator* simulator = Simulator();
    if (!simulator || !simulator->GetAbilityEvents() || !CreatureObject())
        return;
    simulator->GetAbilityEvents()->SendAbilityEventToObject(kCreatureDownEventId, mCurrentCreatureId);
}

float cSimPlayer::GetAvatarLevelProgress() const
{
    const Gameplay::cGameplayTuning& tuning = Gameplay::GetGameplayTuning();
    if (mAvatarLevel == 0)
        return 0.0f;
    const float entry = tuning.AvatarLevelXp(mAvatarLevel);
    const float start = tuning.AvatarLevelStartXp(mAvatarLevel);
    // Equal bounds would divide by zero below.
    if (entry <= 0.0f || entry == start)
        return 0.0f;
    // With a start of 100, an entry of 300 and 150 XP this gives 0.25. The result is not clamped,
    // so XP outside the level's range falls below 0 or above 1.
    return (mAvatarXP - start) / (entry - start);
}

bool cSimPlayer::GetCrystalSlot(int32_t index, const OV::tarnCrystal** out) const
{
    if (index < 0 || index >= 9)
        return false;
    const auto* crystals = reinterpret_cast<const OV::tarnCrystal*>(mCrystals);
    // Set for an empty slot too, although the result is then false; an index out of range leaves
    // it untouched.
    if (out)
        *out = &crystals[index];
    return !crystals[index].mTarnCrystal_crystalNoun.IsNull();
}
