// The post-load hooks of the loot affixes.

#include "data/descriptors/LootAffixHooks.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/tables/LootAffixes.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace OV {

// A name's index is its bit in the mask, so reordering these lists changes every derived mask.
const char* const kLootPartTypeNames[8] = {"defense", "offense", "utility", "flair",
                                           "grasper", "foot",    "weapon",  "eye"};
const char* const kLootClassTypeNames[3] = {"sentinel", "ravager", "tempest"};
const char* const kLootScienceTypeNames[5] = {"cyber", "chrono", "bio", "plasma", "necro"};

// Compares without regard to case: "Weapon" is at index 6 and gives 0x40. Null and unknown names
// give 0, which adds nothing to a mask.
uint32_t LootNameBit(const char* name, const char* const* names, size_t count)
{
    if (!name)
        return 0;
    for (size_t i = 0; i < count; ++i)
        if (strcasecmp(name, names[i]) == 0)
            return 1u << i;
    return 0;
}

// Splits "name,amount" at the first comma: "abc,-25" gives the id of "abc" and -25. Without a
// comma the whole entry is the name and the amount is 0. Blanks before the comma stay part of the
// hashed name.
void ParseLootAbilityEntry(const char* entry, bool skipCommas, uint32_t* id, int32_t* amount)
{
    const char* comma = std::strchr(entry, ',');
    const size_t nameLength = comma ? size_t(comma - entry) : std::strlen(entry);
    *id = Zo::StdC::FNV1HashString8NoCase(std::string(entry, nameLength).c_str());
    *amount = 0;
    if (!comma)
        return;
    const char* p = comma + 1;
    while (*p == ' ' || *p == '\t' || (skipCommas && *p == ','))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int64_t value = 0;
    // Once the value passes INT32_MAX further digits are read but not added, so the 64-bit value
    // cannot overflow however long the number is.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= INT32_MAX)
            value = value * 10 + (*p - '0');
    // The limit applies before the sign, so the lowest result is -INT32_MAX.
    if (value > INT32_MAX)
        value = INT32_MAX; // an out-of-range amount is held at the limit
    *amount = int32_t(negative ? -value : value);
}

const char* LootNameAt(const tArenaPointer<LootData>& list, uint32_t count, uint32_t i)
{
    const LootData* elements = list.Get();
    return elements && i < count ? elements[i].mName.Get() : nullptr;
}

uint32_t LootNameMask(const tArenaPointer<LootData>& list, uint32_t count, const char* const* names, size_t n)
{
    uint32_t mask = 0;
    for (uint32_t i = 0; i < count; ++i)
        mask |= LootNameBit(LootNameAt(list, count, i), names, n);
    return mask;
}

namespace {

// Works for suffixes and prefixes alike, which need the same field names. They differ only in
// skipCommas: "abc,,5" gives 5 for a suffix, but 0 for a prefix, whose parse stops at the second
// comma.
template <class tAffix>
void DeriveAffix(tAffix& affix, bool skipCommas)
{
    affix.mPartMask = LootNameMask(affix.mPartTypes, affix.mPartTypesCount, kLootPartTypeNames, 8);
    affix.mClassMask = LootNameMask(affix.mClassTypes, affix.mClassTypesCount, kLootClassTypeNames, 3);
    affix.mScienceMask = LootNameMask(affix.mScienceTypes, affix.mScienceTypesCount, kLootScienceTypeNames, 5);
    // Slot i belongs to list entry i, so a missing or overlong name leaves a zero in its slot and
    // later ones do not move up. Entries past the third are ignored.
    for (uint32_t i = 0; i < 3; ++i) {
        // Cleared first, so a record that is loaded again keeps no ids or amounts from before.
        affix.mModifierIds[i] = affix.mAbilityIds[i] = 0;
        affix.mAbilityAmounts[i] = 0;
        const char* modifier = LootNameAt(affix.mModifierGranted, affix.mModifierGrantedCount, i);
        if (modifier && std::strlen(modifier) < kLootEntryLimit)
            affix.mModifierIds[i] = Zo::StdC::FNV1HashString8NoCase(modifier);
        const char* ability = LootNameAt(affix.mAbilityImproved, affix.mAbilityImprovedCount, i);
        if (ability && std::strlen(ability) < kLootEntryLimit)
            ParseLootAbilityEntry(ability, skipCommas, &affix.mAbilityIds[i], &affix.mAbilityAmounts[i]);
    }
}

} // namespace

void PostLoadLootSuffix(void* record)
{
    DeriveAffix(*static_cast<LootSuffix*>(record), true);
}

void PostLoadLootPrefix(void* record)
{
    DeriveAffix(*static_cast<LootPrefix*>(record), false);
}

} // namespace OV
