#pragma once
// The name vocabularies of the loot assets and the post-load hooks of the loot affixes, which
// derive modifier ids, ability ids and amounts and the part, class and science masks from the
// affix's name lists.

#include "data/descriptors/tArenaPointer.h"

#include <cstddef>
#include <cstdint>

namespace OV {

struct LootData;

// Part types: "defense" 0, "offense" 1, "utility" 2, "flair" 3, "grasper" 4, "foot" 5,
// "weapon" 6, "eye" 7.
extern const char* const kLootPartTypeNames[8];
// Classes: "sentinel" 0, "ravager" 1, "tempest" 2.
extern const char* const kLootClassTypeNames[3];
// Sciences: "cyber" 0, "chrono" 1, "bio" 2, "plasma" 3, "necro" 4.
extern const char* const kLootScienceTypeNames[5];

// The bit of name in a vocabulary, matched without regard to case; 0 for a name (or null)
// that is not in it.
uint32_t LootNameBit(const char* name, const char* const* names, size_t count);

// Entry i of a name list of count elements; null past its end or for a null name.
const char* LootNameAt(const tArenaPointer<LootData>& list, uint32_t count, uint32_t i);

// The bits in a vocabulary of all names of a list.
uint32_t LootNameMask(const tArenaPointer<LootData>& list, uint32_t count, const char* const* names, size_t n);

// An "abilityImproved" entry: the id of the text before the first comma (the whole text when
// there is none) and the integer after the comma and any blanks or tabs (and, when
// skipCommas, further commas); 0 when no digits follow.
void ParseLootAbilityEntry(const char* entry, bool skipCommas, uint32_t* id, int32_t* amount);

// Entries of this many characters or more are left alone by the hooks.
inline constexpr size_t kLootEntryLimit = 512;

} // namespace OV
