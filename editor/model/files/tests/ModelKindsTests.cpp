/*
 * Pins the lookup tables of model kinds and model types to fixed values. Kind ids are recomputed
 * from their three-letter codes and converted to letters and back, and type ids are recomputed
 * from the names in the table, so an edited id, code or name shows as a mismatch.
 */
#include "editor/model/files/ModelKinds.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModelKinds, KindsAreTheHashesOfTheirCodesAndMapBothWaysByLetter)
{
    struct Row
    {
        const char* code;
        uint32_t id;
        char letter;
    };
    const Row rows[] = {{"crt", 0x2B978C46, 'b'}, {"cll", 0x3D97A8E4, 'a'}, {"vcl", 0x24682294, 'd'},
                        {"bld", 0x2399BE55, 'c'}, {"flr", 0x438F6347, 'f'}, {"ufo", 0x476A98C7, 'e'}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(Zo::StdC::FNV1HashString8(row.code), row.id) << row.code;
        EXPECT_TRUE(IsModelKind(row.id));
        EXPECT_EQ(ConvertToString8(GetModelKindCode(row.id)), row.code);
        EXPECT_EQ(GetModelKindLetter(row.id), row.letter);
        EXPECT_EQ(GetModelKindFromLetter(row.letter), row.id);
    }
    // Having a letter does not make an id a kind: this one answers 'I' but has no code and fails
    // IsModelKind.
    EXPECT_EQ(GetModelKindLetter(0x04F684A4), 'I');
    EXPECT_FALSE(IsModelKind(0x04F684A4));
    EXPECT_EQ(GetModelKindCode(0x04F684A4), nullptr);
    // The two directions report failure differently: 1 for an unknown id, 0xFFFFFFFF for an
    // unknown letter.
    EXPECT_EQ(GetModelKindLetter(0x12345678), 1);
    EXPECT_EQ(GetModelKindFromLetter('g'), 0xFFFFFFFFu);
}

TEST(ModelKinds, UnknownTypesAndKindIdsAreNoTypes)
{
    EXPECT_EQ(GetModelKindForModelType(0), 0u);
    // A kind id is not a model type, so it maps to 0 rather than to itself.
    EXPECT_EQ(GetModelKindForModelType(0x2B978C46), 0u);
    EXPECT_EQ(GetModelSubtypeNumber(0x2B978C46), 0);
    EXPECT_EQ(std::u16string(GetModelTypeName(0)), u"UnknownModelType");
    EXPECT_EQ(std::u16string(GetModelTypeName(0x9EA3031A)), u"AnimalCreature");
    EXPECT_EQ(GetModelKindForModelType(0x7D433FAD), 0x24682294u);
    EXPECT_EQ(GetModelSubtypeNumber(0x1A4E0708), 7);
    EXPECT_EQ(GetModelSubtypeNumber(0x37148141), 3);
}

TEST(ModelKinds, BuildingSubtypesSkipOneAndSix)
{
    int32_t count = 0;
    const ModelTypeInfo* table = GetModelTypeTable(count);
    std::vector<int32_t> subtypes;
    for (int32_t i = 0; i < count; ++i)
        if (table[i].mKind == 0x2399BE55)
            subtypes.push_back(table[i].mSubtype);
    // The comparison also fixes the order in which the table lists these subtypes.
    EXPECT_EQ(subtypes, (std::vector<int32_t>{2, 3, 4, 5, 7}));
}

TEST(ModelKinds, HashedIdsAreTheLowerCaseHashesOfTheirNames)
{
    // The ids the table marks as fixed values rather than name hashes.
    const uint32_t fixed[] = {0x9EA3031A, 0x47C10953, 0xBCD73E89, 0xB8669EC9, 0x37148141, 0x98E03C0D};
    int32_t count = 0;
    const ModelTypeInfo* table = GetModelTypeTable(count);
    // Adding or removing a table row means changing this count too.
    EXPECT_EQ(count, 28);
    for (int32_t i = 0; i < count; ++i)
    {
        if (std::find(std::begin(fixed), std::end(fixed), table[i].mId) != std::end(fixed))
            continue;
        // The hash ignores case, so the names can keep their capitals in the table.
        EXPECT_EQ(Zo::StdC::FNV1HashString8NoCase(ConvertToString8(table[i].mName).c_str()), table[i].mId)
            << ConvertToString8(table[i].mName);
    }
}

} // namespace
