/*
 * Computes a creature's attribute values and keeps the cached copy in its record current. Adding
 * or removing a modifier, changing the mirror parent or loading a class alters an input and then
 * runs RecomputeAllAttributes, which fills the cache through ComputeAttributeValue; that picks the
 * player, mirrored or plain creature path from the owner and the mirror parent. Readers go through
 * GetAttributeValue, which compares the class asset's change count with the record's stamp. The
 * derived terms read other attributes through the same function, so a computation can re-enter it
 * for the same record.
 */
#include "gameplay/rules/Attributes.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/ClassRecordHooks.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/MagicNumbers.h"
#include "gameplay/rules/CharacterClasses.h"
#include "gameplay/rules/LootCurves.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/TrundleSystems.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Gameplay {

namespace {

constexpr uint32_t kCount = cAttributeData::kAttributeCount;

bool ClientMode()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator && simulator->IsClientMode();
}

cComponentPool* AttributePool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage ? cComponentPool::In(*systems->mComponentStorage, kAttributeDataTypeId)
                                                 : nullptr;
}

cGameObject* Resolve(uint32_t handle)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator && handle != 0 ? simulator->FindObject(handle) : nullptr;
}

// The attributes of the object of a handle, or null.
cAttributeData* AttributesOf(uint32_t handle)
{
    cGameObject* object = Resolve(handle);
    return object ? object->mAttributeData : nullptr;
}

// The ClassAttributes asset the record computes from.
OV::cAsset* ClassDataAsset(const cAttributeData& data)
{
    return data.mOwner ? GetObjectClassAttributes(*data.mOwner) : data.mClassAttributesOverride;
}

// The class record of the record, read for the length of one computation.
class cClassData
{
public:
    explicit cClassData(const cAttributeData& data) : mReader(ClassDataAsset(data)) {}
    const OV::ClassAttributes* Get() const { return mReader.Get(); }

private:
    OV::tAssetReader<OV::ClassAttributes> mReader;
};

bool IsMirrored(uint32_t k)
{
    return k == 0 || k == 1 || k == 2 || k == 4 || k == 7 || k == 9 || k == 10;
}

// A record without an owner is computed like a player's, which also means that past this test the
// owner is known to be non-null.
bool IsPlayerPath(const cAttributeData& data)
{
    return !data.mOwner || data.mOwner->mbPlayerControlled;
}

// The base value of k along the mirror chain; visited holds the records already on it.
float BaseAlongChain(cAttributeData& data, uint32_t k, cAttributeData** visited, uint32_t depth)
{
    float v;
    {
        cClassData classData(data);
        v = OV::BaseAttributeValue(classData.Get(), k);
    }
    if (!IsMirrored(k) || data.mMirrorParent == 0)
        return v;
    cAttributeData* parent = AttributesOf(data.mMirrorParent);
    if (!parent)
        return v;
    // The record goes on the list before the test, so a parent handle that leads back to the
    // record itself also ends the chain here.
    visited[depth] = &data;
    for (uint32_t i = 0; i <= depth; ++i)
        if (visited[i] == parent)
            return v; // the chain comes back: no mirror parent
    // Chains longer than the pool could hold have come back somewhere already.
    constexpr uint32_t kLongest = 64;
    // The next call writes entry depth + 1 of visited, so this limit must not exceed the size of
    // the array in BaseValue.
    if (depth + 1 >= kLongest)
        return v;
    // Every link multiplies: a base of 0.5 here and 200 in a parent without a mirror parent give
    // 100.
    return v * BaseAlongChain(*parent, k, visited, depth + 1);
}

float BaseValue(cAttributeData& data, uint32_t k)
{
    cAttributeData* visited[64];
    return BaseAlongChain(data, k, visited, 0);
}

// Derived terms of the player path.
float AddDerived(cAttributeData& data, uint32_t k, float v)
{
    OV::tAssetReader<OV::MagicNumbers> numbers(OV::gAttributeMagicNumbersRef);
    const OV::MagicNumbers* m = numbers.Get();
    if (!m)
        return v;
    // Strength, Dexterity and Mind have no case here, so reading them back ends after one step.
    // Without a mirror parent the read comes from the cache, which a full pass fills in ascending
    // index order, so a source with a higher index than k would still give its earlier value.
    switch (k) {
    case kAttribute_MaxHealth: return v + GetAttributeValue(data, kAttribute_Strength) * m->mHealthPerPointofStrength;
    case kAttribute_MaxMana: return v + GetAttributeValue(data, kAttribute_Mind) * m->mManaPerPointofMind;
    case kAttribute_PhysicalDefense:
        return v + GetAttributeValue(data, kAttribute_Dexterity) * m->mPhysicalDefensePerPointofDexterity;
    case kAttribute_EnergyDefense: return v + GetAttributeValue(data, kAttribute_Mind) * m->mEnergyDefensePerPointofMind;
    case kAttribute_CriticalRating:
        return v + GetAttributeValue(data, kAttribute_Dexterity) * m->mCritRatingPerPointofDexterity;
    default: return v;
    }
}

