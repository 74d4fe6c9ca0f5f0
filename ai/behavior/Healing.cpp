/*
 * Changes the hit points of simulated objects and works out matching amounts for descriptions. A
 * hit or heal draws an amount, scales it by the source's snapshot and then by the target's
 * attributes, stores the new hit points and reports them afterwards, so whatever reads the target
 * from then on sees the new value. A heal goes on to statistics and objective events, a hit to the
 * recent damage log. A heal of a dead target ends in the revive hook, which hands the passive to
 * ApplyModifier. The estimates use live attributes, draw nothing and know no target.
 */
#include "ai/behavior/Healing.h"

#include "ai/behavior/Modifiers.h"
#include "ai/messages/SimulatorMessages.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "data/descriptors/tables/MagicNumbers.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/CombatEventFlags.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/LootCurves.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/ObjectiveManager.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/IStatsReporter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Gameplay {
namespace {

constexpr uint32_t kAttributeDeckOverflow = 100;
// A rest of this many hit points or fewer is dropped, which also ends the spreading when float
// rounding leaves a sliver behind.
constexpr float kSpreadRemainder = 0.1f;

float Attribute(const cGameObject& object, uint32_t k)
{
    return object.mAttributeData ? GetAttributeValue(*object.mAttributeData, k) : 0.0f;
}

// A missing snapshot counts as not a player's, so Heal gives such a heal the creature scales when
// the healer bonus is asked for.
bool OfPlayer(const cAttributeSnapshot* snapshot)
{
    return snapshot && snapshot->mPlayerIndex != kSnapshotNoPlayer;
}

cSimPlayer* Player(uint8_t index)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->FindPlayer(index) : nullptr;
}

// The sign of deltaHealth picks the flag: positive is a loss, negative a heal, and zero sets
// neither. The killed test reads the target's current hit points, so the new value must be stored
// before the call.
void SendHealEvent(const cGameObject& target, const cAttributeSnapshot* snapshot, float deltaHealth, bool critical,
                   uint16_t baseFlags, int32_t integerChange)
{
    OV::CombatEvent event{};
    event.mTargetID = target.mHandle;
    event.mSourceID = snapshot ? snapshot->mSource : 0;
    event.mDeltaHealth = deltaHealth;
    event.mIntegerHpChange = integerChange;
    uint16_t flags = baseFlags;
    if (deltaHealth > 0.0f) {
        flags |= OV::kCombatEventHitPointsTaken;
        if (GetHitPoints(&target) <= 0.0f)
            flags |= OV::kCombatEventKilled;
    }
    if (deltaHealth < 0.0f)
        flags |= OV::kCombatEventHealed;
    if (critical)
        flags |= OV::kCombatEventCritical;
    event.mFlags = flags;
    nSimMessages::SendCombatEvent(event);
}

// "healingReceived" of the target's player, "healing" (and "healingMax") of the healer's.
void CountHealing(const cGameObject& target, const cAttributeSnapshot* snapshot, float amount, bool updateMax)
{
    nOrvelNet::IStatsReporter* stats = nOrvelNet::GetStatsReporter();
    if (!stats)
        return;
    if (target.IsPlayerControlled())
        if (const cSimPlayer* player = Player(target.mPlayerIdx))
            stats->AddStat(player->mPlayerOnlineId, "healingReceived", amount);
    if (!OfPlayer(snapshot))
        return;
    const cSimPlayer* healer = Player(snapshot->mPlayerIndex);
    if (!healer)
        return;
    stats->AddStat(healer->mPlayerOnlineId, "healing", amount);
    if (updateMax && amount > stats->GetStat(healer->mPlayerOnlineId, "healingMax"))
        stats->SetStat(healer->mPlayerOnlineId, "healingMax", amount);
}

void ReportHeal(const cGameObject& target, const cAttributeSnapshot* snapshot, float amount, bool critical,
                bool overTime, int32_t integerChange, float applied)
{
    // An agent already at full health sends no event, while a player creature's heal is announced
    // even when nothing was gained. The amount is negated because the event counts losses as
    // positive.
    if (applied > 0.0f || target.IsPlayerControlled())
        SendHealEvent(target, snapshot, -amount, critical, overTime ? OV::kCombatEventOverTime : 0, integerChange);
    CountHealing(target, snapshot, amount, true);
}

