// Fuzz target: the texts of loot assets the load hooks read: ability entries ("name, amount")
// and comma-separated number rows; a preferences record whose four chance rows and pair list
// all come from the input, with the loot curves evaluated over what it loaded; and a suffix
// whose improvement entries are the input's lines. The first byte picks the reader; the rest
// is the text.
#include "data/descriptors/LootAffixHooks.h"
#include "data/descriptors/LootPartHooks.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/LootAffixes.h"
#include "data/descriptors/tables/LootParts.h"
#include "gameplay/rules/LootCurves.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Curves(const OV::LootPreferences& preferences, const std::string& text)
{
    int32_t level = 0;
    float value = 1.0f;
    if (text.size() >= 8) {
        std::memcpy(&level, text.data(), 4);
        std::memcpy(&value, text.data() + 4, 4);
    }
    for (int32_t l : {0, 1, 12, 100, level})
        Gameplay::PointValueForLevel(&preferences, l);
    for (float v : {0.0f, 1.0f, 3.0f, 1e30f, value})
        Gameplay::LevelForPointValue(&preferences, v);
    for (int32_t rarity = -1; rarity <= 7; ++rarity)
        Gameplay::ComputeItemLevel(&preferences, level, rarity, (level & 1) != 0, level >> 8);
}

void Improvements(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size() && lines.size() < 8) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    const uint32_t block = arena.Allocate(uint32_t(sizeof(OV::LootData) * lines.size()));
    if (block == 0)
        return;
    auto* entries = static_cast<OV::LootData*>(arena.Resolve(block));
    std::vector<uint32_t> texts;
    for (size_t i = 0; i < lines.size(); ++i) {
        texts.push_back(arena.NewText(lines[i].c_str()));
        entries[i].mName.SetOffset(texts.back());
    }
    OV::LootSuffix suffix{};
    OV::LootPrefix prefix{};
    suffix.mAbilityImproved.SetOffset(block);
    suffix.mAbilityImprovedCount = uint32_t(lines.size());
    suffix.mModifierGranted.SetOffset(block);
    suffix.mModifierGrantedCount = uint32_t(lines.size());
    suffix.mPartTypes.SetOffset(block);
    suffix.mPartTypesCount = uint32_t(lines.size());
    prefix.mAbilityImproved.SetOffset(block);
    prefix.mAbilityImprovedCount = uint32_t(lines.size());
    OV::PostLoadLootSuffix(&suffix);
    OV::PostLoadLootPrefix(&prefix);
    for (uint32_t offset : texts)
        arena.Free(offset);
    arena.Free(block);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0: {
        uint32_t id;
        int32_t amount;
        OV::ParseLootAbilityEntry(text.c_str(), data[0] & 0x80, &id, &amount);
        break;
    }
    case 1: {
        float values[19];
        OV::ReadLootNumbers(text.data(), text.size(), values, std::size(values));
        break;
    }
    case 2: {
        // The record's text buffers filled to the brim, without terminators.
        OV::LootPreferences preferences{};
        for (char* buffer : {preferences.mNpcDropRarityChances_Basic, preferences.mNpcDropRarityChances_Uncommon,
                             preferences.mNpcDropRarityChances_Rare, preferences.mNpcDropRarityChances_Epic,
                             preferences.mPointValue_ExponentBasesPerItemLevel})
            std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), 128));
        std::memcpy(&preferences.mMajorLevelMultiplier, text.data(), std::min<size_t>(text.size(), 16));
        OV::PostLoadLootPreferences(&preferences);
        Curves(preferences, text);
        OV::UnloadLootPreferences(&preferences);
        break;
    }
    default:
        Improvements(text);
        break;
    }
    return 0;
}
