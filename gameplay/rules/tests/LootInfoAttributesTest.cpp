/*
 * Checks that reading a loot stat by index scales a percentage attribute by 0.01 only when the
 * caller asks for fractions, while a plain attribute comes back unchanged either way.
 */
#include "gameplay/rules/LootInfoAttributes.h"

#include <gtest/gtest.h>

namespace {

TEST(LootInfoAttributesTest, PercentageAttributesReadAsFractionsWhenAsked)
{
    float stats[Gameplay::kLootInfoAttributeCount] = {};
    stats[22] = 15.0f; // a percentage attribute
    stats[4] = 15.0f;  // a plain one
    EXPECT_FLOAT_EQ(Gameplay::GetLootInfoAttribute(22, stats, true), 15.0f * 0.01f);
    EXPECT_FLOAT_EQ(Gameplay::GetLootInfoAttribute(22, stats, false), 15.0f);
    EXPECT_FLOAT_EQ(Gameplay::GetLootInfoAttribute(4, stats, true), 15.0f);
    EXPECT_FLOAT_EQ(Gameplay::GetLootInfoAttribute(112, stats, true), 0.0f);
}

} // namespace