// A class maximum of 0 means no cap rather than a cap at 0. With a maximum of 200 and a level
// scale of 1.5, a value of 340 becomes 300.
float CapByClass(cAttributeData& data, uint32_t k, float v)
{
    cClassData classData(data);
    const float c = MaxAttributeValue(classData.Get(), k) * data.mLevelScale;
    return c > 0.0f ? std::min(v, c) : v;
}

float RatingCurve(const void* base, uint32_t code)
{
    return float(std::pow(double(*static_cast<const float*>(base)), double(code)));
}

// The level-synchronisation ratio of k for the player of index playerIndex.
float LevelSync(uint32_t k, uint8_t playerIndex, float v)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!simulator)
        return v;
    const cSimPlayer* player = simulator->FindPlayer(playerIndex);
    if (k == kAttribute_MaxHealth) {
        OV::tAssetReader<OV::DifficultyTuning> tuning(OV::gAttributeDifficultyTuningRef);
        if (tuning.Get())
            v *= simulator->GetDifficultyTableRatio(tuning.Get()->mHealthPercentIncrease.Get(),
                                                    tuning.Get()->mHealthPercentIncreaseCount, player);
    } else if (k == kAttribute_PhysicalDefense || k == kAttribute_EnergyDefense || k == kAttribute_CriticalRating) {
        OV::tAssetReader<OV::MagicNumbers> numbers(OV::gAttributeMagicNumbersRef);
        if (const OV::MagicNumbers* m = numbers.Get()) {
            const bool critical = k == kAttribute_CriticalRating;
            const float base = critical ? m->mCriticalRatingDecreaseBase : m->mDefenseRatingDecreaseBase;
            const float scale = critical ? m->mCriticalRatingDecreaseMultiplier : m->mDefenseRatingDecreaseMultiplier;
            v *= simulator->GetScaledDifficultyRatio(&RatingCurve, &base, scale, player);
        }
    }
    return v;
}

// The order decides the result: the bonus counts against the class cap, while level
// synchronisation and modifiers come after it and can move the value past it. A record without an
// owner has no player index, so it skips level synchronisation.
float PlayerPath(cAttributeData& data, uint32_t k)
{
    float v = BaseValue(data, k);
    v = AddDerived(data, k, v);
    // Bonuses are read only while computing, so after a direct write to mBonusValues the cached
    // value stays as it was until the next recompute.
    v += data.mBonusValues[k];
    v = CapByClass(data, k, v);
    if (data.mOwner)
        v = LevelSync(k, data.mOwner->mPlayerIdx, v);
    return ApplyAttributeModifiers(data, k, v);
}

float MirroredPath(cAttributeData& data, cGameObject& parentObject, uint32_t k)
{
    cAttributeData& parent = *parentObject.mAttributeData;
    float v = BaseValue(data, k);
    v = AddDerived(data, k, v);
    if (IsMirrored(k)) {
        cClassData classData(data);
        // The parent's bonus is scaled by the same class base as the parent's base value: with 0.5
        // here, a parent base of 200 and a parent bonus of 20, the sum is 100 + 10. The record's
        // own bonus values are not read on this path.
        v += OV::BaseAttributeValue(classData.Get(), k) * parent.mBonusValues[k];
    }
    if (k == kAttribute_MaxHealth) {
        const float petHealth = GetAttributeValue(parent, kAttribute_PetHealth);
        if (petHealth != 0.0f)
            v *= 1.0f + petHealth;
    }
    v = CapByClass(data, k, v);
    v = LevelSync(k, parentObject.mPlayerIdx, v);
    return ApplyAttributeModifiers(data, k, v);
}

