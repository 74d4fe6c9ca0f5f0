// Filling reflected records from script tables by field name.

#include "data/descriptors/level/AssetProperty.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "simulator/globaldata/RecordFiller.h"
#include "simulator/globaldata/ScriptValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace OV {
namespace {

using V = cScriptValue;

// Hands script tables to FillRecordFromScriptTable and checks what arrives in objective and
// ability records, whose fields are found through their type descriptors. Records start zeroed,
// and some fields get a marker value first, so a field left alone can be told from one that was
// written. The tests go from single values and their conversions through texts, arrays and
// property lists to input that is no table or has no record to fill.
TEST(RecordFillerTest, ValuesByTheFieldsTypeWord)
{
    objective o = {};
    // A marker: it must survive, because the table offers a text for this numeric field.
    o.mDescriptionText = 77;
    // With the terminator, 79 characters exactly fill the 80 bytes of the field.
    const std::string ns79(79, 'n');
    V table = V::Table();
    table.Set("NAMESPACE", V::Text(ns79))      // case-insensitive key
        .Set("groupObjective", V::Boolean(true))
        .Set("requiredObjective", V::Number(1)) // a number for a bool is ignored
        .Set("handledEvents", V::Number(-1))    // wraps to the 32-bit pattern
        .Set("progressText", V::Number(12.9))   // truncated
        .Set("descriptionText", V::Text("5"))   // a text for a number is ignored
        .Set("noSuchField", V::Number(3));
    FillRecordFromScriptTable(table, &o, gobjectiveType);
    EXPECT_EQ(std::string(o.mNamespace), ns79);
    EXPECT_EQ(o.mGroupObjective, true);
    EXPECT_EQ(o.mRequiredObjective, false);
    EXPECT_EQ(o.mHandledEvents, 0xFFFFFFFFu);
    EXPECT_EQ(o.mProgressText, 12u);
    EXPECT_EQ(o.mDescriptionText, 77u);
}

TEST(RecordFillerTest, LongTextIsCutToTheField)
{
    objective o = {};
    FillRecordFromScriptTable(V::Table().Set("namespace", V::Text(std::string(100, 'x'))), &o, gobjectiveType);
    // Of the 100 characters 79 are kept, and the last byte, index 79, is left for the terminator.
    EXPECT_EQ(std::strlen(o.mNamespace), 79u);
    EXPECT_EQ(o.mNamespace[79], 0);
}

TEST(RecordFillerTest, IntegersAreSaturatedAndFloatsStored)
{
    ability a = {};
    const struct
    {
        double number;
        // Fractions are cut toward zero, so -3.7 gives -3, and numbers beyond the signed range
        // stop at its ends. The last case is NaN. The record is reused, so its 0 must really be
        // written over the INT32_MIN of the case before.
        int32_t expected;
    } cases[] = {{3.7, 3}, {-3.7, -3}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {0.0 / 0.0, 0}};
    for (const auto& c : cases)
    {
        FillRecordFromScriptTable(V::Table().Set("scalingAttribute", V::Number(c.number)), &a, gabilityType);
        EXPECT_EQ(a.mScalingAttribute, c.expected) << c.number;
    }
    // 0.25 has an exact float form, so comparing for equality is sound.
    FillRecordFromScriptTable(V::Table().Set("damageCoefficient", V::Number(0.25)), &a, gabilityType);
    EXPECT_EQ(a.mDamageCoefficient, 0.25f);
}

TEST(RecordFillerTest, ArraysFillElementsInOrder)
{
    ability a = {};
    // Fills the array with a marker, which shows that a list of three leaves elements 3 to 7 as
    // they were.
    for (float& f : a.mCooldown)
        f = 9.0f;
    FillRecordFromScriptTable(V::Table().Set("cooldown", V::Numbers({1, 2, 3})), &a, gabilityType);
    const float afterArray[8] = {1, 2, 3, 9, 9, 9, 9, 9};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.mCooldown[i], afterArray[i]) << i;
    // A single number for an array field sets element 0 only; element 1 keeps the 2 from the call
    // before.
    FillRecordFromScriptTable(V::Table().Set("cooldown", V::Number(5)), &a, gabilityType);
    EXPECT_EQ(a.mCooldown[0], 5.0f);
    EXPECT_EQ(a.mCooldown[1], 2.0f);
    // More elements than the field holds: the rest is ignored; a table for a single value too.
    FillRecordFromScriptTable(V::Table()
                                  .Set("range", V::Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))
                                  .Set("damageCoefficient", V::Numbers({4})),
                              &a, gabilityType);
    // Ten numbers meet eight places, so the last element holds the eighth number.
    EXPECT_EQ(a.mRange[7], 8.0f);
    EXPECT_EQ(a.mDamageCoefficient, 0.0f);
    EXPECT_EQ(a.mScalingAttribute, 0);
}

TEST(RecordFillerTest, PropertyVectorFromAnArrayOfTables)
{
    ability a = {};
    V properties = V::Table();
    // The first entry has a type word, so its text can be parsed; the second has the same name but
    // no type, so its value stays unparsed.
    properties.Append(V::Table().Set("name", V::Text("Radius")).Set("value", V::Text("0x1F")).Set("type",
                                                                                                  V::Number(0xE48967A3u)));
    properties.Append(V::Table().Set("name", V::Text("Radius")).Set("value", V::Text("4")));
    properties.Append(V::Number(3)); // not a table: an empty property
    FillRecordFromScriptTable(V::Table().Set("properties", properties), &a, gabilityType);
    uint32_t count = 0;
    cAssetProperty* list = PropertiesOf(a.mProperties, &count);
    // The entry that is no table still takes up a place, which keeps list positions equal to
    // script positions.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(list[0].mKey, 0x2e65b70fu); // "radius"
    EXPECT_EQ(list[0].mType, kPropertyTypeUInt32);
    EXPECT_NE(GetStoredValue(list[0]).mType, 0); // parsed
    EXPECT_EQ(GetStoredValue(list[1]).mType, 0); // no type word: nothing parsed
    // The lookup ignores case, and of the two entries with this key it gives the first.
    EXPECT_EQ(FindAssetProperty(list, count, "RADIUS"), &list[0]);
    // A new list replaces the old; an empty one empties the vector.
    FillRecordFromScriptTable(V::Table().Set("properties", V::Table()), &a, gabilityType);
    PropertiesOf(a.mProperties, &count);
    EXPECT_EQ(count, 0u);
    // A number in place of a list adds no elements.
    FillRecordFromScriptTable(V::Table().Set("properties", V::Number(1)), &a, gabilityType);
    PropertiesOf(a.mProperties, &count);
    EXPECT_EQ(count, 0u);
}

TEST(RecordFillerTest, NotATableFillsNothing)
{
    objective o = {};
    // Neither a value that is no table nor a null record causes a write; the objective stays
    // zeroed.
    FillRecordFromScriptTable(V::Number(3), &o, gobjectiveType);
    FillRecordFromScriptTable(V::Table().Set("handledEvents", V::Number(2)), nullptr, gobjectiveType);
    EXPECT_EQ(o.mHandledEvents, 0u);
}

} // namespace
} // namespace OV