void ReportRevive(const cGameObject& target, const cAttributeSnapshot* snapshot, float amount)
{
    OV::CombatEvent event{};
    event.mFlags = OV::kCombatEventRevived;
    event.mTargetID = target.mHandle;
    event.mSourceID = snapshot ? snapshot->mSource : 0;
    nSimMessages::SendCombatEvent(event);
    CountHealing(target, snapshot, amount, false);
}

// f = 1 + value(a) x coefficient and the additive terms of the hit's kind, over the values of
// live attributes or of a snapshot.
template <typename Value>
float DamageMultiplier(const Value& value, int32_t scaling, uint32_t d, float coefficient, uint32_t damageType,
                       int32_t damageSource)
{
    // Bonuses add up before they multiply the amount: a scaling attribute of 100 with coefficient
    // 0.005 and a DamageBuff of 0.25 give 1 + 0.5 + 0.25 = 1.75. A negative scaling index means no
    // scaling attribute.
    float f = 1.0f + (scaling >= 0 ? value(uint32_t(scaling)) : 0.0f) * coefficient;
    if (HasAnyFlag(d, kAbilityBasicAttack))
        f += value(kAttribute_DefenseBoostBasicDamage) *
             (value(kAttribute_PhysicalDefense) + value(kAttribute_EnergyDefense));
    f += value(kAttribute_DamageBuff);
    static constexpr uint32_t kTypeDamage[5] = {kAttribute_TechnologyTypeDamage, kAttribute_SpacetimeTypeDamage,
                                                kAttribute_LifeTypeDamage, kAttribute_ElementsTypeDamage,
                                                kAttribute_SupernaturalTypeDamage};
    // A damage type of -1 becomes a huge unsigned number here, fails the test and adds no type
    // bonus.
    if (damageType < 5)
        f += value(kTypeDamage[damageType]);
    if (damageSource == 1)
        f += value(kAttribute_EnergyDamageBuff);
    if (HasAnyFlag(d, kAbilityArea))
        f += value(kAttribute_AoEDamage);
    f += value(HasAnyFlag(d, kAbilityOverTime) ? kAttribute_DoTDamageDoneIncrease
                                               : kAttribute_DirectAttackDamagePercent);
    if (HasAnyFlag(d, kAbilityPhysical)) {
        f += value(kAttribute_PhysicalDamageDoneIncrease);
        if (HasNoFlag(d, kAbilityBasicAttack))
            f += value(kAttribute_PhysicalDamageDoneByAbilityIncrease);
    }
    if (HasAnyFlag(d, kAbilityEnergy)) {
        f += value(kAttribute_EnergyDamageDoneIncrease);
        if (HasNoFlag(d, kAbilityBasicAttack))
            f += value(kAttribute_EnergyDamageDoneByAbilityIncrease);
    }
    return f;
}

float ScalingValue(cAttributeData& a, int32_t scaling)
{
    return scaling >= 0 ? GetAttributeValue(a, uint32_t(scaling)) : 0.0f;
}

} // namespace

float CasterHealMultiplier(const cAttributeSnapshot* snapshot, uint32_t descriptors, float coefficient)
{
    if (!snapshot)
        return 1.0f;
    float p = 0.0f;
    if (OfPlayer(snapshot)) {
        const int32_t k = GetSnapshotScalingAttribute(*snapshot);
        if (k >= 0 && uint32_t(k) < kSnapshotValueCount)
            p = snapshot->mValues[k] * coefficient;
    }
    float result = 1.0f + p + snapshot->mValues[kAttribute_HealIncrease];
    if (HasAnyFlag(descriptors, kAbilityHealOverTime))
        result += snapshot->mValues[kAttribute_HoTDoneIncrease];
    return result;
}

