#include "Core/AxlKernel/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Zo::TextEncoding;
using Zo::StdC::Strlcpy16To8;
using Zo::StdC::Strlcpy8To16;
using Zo::StdC::kUntilTerminator;

struct Decoded
{
    std::u16string mText;
    int32_t mConsumed;
};

Decoded FromUtf8(const std::string& bytes, int32_t capacity = 64)
{
    std::vector<char16_t> out(static_cast<size_t>(capacity) + 1, u'#');
    int32_t produced = capacity;
    const int32_t consumed = Convert(bytes.data(), static_cast<int32_t>(bytes.size()), kEncodingUTF8, out.data(), &produced, kEncodingUTF16);
    return {std::u16string(out.data(), static_cast<size_t>(produced)), consumed};
}

std::string ToUtf8(const std::u16string& text, int32_t capacity = 64)
{
    std::vector<char> out(static_cast<size_t>(capacity) + 1, '#');
    int32_t produced = capacity;
    Convert(text.data(), static_cast<int32_t>(text.size()), kEncodingUTF16, out.data(), &produced, kEncodingUTF8);
    return std::string(out.data(), static_cast<size_t>(produced));
}

TEST(TextEncoding, Utf8DecodingVectors)
{
    struct Case { std::string bytes; std::u16string text; int32_t consumed; ptrdiff_t strict; };
    const Case cases[] = {
        {"plain", u"plain", 5, 5},
        {"\xC3\xA9", u"\u00E9", 2, 1},
        {"a\xC0\x80" "b", u"a", 1, -1},             // overlong zero: bad lead byte
        {"a\x80" "b", u"a", 1, -1},                 // lone continuation byte
        {"a\xE0\x80\x80", u"a", 1, 1},              // overlong three-byte form ends quietly
        {"\xED\xA0\x80", u"\xD800", 3, 1},          // a surrogate's three-byte form reads as its unit
        {"\xF0\x9F\x98\x80", u"\U0001F600", 4, 2},  // outside the BMP: a surrogate pair
        {"\xF4\x90\x80\x80", u"", 0, 0},            // above U+10FFFF
        {"ab\xE2\x82", u"ab", 2, -1},               // sequence cut short by the end
        {"x\xE2(\xAC", u"x", 1, -1},                // bad continuation byte
        {"\xF8\x88\x80\x80\x80", u"", 0, -1},
    };
    for (const Case& c : cases) {
        const Decoded d = FromUtf8(c.bytes);
        EXPECT_EQ(d.mText, c.text) << c.bytes;
        EXPECT_EQ(d.mConsumed, c.consumed) << c.bytes;
        EXPECT_EQ(Strlcpy8To16(nullptr, c.bytes.c_str(), 0, c.bytes.size()), c.strict) << c.bytes;
    }
}

