#pragma once
// Healing where the match is simulated, and the damage and healing estimates shown in ability
// descriptions (anywhere, no randomness).
//
// A heal draws m in [minimum, maximum], scales it by the healer's snapshot (its scaling attribute
// times the coefficient, HealIncrease, HoTDoneIncrease for heals over time), by the player-count
// and difficulty scales when no player healed, and by the critical bonus; the target's
// HealingReduction takes its share. Hit points stop at the maximum; a player creature's
// overflow times its attribute 100 is spread over its living benched deck creatures. A heal of a
// dead creature revives it and re-applies its class's passive ability.
//
// Damage, the server's step of a script's TakeDamage, draws m in [minimum, maximum]; with the
// caster's snapshot it adds DirectAttackDamage (not over time) and scales by the damage multiplier
// of the request's kind, by the player-count and difficulty scales for a creature's snapshot and
// by the critical bonus (CriticalDamageIncrease + CriticalDamageBonus); then by the request's
// scale. Without a snapshot the drawn amount is dealt as it is (times the scale). The target's
// DamageReduction, PhysicalDamageReduction (physical) and EnergyDamageReduction (energy) take
// their share; an Immune target takes nothing. Hit points stop at 0; the hit is recorded in the
// simulator's recent damage, as the target's last hit (direction, descriptors) and as a combat
// event.
// Simulation thread only.

#include <cstdint>

class cAttributeData;
class cGameObject;
struct cAttributeSnapshot;
namespace OV {
struct ability;
struct MagicNumbers;
} // namespace OV

namespace Gameplay {

struct cHealRequest
{
    float mMinimum = 0.0f;
    float mMaximum = 0.0f;
    float mCoefficient = 0.0f;
    uint32_t mDescriptors = 0;
    bool mApplyHealerBonus = false;
    bool mSkipCritical = false;
    bool mOverTime = false;
};

struct cHealResult
{
    float mAmount = 0.0f;   // the full amount, also when capped
    float mApplied = 0.0f;  // what the hit points rose by
    float mOverflow = 0.0f; // beyond the maximum
    bool mCritical = false;
};

// A script's damage: a4 to a8 of TakeDamage.
struct cDamageRequest
{
    float mMinimum = 0.0f;
    float mMaximum = 0.0f;
    uint32_t mDescriptors = 0; // the ability descriptor bits of the hit
    int32_t mDamageType = -1;  // 0..4: technology, spacetime, life, elements, supernatural
    float mCoefficient = 0.0f; // of the caster's scaling attribute
    int32_t mDamageSource = 0; // 1: energy
    float mScale = 1.0f;
    float mDirection[3] = {0.0f, 0.0f, 0.0f};
};

struct cDamageResult
{
    bool mApplied = false; // false: no combat data, or already dead
    float mAmount = 0.0f;  // the hit points taken
    bool mCritical = false;
};

// Nothing (a zero result) when the target has no combat data.
cHealResult Heal(cGameObject& target, const cAttributeSnapshot* snapshot, const cHealRequest& request);
// Nothing (not applied) when the target has no combat data or no hit points left.
cDamageResult Damage(cGameObject& target, const cAttributeSnapshot* snapshot, const cDamageRequest& request);
float CasterHealMultiplier(const cAttributeSnapshot* snapshot, uint32_t descriptors, float coefficient);
bool CheckCritical(const cAttributeSnapshot* snapshot, const OV::MagicNumbers* numbers);
float CreatureDifficultyMultiplier(const cAttributeSnapshot* snapshot);
// Overflow x attribute 100 shared among the living benched deck creatures of the target's player.
void SpreadOverflowToDeck(cGameObject& target, float overflow);
void KillObject(cGameObject& target);
void FullHealObject(cGameObject& target);
// Re-applies the creature's passive: a player creature's class passive at the rank of its ability
// slot 1, an agent's the passive its AI definition names at rank 1.
void RunReviveHook(cGameObject& object);

// The estimates; v when attributes or ability are missing.
float DamageEstimate(cAttributeData* attributes, int32_t scalingAttribute, float v, const OV::ability* ability);
float BasicDamageEstimate(cAttributeData* attributes, int32_t scalingAttribute, float v,
                          const OV::ability* ability);
float HealingEstimate(cAttributeData* attributes, int32_t scalingAttribute, float v, const OV::ability* ability);
// A pet's damage: the basic estimate raised by the caster's PetDamage (1 + the attribute), at
// least 0.
float PetDamageEstimate(cAttributeData* attributes, int32_t scalingAttribute, float v, const OV::ability* ability);

} // namespace Gameplay
