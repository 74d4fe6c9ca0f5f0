// Building and writing record deltas: which fields are due, the body forms, the sent hashes and
// a body that does not fit.

#include "simulator/replication/RecordDelta.h"

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/LocomotionRecords.h"
#include "data/descriptors/tables/LootComponent.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/IReplicatedAssets.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV {
namespace {

constexpr uint32_t kClass3Due = 1u << 3;

class RecordDeltaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitTypeDescriptors(); }

    std::vector<uint8_t> Write(const void* record, uint32_t* hashes, const TypeDescriptor& type,
                               const RecordDelta* delta, IReplicatedAssets* assets = nullptr)
    {
        std::vector<uint8_t> bytes(1024);
        cDeltaWriteBuffer out(bytes.data(), bytes.size());
        EXPECT_TRUE(WriteRecordDelta(record, hashes, type, out, delta, assets));
        bytes.resize(out.Size());
        return bytes;
    }
};

class cFakeAssets : public IReplicatedAssets
{
public:
    uint32_t EntrySlotOfId(uint32_t id) override { return id == 5 ? 0x500u : 0u; }
    uint32_t IdOfEntrySlot(uint32_t slot) override { return slot == 0x500u ? 5u : 0u; }
};

TEST_F(RecordDeltaTest, OnlyField3OfTheBlackboardIsDue)
{
    cAgentBlackboard b;
    b.Reset();
    // Fields 0, 1, 2 and 4 were last sent as 0; field 3 never.
    uint32_t hashes[5] = {0, 0, 0, ZeroValueHash(1), 0};
    RecordDelta delta;
    delta.Init();
    BuildRecordDelta(&b, hashes, gcAgentBlackboardType, kClass3Due, delta);
    EXPECT_EQ(delta.mFieldCount, 5u);
    EXPECT_EQ(delta.mValueBytes, 1u);
    EXPECT_EQ(delta.mChangedMask, 0x08u);
    ASSERT_EQ(delta.EntryCount(), 1u);
    EXPECT_EQ(delta.EntryAt(0).mHash, 1u); // a 1-byte value is its own hash
    EXPECT_EQ(delta.GetMessageSize(), 2u);
    EXPECT_EQ(Write(&b, hashes, gcAgentBlackboardType, &delta), (std::vector<uint8_t>{0x08, 0x01}));
    EXPECT_EQ(hashes[3], 1u);

    // Sent: nothing is due any more, and nothing is written.
    delta.Init();
    BuildRecordDelta(&b, hashes, gcAgentBlackboardType, kClass3Due, delta);
    EXPECT_EQ(delta.EntryCount(), 0u);
    EXPECT_EQ(delta.GetMessageSize(), 0u);
    EXPECT_TRUE(Write(&b, hashes, gcAgentBlackboardType, &delta).empty());
    // Unless asked to write an empty delta: a mask of 0.
    delta.mFlags = RecordDelta::kFlagWriteWhenEmpty;
    EXPECT_EQ(delta.GetMessageSize(), 1u);
    EXPECT_EQ(Write(&b, hashes, gcAgentBlackboardType, &delta), (std::vector<uint8_t>{0x00}));

    // No field is due when its class is not in the tick mask.
    delta.Init();
    BuildRecordDelta(&b, nullptr, gcAgentBlackboardType, 1u << 4, delta);
    EXPECT_EQ(delta.EntryCount(), 0u);
}

TEST_F(RecordDeltaTest, BodyThatDoesNotFitFailsAndKeepsTheHashes)
{
    cAgentBlackboard b;
    b.Reset();
    uint32_t hashes[5] = {0, 0, 0, ZeroValueHash(1), 0};
    RecordDelta delta;
    delta.Init();
    BuildRecordDelta(&b, hashes, gcAgentBlackboardType, kClass3Due, delta);
    uint8_t bytes[1] = {};
    cDeltaWriteBuffer out(bytes, sizeof bytes);
    EXPECT_FALSE(WriteRecordDelta(&b, hashes, gcAgentBlackboardType, out, &delta));
    EXPECT_EQ(hashes[3], ZeroValueHash(1));
    // The whole-record form fails the same way.
    uint8_t four[4] = {};
    cDeltaWriteBuffer small(four, sizeof four);
    EXPECT_FALSE(WriteRecordDelta(&b, nullptr, gcAgentBlackboardType, small, nullptr));
}

