#include "editor/mode/game/LootStatList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool TestNames(uint32_t index, std::string& name)
{
    if (index == 7)
        return false; // no name: left out
    name = "attr" + std::to_string(index);
    return true;
}

TEST(LootStatListTest, ListsAttributesAboveTheThresholdWithWholeNumbers)
{
    float values[kLootAttributeCount] = {};
    float bonuses[kLootAttributeCount] = {};
    values[0] = 120.4f;
    bonuses[0] = 2.5f;   // "%.0f" rounds half to even: "2"
    bonuses[3] = 0.00002f; // above 2^-16: listed as "0"
    values[5] = 1.5e-05f;  // below 2^-16: left out
    values[7] = 50.0f;     // nameless: left out
    values[111] = 3.6f;
    std::string out = "prefix|";
    AppendLootStatList(values, bonuses, &TestNames, out);
    EXPECT_EQ(out, "prefix|attr0,120,2;attr3,0,0;attr111,4,0");

    std::string none;
    const float zero[kLootAttributeCount] = {};
    AppendLootStatList(zero, zero, &TestNames, none);
    EXPECT_EQ(none, "");
}

} // namespace
