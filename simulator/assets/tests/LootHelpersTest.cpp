// Loot and attribute helpers: rarity colours, percent display, short codes, sums over value
// blocks with the kept base stats, rarity distributions, halving, and the marker value parser
// (char fields keep count - 1 characters and the terminator; asset fields stay unchanged).

#include "simulator/assets/LootHelpers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/tables/LootParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace OV {
namespace {

// Calls the helpers directly on small hand-built inputs and compares the results with literal
// values; no state passes between the tests. Value blocks are flat float arrays: a header of three
// floats, then the attributes, so attribute i of a totals block sits at 3 + i and set s of a
// source block starts at 3 + 136 * s. The parser tests name the target type by a hash that ignores
// case.
uint32_t Type(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

TEST(LootHelpersTest, RarityColours)
{
    const struct
    {
        uint32_t rarity;
        bool white;
        uint32_t colour;
    } cases[] = {{0, false, 0xFFFFFF}, {1, false, 0x3BE50D}, {3, false, 0x950EE0}, {6, false, 0xA85421},
                 {7, false, 0xFFFFFF}, {3, true, 0xFFFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(GetLootRarityColor(c.rarity, c.white), c.colour) << c.rarity;
}

TEST(LootHelpersTest, PercentAttributesShowAHundredth)
{
    std::vector<float> set(3 + 112, 0.0f);
    set[3 + 22] = 50.0f;
    set[3 + 25] = 50.0f;
    EXPECT_FLOAT_EQ(GetAttributeDisplayValue(22, set.data(), true), 0.5f);
    EXPECT_FLOAT_EQ(GetAttributeDisplayValue(22, set.data(), false), 50.0f);
    // Attribute 25 also holds 50 and is asked for as a percentage, yet comes back undivided
    // because it is not a percent attribute.
    EXPECT_FLOAT_EQ(GetAttributeDisplayValue(25, set.data(), true), 50.0f);
    // Both lists hold neighbours at the range edges: 21 and 36 are out, 22 and 37 are in. 112 is
    // one past the last attribute and must answer false.
    for (uint32_t a : {21u, 25u, 36u, 49u, 112u, 200u})
        EXPECT_FALSE(IsPercentAttribute(a)) << a;
    for (uint32_t a : {22u, 37u, 48u, 53u, 69u, 96u, 111u})
        EXPECT_TRUE(IsPercentAttribute(a)) << a;
}

TEST(LootHelpersTest, ShortCodes)
{
    EXPECT_STREQ(GetAttributeAbbreviation(4), "HLTH");
    EXPECT_STREQ(GetAttributeAbbreviation(111), "XP");
    EXPECT_STREQ(GetAttributeAbbreviation(77), "ITERROR");
    // An attribute without a code gives a null pointer, not an empty text, so callers have to test
    // the result.
    EXPECT_EQ(GetAttributeAbbreviation(3), nullptr);
    EXPECT_EQ(GetAttributeAbbreviation(110), nullptr);
}

TEST(LootHelpersTest, AddingSetsLeavesTheThirteenBaseTotals)
{
    std::vector<float> block(3 + 4 * 136, 1.0f);
    std::vector<float> totals(3 + 112, 0.0f);
    AddAttributeSets(totals.data(), block.data(), false);
    EXPECT_EQ(totals[3 + 3], 0.0f);
    AddAttributeSets(totals.data(), block.data(), true);
    const std::vector<uint32_t> kept = {0, 1, 2, 4, 5, 7, 9, 10, 102, 103, 104, 105, 108};
    for (uint32_t i = 0; i < 112; ++i) {
        const bool isKept = std::find(kept.begin(), kept.end(), i) != kept.end();
        // Four sets of ones add up to 4; the kept attributes stay at their initial 0 although the
        // block holds ones for them too.
        EXPECT_EQ(totals[3 + i], isKept ? 0.0f : 4.0f) << i;
    }
    EXPECT_EQ(totals[0], 0.0f) << "the header stays";
}

TEST(LootHelpersTest, CountsTotalsAboveZeroOverTheFirstThreeSets)
{
    std::vector<float> block(3 + 4 * 136, 0.0f);
    block[3 + 5] = 1.0f;                 // set 0
    block[3 + 136 + 6] = 2.0f;           // set 1
    block[3 + 2 * 136 + 6] = -3.0f;      // set 2: 6 sums to -1
    block[3 + 3 * 136 + 7] = 9.0f;       // set 3 does not count
    block[3 + 2 * 136 + 111] = 0.5f;
    // Attributes 5 (1) and 111 (0.5) count; 6 totals 2 - 3 = -1 and 7 has a value only in the
    // fourth set.
    EXPECT_EQ(CountPositiveAttributeTotals(block.data()), 2u);
}

TEST(LootHelpersTest, RarityDistributions)
{
    LootPreferences p{};
    p.mBasic_SuffixDist = 1;
    p.mBasic_StandardDist = 2;
    p.mRare_SuffixDist = 3;
    p.mRare_Prefix1Dist = 4;
    p.mRare_Prefix2Dist = 5;
    p.mRare_StandardDist = 6;
    // The nines show that all four entries are written, the zero prefix shares of the basic
    // distribution included.
    float out[4] = {9, 9, 9, 9};
    GetRarityDistribution(p, 0, out);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 0, 0, 2}));
    GetRarityDistribution(p, 5, out);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{3, 4, 5, 6}));
    GetRarityDistribution(p, 7, out);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{3, 4, 5, 6}));
}

TEST(LootHelpersTest, HalfRoundedTiesToEven)
{
    // 2.5 goes down to 2 and 3.5 up to 4, the even neighbour each time; -2.5 gives -2.
    const int32_t cases[][2] = {{5, 2}, {7, 4}, {3, 2}, {1, 0}, {-5, -2}, {10, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(HalfRounded(c[0]), c[1]) << c[0];
}

TEST(LootHelpersTest, MarkerCharTextsKeepCountMinusOneCharacters)
{
    // The four bytes behind the eight-byte field are guards against an overrun.
    char field[8 + 4];
    std::memset(field, 'x', sizeof field);
    ParseMarkerValueText(field, "abcdefghijkl", Type("char"), nullptr, 0, 8);
    EXPECT_STREQ(field, "abcdefg");
    EXPECT_EQ(field[8], 'x') << "nothing written past the field";
}

TEST(LootHelpersTest, MarkerValuesOfOtherTypes)
{
    const EnumPair enums[] = {{3, "Maya Camera"}, {5, "Other"}};
    // Starting at 9 shows that an unknown enum name writes 0 instead of leaving the value alone.
    int32_t value = 9;
    ParseMarkerValueText(&value, "maya camera", Type("enum"), enums, 2, 0);
    EXPECT_EQ(value, 3);
    ParseMarkerValueText(&value, "unknown", Type("enum"), enums, 2, 0);
    EXPECT_EQ(value, 0);
    uint32_t asset = 0x1234;
    ParseMarkerValueText(&asset, "Door.Noun", Type("asset"), nullptr, 0, 0);
    EXPECT_EQ(asset, 0x1234u);
    uint32_t word = 0;
    ParseMarkerValueText(&word, "0x1F", Type("uint32_t"), nullptr, 0, 0);
    EXPECT_EQ(word, 31u);
}

} // namespace
} // namespace OV
