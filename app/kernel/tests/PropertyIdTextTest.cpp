/*
 * Checks how text becomes a property id: a number in C notation is taken as it is, other text is
 * looked up as a name in the global manager, and a failure gives 0xFFFFFFFF. A second test checks
 * that the forwarding getter follows whatever cheat manager is set.
 */
#include "app/kernel/PropertyIdText.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyManager.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(PropertyIdText, NumbersAndNames)
{
    cPropertyManager manager;
    manager.RegisterPropertyName("modelScale", 0x00FBA613);
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&manager);
    // A leading 0 means octal, so "010" is 8. The largest number, 4294967295, gives the same
    // result as a failed look-up.
    const struct
    {
        const char* text;
        uint32_t id;
    } cases[] = {
        {"0x10", 16},          {"010", 8},        {"16", 16},          {"0", 0},
        {"modelScale", 0x00FBA613}, {"MODELSCALE", 0x00FBA613}, {"noSuchName", 0xFFFFFFFFu}, {"", 0xFFFFFFFFu},
        {"4294967295", 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePropertyId(c.text), c.id) << c.text;
    EXPECT_EQ(ParsePropertyId(nullptr), 0xFFFFFFFFu);
    SetPropertyManager(nullptr);
    EXPECT_EQ(ParsePropertyId("modelScale"), 0xFFFFFFFFu) << "no manager";
    EXPECT_EQ(ParsePropertyId("0x20"), 32u);
    SetPropertyManager(previous);
}

TEST(PropertyIdText, CheatManagerForward)
{
    CheatManager* previous = GetCheatManager();
    auto* cheats = reinterpret_cast<CheatManager*>(uintptr_t(0x40)); // only compared
    SetCheatManager(cheats);
    EXPECT_EQ(GetCheatManagerForward(), cheats);
    SetCheatManager(previous);
    EXPECT_EQ(GetCheatManagerForward(), previous);
}
