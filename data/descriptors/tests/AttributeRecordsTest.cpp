// The attribute vocabulary, its replicated field mapping and the attribute and blackboard
// record descriptors.

#include "data/descriptors/level/AttributeRecords.h"

#include "data/descriptors/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace OV {
namespace {

// One row of the slot table: what the name lookup and the slot-to-field mapping must answer for a
// slot, including slots that are unnamed or out of range.
struct cSlotCase
{
    uint32_t mSlot;
    const char* mName; // null: unnamed
    int32_t mField;    // -1: not replicated
};

// Worked out from the vocabulary: the field index equals the slot up to 73, is one less for
// 75, two less for 77 to 99 and three less for 101 to 111.
const cSlotCase kSlotCases[] = {
    {0, "Strength", 0},
    {4, "MaxHealth", 4},
    {36, "RejectModifer", 36},
    {73, "ImmuneToStunned", 73},
    {74, nullptr, -1},
    {75, "ImmuneToSleep", 74},
    {76, nullptr, -1},
    {77, "ImmuneToTerrified", 75},
    {99, "ProjectileDamageIncrease", 97},
    {100, nullptr, -1},
    {101, "DeployBonusInvincibilityTime", 98},
    {111, "XPBoost", 108},
    {112, nullptr, -1},
    {0xffffffffu, nullptr, -1},
};

TEST(AttributeVocabulary, SlotsNamesAndFieldIndices)
{
    for (const cSlotCase& c : kSlotCases)
    {
        SCOPED_TRACE(c.mSlot);
        const char* name = AttributeName(c.mSlot);
        if (c.mName)
        {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.mName);
            // Named slots must survive the round trip both ways, from name to slot and from field
            // index to slot.
            EXPECT_EQ(FindAttribute(c.mName), static_cast<int32_t>(c.mSlot));
            EXPECT_EQ(AttributeOfField(static_cast<uint32_t>(c.mField)), static_cast<int32_t>(c.mSlot));
        }
        else
        {
            // Without a name or field index there is nothing to map back, so the reverse lookups
            // are left out here.
            EXPECT_EQ(name, nullptr);
        }
        EXPECT_EQ(AttributeFieldIndex(c.mSlot), c.mField);
    }
}

// The enumerators count the unnamed slots too, which is why 73 is followed by 75 and 77. They
// index the value array and must not be confused with field indices.
TEST(AttributeVocabulary, EnumeratorsAreTheSlots)
{
    EXPECT_EQ(kAttribute_ImmuneToStunned, 73u);
    EXPECT_EQ(kAttribute_ImmuneToSleep, 75u);
    EXPECT_EQ(kAttribute_ImmuneToTerrified, 77u);
    EXPECT_EQ(kAttribute_ProjectileDamageIncrease, 99u);
    EXPECT_EQ(kAttribute_DeployBonusInvincibilityTime, 101u);
    EXPECT_EQ(kAttribute_XPBoost, 111u);
    EXPECT_EQ(kAttributeCount, 112u);
}

// Walks the whole vocabulary, so a name used for two slots would fail here: the lookup could
// return only one of them.
TEST(AttributeVocabulary, LookupByNameNeverYieldsTheUnnamedSlots)
{
    uint32_t named = 0;
    for (uint32_t slot = 0; slot < kAttributeCount; ++slot)
        if (const char* name = AttributeName(slot))
        {
            ++named;
            EXPECT_EQ(FindAttribute(name), static_cast<int32_t>(slot));
        }
    // 112 slots less the unnamed 74, 76 and 100.
    EXPECT_EQ(named, 109u);
    EXPECT_EQ(FindAttribute(""), -1);
    EXPECT_EQ(FindAttribute(nullptr), -1);
    EXPECT_EQ(FindAttribute("strength"), -1); // exact case
    EXPECT_EQ(AttributeOfField(109), -1);      // the weapon damage fields name no slot
    EXPECT_EQ(AttributeOfField(110), -1);
}

// Finalises the registry before the first test of the suite, since the lookups by type id depend
// on it.
class RecordTypes : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitTypeDescriptors(); }
};

