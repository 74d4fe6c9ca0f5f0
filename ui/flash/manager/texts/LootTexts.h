#pragma once
// The small text builders of loot parts and abilities that the inventory, the tooltips, the
// HUD and the global callbacks share. Every text is a localized string whose ~tokens~ are
// replaced; ability descriptions go through the shared ability token translator.
//
// A loot name is the part's name, its first modifier's name and a rarity word ("Rarified" for
// rarities 2 and 5, "Purified" for 3 and 6, in the gender the part name's ^F, ^M or ^N marker
// gives), in a word order that depends on the rarity and, for rarities 4 to 6, on the locale.

#include <cstdint>
#include <string>

struct cLootRecord;
class cAbilityTokenTranslator;
namespace OV {
struct ability;
}

// Rarity words by gender (neuter, masculine, feminine).
inline constexpr uint32_t kRarifiedWords[3] = {0x0B595BE1, 0x0B595BE2, 0x0B595BE3};
inline constexpr uint32_t kPurifiedWords[3] = {0x0B595BE4, 0x0B595BE5, 0x0B595BE6};

// The display name: plain is the part name alone, short leaves the modifier out. False when
// the part asset is missing; out is left alone for an unknown rarity.
bool ComposeLootName(std::u16string& out, const cLootRecord& loot, bool shortForm, bool plain);
// The part name of the part asset with its gender marker removed; gender 0 neuter, 1
// masculine, 2 feminine. False when the asset is missing.
bool GetLootPartName(uint32_t partAssetId, std::u16string& name, int32_t& gender);
void FormatLevelText(std::u16string& out, int32_t level, bool flair);

// The texts of an ability. A rank below 1 counts as 1.
void GetAbilityName(const OV::ability& ability, std::u16string& out);
// False (out untouched) when the cost is not above 0; the cost is that of the creature (or
// none: the ability's own).
bool FormatAbilityManaCost(const OV::ability& ability, int32_t rank, uint32_t creature, std::u16string& out);
bool FormatAbilityRange(const OV::ability& ability, int32_t rank, std::u16string& out);
void FormatAbilityCastTime(const OV::ability& ability, std::u16string& out);
// The cooldown lowered by the creature's attribute 23 (descriptor bit 2) or 24; none: as it is.
void FormatAbilityCooldown(const OV::ability& ability, int32_t rank, uint32_t creature, std::u16string& out);
// The description at the rank, detokenized with the translator filled with the ability, the
// creature, the first value, the rank, second value 0 and the third value.
void FormatAbilityDescription(cAbilityTokenTranslator& translator, const OV::ability& ability, int32_t rank,
                              uint32_t creature, int32_t firstValue, int32_t thirdValue, std::u16string& out);
void FormatAbilityTooltipDescription(cAbilityTokenTranslator& translator, const OV::ability& ability, int32_t rank,
                                     uint32_t creature, int32_t firstValue, int32_t thirdValue, std::u16string& out);
// The remaining time of a modifier that started at startMs and lasts durationMs, at nowMs.
void FormatRemainingTime(uint64_t startMs, uint64_t durationMs, uint64_t nowMs, std::u16string& out);

// A modifier of the buffs bar: its ability, rank, start and duration (ms, 0 for none) and value.
struct cModifierSlot
{
    uint32_t mAbilityId = 0;
    int32_t mRank = 1;
    uint64_t mStartMs = 0;
    uint64_t mDurationMs = 0;
    int32_t mValue = 0;
};
// The four texts of a modifier's tooltip: the ability's name, the remaining time (only with a
// duration), the description ("<body>" wrapped; first value = the creature-specific value) and
// the overdrive description at rank 3 (only when the ability has one and showOverdrive is set).
// False, nothing written, for an unknown ability.
bool FormatAbilitySlotTexts(cAbilityTokenTranslator& translator, const cModifierSlot& slot, int32_t firstValue,
                            bool showOverdrive, std::u16string& name, std::u16string& time,
                            std::u16string& description, std::u16string& overdrive);

// The ability and item texts.
inline constexpr uint32_t kTextManaCost = 0x0891633E;
inline constexpr uint32_t kTextRange = 0x08916340;
inline constexpr uint32_t kTextCooldown = 0x08916341;
inline constexpr uint32_t kTextCastTime = 0x08916342;
inline constexpr uint32_t kTextCastTimeOther = 0x08916343;
inline constexpr uint32_t kTextSeconds = 0x08C8AAC0;
inline constexpr uint32_t kTextMinutes = 0x08C8AABE;
inline constexpr uint32_t kTextLevel = 0x09D32436;
inline constexpr uint32_t kTextFlairLevel = 0x0AC4453A;
