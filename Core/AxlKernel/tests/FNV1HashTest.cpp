/*
 * Pins a 32-bit FNV-1 hash over raw bytes, 8-bit strings and 16-bit strings to fixed numbers, so
 * that a change in any stored or compared hash is noticed. The variants share one scheme: start
 * from an initial value, then multiply and exclusive-or for each character, optionally folding its
 * case first. The tests lean on this to compare the variants with one another and to continue a
 * hash from an earlier result.
 */
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Zo::StdC;

// Published 32-bit FNV-1 values (hash from the offset basis, bytes as they are).
struct Vector
{
    const char* text;
    uint32_t hash;
};
// The empty string gives the offset basis itself, since no step is run. For "a" the basis times
// the prime is 0x050C5D1F, and the exclusive-or with 0x61 gives 0x050C5D7E.
constexpr Vector kVectors[] = {
    {"", 0x811C9DC5u},
    {"a", 0x050C5D7Eu},
    {"b", 0x050C5D7Du},
    {"foobar", 0x31F0B262u},
};

TEST(FNV1Hash, KnownVectorsOverBytesAndStrings)
{
    for (const Vector& v : kVectors)
    {
        SCOPED_TRACE(v.text);
        EXPECT_EQ(FNV1Hash(v.text, std::strlen(v.text)), v.hash);
        EXPECT_EQ(FNV1HashString8(v.text, kFNV1OffsetBasis, kFNV1CaseAsIs), v.hash);
    }
}

TEST(FNV1Hash, InitialValueContinuesAHash)
{
    const uint32_t foo = FNV1Hash("foo", 3);
    // Passing the hash of "foo" as the initial value and adding "bar" gives the hash of "foobar",
    // so a long input can be hashed in pieces.
    EXPECT_EQ(FNV1Hash("bar", 3, foo), 0x31F0B262u);
    EXPECT_EQ(FNV1HashString8("bar", foo, kFNV1CaseAsIs), 0x31F0B262u);
}

TEST(FNV1Hash, BytesAreTakenUnsignedAndEmbeddedZerosCount)
{
    const unsigned char high[] = {0x80};
    // 0x050C5D1F combined with 0x80 changes only the low byte, giving 0x9F. A signed byte would
    // have changed the upper 24 bits as well.
    EXPECT_EQ(FNV1Hash(high, 1), 0x050C5D9Fu);
    const char withZero[] = {'a', 0, 'b'};
    // A zero byte leaves the exclusive-or unchanged but still costs a multiplication, so it
    // counts.
    EXPECT_NE(FNV1Hash(withZero, 3), FNV1Hash("ab", 2));
}

TEST(FNV1Hash, NoCaseFoldsAsciiLetters)
{
    EXPECT_EQ(FNV1HashString8NoCase(""), 0x811C9DC5u);
    EXPECT_EQ(FNV1HashString8NoCase("a"), 0x050C5D7Eu);
    EXPECT_EQ(FNV1HashString8NoCase("A"), 0x050C5D7Eu);
    // Folding goes to lower case: the mixed spelling gives the known value of "foobar", not that
    // of the upper-case word.
    EXPECT_EQ(FNV1HashString8NoCase("FooBAR"), 0x31F0B262u);
    EXPECT_EQ(FNV1HashString8("fOObar", kFNV1OffsetBasis, kFNV1CaseUpper),
              FNV1HashString8("FOOBAR", kFNV1OffsetBasis, kFNV1CaseAsIs));
}

TEST(FNV1Hash, FoldedModesSignExtendHighBytes)
{
    struct Case
    {
        const char* text;
        int mode;
        uint32_t hash;
    };
    // The expected numbers fix the sign extension as part of the result; hashing these bytes as
    // unsigned in the folded modes would change them. For 0xFF, 0xFFFFFFFF combined with
    // 0x050C5D1F gives 0xFAF3A2E0.
    const Case cases[] = {
        {"\x80", kFNV1CaseAsIs, 0x050C5D9Fu},
        {"\x80", kFNV1CaseLower, 0xFAF3A29Fu}, // 0xFFFFFF80 enters the exclusive-or
        {"\x80", kFNV1CaseUpper, 0xFAF3A29Fu},
        {"\xFF", kFNV1CaseLower, 0xFAF3A2E0u},
        {"NAME\xE9", kFNV1CaseLower, 0x33D09EF5u},
        {"name\xE9", kFNV1CaseUpper, 0x4A168BF5u},
        {"Name\xE9", 3, 0x811C9DC5u},  // unknown modes leave the initial value
        {"Name\xE9", -1, 0x811C9DC5u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " text " << c.text);
        EXPECT_EQ(FNV1HashString8(c.text, kFNV1OffsetBasis, c.mode), c.hash);
    }
    // Lower-case ASCII hashes alike in modes 0 and 1; a high byte makes them differ.
    EXPECT_EQ(FNV1HashString8("name", kFNV1OffsetBasis, 0), FNV1HashString8("name", kFNV1OffsetBasis, 1));
    EXPECT_NE(FNV1HashString8("name\xE9", kFNV1OffsetBasis, 0), FNV1HashString8("name\xE9", kFNV1OffsetBasis, 1));
}

