// The definition records: registration sizes and field counts, the fields whose registration
// order differs from their offsets, the defaults, and the name slots.

#include "data/descriptors/level/DefinitionRecords.h"

#include "data/descriptors/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace OV {
namespace {

// The expected sizes and counts are plain literals, not sizeof or values read from the tables, so
// a change to a record or its descriptor shows up here instead of moving both sides of the
// comparison together.
TEST(GlobalDefinitions, SizesAndFieldCounts)
{
    const struct
    {
        const TypeDescriptor* type;
        uint32_t size, fields;
    } cases[] = {
        {&gabilityType, 484, 46},      {&gAIDefinitionType, 640, 23}, {&gcAINodeType, 28, 5},
        {&gPhaseType, 16, 3},          {&gConditionType, 36, 6},      {&gcGambitDefinitionType, 52, 5},
        {&gcAIConditionType, 120, 4},  {&gobjectiveType, 132, 9},     {&gaffixType, 108, 4},
        {&gAffixTuningType, 24, 3},
    };
    for (const auto& c : cases)
    {
        // ASSERT leaves the whole test, so a descriptor without a name also ends the checks for
        // the records after it.
        ASSERT_NE(c.type->mName, nullptr);
        // This compares addresses: the registry must return this very descriptor for its id. If
        // two listed types shared an id, at least one of them would fail.
        EXPECT_EQ(FindTypeDescriptor(c.type->mTypeId), c.type) << c.type->mName;
        EXPECT_EQ(c.type->mSize, c.size) << c.type->mName;
        EXPECT_EQ(c.type->mFieldCount, c.fields) << c.type->mName;
        // The bound is the registered count, not the expected one. The count check above does not
        // stop the test, so the loop has to stay inside the real table even when the two differ.
        for (uint32_t i = 0; i < c.type->mFieldCount; ++i)
            EXPECT_EQ(c.type->mFields[i].mKind, 2u) << c.type->mName << " " << c.type->mFields[i].mName;
    }
}

// An index is a place in registration order, which does not follow the offsets: in gobjectiveType
// field 5 lies at 120 and field 6 at 116. Code that walks a table must not assume rising offsets.
TEST(GlobalDefinitions, FieldsByIndex)
{
    const struct
    {
        const TypeDescriptor* type;
        uint32_t index;
        const char* name;
        uint32_t offset, count;
    } cases[] = {
        {&gabilityType, 0, "namespace", 0, 80},        {&gabilityType, 10, "finishOnDeath", 334, 1},
        {&gabilityType, 28, "reticleEffect", 116, 1},  {&gabilityType, 34, "localizedDescription", 132, 8},
        {&gabilityType, 40, "properties", 420, 1},     {&gabilityType, 45, "saveOnDehydrate", 480, 1},
        {&gobjectiveType, 5, "requiredObjective", 120, 1}, {&gobjectiveType, 6, "handledEvents", 116, 1},
        {&gAIDefinitionType, 9, "combatIdle", 284, 80}, {&gAIDefinitionType, 17, "useSecondaryStart", 636, 1},
        {&gcAIConditionType, 2, "name", 84, 16},       {&gcAIConditionType, 3, "properties", 104, 1},
        {&gaffixType, 3, "handledEvents", 104, 1},     {&gAffixTuningType, 2, "majorChance", 16, 1},
    };
    for (const auto& c : cases)
    {
        // Each index must be below the type's mFieldCount, since nothing in this loop checks it.
        // For example, 45 is the last valid index of the 46 fields in gabilityType.
        const FieldDescriptor& f = c.type->mFields[c.index];
        EXPECT_STREQ(f.mName, c.name);
        EXPECT_EQ(f.mOffset, c.offset) << c.name;
        EXPECT_EQ(f.mCount, c.count) << c.name;
    }
    // The property vector is a 16-byte value; a Key's resource key lies 12 bytes before it.
    EXPECT_EQ(gabilityType.mFields[40].mElementSize, 16u);
    EXPECT_EQ(gAIDefinitionType.mFields[1].mCompanionOffset, -12);
    // The companion offset is signed: here the companion lies 4 bytes after the value, while the
    // one above lies before it.
    EXPECT_EQ(gAffixTuningType.mFields[0].mCompanionOffset, 4);
    EXPECT_EQ(gAffixTuningType.mFields[0].mSubElementSize, 4u);
    // Edit info belongs to the single field: index 35 has it and its neighbour 34 has none.
    EXPECT_TRUE(gabilityType.mFields[35].mEditInfo != nullptr);
    EXPECT_TRUE(gabilityType.mFields[34].mEditInfo == nullptr);
    EXPECT_TRUE(gPhaseType.mFields[1].mEditInfo != nullptr);
}

TEST(GlobalDefinitions, Defaults)
{
    const struct
    {
        const TypeDescriptor* type;
        uint32_t index;
        // Defaults are compared as raw 32-bit patterns, so the type of the field decides how to
        // read them. 0x3f000000 is the IEEE float 0.5, and 0xffffffff is -1 as a signed integer.
        uint32_t bits;
    } cases[] = {
        {&gabilityType, 8, 1500},         // minimumChannelTimeMs
        {&gabilityType, 9, 1},            // faceTargetOnCreate
        {&gabilityType, 15, 0x3f000000},  // damageCoefficient 0.5
        {&gabilityType, 41, 0xffffffff},  // scalingAttribute -1
        {&gabilityType, 42, 1},           // primaryAttributeStat
        {&gabilityType, 1, 0},            // requiresAgent
        {&gAIDefinitionType, 20, 1},      // faceTarget
        {&gAIDefinitionType, 21, 0},      // alwaysRunAI
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type->mFields[c.index].mDefault.mBits, c.bits) << c.type->mFields[c.index].mName;
    // The property vectors start empty: no default text.
    EXPECT_EQ(gabilityType.mFields[40].mDefault.mPointer, nullptr);
    EXPECT_EQ(gcAIConditionType.mFields[3].mDefault.mPointer, nullptr);
}

TEST(GlobalDefinitions, UndescribedBytes)
{
    // The members the descriptors leave out (filled by the loaders, never by the asset data)
    // lie inside their records and no described field starts in their bytes, so a change of
    // the generated tables cannot make the asset reader write over them.
    const struct
    {
        // Offset and size come from the C++ struct, while the limits they are checked against come
        // from the descriptor, so the test ties the two layouts together.
        const TypeDescriptor* type;
        uint32_t offset, size;
        const char* member;
    } cases[] = {
        {&gabilityType, offsetof(ability, mHookFlags), sizeof(ability::mHookFlags), "ability::mHookFlags"},
        {&gabilityType, offsetof(ability, mId), sizeof(ability::mId), "ability::mId"},
        {&gabilityType, offsetof(ability, mNameText), sizeof(ability::mNameText), "ability::mNameText"},
        {&gobjectiveType, offsetof(objective, mNameText), sizeof(objective::mNameText), "objective::mNameText"},
        {&gobjectiveType, offsetof(objective, mId), sizeof(objective::mId), "objective::mId"},
        {&gaffixType, offsetof(affix, mNameText), sizeof(affix::mNameText), "affix::mNameText"},
        {&gcAIConditionType, offsetof(cAICondition, mId), sizeof(cAICondition::mId), "cAICondition::mId"},
        {&gcAINodeType, offsetof(cAINode, mNodeNumber), sizeof(cAINode::mNodeNumber), "cAINode::mNodeNumber"},
    };
    for (const auto& c : cases)
    {
        // The end is exclusive, so a member may finish exactly at the record's size.
        EXPECT_LE(c.offset + c.size, c.type->mSize) << c.member;
        for (uint32_t i = 0; i < c.type->mFieldCount; ++i)
        {
            const FieldDescriptor& field = c.type->mFields[i];
            // The range is half open: for a member of 4 bytes at offset 100, a field starting at
            // 100 to 103 fails and one at 104 passes.
            EXPECT_FALSE(field.mOffset >= c.offset && field.mOffset < c.offset + c.size)
                << field.mName << " starts inside " << c.member;
        }
    }
}

TEST(GlobalDefinitions, NameSlots)
{
    objective o = {};
    EXPECT_TRUE(CompactTextOf(o.mNameText).empty());
    SetCompactText(o.mNameText, "KillBoss");
    EXPECT_EQ(CompactTextOf(o.mNameText), "KillBoss");
    cCompactText raw;
    // The slot is copied out with memcpy to look at its stored form without reading the member
    // through another type.
    std::memcpy(&raw, o.mNameText, sizeof raw);
    // The length leaves out the terminator: "KillBoss" counts as 8.
    EXPECT_EQ(raw.mLength, 8u);
    EXPECT_NE(raw.mText, 0u);
    SetCompactText(o.mNameText, "");
    EXPECT_TRUE(CompactTextOf(o.mNameText).empty());
    std::memcpy(&raw, o.mNameText, sizeof raw);
    // Storing an empty text brings mText back to zero, not merely the length.
    EXPECT_EQ(raw.mText, 0u);
    // A slot whose length runs past its block reads as empty.
    SetCompactText(o.mNameText, "Short");
    std::memcpy(&raw, o.mNameText, sizeof raw);
    raw.mLength = 100000;
    std::memcpy(o.mNameText, &raw, sizeof raw);
    EXPECT_TRUE(CompactTextOf(o.mNameText).empty());
    // The true length of "Short" goes back before the slot is emptied, so the last call works on
    // the slot as SetCompactText left it, not on the forged length.
    raw.mLength = 5;
    std::memcpy(o.mNameText, &raw, sizeof raw);
    SetCompactText(o.mNameText, {});
}

TEST(GlobalDefinitions, ConditionNameIsCutTo15)
{
    const struct
    {
        const char* name;
        const char* stored;
    } cases[] = {{"Short", "Short"}, {"ExactlyFifteen!", "ExactlyFifteen!"}, {"SixteenCharacter", "SixteenCharacte"},
                 {"", ""}};
    for (const auto& c : cases)
    {
        cAICondition condition = {};
        // Filling the name with 'x' means the terminator must come from SetConditionName; a zeroed
        // buffer would hide a missing one, even for the empty name.
        std::memset(condition.mName, 'x', sizeof condition.mName);
        SetConditionName(condition, c.name);
        EXPECT_STREQ(condition.mName, c.stored);
    }
}

TEST(GlobalDefinitions, PropertyVector)
{
    ability a = {};
    // The count starts at a wrong value to prove that PropertiesOf writes 0 even when it returns
    // null.
    uint32_t count = 9;
    EXPECT_EQ(PropertiesOf(a.mProperties, &count), nullptr);
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(ResizeProperties(a.mProperties, 3));
    cAssetProperty* p = PropertiesOf(a.mProperties, &count);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count, 3u);
    // The last of the three new elements is checked: its key must read as zero after the resize.
    EXPECT_EQ(p[2].mKey, 0u);
    cPropertyVectorSlot raw;
    std::memcpy(&raw, a.mProperties, sizeof raw);
    // The difference is in bytes, not elements: three properties of 188 bytes give 564.
    EXPECT_EQ(raw.mEnd - raw.mBegin, 3u * 188u);
    // Growing from empty leaves no spare capacity.
    EXPECT_EQ(raw.mCapacityEnd, raw.mEnd);
    ClearProperties(a.mProperties);
    // A cleared vector reads like one that was never filled, and the count goes from 3 back to 0.
    EXPECT_EQ(PropertiesOf(a.mProperties, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

} // namespace
} // namespace OV
