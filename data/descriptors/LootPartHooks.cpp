// The load hooks of the loot parts and the loot preferences.

#include "data/descriptors/LootPartHooks.h"

#include "data/descriptors/HookBlocks.h"
#include "data/descriptors/IAssetIdLookup.h"
#include "data/descriptors/LootAffixHooks.h"
#include "data/descriptors/tables/LootParts.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace OV {

namespace {

// Borrowed, not owned here. While it is null, PostLoadLootRigblock writes no player character ids.
IAssetIdLookup* gLookup = nullptr;

// The pair list in the arena: its number of pairs, then the pairs.
struct cExponentBases
{
    // Counts pairs, not floats. The floats start directly after this field, so two pairs take 4 +
    // 4 * 4 = 20 bytes.
    uint32_t mPairs;
};

} // namespace

IAssetIdLookup* SetLootAssetIdLookup(IAssetIdLookup* lookup)
{
    IAssetIdLookup* previous = gLookup;
    gLookup = lookup;
    return previous;
}

// Each comma-separated item advances the position whether or not it holds a number, so later
// numbers keep their places. "1,,3" with count 3 writes values[0] and values[2], leaves values[1]
// alone and returns 3. Empty text returns 0, while a trailing comma adds one more position. The
// result can exceed count.
size_t ReadLootNumbers(const char* text, size_t capacity, float* values, size_t count)
{
    // The bounded length lets a field that fills its array without a terminator be read without
    // running past it.
    const std::string all(text, strnlen(text, capacity));
    size_t position = 0, start = 0;
    while (start <= all.size() && !all.empty()) {
        size_t end = all.find(',', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string item = all.substr(start, end - start);
        char* stop = nullptr;
        const float value = std::strtof(item.c_str(), &stop);
        // strtof leaves stop at the start when it finds no number. The test against count comes
        // before the write, which is why a call with count 0 may pass null values and only count
        // positions.
        if (position < count && stop != item.c_str())
            values[position] = value;
        ++position;
        start = end + 1;
    }
    return position;
}

void PostLoadLootRigblock(void* record)
{
    auto& part = *static_cast<LootRigblock*>(record);
    // Eight names give bits 1 to 128, which just fit the byte.
    part.mPartBit = uint8_t(LootNameBit(part.mRigblockPartType.Get(), kLootPartTypeNames, 8));
    part.mClassMask = LootNameMask(part.mClassTypes, part.mClassTypesCount, kLootClassTypeNames, 3);
    part.mScienceMask = LootNameMask(part.mScienceTypes, part.mScienceTypesCount, kLootScienceTypeNames, 5);
    // A count without an array is treated as zero, so the flag and the loop agree.
    const uint32_t characters = part.mPlayerCharacters.Get() ? part.mPlayerCharactersCount : 0;
    part.mHasPlayerCharacters = characters > 0 ? 1 : 0;
    // At most four names are looked up, though a longer list still sets the flag. A name that does
    // not resolve leaves its id entry as it was.
    for (uint32_t i = 0; i < characters && i < 4; ++i) {
        const char* name = LootNameAt(part.mPlayerCharacters, characters, i);
        uint32_t id;
        if (name && gLookup && gLookup->ResolveAssetId(name, &id))
            part.mPlayerCharacterIds[i] = id;
    }
}

// The kind names are made on the first call only, as immortal texts, so all records share their
// offsets and unloading one record does not release them.
void PostLoadLootPreferences(void* record)
{
    auto& preferences = *static_cast<LootPreferences*>(record);
    UnloadLootPreferences(record); // a reload replaces the lists, never leaks them
    cRecordArena& arena = cRecordArena::Global();

    // Part kinds: offense, defense, utility, weapon, foot, grasper (the hand fields).
    static const uint32_t kNames[kLootPartKindCount] = {
        arena.NewImmortalText("offense"), arena.NewImmortalText("defense"), arena.NewImmortalText("utility"),
        arena.NewImmortalText("weapon"),  arena.NewImmortalText("foot"),    arena.NewImmortalText("grasper")};
    // The names, chances, levels and bits are parallel arrays: index i must mean the same part
    // kind in all four, in the order cLootPartKind documents.
    const float chances[kLootPartKindCount] = {preferences.mPartChance_Offense, preferences.mPartChance_Defense,
                                              preferences.mPartChance_Utility, preferences.mPartChance_Weapon,
                                              preferences.mPartChance_Foot,    preferences.mPartChance_Hand};
    const int32_t levels[kLootPartKindCount] = {preferences.mMinDropLevel_Offense, preferences.mMinDropLevel_Defense,
                                               preferences.mMinDropLevel_Utility, preferences.mMinDropLevel_Weapons,
                                               preferences.mMinDropLevel_Feet,    preferences.mMinDropLevel_Hands};
    // Each shift is the name's index in kLootPartTypeNames, not its index here: grasper is entry 5
    // of this array but has bit 1 << 4 = 16.
    const uint32_t bits[kLootPartKindCount] = {1u << 1, 1u << 0, 1u << 2, 1u << 6, 1u << 5, 1u << 4};
    // If no block is available, mPartKinds stays null from the unload above and LootPartKinds
    // returns null.
    if (const uint32_t block = AllocateHookBlock(record, sizeof(cLootPartKind) * kLootPartKindCount)) {
        auto* kinds = static_cast<cLootPartKind*>(arena.Resolve(block));
        for (uint32_t i = 0; i < kLootPartKindCount; ++i)
            kinds[i] = {chances[i], chances[i], kNames[i], levels[i], bits[i]};
        preferences.mPartKinds.SetOffset(block);
    }

    // Drop-rarity rows: the first 19 numbers of each text.
    const char* rows[kLootRarityRows] = {preferences.mNpcDropRarityChances_Basic,
                                         preferences.mNpcDropRarityChances_Uncommon,
                                         preferences.mNpcDropRarityChances_Rare, preferences.mNpcDropRarityChances_Epic};
    // The rows lie end to end in one array, 19 values each, so the Rare row (r = 2) starts at
    // index 38.
    for (uint32_t r = 0; r < kLootRarityRows; ++r)
        ReadLootNumbers(rows[r], sizeof preferences.mNpcDropRarityChances_Basic,
                        preferences.mDropRarityChances + r * kLootRarityChances, kLootRarityChances);

    // Exponent bases: number pairs, leaving out any pair with a value not above 0.
    const char* text = preferences.mPointValue_ExponentBasesPerItemLevel;
    const size_t capacity = sizeof preferences.mPointValue_ExponentBasesPerItemLevel;
    // The first pass only counts, the second fills. Items without a number keep the 0 set here,
    // which makes the loop below drop their pair: "2,3,x,4,5,6" keeps 2,3 and 5,6.
    std::vector<float> numbers(ReadLootNumbers(text, capacity, nullptr, 0), 0.0f);
    ReadLootNumbers(text, capacity, numbers.data(), numbers.size());
    std::vector<float> kept;
    // The i + 1 bound ignores an unpaired last number.
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        if (numbers[i] > 0.0f && numbers[i + 1] > 0.0f)
            kept.insert(kept.end(), {numbers[i], numbers[i + 1]});
    if (kept.empty())
        return;
    const uint32_t block = AllocateHookBlock(record, sizeof(cExponentBases) + sizeof(float) * kept.size());
    if (block == 0)
        return;
    auto* bases = static_cast<cExponentBases*>(arena.Resolve(block));
    bases->mPairs = uint32_t(kept.size() / 2);
    std::memcpy(reinterpret_cast<uint8_t*>(bases) + sizeof(cExponentBases), kept.data(), sizeof(float) * kept.size());
    preferences.mExponentBases.SetOffset(block);
}

// Clearing the offset after the free makes the readers return null and keeps a second unload from
// passing the same block again.
void UnloadLootPreferences(void* record)
{
    auto& preferences = *static_cast<LootPreferences*>(record);
    // Only lists made for this record are freed: an image's bytes here name nothing of ours.
    for (tArenaPointer<void>* list : {&preferences.mPartKinds, &preferences.mExponentBases}) {
        FreeHookBlock(record, list->Offset());
        list->SetOffset(0);
    }
}

const cLootPartKind* LootPartKinds(const LootPreferences& preferences)
{
    return static_cast<const cLootPartKind*>(preferences.mPartKinds.Get());
}

const float* LootExponentBases(const LootPreferences& preferences, uint32_t* pairs)
{
    const auto* bases = static_cast<const cExponentBases*>(preferences.mExponentBases.Get());
    *pairs = bases ? bases->mPairs : 0;
    return bases ? reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(bases) + sizeof(cExponentBases))
                 : nullptr;
}

} // namespace OV
