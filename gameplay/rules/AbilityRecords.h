#pragma once
// The rules' reading of ability records: per-rank lookups, debuff categories, the scaling
// attribute, the localized texts, and every call from the rules into an
// ability's script hooks with its default.
//
// Per-rank arrays hold 8 entries, rank r at r - 1; every lookup clamps the rank to 1..8 first,
// since scripts and modifier requests pass ranks unchecked.
// Script hooks run through the current simulator's script system (cTrundleSystems); a hook
// whose call fails, whose function is missing or that has no script system gives its default.
// Simulation thread only.

#include <cstdint>

class cGameObject;
class cLocalizedAssetString;

namespace OV {
struct ability;
struct PlayerClass;
} // namespace OV

namespace Gameplay {

inline constexpr uint32_t kDefaultAbilityStringTable = 0x46A91A19u;
inline constexpr int32_t kAbilityRankCount = 8;

// Bits of an ability's descriptors.
enum : uint32_t
{
    kAbilityMelee = 0x1,
    kAbilityBasicAttack = 0x2,
    kAbilityOverTime = 0x4,
    kAbilityArea = 0x8,
    kAbilityBuff = 0x10,
    kAbilityDebuff = 0x20,
    kAbilityPhysical = 0x40,
    kAbilityEnergy = 0x80,
    kAbilityHealOverTime = 0x1000,
};

// rank clamped to 1..8.
int32_t ClampAbilityRank(int32_t rank);

// range[rank - 1]; an entry of exactly 0 above rank 1 falls back to rank 1; a result <= 0 of
// a melee ability is the default melee range.
float GetAbilityRange(const OV::ability& ability, int32_t rank);
bool AbilityAllowsMovement(const OV::ability& ability);
// 1 when debuffDescriptors has any of 0x40, 0x80, 0x400, 0x800, 0x1000; else 0 with any of
// 0x1, 0x100, 0x200; else -1.
int32_t GetDebuffCategory(const OV::ability& ability);

inline bool HasAllFlags(uint32_t bits, uint32_t mask) { return (bits & mask) == mask; }
inline bool HasAnyFlag(uint32_t bits, uint32_t mask) { return (bits & mask) != 0; }
inline bool HasNoFlag(uint32_t bits, uint32_t mask) { return (bits & mask) == 0; }

// -1 without a class; the ability's scalingAttribute when not -1; else the class's
// primaryAttribute.
int32_t GetScalingAttribute(const OV::PlayerClass* playerClass, const OV::ability* ability);
// The creature's current value of its scaling attribute; false (value untouched) when it has
// no class data, no attributes or no attribute to read.
bool GetScalingValue(const cGameObject& creature, const OV::ability* ability, float& value);

// A text of an ability: string table, string id and the fallback shown without one.
struct cAbilityText
{
    uint32_t mTable = 0;
    uint32_t mTextId = 0;
    const char* mFallback = nullptr;
};
cAbilityText GetAbilityNameText(const OV::ability& ability);
// The rank's description, the rank-1 text when that entry is 0.
cAbilityText GetAbilityDescriptionText(const OV::ability& ability, int32_t rank);
cAbilityText GetAbilityOverdriveDescriptionText(const OV::ability& ability);
cAbilityText GetAbilityLootDescriptionText(const OV::ability& ability, int32_t rank);
// Points out at the text: no text (table 0, id kEmptyTextId) when both the id and the fallback
// are absent, else the table and id with the fallback widened.
void SetLocalizedText(cLocalizedAssetString& out, const cAbilityText& text);

// ---- script hooks ----
// nAbility.GetManaCost(namespace, caster, rank) = c: 0 while the caster's player has overdrive
// active or when c is 0 (or not a number); else manaCoefficient[rank - 1] x scaling value + c.
float GetAbilityManaCost(const OV::ability& ability, const cGameObject& caster, int32_t rank);
// A player-controlled caster always hits; with the IsAbleToHit hook its answer (false when
// the call fails); without it a clear shot decides.
bool IsAbleToHit(const OV::ability& ability, const cGameObject& caster, const cGameObject* target,
                 const float point[3], int32_t rank);
// nAbility.GetNumAnims and nAbility.GetAnimSequenceType (0 cycle, 1 random); 0 by default.
int32_t GetAbilityAnimationCount(const OV::ability& ability);
int32_t GetAbilityAnimSequenceType(const OV::ability& ability);
// nAbility.GetWarmupData_New: the animation sequence id, 0 by default.
uint32_t GetAbilityWarmupData(const OV::ability& ability, uint32_t caster, uint32_t target, const float point[3],
                              int32_t rank, int32_t animationIndex);
// True without a target or without the CanUseModifier hook; else the hook's answer, false
// when it fails.
bool CanUseModifier(const OV::ability& ability, uint32_t target, uint32_t snapshot, int32_t rank);
// nAbility.GetDuration in seconds, 0 when it gives no number.
float GetAbilityDuration(const OV::ability& ability, uint32_t target, uint32_t source, int32_t rank);
// nAbility.GetTimeToRelease in seconds as rounded milliseconds, 0 when it gives no number.
uint32_t GetAbilityTimeToRelease(const OV::ability& ability, uint32_t caster, int32_t rank, int32_t animationIndex);

} // namespace Gameplay
