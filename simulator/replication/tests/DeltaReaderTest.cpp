// Reading record deltas: the mask form of small types, the list form of large ones, asset ids,
// and every way a body can be short or malformed.

#include "simulator/replication/DeltaReader.h"

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/LootComponent.h"
#include "simulator/replication/IReplicatedAssets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV {
namespace {

class DeltaReader : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitTypeDescriptors(); }
};

// Id 5 is catalogued at entry slot 0x500; nothing else is.
class cFakeAssets : public IReplicatedAssets
{
public:
    uint32_t EntrySlotOfId(uint32_t id) override
    {
        ++mLookups;
        return id == 5 ? 0x500u : 0u;
    }
    uint32_t IdOfEntrySlot(uint32_t slot) override { return slot == 0x500u ? 5u : 0u; }
    int mLookups = 0;
};

struct cRead
{
    bool mOk;
    size_t mConsumed;
};

cRead Read(void* record, const TypeDescriptor& type, const std::vector<uint8_t>& bytes,
           IReplicatedAssets* assets = nullptr)
{
    cDeltaReadContext context{bytes.data(), bytes.size(), 0};
    const bool ok = ReadRecordDelta(record, context, type, nullptr, assets);
    return {ok, context.mPosition};
}

cAgentBlackboard Blackboard()
{
    cAgentBlackboard b;
    b.Reset();
    return b;
}

TEST_F(DeltaReader, BlackboardMaskForm)
{
    struct
    {
        std::vector<uint8_t> mBytes;
        bool mOk;
        size_t mConsumed;
        uint32_t mTarget;
        bool mInCombat;
        bool mTargetable;
        uint32_t mAttackers;
    } const cases[] = {
        // Field 3 only.
        {{0x08, 0x00}, true, 2, 0, false, false, 0},
        {{0x08, 0x01}, true, 2, 0, false, true, 0},
        // Fields 0, 1 and 4 in index order.
        {{0x13, 0x2A, 0, 0, 0, 0x01, 0x07, 0, 0, 0}, true, 10, 42, true, true, 7},
        // A mask of 0 carries nothing; what follows is not read.
        {{0x00, 0x2A}, true, 1, 0, false, true, 0},
        // Field 4 is short: field 0 stays applied.
        {{0x11, 0x2A, 0, 0, 0, 0x07, 0}, false, 5, 42, false, true, 0},
        // No mask at all.
        {{}, false, 0, 0, false, true, 0},
        // Bits above the field count are ignored.
        {{0xE0}, true, 1, 0, false, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.mBytes));
        cAgentBlackboard b = Blackboard();
        const cRead r = Read(&b, gcAgentBlackboardType, c.mBytes);
        EXPECT_EQ(r.mOk, c.mOk);
        EXPECT_EQ(r.mConsumed, c.mConsumed);
        EXPECT_EQ(b.mTarget, c.mTarget);
        EXPECT_EQ(b.mbInCombat, c.mInCombat);
        EXPECT_EQ(b.mbTargetable, c.mTargetable);
        EXPECT_EQ(b.mNumAttackers, c.mAttackers);
    }
}

TEST_F(DeltaReader, NineFieldsTakeATwoByteMaskAndAssetIdsBecomeSlots)
{
    ASSERT_EQ(gcLootDataType.mFieldCount, 9u);
    cFakeAssets assets;
    cLootData loot{};
    loot.mLootItem_rigblockAsset = AssetSlot(0x700);

    // Bit 8 (mDNAAmount) lies in the second mask byte: 1.0f.
    cRead r = Read(&loot, gcLootDataType, {0x00, 0x01, 0x00, 0x00, 0x80, 0x3F}, &assets);
    EXPECT_TRUE(r.mOk);
    EXPECT_EQ(r.mConsumed, 6u);
    EXPECT_EQ(loot.mDNAAmount, 1.0f);

    // Bit 2 (the rigblock asset): id 5 becomes its entry slot.
    r = Read(&loot, gcLootDataType, {0x04, 0x00, 0x05, 0x00, 0x00, 0x00}, &assets);
    EXPECT_TRUE(r.mOk);
    EXPECT_EQ(loot.mLootItem_rigblockAsset.Offset(), 0x500u);

    // Id 0 becomes none without asking the catalog; an unknown id becomes none too.
    const int lookups = assets.mLookups;
    r = Read(&loot, gcLootDataType, {0x04, 0x00, 0x00, 0x00, 0x00, 0x00}, &assets);
    EXPECT_TRUE(r.mOk);
    EXPECT_EQ(loot.mLootItem_rigblockAsset.Offset(), 0u);
    EXPECT_EQ(assets.mLookups, lookups);
    loot.mLootItem_rigblockAsset = AssetSlot(0x700);
    r = Read(&loot, gcLootDataType, {0x04, 0x00, 0x09, 0x00, 0x00, 0x00}, &assets);
    EXPECT_TRUE(r.mOk);
    EXPECT_EQ(loot.mLootItem_rigblockAsset.Offset(), 0u);

    // One mask byte only: fails.
    r = Read(&loot, gcLootDataType, {0x04}, &assets);
    EXPECT_FALSE(r.mOk);
}

