/*
 * Reads one stat by its attribute slot; the index is tested before the array access, and 25
 * becomes 0.25 for a percentage attribute when fractions are asked for.
 */
#include "gameplay/rules/LootInfoAttributes.h"

#include "simulator/assets/LootHelpers.h"

namespace Gameplay {

float GetLootInfoAttribute(uint32_t index, const float (&stats)[kLootInfoAttributeCount], bool percent)
{
    if (index >= kLootInfoAttributeCount)
        return 0.0f;
    const float value = stats[index];
    return percent && OV::IsPercentAttribute(index) ? value * 0.01f : value;
}

} // namespace Gameplay
