/*
 * Appends the attributes worth listing to a text in index order, skipping an index the lookup
 * cannot name.
 */
#include "editor/mode/game/LootStatList.h"

#include <cstdio>

namespace {

// 2^-16: smaller values and bonuses are left out.
constexpr float kListedAbove = 1.52587890625e-05f;

} // namespace

void AppendLootStatList(const float (&values)[kLootAttributeCount], const float (&bonuses)[kLootAttributeCount],
                        AttributeNameLookup names, std::string& out)
{
    bool first = true;
    for (uint32_t index = 0; index < uint32_t(kLootAttributeCount); ++index)
    {
        const float value = values[index];
        const float bonus = bonuses[index];
        // One passing number lists both: value -3 with bonus 2 gives "-3,2". A NaN fails the test.
        if (!(value > kListedAbove) && !(bonus > kListedAbove))
            continue;
        std::string name = "<ERROR>";
        if (!names || !names(index, name))
            continue;
        // Without decimals a float takes at most 39 digits and a sign, so both need 83 characters
        // with commas and terminator.
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, ",%.0f,%.0f", double(value), double(bonus));
        if (!first)
            out += ';';
        out += name;
        out += numbers;
        first = false;
    }
}