TEST(TextEncoding, WellFormedUtf8LengthIsTheFirstSequencesOrZero)
{
    struct Case { std::string bytes; size_t length; };
    const Case cases[] = {
        {"", 0},
        {"ab", 1},
        {std::string(1, '\0'), 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xED\x9F\xBF", 3},          // U+D7FF, below the surrogates
        {"\xED\xA0\x80", 0},          // U+D800: a surrogate
        {"\xED\xBF\xBF", 0},          // U+DFFF
        {"\xEE\x80\x80", 3},          // U+E000, above them
        {"\xF0\x9F\x98\x80" "a", 4},
        {"\xF4\x8F\xBF\xBF", 4},      // U+10FFFF
        {"\xF4\x90\x80\x80", 0},      // above it
        {"\xC0\x80", 0},              // overlong forms
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\x80", 0},                  // a lone continuation byte
        {"\xE2\x82", 0},              // cut short
        {"\xE2(\xAC", 0},             // a bad continuation byte
        {"\xF8\x88\x80\x80\x80", 0},
        {"\xFF", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WellFormedUTF8Length(c.bytes.data(), c.bytes.size()), c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(WellFormedUTF8Length("\xC3\xA9", 1), 0u) << "the length bounds the sequence";
    EXPECT_EQ(WellFormedUTF8Length(nullptr, 4), 0u);
}

TEST(TextEncoding, Utf16EncodingVectors)
{
    EXPECT_EQ(ToUtf8(u"\u20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(ToUtf8(u"\u20AC", 2), "");  // does not fit whole: nothing
    EXPECT_EQ(ToUtf8(u"a\U0001F600b"), "a\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(ToUtf8(u"\U0001F600", 3), "");
    EXPECT_EQ(ToUtf8(u"x\xDC00y"), "x\xED\xB0\x80y");  // lone low surrogate keeps its three-byte form
    EXPECT_EQ(ToUtf8(u"\xD800"), "\xED\xA0\x80");
    // Round trip of every kind of unit.
    const std::u16string text = u"A\u00E9\u4E2D\U0001F600\U0010FFFF\xD800z";
    EXPECT_EQ(FromUtf8(ToUtf8(text)).mText, text);
}

TEST(TextEncoding, DecodingNeverSplitsAPairAtTheCapacity)
{
    const Decoded d = FromUtf8("a\xF0\x9F\x98\x80", 2);
    EXPECT_EQ(d.mText, u"a");
    EXPECT_EQ(d.mConsumed, 1);
}

TEST(TextEncoding, AsciiWidensAndNarrows)
{
    char16_t wide[8];
    int32_t produced = 8;
    EXPECT_EQ(Convert("abc", -1, kEncodingUTF8, wide, &produced, kEncodingUTF16), 3);
    EXPECT_EQ(std::u16string(wide, 3), u"abc");
    char narrow[8];
    produced = 8;
    EXPECT_EQ(Convert(u"ab\u00E9\U0001F600", -1, kEncodingUTF16, narrow, &produced, kEncodingASCII), 5);
    EXPECT_EQ(std::string(narrow, static_cast<size_t>(produced)), "ab  ");  // no raw low bytes
    produced = 8;
    EXPECT_EQ(Convert("d\xC3\xA9j\xC3\xA0", -1, kEncodingUTF8, narrow, &produced, kEncodingASCII), 6);
    EXPECT_EQ(std::string(narrow, static_cast<size_t>(produced)), "d j ");
}

TEST(TextEncoding, SameEncodingCopyDoesNotCutACharacter)
{
    char out[8];
    int32_t produced = 3;
    EXPECT_EQ(Convert("a\xE2\x82\xAC", 4, kEncodingUTF8, out, &produced, kEncodingSystem), 1);
    EXPECT_EQ(produced, 1);
}

TEST(TextEncoding, CodePages)
{
    // Latin-1 natively, both ways.
    char16_t wide[8];
    int32_t produced = 8;
    EXPECT_EQ(Convert("caf\xE9", 4, kCodePageLatin1, wide, &produced, kEncodingUTF16), 4);
    EXPECT_EQ(std::u16string(wide, static_cast<size_t>(produced)), u"caf\u00E9");
    char bytes[8];
    produced = 8;
    Convert(u"\u00E9\u4E2D", 2, kEncodingUTF16, bytes, &produced, kCodePageLatin1);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(produced)), "\xE9 ");
    // UTF-8 into Latin-1 goes through UTF-16.
    produced = 8;
    EXPECT_EQ(Convert("\xC3\xA9t\xC3\xA9", 5, kEncodingUTF8, bytes, &produced, kCodePageLatin1), 5);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(produced)), "\xE9t\xE9");
    // Windows-1252 through iconv: 0x80 is the euro sign.
    produced = 8;
    if (Convert("\x80" "5", 2, 1252, wide, &produced, kEncodingUTF16) == 2) {
        EXPECT_EQ(std::u16string(wide, static_cast<size_t>(produced)), u"\u20AC" u"5");
        produced = 8;
        Convert(u"\u20AC\u4E2D", 2, kEncodingUTF16, bytes, &produced, 1252);
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(produced)), "\x80 ");
    }
    // Unknown pages, two code pages, UTF-32 and a conversion in place produce nothing.
    produced = 8;
    EXPECT_EQ(Convert("\x80", 1, 99999, wide, &produced, kEncodingUTF16), 0);
    EXPECT_EQ(produced, 0);
    produced = 8;
    EXPECT_EQ(Convert("\x80", 1, 1252, bytes, &produced, kCodePageLatin1), 0);
    produced = 8;
    EXPECT_EQ(Convert(U"ab", -1, kEncodingUTF32, wide, &produced, kEncodingUTF16), 0);
    char16_t inPlace[4] = u"\u00E9";
    produced = 4;
    EXPECT_EQ(Convert(inPlace, 1, kEncodingUTF16, inPlace, &produced, kEncodingUTF8), 0);
}