// Reads the owner without a test, which holds because IsPlayerPath has already taken the records
// without one. Neither derived terms nor the class cap apply here.
float CreaturePath(cAttributeData& data, uint32_t k)
{
    float v = BaseValue(data, k);
    if (k == kAttribute_MaxHealth) {
        float scale = 1.0f;
        OV::tAssetReader<OV::NonPlayerClass> npc(data.mOwner->mNpcClass);
        if (npc.Get())
            scale = npc.Get()->mPlayerCountHealthScale;
        v *= 1.0f + GetPlayerCountHealthBonus() * scale;
        OV::tAssetReader<OV::DifficultyTuning> tuning(OV::gAttributeDifficultyTuningRef);
        cGameSimulator* simulator = cGameSimulator::GetCurrent();
        if (tuning.Get() && simulator)
            v *= DifficultyListFactor(tuning.Get()->mHealthPercentIncrease.Get(),
                                      tuning.Get()->mHealthPercentIncreaseCount,
                                      int32_t(simulator->GetDifficultyLevel()));
    }
    // Added after the health factors, so a bonus is not multiplied by player count or difficulty.
    v += data.mBonusValues[k];
    return ApplyAttributeModifiers(data, k, v);
}

// Runs after the modifiers, so no modifier can push these values past their limits: a damage
// reduction of 1.3 becomes 1, while a negative one stays as it is.
float Clamp(uint32_t k, float v)
{
    switch (k) {
    case kAttribute_DamageReduction:
    case kAttribute_PhysicalDamageReduction: return std::min(v, 1.0f);
    case kAttribute_PhysicalDamageIncrease:
    case kAttribute_BehindDirectDamageIncrease:
    case kAttribute_BehindOrSideDirectDamageIncrease: return std::max(v, 0.0f);
    default: return v;
    }
}

void ClientInit(cAttributeData& data)
{
    data.Reset(); // cached values: 0 except MaxHealth and MaxMana at 100; weapon damage 0
    data.mClassAttributesOverride = nullptr;
    data.mLevelScale = 1.0f;
    data.mPrimaryAttribute = kNoPrimaryAttribute;
}

// The server's reset.
void ServerReset(cAttributeData& data)
{
    // Modifier entries and the class override stay as they are, so a recompute after the reset
    // still applies them.
    std::fill(std::begin(data.mBonusValues), std::end(data.mBonusValues), 0.0f);
    std::fill(std::begin(data.mCachedAttributeValues), std::end(data.mCachedAttributeValues), 0.0f);
    data.mLevelScale = 1.0f;
    data.mAttributeDelegate = 0;
    data.mMirrorParent = 0;
    data.mPrimaryAttribute = kNoPrimaryAttribute;
    cGameObject* owner = data.mOwner;
    if (!owner || !owner->mPlayerClass)
        return;
    const cSimPlayer* player = cGameSimulator::FindCurrentPlayer(owner->mPlayerIdx);
    data.mLevelScale = player ? GetLevelScale(int32_t(player->mAvatarLevel)) : 1.0f;
    OV::tAssetReader<OV::PlayerClass> playerClass(owner->mPlayerClass);
    if (playerClass.Get() && playerClass.Get()->mPrimaryAttribute >= 0 && playerClass.Get()->mPrimaryAttribute <= 2)
        data.mPrimaryAttribute = uint8_t(playerClass.Get()->mPrimaryAttribute);
}

int32_t ChangeCount(const OV::cAsset* asset)
{
    return asset ? asset->mChangeCount : 0;
}

} // namespace

float DifficultyListFactor(const float* list, uint32_t count, int32_t level)
{
    if (!list || count == 0)
        return 1.0f;
    // Levels count from 1, and past the end the last entry repeats: with 4 entries, level 2 reads
    // entry 1 and level 9 reads entry 3. The 64-bit arithmetic keeps level - 1 and a large count
    // from overflowing.
    const int64_t index = std::min<int64_t>(int64_t(count) - 1, int64_t(level) - 1);
    return index < 0 ? 1.0f : list[index];
}

float MaxAttributeValue(const OV::ClassAttributes* a, uint32_t k)
{
    if (!a)
        return 0.0f;
    switch (k) {
    case kAttribute_Strength: return a->mMaxStrength;
    case kAttribute_Dexterity: return a->mMaxDexterity;
    case kAttribute_Mind: return a->mMaxMind;
    case kAttribute_MaxHealth: return a->mMaxHealth;
    case kAttribute_MaxMana: return a->mMaxMana;
    case kAttribute_PhysicalDefense: return a->mMaxPhysicalDefense;
    case kAttribute_EnergyDefense: return a->mMaxEnergyDefense;
    case kAttribute_CriticalRating: return a->mMaxCritical;
    default: return 0.0f;
    }
}