bool CheckCritical(const cAttributeSnapshot* snapshot, const OV::MagicNumbers* numbers)
{
    if (!snapshot)
        return false;
    // AutoCrit decides before the draw, so such a hit takes no number from the generator here.
    if (snapshot->mValues[kAttribute_AutoCrit] > 0.0f)
        return true;
    float scale = 1.0f;
    if (OfPlayer(snapshot) && numbers) {
        uint32_t major = 0, minor = 0;
        if (cGameSimulator* simulator = cGameSimulator::GetCurrent())
            simulator->GetDifficulty(&major, &minor);
        // A player's rating is worth less as the scale grows. Major 2 and minor 3 give the
        // exponent 23; with a base of 1.05 the power is about 3.07, rounded to 3, and with a
        // multiplier of 1 a rating of 150 becomes 150 / 300 = 0.5. For creatures the scale stays
        // 1, so a rating of 25 gives 0.25.
        scale = std::nearbyint(std::pow(numbers->mCriticalRatingDecreaseBase, float(major * 10 + minor))) *
                numbers->mCriticalRatingDecreaseMultiplier;
    }
    const float ratio = snapshot->mValues[kAttribute_CriticalRating] / (scale * 100.0f);
    // No rating (or no usable scale, which would divide 0 by 0) is no chance; the draw is taken
    // all the same so that the generator's sequence does not depend on it.
    const float draw = cGameSimulator::RandomFloat();
    return ratio > 0.0f && std::min(1.0f, ratio) > draw;
}

float CreatureDifficultyMultiplier(const cAttributeSnapshot* snapshot)
{
    if (OfPlayer(snapshot))
        return 1.0f;
    OV::tAssetReader<OV::DifficultyTuning> tuning(OV::gAttributeDifficultyTuningRef);
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!tuning.Get() || !simulator)
        return 1.0f;
    return DifficultyListFactor(tuning.Get()->mDamagePercentIncrease.Get(),
                                tuning.Get()->mDamagePercentIncreaseCount, int32_t(simulator->GetDifficultyLevel()));
}

cHealResult Heal(cGameObject& target, const cAttributeSnapshot* snapshot, const cHealRequest& request)
{
    cHealResult result;
    OV::cCombatantData* combat = target.mCombatantData;
    if (!combat)
        return result;
    // Taken before the hit points change, since afterwards a revived creature could not be told
    // from a living one.
    const bool dead = combat->mHitPoints <= 0.0f;
    float m = cGameSimulator::RandomRangeCurrent(request.mMinimum, request.mMaximum);
    if (request.mApplyHealerBonus) {
        m *= CasterHealMultiplier(snapshot, request.mDescriptors, request.mCoefficient);
        if (!OfPlayer(snapshot))
            m *= GetPlayerCountDamageScale() * CreatureDifficultyMultiplier(snapshot);
        if (!request.mSkipCritical) {
            OV::tAssetReader<OV::MagicNumbers> numbers(OV::gAttributeMagicNumbersRef);
            result.mCritical = CheckCritical(snapshot, numbers.Get());
            if (result.mCritical && numbers.Get())
                m *= numbers.Get()->mCriticalDamageBonus;
        }
    }
    const float t = (1.0f - Attribute(target, kAttribute_HealingReduction)) * m;
    const float h = combat->mHitPoints;
    const float max = GetMaxHitPoints(&target);
    float now = 0.0f;
    // At 90 of 100 hit points a heal of 30 stores 100, applies 10 and leaves an overflow of 20,
    // while mAmount stays 30.
    if (h + t > max) {
        now = max;
        result.mApplied = max - h;
        result.mOverflow = t - result.mApplied;
    } else {
        now = h + t;
        result.mApplied = t;
    }
    combat->mHitPoints = now;
    result.mAmount = t;
    if (t > 0.0f) {
        // Both ends are truncated before subtracting, so the integer change matches whole hit
        // points: from 50.6 to 80.2 it is 50 - 80 = -30, although 29.6 were healed.
        ReportHeal(target, snapshot, t, result.mCritical, request.mOverTime,
                   int32_t(std::trunc(h)) - int32_t(std::trunc(now)), result.mApplied);
        // The event carries 32-bit words, so the amount goes in as the float's bit pattern, not
        // converted to an integer.
        uint32_t healed[4] = {0, target.mHandle, snapshot ? snapshot->mSource : 0, 0};
        std::memcpy(&healed[3], &t, sizeof t);
        OV::PostObjectiveEvent(OV::kObjectiveEventHealDone, healed, 4);
        if (dead) {
            ReportRevive(target, snapshot, t);
            RunReviveHook(target);
        }
    }
    if (result.mOverflow > 0.0f && target.mPlayerIdx != kSnapshotNoPlayer &&
        Attribute(target, kAttributeDeckOverflow) > 0.0f)
        SpreadOverflowToDeck(target, result.mOverflow);
    return result;
}

