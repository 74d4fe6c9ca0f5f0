// The registries of named handlers: case-folded names, signed hash order, first registration
// wins, append-only indexes, and the look-ups the records' post-load hooks use.

#include "simulator/components/NamedHandlers.h"

#include "data/descriptors/level/NamedHandlerLookup.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

bool First(cTriggerVolume*, cGameObject*) { return true; }
bool Second(cTriggerVolume*, cGameObject*) { return false; }
bool Touch(cGameObject*, cGameObject*, cGameObject*) { return true; }

// Lower-case FNV-1 hashes, worked out by hand from the names.
constexpr uint32_t kAlpha = 0x4320045bu;
constexpr uint32_t kBeta = 0x51f0c317u;
constexpr uint32_t kGamma = 0xc919646cu; // negative as a signed number
constexpr uint32_t kDelta = 0x285279ddu;
constexpr uint32_t kOpenDoor = 0x7e8a5691u;

TEST(NamedHandlerRegistryTest, NamesDifferingOnlyInCaseMakeOneEntryAndTheFirstWins)
{
    cTriggerHandlerRegistry registry;
    EXPECT_EQ(registry.Register(kOpenDoor, First), 1u);          // "OpenDoor"
    EXPECT_EQ(registry.Register(kOpenDoor, Second), 1u);         // "opendoor": the same hash
    EXPECT_EQ(registry.Size(), 1u);
    EXPECT_EQ(registry.Handler(registry.Find(kOpenDoor)), &First);
}

TEST(NamedHandlerRegistryTest, SortedBySignedHashWithAppendOnlyIndexes)
{
    cTriggerHandlerRegistry registry;
    const uint32_t order[] = {kAlpha, kBeta, kGamma, kDelta};
    for (uint32_t hash : order)
        registry.Register(hash, First);
    // 0xc919646c is below zero as a signed number, so it sorts first; unsigned it would be last.
    EXPECT_EQ(registry.Hashes(), (std::vector<int32_t>{int32_t(kGamma), int32_t(kDelta), int32_t(kAlpha), int32_t(kBeta)}));
    const struct
    {
        uint32_t hash, index;
    } cases[] = {{kAlpha, 1}, {kBeta, 2}, {kGamma, 3}, {kDelta, 4}, {kOpenDoor, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(registry.Find(c.hash), c.index) << std::hex << c.hash;
}

TEST(NamedHandlerRegistryTest, ALaterRegistrationKeepsEveryEarlierIndex)
{
    cTriggerHandlerRegistry registry;
    const uint32_t beta = registry.Register(kBeta, Second);
    registry.Register(kGamma, First); // sorts before Beta
    registry.Register(kDelta, First); // so does this one
    EXPECT_EQ(registry.Find(kBeta), beta);
    EXPECT_EQ(registry.Handler(beta), &Second);
}

TEST(NamedHandlerRegistryTest, WordsWithoutAHandler)
{
    cTriggerHandlerRegistry registry;
    registry.Register(kAlpha, First);
    EXPECT_EQ(registry.Handler(0), nullptr);
    EXPECT_EQ(registry.Handler(2), nullptr);
    EXPECT_EQ(registry.Handler(0xFFFFFFFFu), nullptr);
}

TEST(NamedHandlersTest, TheProgramRegistriesAreTheLookupsOfThePostLoadHooks)
{
    const uint32_t trigger = RegisterTriggerHandler("NamedHandlersTest_Trigger", First);
    const uint32_t interaction = RegisterInteractionHandler("NamedHandlersTest_Touch", &Touch);
    ASSERT_NE(trigger, 0u);
    ASSERT_NE(interaction, 0u);
    // 0x74424342 and 0x656d0f5b: the hashes of the two names in upper case.
    EXPECT_EQ(TriggerHandlerIndex(0x74424342u), trigger);
    EXPECT_EQ(InteractionHandlerIndex(0x656d0f5bu), interaction);
    EXPECT_EQ(TriggerHandler(trigger), &First);
    EXPECT_EQ(InteractionHandler(interaction), &Touch);
    EXPECT_EQ(TriggerHandlerIndex(0), 0u) << "no name";
    EXPECT_EQ(TriggerHandlerIndex(0x8dc78f50u), 0u) << "\"NotRegistered\"";
    EXPECT_EQ(InteractionHandlerIndex(0x74424342u), 0u) << "the registries are apart";
    EXPECT_EQ(RegisterTriggerHandler("NAMEDHANDLERSTEST_TRIGGER", Second), trigger);
    EXPECT_EQ(TriggerHandler(trigger), &First);
}

} // namespace
} // namespace OV