TEST(TextEncoding, BufferConversionsAlwaysTerminateAndReportTruncation)
{
    char16_t wide[4];
    bool truncated = true;
    EXPECT_EQ(ConvertToUTF16(wide, 4, "abc", -1, &truncated), 3);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_FALSE(truncated);
    EXPECT_EQ(ConvertToUTF16(wide, 4, "abcd", -1, &truncated), 3);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_TRUE(truncated);
    EXPECT_EQ(ConvertToUTF16(wide, 4, "ab\x80", -1, &truncated), 2);
    EXPECT_TRUE(truncated);

    char bytes[4];
    EXPECT_EQ(ConvertToUTF8(bytes, 4, u"abc", -1, &truncated), 3);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_FALSE(truncated);
    EXPECT_EQ(ConvertToUTF8(bytes, 4, u"a\u00E9\u00E9", -1, &truncated), 3);
    EXPECT_STREQ(bytes, "a\xC3\xA9");
    EXPECT_TRUE(truncated);
    EXPECT_EQ(ConvertToUTF8(bytes, 4, u"\U0001F600", -1, &truncated), 0);  // four bytes need 5 cells
    EXPECT_STREQ(bytes, "");
    EXPECT_TRUE(truncated);
}

TEST(TextEncoding, BoundedCopiesCountTheWholeText)
{
    char bytes[4];
    // Needs 6 bytes; the sequences that fit in 3 bytes are written.
    EXPECT_EQ(Strlcpy16To8(bytes, u"a\u00E9\u20AC", sizeof bytes, kUntilTerminator), 6u);
    EXPECT_STREQ(bytes, "a\xC3\xA9");
    EXPECT_EQ(Strlcpy16To8(bytes, u"\u20ACa", sizeof bytes, kUntilTerminator), 4u);
    EXPECT_STREQ(bytes, "\xE2\x82\xAC");
    EXPECT_EQ(Strlcpy16To8(bytes, u"\u20AC\u20AC", sizeof bytes, 1), 3u);  // the source length bounds
    EXPECT_EQ(Strlcpy16To8(nullptr, u"a\U0001F600", 0, kUntilTerminator), 5u);

    char16_t wide[3];
    EXPECT_EQ(Strlcpy8To16(wide, "abcd", 3, kUntilTerminator), 4);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(Strlcpy8To16(wide, "a\xF0\x9F\x98\x80", 3, kUntilTerminator), 3);
    EXPECT_EQ(std::u16string(wide), u"a");  // the pair does not fit whole
    EXPECT_EQ(Strlcpy8To16(wide, "\xC3\xA9\x80", 3, kUntilTerminator), -1);
    EXPECT_EQ(wide[0], u'\u00E9');
    EXPECT_EQ(wide[1], 0);  // terminated also on failure
}

TEST(TextEncoding, StringConversions)
{
    std::u16string long16;
    for (int i = 0; i < 1000; ++i)
        long16 += static_cast<char16_t>(i % 3 == 0 ? 0x4E2D : (i % 3 == 1 ? 0xE9 : 'x'));
    long16 += u"\U0001F600";
    const std::string long8 = ConvertToString8FromString16(long16);
    EXPECT_EQ(long8.size(), 334u * 3 + 333u * 2 + 333u + 4);
    EXPECT_EQ(ConvertToString16FromString8(long8), long16);
    EXPECT_EQ(ConvertToString8(u"abc\u00E9", 3), "abc");
    EXPECT_EQ(ConvertToString16("h\xC3\xA9llo"), u"h\u00E9llo");
    EXPECT_EQ(ConvertToString16("ok\xFFrest"), u"ok");
    EXPECT_EQ(ConvertToString8(nullptr), "");
    std::u16string out = u"old";
    ConvertToString16(out, "new");
    EXPECT_EQ(out, u"new");
}

} // namespace