// The target's state is settled before the log and the event are written, and both get the hit
// points truly lost instead of the computed hit. A hit that comes to 0 still counts as applied.
cDamageResult Damage(cGameObject& target, const cAttributeSnapshot* snapshot, const cDamageRequest& request)
{
    cDamageResult result;
    OV::cCombatantData* combat = target.mCombatantData;
    if (!combat || !(combat->mHitPoints > 0.0f))
        return result;
    const uint32_t d = request.mDescriptors;
    float m = cGameSimulator::RandomRangeCurrent(request.mMinimum, request.mMaximum);
    if (snapshot) {
        const auto value = [snapshot](uint32_t k) { return k < kSnapshotValueCount ? snapshot->mValues[k] : 0.0f; };
        const int32_t scaling = OfPlayer(snapshot) ? GetSnapshotScalingAttribute(*snapshot) : -1;
        // The flat bonus joins before the multiplier and is scaled with it: a draw of 10 plus 5 at
        // a multiplier of 1.5 gives 22.5.
        if (HasNoFlag(d, kAbilityOverTime))
            m += value(kAttribute_DirectAttackDamage);
        m *= DamageMultiplier(value, scaling < int32_t(kSnapshotValueCount) ? scaling : -1, d, request.mCoefficient,
                              uint32_t(request.mDamageType), request.mDamageSource);
        if (!OfPlayer(snapshot))
            m *= GetPlayerCountDamageScale() * CreatureDifficultyMultiplier(snapshot);
        OV::tAssetReader<OV::MagicNumbers> numbers(OV::gAttributeMagicNumbersRef);
        result.mCritical = CheckCritical(snapshot, numbers.Get());
        // The two bonuses are summed and form the whole factor, with no extra 1 added: 0.25 and a
        // table bonus of 1.5 multiply by 1.75.
        if (result.mCritical)
            m *= value(kAttribute_CriticalDamageIncrease) + (numbers.Get() ? numbers.Get()->mCriticalDamageBonus : 0.0f);
    }
    m *= request.mScale;
    // Reductions multiply instead of adding up: 0.2 general and 0.5 physical leave 0.8 x 0.5 = 0.4
    // of the hit.
    float reduction = 1.0f - Attribute(target, kAttribute_DamageReduction);
    if (HasAnyFlag(d, kAbilityPhysical))
        reduction *= 1.0f - Attribute(target, kAttribute_PhysicalDamageReduction);
    if (HasAnyFlag(d, kAbilityEnergy))
        reduction *= 1.0f - Attribute(target, kAttribute_EnergyDamageReduction);
    float t = Attribute(target, kAttribute_Immune) > 0.0f ? 0.0f : m * reduction;
    if (!std::isfinite(t) || t < 0.0f)
        t = 0.0f; // nothing heals through a hit
    const float h = combat->mHitPoints;
    const float now = std::max(0.0f, h - t);
    // From here on t is the real loss: a hit of 50 on 30 hit points counts as 30 in the result,
    // the log and the event.
    t = h - now;
    combat->mHitPoints = now;
    std::memcpy(combat->mHitDirection, request.mDirection, sizeof combat->mHitDirection);
    combat->mHitDescriptors = d;
    result.mApplied = true;
    result.mAmount = t;
    if (cGameSimulator* simulator = cGameSimulator::GetCurrent()) {
        std::vector<cRecentDamageEntry>& log = simulator->GetRecentDamageLog().mEntries;
        if (log.size() >= cRecentDamageLog::kInlineEntries)
            log.erase(log.begin()); // the oldest goes
        log.push_back({simulator->GetTimeMs64(), target.mHandle, d, t});
    }
    OV::CombatEvent event{};
    event.mTargetID = target.mHandle;
    event.mSourceID = snapshot ? snapshot->mSource : 0;
    event.mDeltaHealth = t;
    event.mIntegerHpChange = int32_t(std::trunc(h)) - int32_t(std::trunc(now));
    event.mDamageDirection = {request.mDirection[0], request.mDirection[1], request.mDirection[2]};
    uint16_t flags = HasAnyFlag(d, kAbilityOverTime) ? OV::kCombatEventOverTime : 0;
    if (t > 0.0f) {
        flags |= OV::kCombatEventHitPointsTaken;
        // A dead target was turned away at the top, so this flag marks the hit that took the last
        // hit points.
        if (now <= 0.0f)
            flags |= OV::kCombatEventKilled;
    }
    if (result.mCritical)
        flags |= OV::kCombatEventCritical;
    event.mFlags = flags;
    nSimMessages::SendCombatEvent(event);
    return result;
}

