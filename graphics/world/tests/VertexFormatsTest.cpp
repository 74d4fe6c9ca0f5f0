/*
 * Checks how a short text such as V3FN3FT2F becomes a vertex declaration, and how a cache shares
 * declarations between callers who ask with the same text. Declarations come from two sources with
 * different owners: those made through Parse belong to the fixture, while those from
 * GetVertexDeclaration stay with the cache. Both live in state outside a single test, so the
 * fixture destroys its own, empties the cache and then lets the base class tear down. Each test
 * therefore starts with an empty cache and can check exact cache sizes.
 */
#include "GraphicsWorldFixture.h"

#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

#include <string>
#include <vector>

using tz::graphics::VertexDeclaration;

namespace {

class VertexFormatsTest : public GraphicsWorldFixture
{
protected:
    void TearDown() override
    {
        for (VertexDeclaration* d : mOwned)
            DestroyVertexDeclaration(d);
        ClearVertexDeclarationCache();
        GraphicsWorldFixture::TearDown();
    }
    // A refused text gives null and is not recorded, so tests can pass bad texts freely and mOwned
    // holds real declarations alone. Callers must not destroy the result themselves, because
    // TearDown does.
    VertexDeclaration* Parse(const std::string& text)
    {
        VertexDeclaration* d = ParseVertexFormat(text.c_str());
        if (d)
            mOwned.push_back(d);
        return d;
    }
    std::vector<VertexDeclaration*> mOwned;
};

struct Element
{
    uint16_t stream;
    uint8_t type;
    // Compared with the parsed element's kind, not with its field named usage. The two differ: a
    // first T2F has kind 6 while its usage is 5.
    int32_t usage;
};

TEST_F(VertexFormatsTest, TokensGiveStreamsTypesAndUsages)
{
    struct Case
    {
        const char* text;
        std::vector<Element> elements;
    };
    // T0X yields no element but uses up a texture slot, so in the first row the T2F after it gets
    // 7 instead of 6. A trailing N3 without a type letter is dropped, and STR moves the elements
    // after it to stream 1. The type letter may be lower case, as in B3f.
    const Case cases[] = {
        {"V3FT0XT2F", {{0, 2, 0}, {0, 1, 7}}},
        {"C4BL4B", {{0, 4, 3}, {0, 8, 5}}},
        {"V3FN3", {{0, 2, 0}}},
        {"W4BI4B", {{0, 8, 15}, {0, 5, 14}}},
        {"G4B", {{0, 5, 19}}},
        {"T2H", {{0, 15, 6}}},
        {"T4S", {{0, 7, 6}}},
        {"P1FB3f", {{0, 0, 16}, {0, 2, 20}}},
        {"V3FN4BG4BT2FI4BW4B", {{0, 2, 0}, {0, 5, 2}, {0, 5, 19}, {0, 1, 6}, {0, 5, 14}, {0, 8, 15}}},
        {"V2FSTRW4BI4BL4BL4BT4FT4FT4FT4FT4FT4FT4F",
         {{0, 1, 0}, {1, 8, 15}, {1, 5, 14}, {1, 8, 3}, {1, 8, 5}, {1, 3, 6}, {1, 3, 7}, {1, 3, 8}, {1, 3, 9},
          {1, 3, 10}, {1, 3, 11}, {1, 3, 12}}},
        {"V2HSTRT3FT3FT3FT3FT3FC4B", {{0, 15, 0}, {1, 2, 6}, {1, 2, 7}, {1, 2, 8}, {1, 2, 9}, {1, 2, 10}, {1, 4, 3}}},
        {"V3FN3FG3FT2FI4SW4F", {{0, 2, 0}, {0, 2, 2}, {0, 2, 19}, {0, 1, 6}, {0, 7, 14}, {0, 3, 15}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        VertexDeclaration* d = Parse(c.text);
        ASSERT_NE(d, nullptr);
        // A wrong count ends the test here, before the loop could index past the parsed elements.
        ASSERT_EQ(d->count, c.elements.size());
        for (size_t i = 0; i < c.elements.size(); ++i)
        {
            const auto& e = d->Elements()[i];
            EXPECT_EQ(e.stream, c.elements[i].stream) << i;
            EXPECT_EQ(e.type, c.elements[i].type) << i;
            EXPECT_EQ(e.kind, c.elements[i].usage) << i;
        }
        EXPECT_EQ(d->flags & tz::graphics::kDeclarationRebuild, 0);
    }
}

TEST_F(VertexFormatsTest, OffsetsAndStrideFollowTheElementSizes)
{
    VertexDeclaration* d = Parse("V3FN3FC4BT2F");
    ASSERT_NE(d, nullptr);
    // Room for the largest declaration the parser accepts, which the next test shows to be 14
    // elements.
    uint8_t offsets[14] = {};
    ASSERT_EQ(GetVertexElementOffsets(d, offsets), 4u);
    // Each offset is the sum of the sizes before it: 12 bytes for V3F, 12 for N3F and 4 for C4B
    // give 0, 12, 24 and 28. The 8 bytes of T2F bring the stride to 36.
    EXPECT_EQ(std::vector<uint8_t>(offsets, offsets + 4), (std::vector<uint8_t>{0, 12, 24, 28}));
    EXPECT_EQ(d->stride, 36);
    EXPECT_EQ(d->Elements()[3].usage, 5); // texture coordinate
    EXPECT_EQ(GetVertexElementOffsets(nullptr, offsets), 0u);
}

TEST_F(VertexFormatsTest, TextsBeyondTheTablesOrLimitsAreRefused)
{
    // Nine single elements and five texture coordinates make exactly 14; one more T2F in the list
    // below makes 15 and is refused.
    const std::string fourteen = "V3FN3FC4BL4BI4BW4BP1FG3FB3FT2FT2FT2FT2FT2F";
    ASSERT_NE(Parse(fourteen), nullptr);
    // Eight texture slots but seven elements, since T0X fills a slot without an element. The last
    // element is thus number 6 and its kind is 6 + 7 = 13. A ninth slot is refused although the
    // element count would still be within 14.
    const std::string eightTextures = "T2FT2FT2FT2FT0XT2FT2FT2F";
    ASSERT_NE(Parse(eightTextures), nullptr);
    EXPECT_EQ(Parse(eightTextures)->Elements()[6].kind, 13);
    // Besides the two limits, this covers unknown letters and sizes, a lower-case str, and texts
    // that would leave no element at all, such as STR or V3 alone.
    for (const std::string& text :
         {fourteen + "T2F", eightTextures + "T2F", std::string("T0XT0XT0XT0XT0XT0XT0XT0XT2F"), std::string("X3F"),
          std::string("V3Q"), std::string("V5F"), std::string("V3Fstr"), std::string("STR"), std::string("V3"),
          std::string("")})
    {
        EXPECT_EQ(Parse(text), nullptr) << text;
    }
    EXPECT_EQ(ParseVertexFormat(nullptr), nullptr);
}

TEST_F(VertexFormatsTest, CacheSharesOneDeclarationPerUpperCasedText)
{
    // The lower-case request comes first, so the match that follows shows that the key is the
    // upper-cased text. Failed requests add no entry, hence the size is still 1 after the three
    // nulls.
    VertexDeclaration* lower = GetVertexDeclaration("v3fn3ft2f");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(GetVertexDeclaration("V3FN3FT2F"), lower);
    EXPECT_EQ(GetVertexDeclarationCacheSize(), 1u);
    EXPECT_EQ(GetVertexDeclaration(""), nullptr);
    EXPECT_EQ(GetVertexDeclaration(nullptr), nullptr);
    EXPECT_EQ(GetVertexDeclaration("X1F"), nullptr);
    EXPECT_EQ(GetVertexDeclarationCacheSize(), 1u);

    // Parse bypasses the cache and makes a separate object. Equality therefore compares contents,
    // and the search by contents leads from this object back to the cached one.
    VertexDeclaration* own = Parse("V3FN3FT2F");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, lower);
    EXPECT_TRUE(VertexDeclarationsEqual(own, lower));
    EXPECT_EQ(FindEquivalentVertexDeclaration(own), lower);
    VertexDeclaration* other = Parse("V3FN3F");
    EXPECT_FALSE(VertexDeclarationsEqual(own, other));
    // This one was parsed but not put in the cache, so the search has nothing to find.
    EXPECT_EQ(FindEquivalentVertexDeclaration(other), nullptr);
    EXPECT_FALSE(VertexDeclarationsEqual(own, nullptr));
    EXPECT_TRUE(VertexDeclarationsEqual(nullptr, nullptr));

    ClearVertexDeclarationCache();
    EXPECT_EQ(GetVertexDeclarationCacheSize(), 0u);
}

// The order matters: the two formats that must publish nothing run before V3FN4B, whose value
// would otherwise still be there and hide a wrong result.
TEST_F(VertexFormatsTest, ByteNormalsSelectPackedNormalMode)
{
    SelectPackedNormalMode(Parse("V3FN3F"));
    EXPECT_EQ(GetShaderData(kShaderDataIDPackedNormals), nullptr);
    SelectPackedNormalMode(Parse("V3FT2F"));
    EXPECT_EQ(GetShaderData(kShaderDataIDPackedNormals), nullptr);
    SelectPackedNormalMode(Parse("V3FN4B"));
    const void* value = GetShaderData(kShaderDataIDPackedNormals);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*static_cast<const uint32_t*>(value), 1u);
}

} // namespace
