#pragma once
// The undescribed parts of the script-registered definition records: the 16-byte name slot
// (arena slot of the text, its length, two reserved words), the 16-byte property vector (arena
// slots of begin, end and capacity end, one reserved word) and the ability's script-hook flags.

#include "data/descriptors/tables/GlobalDefinitions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OV {

struct cCompactText
{
    uint32_t mText;   // arena slot of the terminated text, 0 for the empty text
    uint32_t mLength;
    uint32_t mReserved[2];
};
static_assert(sizeof(cCompactText) == 16);

struct cPropertyVectorSlot
{
    uint32_t mBegin; // arena slot of the first cAssetProperty, 0 when empty
    uint32_t mEnd;
    uint32_t mCapacityEnd;
    uint32_t mReserved;
};
static_assert(sizeof(cPropertyVectorSlot) == 16);

// The script-hook flags of an ability, by index into ability::mHookFlags.
enum eAbilityHook : uint32_t
{
    kAbilityHook_Key1,
    kAbilityHook_Key2,
    kAbilityHook_Key3,
    kAbilityHook_Key4,
    kAbilityHook_GetWarmupData,
    kAbilityHook_IsAbleToHit,
    kAbilityHook_AbsorbDamage,
    kAbilityHook_ImmuneToDamage,
    kAbilityHook_CanUseModifier,
    kAbilityHookCount
};
static_assert(offsetof(ability, mHookFlags) == 81 && sizeof(ability::mHookFlags) == kAbilityHookCount);

// The function names of the named hooks, index kAbilityHook_GetWarmupData and on.
extern const char* const kAbilityHookNames[5];

// Reading and writing a name slot (at a record's nameText member). Setting copies the text
// into a new arena block and frees the old one; a full arena leaves the empty text.
std::string_view CompactTextOf(const uint32_t (&slot)[4]);
void SetCompactText(uint32_t (&slot)[4], std::string_view text);

// The properties of a vector slot and their number.
cAssetProperty* PropertiesOf(const uint8_t (&slot)[16], uint32_t* count);
// Replaces the vector's properties with count zeroed records; false (vector emptied) when the
// arena is full.
bool ResizeProperties(uint8_t (&slot)[16], uint32_t count);
void ClearProperties(uint8_t (&slot)[16]);

// The condition name field: the text cut to 15 characters and terminated.
void SetConditionName(cAICondition& condition, std::string_view name);

} // namespace OV