void SpreadOverflowToDeck(cGameObject& target, float overflow)
{
    cSimPlayer* player = Player(target.mPlayerIdx);
    if (!player)
        return;
    float amount = overflow * Attribute(target, kAttributeDeckOverflow);
    bool eligible[cSimPlayer::kDeckCount] = {};
    int32_t n = 0;
    for (int32_t deck = 0; deck < cSimPlayer::kDeckCount; ++deck) {
        // The creature of the current deck slot and dead ones are left out, so the spread revives
        // nobody.
        eligible[deck] = deck != player->mCurrentDeckIndex && player->GetDeckCreatureHealth(deck) > 0.0f;
        n += eligible[deck] ? 1 : 0;
    }
    // Shares are worked out anew for each pass. With 30 to give and creatures missing 10 and 50,
    // the share is 15: the first takes 10 and drops out, the second takes 15, and the 5 left go to
    // the second in the next pass. A pass either removes a creature or uses up the amount apart
    // from rounding, so the loop ends.
    while (n > 0 && amount > kSpreadRemainder) {
        const float share = amount / float(n);
        for (int32_t deck = 0; deck < cSimPlayer::kDeckCount; ++deck) {
            if (!eligible[deck])
                continue;
            const float health = player->GetDeckCreatureHealth(deck);
            const float maximum = player->GetDeckCreatureMaxHealth(deck);
            const float missing = maximum - health;
            if (share > missing) {
                player->SetStoredHealth(maximum, deck, false);
                eligible[deck] = false;
                --n;
                amount -= missing;
            } else {
                player->SetStoredHealth(health + share, deck, false);
                amount -= share;
            }
        }
    }
}

// Sets the hit points to 0 and nothing more: no event, log entry or statistic comes from here.
void KillObject(cGameObject& target)
{
    if (target.mCombatantData)
        target.mCombatantData->mHitPoints = 0.0f;
}

// Fills the hit points without sending a heal event or counting statistics; a dead target still
// gets its passive back through the revive hook.
void FullHealObject(cGameObject& target)
{
    if (!target.mCombatantData)
        return;
    const bool dead = target.mCombatantData->mHitPoints <= 0.0f;
    target.mCombatantData->mHitPoints = GetMaxHitPoints(&target);
    if (dead)
        RunReviveHook(target);
}