bool CreateAttributeData(cGameObject& owner)
{
    if (owner.mAttributeData)
        return false;
    cComponentPool* pool = AttributePool();
    auto* data = pool ? static_cast<cAttributeData*>(pool->Alloc()) : nullptr;
    if (!data)
        return false;
    // Entries start out in the record's own array, so this pointer refers into the record itself
    // and a bytewise copy of the record would still point at the first one.
    data->mModifiers = data->mInlineModifiers;
    data->mModifierCount = 0;
    data->mModifierCapacity = cAttributeData::kInlineModifiers;
    data->mAttributeDelegate = 0;
    data->mMirrorParent = 0;
    data->mClassDataStamp = 0;
    owner.mAttributeData = data;
    data->mOwner = &owner;
    if (ClientMode()) {
        ClientInit(*data);
        return true;
    }
    data->Reset(); // the last-sent hashes
    data->mClassAttributesOverride = nullptr;
    ServerReset(*data);
    RecomputeAllAttributes(*data);
    return true;
}

void DestroyAttributeData(cGameObject& owner)
{
    cAttributeData* data = owner.mAttributeData;
    if (!data)
        return;
    // Only a grown block came from malloc; the inline array is part of the record and goes back to
    // the pool with it.
    if (data->mModifiers != data->mInlineModifiers)
        std::free(data->mModifiers);
    data->mModifiers = nullptr;
    if (cComponentPool* pool = AttributePool())
        pool->Free(data);
    owner.mAttributeData = nullptr;
}

float ApplyAttributeModifiers(const cAttributeData& data, uint32_t k, float v)
{
    if (data.mModifierCount == 0)
        return v;
    // Example: 100 with kind 1 of 20, kind 2 of 0.1 and 0.2, kind 4 of 5 and 8, kind 5 of 0.5 and
    // a cap of 200 goes through 120, 156, 164 and 246 and ends at 200. Kinds 4 and 5 start at 0,
    // so negative entries of those kinds have no effect, whereas negative sums of kinds 1 and 2 do
    // count.
    float s1 = 0.0f, s2 = 0.0f, m4 = 0.0f, m5 = 0.0f;
    float cap = std::numeric_limits<float>::max();
    for (uint32_t i = 0; i < data.mModifierCount; ++i) {
        const cAttributeModifier& m = data.mModifiers[i];
        if (m.mAttribute != k)
            continue;
        switch (m.mKind) {
        case kModifierAdd: s1 += m.mValue; break;
        case kModifierPercent: s2 += m.mValue; break;
        case kModifierCap: cap = std::min(cap, m.mValue); break;
        case kModifierFlat: m4 = std::max(m4, m.mValue); break;
        case kModifierPercentBest: m5 = std::max(m5, m.mValue); break;
        default: break;
        }
    }
    v += s1;
    if (s2 != 0.0f)
        v *= 1.0f + s2;
    if (m4 != 0.0f)
        v += m4;
    if (m5 != 0.0f)
        v *= 1.0f + m5;
    return std::min(v, cap);
}

float ComputeAttributeValue(cAttributeData& data, uint32_t k)
{
    if (k >= kCount)
        return 0.0f;
    float v;
    // Player control is tested first, so a player-controlled record with a mirror parent still
    // takes the player path. A record that names itself as its parent counts as a plain creature.
    if (IsPlayerPath(data)) {
        v = PlayerPath(data, k);
    } else if (data.mMirrorParent != 0 && data.mMirrorParent != data.mOwner->mHandle) {
        cGameObject* parent = Resolve(data.mMirrorParent);
        // When the parent cannot be resolved the last stored value stays, instead of a base that
        // lacks the parent's factor.
        if (!parent || !parent->mAttributeData)
            return data.mCachedAttributeValues[k];
        v = MirroredPath(data, *parent, k);
    } else {
        v = CreaturePath(data, k);
    }
    return Clamp(k, v);
}

void RecomputeAllAttributes(cAttributeData& data)
{
    if (ClientMode())
        return; // the client's values change only by replication
    // The stamp first, so that the derived terms read during the pass take the values as
    // they are computed instead of starting the pass again.
    data.mClassDataStamp = ChangeCount(ClassDataAsset(data));
    for (uint32_t k = 0; k < kCount; ++k)
        data.mCachedAttributeValues[k] = ComputeAttributeValue(data, k);
    data.mClassDataStamp = ChangeCount(ClassDataAsset(data));
}

