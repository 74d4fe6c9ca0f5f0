// Fuzz target: the texts of loot assets the load hooks read: ability entries ("name, amount")
// and comma-separated number rows, and a preferences record whose four chance rows and pair
// list all come from the input. The first byte picks the reader; the rest is the text.
#include "data/descriptors/LootAffixHooks.h"
#include "data/descriptors/LootPartHooks.h"
#include "data/descriptors/tables/LootParts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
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
    default: {
        // The record's text buffers filled to the brim, without terminators.
        OV::LootPreferences preferences{};
        for (char* buffer : {preferences.mNpcDropRarityChances_Basic, preferences.mNpcDropRarityChances_Uncommon,
                             preferences.mNpcDropRarityChances_Rare, preferences.mNpcDropRarityChances_Epic,
                             preferences.mPointValue_ExponentBasesPerItemLevel})
            std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), 128));
        OV::PostLoadLootPreferences(&preferences);
        OV::UnloadLootPreferences(&preferences);
        break;
    }
    }
    return 0;
}