TEST(FNV1Hash, NullInputLeavesInitialValue)
{
    // The null check comes before the length counts: 16 bytes are announced, none are read, and
    // the initial value comes back.
    EXPECT_EQ(FNV1Hash(nullptr, 16, 7u), 7u);
    EXPECT_EQ(FNV1HashString8(nullptr, 7u, kFNV1CaseLower), 7u);
    EXPECT_EQ(FNV1HashString16(nullptr, 7u, kFNV1CaseLower), 7u);
    EXPECT_EQ(FNV1HashString8NoCase(nullptr), kFNV1OffsetBasis);
}

TEST(FNV1Hash, String16FoldsOnlyCharactersBelow256)
{
    // Each 16-bit character enters as one unit, so ASCII text hashes the same in both widths.
    EXPECT_EQ(FNV1HashString16(u"foobar", kFNV1OffsetBasis, kFNV1CaseAsIs), 0x31F0B262u);
    EXPECT_EQ(FNV1HashString16(u"FooBar", kFNV1OffsetBasis, kFNV1CaseLower), 0x31F0B262u);
    EXPECT_EQ(FNV1HashString16(u"A", kFNV1OffsetBasis, kFNV1CaseLower), 0x050C5D7Eu);
    // 16-bit characters are unsigned: 0x80 is not sign-extended even when folded.
    EXPECT_EQ(FNV1HashString16(u"\u0080", kFNV1OffsetBasis, kFNV1CaseLower), 0x050C5D9Fu);
    // Above 255 nothing folds, even where Unicode has a case pair (U+0100/U+0101).
    EXPECT_EQ(FNV1HashString16(u"\u0100", kFNV1OffsetBasis, kFNV1CaseLower),
              FNV1HashString16(u"\u0100", kFNV1OffsetBasis, kFNV1CaseAsIs));
    EXPECT_NE(FNV1HashString16(u"\u0100", kFNV1OffsetBasis, kFNV1CaseLower),
              FNV1HashString16(u"\u0101", kFNV1OffsetBasis, kFNV1CaseLower));
    // U+00C0 lies within the table's range, but the table maps it to itself because only ASCII
    // letters change.
    EXPECT_EQ(FNV1HashString16(u"\u00C0", kFNV1OffsetBasis, kFNV1CaseLower),
              FNV1HashString16(u"\u00C0", kFNV1OffsetBasis, kFNV1CaseAsIs));
    EXPECT_EQ(FNV1HashString16(u"A", 5u, 9), 5u);
}

TEST(FNV1Hash, CaseMapsChangeOnlyAsciiLetters)
{
    int lowerChanged = 0, upperChanged = 0;
    for (int i = 0; i < 256; ++i)
    {
        if (kLowerCaseMap[size_t(i)] != i)
        {
            ++lowerChanged;
            EXPECT_TRUE(i >= 'A' && i <= 'Z') << i;
            EXPECT_EQ(kLowerCaseMap[size_t(i)], i + 32);
        }
        if (kUpperCaseMap[size_t(i)] != i)
        {
            ++upperChanged;
            EXPECT_TRUE(i >= 'a' && i <= 'z') << i;
            EXPECT_EQ(kUpperCaseMap[size_t(i)], i - 32);
        }
    }
    // Together with the range checks above, a count of 26 proves that every letter is mapped and
    // not just that nothing else is.
    EXPECT_EQ(lowerChanged, 26);
    EXPECT_EQ(upperChanged, 26);
}

} // namespace
