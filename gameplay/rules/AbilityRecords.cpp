/*
 * Reads ability records and asks their Lua hooks for what the records leave open. Record lookups
 * index the per-rank arrays through RankIndex, while hooks receive the rank as the caller gave it.
 * Each hook function wraps its arguments in cLuaValue, sends them through Call to the current
 * simulator's script system and turns a failed call into a default. The text functions only choose
 * ids; SetLocalizedText is the step that hands them to a localized string.
 */
#include "gameplay/rules/AbilityRecords.h"

#include "app/kernel/LocalizedAssetString.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/Targeting.h"
#include "lua/IScriptSystem.h"
#include "lua/LuaThreadBase.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"

#include <cmath>
#include <string>

namespace Gameplay {
namespace {

// Functions in this shared table take the ability's namespace as their first argument. IsAbleToHit
// and CanUseModifier are instead looked up in a table named by the namespace, so they don't pass
// it.
constexpr const char* kAbilityTable = "nAbility";

// The ability's namespace, terminated even when the record's field is full.
struct cNamespace
{
    explicit cNamespace(const OV::ability& ability) { OV::TerminatedFixedText(ability.mNamespace, mText); }
    // One byte more than the record's field, so a name that fills the field still has room for its
    // terminator.
    char mText[sizeof(OV::ability::mNamespace) + 1];
};

// Rank 3 gives index 2; rank 0 gives 0 and rank 12 gives 7, so no rank can index outside the
// arrays.
size_t RankIndex(int32_t rank) { return size_t(ClampAbilityRank(rank) - 1); }

// Handles travel to Lua as pointer values through HandleToLua; HandleFromLua turns a returned one
// back.
cLuaValue Pointer(uint32_t handle)
{
    cLuaValue v;
    v.mKind = cLuaValue::kPointer;
    v.mPointer = HandleToLua(handle);
    return v;
}
cLuaValue Int(int32_t value)
{
    cLuaValue v;
    v.mKind = cLuaValue::kInt;
    v.mInt = value;
    return v;
}
cLuaValue Float(float value)
{
    cLuaValue v;
    v.mKind = cLuaValue::kFloat;
    v.mFloat = value;
    return v;
}
// Stores the pointer without copying the characters, so the text has to outlive the call. This is
// why each caller keeps its cNamespace in a local variable.
cLuaValue Text(const char* value)
{
    cLuaValue v;
    v.mKind = cLuaValue::kText;
    v.mText = value;
    return v;
}
// Presets the kind of answer expected from the hook; callers that need a default also set the
// value before the call.
cLuaValue Result(uint32_t kind)
{
    cLuaValue v;
    v.mKind = kind;
    return v;
}

// Fails when there is no current simulator or no script system, which lets callers handle those
// cases just like a failed script call.
bool Call(const char* table, const char* function, const cLuaValue* arguments, uint32_t count, cLuaValue& result)
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    IScriptSystem* scripts = systems ? systems->mLuaSystem : nullptr;
    return scripts && scripts->CallTableFunction(table, function, arguments, count, &result, 1);
}

// The hook's number, or 0 when it gives none.
float CallNumber(const char* table, const char* function, const cLuaValue* arguments, uint32_t count)
{
    // Accepts any kind and checks it afterwards, so an answer that is not a number ends as 0.
    cLuaValue result = Result(cLuaValue::kAny);
    if (!Call(table, function, arguments, count, result) || result.mKind != cLuaValue::kFloat)
        return 0.0f;
    return result.mFloat;
}

int32_t CallInteger(const char* table, const char* function, const cLuaValue* arguments, uint32_t count)
{
    cLuaValue result = Result(cLuaValue::kInt);
    result.mInt = 0;
    return Call(table, function, arguments, count, result) ? result.mInt : 0;
}

bool CallBoolean(const char* table, const char* function, const cLuaValue* arguments, uint32_t count)
{
    cLuaValue result = Result(cLuaValue::kBool);
    result.mBool = 0;
    return Call(table, function, arguments, count, result) && result.mBool != 0;
}

// The fallback pointer is kept as it is; the callers here pass string literals, which stay valid
// for the whole run.
cAbilityText MakeText(uint32_t table, uint32_t textId, const char* fallback)
{
    return {table != 0 ? table : kDefaultAbilityStringTable, textId, fallback};
}

} // namespace

int32_t ClampAbilityRank(int32_t rank)
{
    return rank < 1 ? 1 : rank > kAbilityRankCount ? kAbilityRankCount : rank;
}