float GetAttributeValue(cAttributeData& data, uint32_t k)
{
    if (k >= kCount)
        return 0.0f;
    if (ClientMode())
        return data.mCachedAttributeValues[k];
    const OV::cAsset* classData = ClassDataAsset(data);
    if (classData && classData->mChangeCount != data.mClassDataStamp) {
        data.mClassDataStamp = classData->mChangeCount;
        RecomputeAllAttributes(data);
        return data.mCachedAttributeValues[k];
    }
    // A change to the parent does not refresh this record's cache, so a mirroring record is
    // computed on each read.
    if (data.mMirrorParent != 0)
        return ComputeAttributeValue(data, k);
    return data.mCachedAttributeValues[k];
}

int32_t AddAttributeModifier(cAttributeData& data, uint32_t attribute, uint8_t kind, float value)
{
    // Slot numbers are handed out for later removal, so entries are never moved to another index;
    // a freed one is reused first.
    uint32_t slot = 0;
    while (slot < data.mModifierCount && data.mModifiers[slot].mKind != kModifierFree)
        ++slot;
    if (slot == data.mModifierCount) {
        if (data.mModifierCount == data.mModifierCapacity) {
            const uint32_t capacity = data.mModifierCapacity * 2;
            auto* block = static_cast<cAttributeModifier*>(std::malloc(sizeof(cAttributeModifier) * capacity));
            // The old block is still in place, so a failed growth leaves the entries and the
            // values unchanged.
            if (!block)
                return -1;
            std::memcpy(block, data.mModifiers, sizeof(cAttributeModifier) * data.mModifierCount);
            if (data.mModifiers != data.mInlineModifiers)
                std::free(data.mModifiers);
            data.mModifiers = block;
            data.mModifierCapacity = capacity;
        }
        ++data.mModifierCount;
    }
    // An attribute past the slots is stored as 0xFF, which matches no attribute: the entry takes a
    // slot but changes no value.
    data.mModifiers[slot] = {kind, uint8_t(attribute < kCount ? attribute : 0xFF), value};
    RecomputeAllAttributes(data);
    return int32_t(slot);
}

void RemoveAttributeModifier(cAttributeData& data, uint32_t slot)
{
    // Of three entries, removing slot 1 only marks it free and the count stays 3; removing slot 2
    // then lowers the count to 2, and slot 1 stays free for reuse.
    if (slot + 1 == data.mModifierCount)
        --data.mModifierCount;
    else if (slot < data.mModifierCount)
        data.mModifiers[slot].mKind = kModifierFree;
    RecomputeAllAttributes(data);
}

void SetMirrorParent(cAttributeData& data, uint32_t handle)
{
    if (handle == data.mMirrorParent)
        return;
    data.mMirrorParent = handle;
    // A handle of 0, or one that does not resolve, leaves the primary attribute as it was.
    if (const cAttributeData* parent = AttributesOf(handle))
        data.mPrimaryAttribute = parent->mPrimaryAttribute;
    RecomputeAllAttributes(data);
}

void SetAttributeDelegate(cAttributeData& data, uint32_t handle)
{
    data.mAttributeDelegate = handle;
}

void InitAttributesFromClass(cAttributeData& data, OV::cAsset* classRecord, int32_t levelIndex)
{
    if (data.mOwner)
        return;
    static const uint32_t kPlayerClassType = Zo::StdC::FNV1HashString8NoCase("PlayerClass");
    OV::cAsset* attributes = nullptr;
    // Any type other than PlayerClass is read as a NonPlayerClass record, so the caller must pass
    // one of the two.
    if (classRecord && classRecord->mType == kPlayerClassType) {
        OV::tAssetReader<OV::PlayerClass> record(classRecord);
        if (record.Get() && record.Get()->mpClassAttributes)
            attributes = OV::AssetCatalog::AssetAt(record.Get()->mpClassAttributes.Offset());
    } else {
        OV::tAssetReader<OV::NonPlayerClass> record(classRecord);
        if (record.Get() && record.Get()->mpClassAttributes)
            attributes = OV::AssetCatalog::AssetAt(record.Get()->mpClassAttributes.Offset());
    }
    data.mClassAttributesOverride = attributes;
    ServerReset(data);
    // Must follow the reset, which puts the level scale back to 1 for a record without an owner.
    data.mLevelScale = GetLevelScale(levelIndex);
    RecomputeAllAttributes(data);
}

float GetLevelScaledMaximum(cAttributeData& data, uint32_t k)
{
    cClassData classData(data);
    return MaxAttributeValue(classData.Get(), k) * data.mLevelScale;
}

float GetBaseAttributeValue(cAttributeData& data, uint32_t k)
{
    return k < kCount ? BaseValue(data, k) : 0.0f;
}

} // namespace Gameplay