// Passive 0 means none was found and nothing is applied. Whether a passive that is still running
// is doubled, replaced or kept is decided by the ability's activation type in ApplyModifier.
void RunReviveHook(cGameObject& object)
{
    uint32_t passive = 0;
    int32_t rank = 1;
    if (object.IsPlayerControlled()) {
        OV::tAssetReader<OV::PlayerClass> playerClass(object.mPlayerClass);
        const OV::PlayerClass* record = playerClass.Get();
        passive = record ? record->mPassiveAbilityKey.mInstance : 0;
        if (const cSimPlayer* player = Player(object.mPlayerIdx); passive != 0 && player)
            rank = int32_t(player->GetAbilityRank(1, -1));
    } else if (object.mNoun) {
        // An agent: the passive its AI definition names, at rank 1.
        OV::tAssetReader<OV::Noun> noun(object.mNoun);
        const OV::AssetSlot definition = noun.Get() ? noun.Get()->mAiDefinition : OV::AssetSlot();
        OV::tAssetReader<OV::AIDefinition> ai(definition ? OV::AssetCatalog::AssetAt(definition.Offset()) : nullptr);
        passive = ai.Get() ? ai.Get()->mPassiveAbilityKey.mInstance : 0;
    }
    if (passive != 0)
        ApplyModifier(passive, object.mHandle, object.mHandle, 0, rank, 0);
}

// Follows the caster's half of Damage on live attributes, leaving out the player-count and
// difficulty scales, the request's scale and the target's reductions.
float DamageEstimate(cAttributeData* attributes, int32_t scaling, float v, const OV::ability* ability)
{
    if (!attributes || !ability)
        return v;
    const float d = HasAnyFlag(ability->mDescriptors, kAbilityOverTime)
                        ? 0.0f
                        : GetAttributeValue(*attributes, kAttribute_DirectAttackDamage);
    const auto value = [attributes](uint32_t k) { return GetAttributeValue(*attributes, k); };
    float result = (v + d) * DamageMultiplier(value, scaling, ability->mDescriptors, ability->mDamageCoefficient,
                                              uint32_t(ability->mDamageType), int32_t(ability->mDamageSource));
    // Only a certain critical is counted; CriticalRating changes nothing, which keeps the estimate
    // free of chance.
    if (GetAttributeValue(*attributes, kAttribute_AutoCrit) > 0.0f) {
        OV::tAssetReader<OV::MagicNumbers> numbers(OV::gAttributeMagicNumbersRef);
        const float bonus = numbers.Get() ? numbers.Get()->mCriticalDamageBonus : 0.0f;
        result *= GetAttributeValue(*attributes, kAttribute_CriticalDamageIncrease) + bonus;
    }
    return result < 0.0f ? 0.0f : result;
}

// Uses the scaling attribute alone, without flat, type or critical bonuses: 100 at coefficient
// 0.005 turns 40 into 60.
float BasicDamageEstimate(cAttributeData* attributes, int32_t scaling, float v, const OV::ability* ability)
{
    if (!attributes || !ability)
        return v;
    return std::max(0.0f, (1.0f + ScalingValue(*attributes, scaling) * ability->mDamageCoefficient) * v);
}

// PetDamage multiplies the finished basic estimate and is not summed with the scaling term: a
// basic 60 at a PetDamage of 0.5 becomes 90.
float PetDamageEstimate(cAttributeData* attributes, int32_t scaling, float v, const OV::ability* ability)
{
    if (!attributes || !ability)
        return v;
    const float basic = BasicDamageEstimate(attributes, scaling, v, ability);
    return std::max(0.0f, basic * (1.0f + GetAttributeValue(*attributes, kAttribute_PetDamage)));
}

// Mirrors CasterHealMultiplier on live attributes with the ability's own healing coefficient: a
// factor of 1.7 turns 40 into 68. Unlike the damage estimates, the result has no lower bound of 0.
float HealingEstimate(cAttributeData* attributes, int32_t scaling, float v, const OV::ability* ability)
{
    if (!attributes || !ability)
        return v;
    float f = 1.0f + ScalingValue(*attributes, scaling) * ability->mHealingCoefficient +
              GetAttributeValue(*attributes, kAttribute_HealIncrease);
    if (HasAnyFlag(ability->mDescriptors, kAbilityHealOverTime))
        f += GetAttributeValue(*attributes, kAttribute_HoTDoneIncrease);
    return v * f;
}

} // namespace Gameplay