TEST_F(DeltaReader, AttributeListForm)
{
    ASSERT_EQ(gcAttributeDataType.mFieldCount, 111u);
    struct
    {
        std::vector<uint8_t> mBytes;
        bool mOk;
        size_t mConsumed;
        uint32_t mSlot;  // the slot to check
        float mValue;    // its value afterwards
    } const cases[] = {
        // Field 74 writes attribute 75, not 74.
        {{0x4A, 0x00, 0x00, 0x80, 0x3F, 0xFF}, true, 6, 75, 1.0f},
        {{0x4A, 0x00, 0x00, 0x80, 0x3F, 0xFF}, true, 6, 74, 0.0f},
        // Field 98 writes attribute 101.
        {{0x62, 0x00, 0x00, 0x00, 0x40, 0xFF}, true, 6, 101, 2.0f},
        // Only the terminator.
        {{0xFF}, true, 1, 0, 0.0f},
        // Index 111 equals the field count.
        {{0x6F, 0x00, 0x00, 0x80, 0x3F, 0xFF}, false, 0, 0, 0.0f},
        // A value without room for a terminator after it is not applied.
        {{0x00, 0x00, 0x00, 0x80, 0x3F}, false, 0, 0, 0.0f},
        // The first entry stays applied when the second lacks its terminator.
        {{0x00, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x40}, false, 5, 0, 1.0f},
        {{0x00, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x40}, false, 5, 1, 0.0f},
        // Nothing where an index is expected.
        {{}, false, 0, 0, 0.0f},
        {{0x00, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x40, 0xFF}, true, 11, 1, 2.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.mBytes));
        cAttributeData a;
        a.Reset();
        const cRead r = Read(&a, gcAttributeDataType, c.mBytes);
        EXPECT_EQ(r.mOk, c.mOk);
        if (c.mOk)
            EXPECT_EQ(r.mConsumed, c.mConsumed);
        else
            EXPECT_LE(r.mConsumed, c.mConsumed);
        EXPECT_EQ(a.GetValue(c.mSlot), c.mValue);
    }
}

TEST_F(DeltaReader, WeaponDamageFieldsAndTheCallerHook)
{
    cAttributeData a;
    a.Reset();
    const std::vector<uint8_t> bytes = {0x6D, 0x00, 0x00, 0x40, 0x40, 0x6E, 0x00, 0x00, 0x80, 0x40, 0xFF};
    cDeltaReadContext context{bytes.data(), bytes.size(), 0};
    // The hook takes the upper bound itself; the lower bound is copied.
    static int sCalls;
    sCalls = 0;
    auto hook = +[](void*, const FieldDescriptor& field, void*, const void*) {
        ++sCalls;
        return std::strcmp(field.mName, "mCachedWeaponMaxDamage") == 0;
    };
    EXPECT_TRUE(ReadRecordDelta(&a, context, gcAttributeDataType, hook));
    EXPECT_EQ(sCalls, 2);
    EXPECT_EQ(a.mCachedWeaponMinDamage, 3.0f);
    EXPECT_EQ(a.mCachedWeaponMaxDamage, 0.0f);
    EXPECT_EQ(context.mPosition, bytes.size());
}

TEST_F(DeltaReader, LocomotionListFormRunsTheFieldHooks)
{
    cLocomotionData l{};
    // Field 5 (partial goal 1, 2, 3), then field 2 (the 84 lob bytes raw: bounce count 3 at 48).
    std::vector<uint8_t> bytes = {0x05, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0x02};
    std::vector<uint8_t> lob(84, 0);
    lob[48] = 3;
    bytes.insert(bytes.end(), lob.begin(), lob.end());
    bytes.push_back(0xFF);
    const cRead r = Read(&l, gcLocomotionDataType, bytes);
    EXPECT_TRUE(r.mOk);
    EXPECT_EQ(r.mConsumed, bytes.size());
    EXPECT_EQ(l.mPartialGoalPosition.z, 3.0f);
    EXPECT_EQ(l.mGoalPosition.x, 1.0f);
    EXPECT_EQ(l.lobParams.mBounceNum, 3);
    // Index 17 equals the field count.
    EXPECT_FALSE(Read(&l, gcLocomotionDataType, {0x11, 0, 0, 0, 0, 0xFF}).mOk);
}

} // namespace
} // namespace OV
