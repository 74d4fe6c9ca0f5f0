// The per-type readers: the type by name, the delta at an offset, and what they refuse.

#include "simulator/replication/TypedDeltaReaders.h"

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/DirectorRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV {
namespace {

class TypedDeltaReaders : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitTypeDescriptors(); }
};

TEST_F(TypedDeltaReaders, ReadAtTheOffsetAfterTheCallersHeader)
{
    // A 4-byte object id the handler read, then the blackboard delta: field 4 = 3 attackers.
    const std::vector<uint8_t> bytes = {0x11, 0x22, 0x33, 0x44, 0x10, 0x03, 0x00, 0x00, 0x00};
    const cDeltaPayload message{bytes.data(), bytes.size()};
    cAgentBlackboard b;
    b.Reset();
    EXPECT_TRUE(ReadAgentBlackboardDelta(message, b, 4));
    EXPECT_EQ(b.mNumAttackers, 3u);

    // Field 74 of the attribute data writes attribute 75.
    const std::vector<uint8_t> attr = {0x00, 0x4A, 0x00, 0x00, 0x80, 0x3F, 0xFF};
    cAttributeData a;
    a.Reset();
    EXPECT_TRUE(ReadAttributeDataDelta({attr.data(), attr.size()}, a, 1));
    EXPECT_EQ(a.GetValue(kAttribute_ImmuneToSleep), 1.0f);
    EXPECT_EQ(a.GetValue(74), 0.0f);
}

TEST_F(TypedDeltaReaders, RefusedInputs)
{
    const std::vector<uint8_t> bytes = {0x08, 0x01};
    cAgentBlackboard b;
    b.Reset();
    // An offset past the payload, an empty remainder, an unknown type.
    EXPECT_FALSE(ReadAgentBlackboardDelta({bytes.data(), bytes.size()}, b, 3));
    EXPECT_FALSE(ReadAgentBlackboardDelta({bytes.data(), bytes.size()}, b, 2));
    EXPECT_FALSE(ReadNamedTypeDelta("NoSuchRecord", {bytes.data(), bytes.size()}, &b, 0, nullptr, nullptr));
    EXPECT_FALSE(ReadAgentBlackboardDelta({nullptr, 0}, b, 0));
    EXPECT_TRUE(b.mbTargetable);
    // A truncated locomotion delta fails.
    cLocomotionData l{};
    const std::vector<uint8_t> shortGoal = {0x05, 0x00, 0x00};
    EXPECT_FALSE(ReadLocomotionDataDelta({shortGoal.data(), shortGoal.size()}, l, 0));
}

TEST_F(TypedDeltaReaders, DirectorBlockAfterItsHeader)
{
    // One header byte, then mask 0x22: mbBossHorde = 1, mActiveHordeWaves = 3.
    const std::vector<uint8_t> bytes = {0x09, 0x22, 0x01, 0x03, 0x00, 0x00, 0x00};
    cAIDirector director{};
    EXPECT_TRUE(ReadAIDirectorDelta({bytes.data(), bytes.size()}, director, 1));
    EXPECT_TRUE(director.mbBossHorde);
    EXPECT_FALSE(director.mbBossSpawned);
    EXPECT_EQ(director.mActiveHordeWaves, 3);
    EXPECT_FALSE(ReadAIDirectorDelta({bytes.data(), bytes.size() - 1}, director, 1));
}

} // namespace
} // namespace OV
