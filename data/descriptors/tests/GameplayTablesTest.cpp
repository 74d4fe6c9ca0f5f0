// The gameplay record tables as registered: the match state of a player, loot affixes and
// classes, with the hooks and record rules that go with them. The registry is finalised once by
// the environment of DescriptorTablesTest.cpp.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/tables/TarnRecords.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace OV {
namespace {

uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

const TypeDescriptor* Find(const char* name) { return FindTypeDescriptor(Id(name)); }

const FieldDescriptor* FieldOf(const char* type, const char* field)
{
    const TypeDescriptor* t = Find(type);
    return t ? t->FindField(Id(field)) : nullptr;
}

TEST(TarnRecords, CountsAndSizes)
{
    struct Case
    {
        const char* type;
        uint32_t fields, size;
    } cases[] = {{"tarnPlayer", 22, 5096}, {"tarnCharacter", 121, 1464}, {"tarnCrystal", 2, 40},
                 {"cControllerState", 2, 32}};
    for (const Case& c : cases) {
        const TypeDescriptor* t = Find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->mFieldCount, c.fields) << c.type;
        EXPECT_EQ(t->mSize, c.size) << c.type;
    }
    // The deck and the crystal slots are plain bytes to the reflection layer.
    EXPECT_EQ(Find("cTarnCharacter"), nullptr);
    EXPECT_EQ(Find("cTarnCrystal"), nullptr);
    EXPECT_EQ(offsetof(tarnPlayer, mMCharacters) + sizeof(tarnCharacter), 1480u);
    EXPECT_EQ(offsetof(tarnPlayer, mMCrystals) + 8 * sizeof(tarnCrystal), 4504u + 40u * 8u);
}

TEST(TarnRecords, FieldOrderIsNotOffsetOrder)
{
    struct Case
    {
        const char* type;
        const char* field;
        uint32_t index, offset, count, kind, elementSize;
    } cases[] = {
        {"tarnPlayer", "mCurrentDeckIndex", 0, 8, 1, 3, 4},
        {"tarnPlayer", "mStatus", 6, 0, 1, 3, 4},
        {"tarnPlayer", "mStatusProgress", 7, 4, 1, 5, 4},
        {"tarnPlayer", "mCharacters", 2, 16, 3, 2, 1464},
        {"tarnPlayer", "mCrystals", 12, 4504, 45, 2, 8},
        {"tarnPlayer", "mCrystalBonuses", 13, 4864, 8, 2, 1},
        {"tarnPlayer", "mChainProgression", 16, 4460, 1, 0, 4},
        {"tarnPlayer", "mDeckScore", 21, 4928, 1, 0, 4},
        {"tarnCharacter", "staticData.version", 0, 8, 1, 3, 4},
        {"tarnCharacter", "mAbilityRanks", 6, 892, 9, 0, 4},
        {"tarnCharacter", "mHealthPoints", 7, 928, 1, 0, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_Strength]", 12, 176, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_ImmuneToStunned]", 85, 176 + 4 * 73, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_ImmuneToSleep]", 86, 176 + 4 * 75, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_ImmuneToTerrified]", 87, 176 + 4 * 77, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_ProjectileDamageIncrease]", 109, 176 + 4 * 99, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_DeployBonusInvincibilityTime]", 110, 580, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_RejectModifer]", 48, 176 + 4 * 36, 1, 3, 4},
        {"tarnCharacter", "staticData.partsAttributes[kAttribute_XPBoost]", 120, 620, 1, 3, 4},
        {"tarnCrystal", "mTarnCrystal.level", 1, 4, 1, 0, 2},
        {"cControllerState", "moveDirection", 1, 4, 1, 3, 12},
    };
    for (const Case& c : cases) {
        const FieldDescriptor* f = FieldOf(c.type, c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->mIndex, c.index) << c.field;
        EXPECT_EQ(f->mOffset, c.offset) << c.field;
        EXPECT_EQ(f->mCount, c.count) << c.field;
        EXPECT_EQ(f->mKind, c.kind) << c.field;
        EXPECT_EQ(f->mElementSize, c.elementSize) << c.field;
    }
    EXPECT_STREQ(FieldOf("tarnCharacter", "staticData.nounDef")->mSubTypeName, "Noun");
    EXPECT_STREQ(FieldOf("tarnPlayer", "mCharacters")->mTypeName, "cTarnCharacter");
    EXPECT_STREQ(FieldOf("tarnPlayer", "mCharacters")->mSubTypeName, "0");
}

TEST(TarnRecords, SlotsWithoutAttributeNameHaveNoField)
{
    const TypeDescriptor* t = Find("tarnCharacter");
    ASSERT_NE(t, nullptr);
    for (uint32_t i = 0; i < t->mFieldCount; ++i) {
        const uint32_t offset = t->mFields[i].mOffset;
        for (uint32_t slot : {74u, 76u, 100u})
            EXPECT_NE(offset, 176 + 4 * slot) << t->mFields[i].mName;
    }
}

TEST(TarnRecords, OnlyTheDeployCooldownHasAReceiveHook)
{
    for (const char* name : {"tarnPlayer", "tarnCharacter", "tarnCrystal", "cControllerState"}) {
        const TypeDescriptor* t = Find(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->mHooks, &kSharedTypeHooks) << name;
        for (uint32_t i = 0; i < t->mFieldCount; ++i) {
            const bool cooldown = std::string(t->mFields[i].mName) == "mDeployCooldownMs";
            EXPECT_EQ(t->mFields[i].mOnReceive != nullptr, cooldown) << t->mFields[i].mName;
        }
    }
    EXPECT_EQ(FieldOf("tarnCharacter", "mDeployCooldownMs")->mOnReceive, &ReceiveServerTimeField);
}

// tarnCharacter: worked out by a separate script straight from the field table (121 fields, so
// 4 + 4 x 121 words: 1952 bytes hashed). The others come from tools/layout_hash.py.
TEST(TarnRecords, LayoutHashes)
{
    struct Case
    {
        const char* type;
        uint32_t hash;
    } cases[] = {{"tarnCharacter", 0x79616f96u},
                 {"tarnPlayer", 0x776bfb3bu},
                 {"tarnCrystal", 0xb3ca4a3bu},
                 {"cControllerState", 0xd4c2692eu}};
    for (const Case& c : cases) {
        ASSERT_NE(Find(c.type), nullptr);
        EXPECT_EQ(Find(c.type)->mLayoutHash, c.hash) << c.type;
    }
}

} // namespace
} // namespace OV