TEST_F(RecordTypes, AttributeFieldsWriteTheirSlots)
{
    const TypeDescriptor& type = gcAttributeDataType;
    // 109 named attributes plus the minimum and maximum weapon damage.
    ASSERT_EQ(type.mFieldCount, 111u);
    EXPECT_STREQ(type.mName, "cAttributeData");
    EXPECT_EQ(FindTypeDescriptor(type.mTypeId), &type);

    // Offsets follow the slot, not the field index: field 74 describes slot 75 and so lies 75 * 4
    // = 300 bytes into the array.
    const size_t values = offsetof(cAttributeData, mCachedAttributeValues);
    struct
    {
        uint32_t mField;
        const char* mName;
        size_t mOffset;
    } const cases[] = {
        {0, "mCachedAttributeValues[kAttribute_Strength]", values},
        {73, "mCachedAttributeValues[kAttribute_ImmuneToStunned]", values + 73 * 4},
        {74, "mCachedAttributeValues[kAttribute_ImmuneToSleep]", values + 75 * 4},
        {75, "mCachedAttributeValues[kAttribute_ImmuneToTerrified]", values + 77 * 4},
        {97, "mCachedAttributeValues[kAttribute_ProjectileDamageIncrease]", values + 99 * 4},
        {98, "mCachedAttributeValues[kAttribute_DeployBonusInvincibilityTime]", values + 101 * 4},
        {108, "mCachedAttributeValues[kAttribute_XPBoost]", values + 111 * 4},
        {109, "mCachedWeaponMinDamage", offsetof(cAttributeData, mCachedWeaponMinDamage)},
        {110, "mCachedWeaponMaxDamage", offsetof(cAttributeData, mCachedWeaponMaxDamage)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mField);
        const FieldDescriptor& f = type.mFields[c.mField];
        EXPECT_STREQ(f.mName, c.mName);
        EXPECT_EQ(f.mOffset, c.mOffset);
        // The stored index has to equal the position in the field array, because the attribute
        // mapping speaks in these indices.
        EXPECT_EQ(f.mIndex, c.mField);
        EXPECT_STREQ(f.mTypeName, "float");
        EXPECT_EQ(f.mElementSize, 4u);
        EXPECT_EQ(f.mKind, 3u);
        EXPECT_EQ(f.mDefault.mBits, 0u);
        EXPECT_EQ(f.mEditInfo, nullptr);
    }
    // No two fields share a slot.
    for (uint32_t i = 1; i < type.mFieldCount; ++i)
        EXPECT_GT(type.mFields[i].mOffset, type.mFields[i - 1].mOffset) << i;
}

TEST_F(RecordTypes, BlackboardFields)
{
    const TypeDescriptor& type = gcAgentBlackboardType;
    ASSERT_EQ(type.mFieldCount, 5u);
    EXPECT_EQ(FindTypeDescriptor(type.mTypeId), &type);
    struct
    {
        const char* mName;
        const char* mType;
        uint32_t mSize;
        size_t mOffset;
        // Only mbTargetable defaults to 1; a blackboard built from defaults is therefore
        // targetable.
        uint32_t mDefault;
    } const cases[] = {
        {"mTarget", "tObjID", 4, offsetof(cAgentBlackboard, mTarget), 0},
        {"mbInCombat", "bool", 1, offsetof(cAgentBlackboard, mbInCombat), 0},
        {"mStealthType", "uint8_t", 1, offsetof(cAgentBlackboard, mStealthType), 0},
        {"mbTargetable", "bool", 1, offsetof(cAgentBlackboard, mbTargetable), 1},
        {"mNumAttackers", "uint32_t", 4, offsetof(cAgentBlackboard, mNumAttackers), 0},
    };
    for (uint32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const FieldDescriptor& f = type.mFields[i];
        EXPECT_STREQ(f.mName, cases[i].mName);
        EXPECT_STREQ(f.mTypeName, cases[i].mType);
        EXPECT_EQ(f.mElementSize, cases[i].mSize);
        EXPECT_EQ(f.mOffset, cases[i].mOffset);
        // Only the low byte is compared, which is enough for expected values of 0 and 1.
        EXPECT_EQ(f.mDefault.mBits & 0xffu, cases[i].mDefault);
        EXPECT_EQ(f.mKind, 3u);
    }
}

TEST(AttributeRecords, ResetValues)
{
    // FNV-1 of zero bytes: the offset basis times the prime once per byte.
    EXPECT_EQ(ZeroValueHash(0), 0x811c9dc5u);
    EXPECT_EQ(ZeroValueHash(1), 0x050c5d1fu);
    EXPECT_EQ(ZeroValueHash(4), 0x4b95f515u);

    cAttributeData a;
    // The fill pattern exposes any checked member that Reset would leave untouched.
    std::memset(&a, 0xcd, sizeof a);
    a.Reset();
    for (uint32_t slot = 0; slot < kAttributeCount; ++slot)
        EXPECT_EQ(a.GetValue(slot), slot == 4 || slot == 5 ? 100.0f : 0.0f) << slot;
    // 112 is one past the last slot; reading it gives 0 instead of the memory behind the array.
    EXPECT_EQ(a.GetValue(112), 0.0f);
    EXPECT_EQ(a.mCachedWeaponMinDamage, 0.0f);
    EXPECT_EQ(a.mCachedWeaponMaxDamage, 0.0f);
    // Each hash becomes that of four zero bytes, although slots 4 and 5 now hold 100. The hashes
    // therefore don't describe the values just reset.
    for (uint32_t h : a.mLastSentHashes)
        EXPECT_EQ(h, 0x4b95f515u);

    // A newly constructed blackboard must already hold the reset values, without a call to Reset.
    cAgentBlackboard fresh;
    EXPECT_TRUE(fresh.mbTargetable);
    EXPECT_FALSE(fresh.mbInCombat);
    EXPECT_EQ(fresh.mStealthType, 0);
    cAgentBlackboard b;
    b.mbTargetable = false;
    b.mStealthType = 2;
    b.mNumAttackers = 7;
    b.Reset();
    EXPECT_TRUE(b.mbTargetable);
    EXPECT_EQ(b.mStealthType, 0);
    EXPECT_EQ(b.mNumAttackers, 0u);
    // The hash depends on the width of the field: mbInCombat, field 1, is one zero byte, while
    // mNumAttackers, field 4, is four.
    EXPECT_EQ(b.mLastSentHashes[1], 0x050c5d1fu);
    EXPECT_EQ(b.mLastSentHashes[4], 0x4b95f515u);
}

} // namespace
} // namespace OV