// The rank-1 fallback comes before the melee default. With ranges 5, 0, 7, rank 2 gives 5 and rank
// 3 gives 7. The tuning value is used only if the result is still not positive; an ability without
// the melee bit returns such a result unchanged.
float GetAbilityRange(const OV::ability& ability, int32_t rank)
{
    const size_t index = RankIndex(rank);
    float range = ability.mRange[index];
    if (range == 0.0f && index > 0)
        range = ability.mRange[0];
    if (range <= 0.0f && HasAnyFlag(ability.mDescriptors, kAbilityMelee))
        range = GetTuningFloat(Tuning::kDefaultMeleeRange);
    return range;
}

bool AbilityAllowsMovement(const OV::ability& ability)
{
    // Only the exact value 1 allows movement; other nonzero values do not.
    return ability.mAllowsMovement == 1;
}

// The first group wins when bits of both are set: 0x41 gives 1, 0x101 gives 0, and 0x2 alone gives
// -1.
int32_t GetDebuffCategory(const OV::ability& ability)
{
    if (HasAnyFlag(ability.mDebuffDescriptors, 0x40u | 0x80u | 0x400u | 0x800u | 0x1000u))
        return 1;
    if (HasAnyFlag(ability.mDebuffDescriptors, 0x1u | 0x100u | 0x200u))
        return 0;
    return -1;
}

int32_t GetScalingAttribute(const OV::PlayerClass* playerClass, const OV::ability* ability)
{
    // The class is required even when the ability names its own attribute.
    if (!playerClass)
        return -1;
    if (ability && ability->mScalingAttribute != -1)
        return ability->mScalingAttribute;
    return playerClass->mPrimaryAttribute;
}

bool GetScalingValue(const cGameObject& creature, const OV::ability* ability, float& value)
{
    if (!creature.mPlayerClass || !creature.mAttributeData)
        return false;
    OV::tAssetReader<OV::PlayerClass> playerClass(creature.mPlayerClass);
    const int32_t attribute = GetScalingAttribute(playerClass.Get(), ability);
    // The sign is tested before the cast, since -1 as an unsigned number would be huge. This also
    // catches the -1 that stands for no class.
    if (attribute < 0 || uint32_t(attribute) >= cAttributeData::kAttributeCount)
        return false;
    value = creature.mAttributeData->GetValue(uint32_t(attribute));
    return true;
}

cAbilityText GetAbilityNameText(const OV::ability& ability)
{
    return MakeText(ability.mLocalizedGroup, ability.mLocalizedName, "Unknown Ability Name");
}

cAbilityText GetAbilityDescriptionText(const OV::ability& ability, int32_t rank)
{
    // If the rank-1 entry is 0 as well, the id stays 0 and the fallback text is what remains.
    uint32_t text = ability.mLocalizedDescription[RankIndex(rank)];
    if (text == 0)
        text = ability.mLocalizedDescription[0];
    return MakeText(ability.mLocalizedGroup, text, "Unknown Ability Description");
}

cAbilityText GetAbilityOverdriveDescriptionText(const OV::ability& ability)
{
    return MakeText(ability.mLocalizedGroup, ability.mLocalizedOverdriveDescription,
                    "Unknown Ability Overdrive Description");
}

cAbilityText GetAbilityLootDescriptionText(const OV::ability& ability, int32_t rank)
{
    // Loot texts use their own string table, and a rank without an entry does not borrow the
    // rank-1 text.
    return MakeText(ability.mLootGroup, ability.mLootDescription[RankIndex(rank)], "Unknown Description for Loot");
}

void SetLocalizedText(cLocalizedAssetString& out, const cAbilityText& text)
{
    const bool noFallback = !text.mFallback || !*text.mFallback;
    if (text.mTextId == 0 && noFallback) {
        out.Set(0, cLocalizedAssetString::kEmptyTextId);
        return;
    }
    std::u16string fallback;
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* c = text.mFallback; c && *c; ++c)
        fallback.push_back(char16_t(static_cast<unsigned char>(*c)));
    out.Set(text.mTable, text.mTextId, noFallback ? nullptr : fallback.c_str());
}