TEST_F(RecordDeltaTest, FourteenFieldsTakeATwoByteMask)
{
    ProjectileParams p{};
    p.mSpeed = 1.0f;
    p.mEccentricity = 2.0f;
    p.mPiercing = true;
    // The whole record: all 14 bits, then 52 value bytes in descriptor order; mEccentricity
    // comes 45 bytes into the values, before the three flags.
    const std::vector<uint8_t> whole = Write(&p, nullptr, gProjectileParamsType, nullptr);
    ASSERT_EQ(whole.size(), 54u);
    EXPECT_EQ(whole[0], 0xFF);
    EXPECT_EQ(whole[1], 0x3F);
    EXPECT_EQ((std::vector<uint8_t>(whole.begin() + 2, whole.begin() + 6)), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
    EXPECT_EQ((std::vector<uint8_t>(whole.begin() + 47, whole.begin() + 51)), (std::vector<uint8_t>{0, 0, 0, 0x40}));
    EXPECT_EQ(whole[51], 0x01);

    // Class 1 travels only when every field is asked for.
    RecordDelta delta;
    delta.Init();
    BuildRecordDelta(&p, nullptr, gProjectileParamsType, kClass3Due, delta);
    EXPECT_EQ(delta.mChangedMask, 0x3BFFu);
    EXPECT_EQ(delta.GetMessageSize(), 50u);
    delta.Init();
    delta.mFlags = RecordDelta::kFlagAllFields;
    BuildRecordDelta(&p, nullptr, gProjectileParamsType, 0, delta);
    EXPECT_EQ(delta.mChangedMask, 0x3FFFu);
    EXPECT_EQ(Write(&p, nullptr, gProjectileParamsType, &delta), whole);

    // What was written reads back.
    ProjectileParams q{};
    cDeltaReadContext context{whole.data(), whole.size(), 0};
    EXPECT_TRUE(ReadRecordDelta(&q, context, gProjectileParamsType));
    EXPECT_EQ(q.mSpeed, 1.0f);
    EXPECT_EQ(q.mEccentricity, 2.0f);
    EXPECT_TRUE(q.mPiercing);
}

TEST_F(RecordDeltaTest, ManyFieldsTakeTheListForm)
{
    cAttributeData a;
    a.Reset();
    a.mCachedAttributeValues[kAttribute_MaxHealth] = 0.0f;
    a.mCachedAttributeValues[kAttribute_MaxMana] = 0.0f;
    a.mCachedAttributeValues[kAttribute_ImmuneToSleep] = 1.0f;
    // Every field was last sent as 0.0f, whose hash is its value 0.
    std::vector<uint32_t> hashes(kAttributeFieldCount, 0);
    RecordDelta delta;
    delta.Init();
    BuildRecordDelta(&a, hashes.data(), gcAttributeDataType, kClass3Due, delta);
    ASSERT_EQ(delta.EntryCount(), 1u);
    EXPECT_EQ(delta.EntryAt(0).mIndex, 74);
    EXPECT_EQ(delta.EntryAt(0).mHash, 0x3F800000u);
    EXPECT_EQ(delta.GetMessageSize(), 6u);
    EXPECT_EQ(Write(&a, hashes.data(), gcAttributeDataType, &delta),
              (std::vector<uint8_t>{0x4A, 0x00, 0x00, 0x80, 0x3F, 0xFF}));
    EXPECT_EQ(hashes[74], 0x3F800000u);

    // A fresh record's hashes are those of zero bytes, which a zero 4-byte value (hash 0) does
    // not match: all 111 fields are due the first time, more than the inline entries hold.
    cAttributeData fresh;
    fresh.Reset();
    delta.Init();
    BuildRecordDelta(&fresh, fresh.mLastSentHashes, gcAttributeDataType, kClass3Due, delta);
    EXPECT_EQ(delta.EntryCount(), 111u);
    EXPECT_EQ(delta.EntryAt(110).mIndex, 110);
    EXPECT_EQ(delta.GetMessageSize(), 111u * 5 + 1);
}

TEST_F(RecordDeltaTest, EightByteFieldsCompareByHashAndAssetsTravelAsIds)
{
    cLootData loot{};
    // Last sent: everything 0; the 8-byte id by the FNV-1 hash of eight zero bytes.
    uint32_t hashes[9] = {0, 0x9be17165u, 0, 0, 0, 0, 0, 0, 0};
    RecordDelta delta;
    delta.Init();
    BuildRecordDelta(&loot, hashes, gcLootDataType, kClass3Due, delta);
    EXPECT_EQ(delta.EntryCount(), 0u);

    loot.mLootItem_id = 1;
    loot.mCrystalLevel = 7;
    loot.mLootItem_rigblockAsset = AssetSlot(0x500);
    delta.Init();
    BuildRecordDelta(&loot, hashes, gcLootDataType, kClass3Due, delta);
    ASSERT_EQ(delta.EntryCount(), 3u);
    EXPECT_EQ(delta.EntryAt(0).mHash, 7u);
    EXPECT_EQ(delta.EntryAt(1).mHash, 0x678c146au);
    EXPECT_EQ(delta.mChangedMask, 0x07u);
    cFakeAssets assets;
    const std::vector<uint8_t> body = Write(&loot, hashes, gcLootDataType, &delta, &assets);
    EXPECT_EQ(body, (std::vector<uint8_t>{0x07, 0x00, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(hashes[1], 0x678c146au);

    cLootData copy{};
    cDeltaReadContext context{body.data(), body.size(), 0};
    EXPECT_TRUE(ReadRecordDelta(&copy, context, gcLootDataType, nullptr, &assets));
    EXPECT_EQ(copy.mLootItem_rigblockAsset.Offset(), 0x500u);
    EXPECT_EQ(copy.mLootItem_id, 1u);
}

} // namespace
} // namespace OV