float GetAbilityManaCost(const OV::ability& ability, const cGameObject& caster, int32_t rank)
{
    const cNamespace space(ability);
    const cLuaValue arguments[3] = {Text(space.mText), Pointer(caster.mHandle), Int(rank)};
    // The hook runs even during overdrive; its answer is then dropped.
    const float cost = CallNumber(kAbilityTable, "GetManaCost", arguments, 3);
    if (IsOverdriveActive(&caster) || cost == 0.0f)
        return 0.0f;
    // Stays 0 when the caster has no scaling value, leaving the hook's cost alone. With cost 10,
    // coefficient 0.5 and scaling value 40 the result is 0.5 * 40 + 10 = 30.
    float scaling = 0.0f;
    GetScalingValue(caster, &ability, scaling);
    return ability.mManaCoefficient[RankIndex(rank)] * scaling + cost;
}

bool IsAbleToHit(const OV::ability& ability, const cGameObject& caster, const cGameObject* target,
                 const float point[3], int32_t rank)
{
    const cNamespace space(ability);
    if (caster.IsPlayerControlled())
        return true;
    if (!ability.mHookFlags[OV::kAbilityHook_IsAbleToHit])
        return HasClearShot(caster, target, point);
    // A missing target is passed as handle 0. The point is read regardless, so it must hold three
    // floats even when there is a target.
    const cLuaValue arguments[6] = {Pointer(caster.mHandle), Pointer(target ? target->mHandle : 0), Float(point[0]),
                                    Float(point[1]), Float(point[2]), Int(rank)};
    return CallBoolean(space.mText, "IsAbleToHit", arguments, 6);
}

int32_t GetAbilityAnimationCount(const OV::ability& ability)
{
    const cNamespace space(ability);
    const cLuaValue argument = Text(space.mText);
    return CallInteger(kAbilityTable, "GetNumAnims", &argument, 1);
}

int32_t GetAbilityAnimSequenceType(const OV::ability& ability)
{
    const cNamespace space(ability);
    const cLuaValue argument = Text(space.mText);
    return CallInteger(kAbilityTable, "GetAnimSequenceType", &argument, 1);
}

// The sequence id comes back as a pointer value and is decoded in the same way as a handle. The
// point is always read and must not be null.
uint32_t GetAbilityWarmupData(const OV::ability& ability, uint32_t caster, uint32_t target, const float point[3],
                              int32_t rank, int32_t animationIndex)
{
    const cNamespace space(ability);
    const cLuaValue arguments[8] = {Text(space.mText), Pointer(caster), Pointer(target),  Float(point[0]),
                                    Float(point[1]),          Float(point[2]), Int(rank), Int(animationIndex)};
    cLuaValue result = Result(cLuaValue::kPointer);
    if (!Call(kAbilityTable, "GetWarmupData_New", arguments, 8, result))
        return 0;
    return HandleFromLua(result.mPointer);
}

bool CanUseModifier(const OV::ability& ability, uint32_t target, uint32_t snapshot, int32_t rank)
{
    const cNamespace space(ability);
    // The hook flag is tested first because a missing function would make the call fail, and a
    // failed call means false here rather than true.
    if (target == 0 || !ability.mHookFlags[OV::kAbilityHook_CanUseModifier])
        return true;
    const cLuaValue arguments[3] = {Pointer(target), Pointer(snapshot), Int(rank)};
    return CallBoolean(space.mText, "CanUseModifier", arguments, 3);
}

float GetAbilityDuration(const OV::ability& ability, uint32_t target, uint32_t source, int32_t rank)
{
    const cNamespace space(ability);
    const cLuaValue arguments[4] = {Text(space.mText), Pointer(target), Pointer(source), Int(rank)};
    // The number is passed on as given, so a negative duration reaches the caller.
    return CallNumber(kAbilityTable, "GetDuration", arguments, 4);
}

uint32_t GetAbilityTimeToRelease(const OV::ability& ability, uint32_t caster, int32_t rank, int32_t animationIndex)
{
    const cNamespace space(ability);
    const cLuaValue arguments[4] = {Text(space.mText), Pointer(caster), Int(rank), Int(animationIndex)};
    const float seconds = CallNumber(kAbilityTable, "GetTimeToRelease", arguments, 4);
    const float ms = std::nearbyint(seconds * 1000.0f);
    // Negative or absurd answers are no time rather than a wrapped one.
    if (!(ms > 0.0f))
        return 0;
    // Converting a float beyond the range of uint32_t is undefined, so large values are capped
    // first. The negated test above also turns NaN into 0; an answer of 0.75 seconds gives 750.
    return ms >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(ms);
}

} // namespace Gameplay
