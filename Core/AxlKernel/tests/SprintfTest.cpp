#include "Core/AxlKernel/text/Sprintf.h"

#include "Core/AxlKernel/text/PrintfCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using namespace Zo::StdC;

// Formats into a large buffer and checks that the result is the text's length.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char buffer[4096];
    std::memset(buffer, '#', sizeof buffer);
    const int n = Snprintf(buffer, sizeof buffer, format, args...);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer))) << format;
    return buffer;
}

template <typename... Args>
std::u16string Format16(const char16_t* format, Args... args)
{
    char16_t buffer[4096];
    const int n = Snprintf16(buffer, 4096, format, args...);
    const std::u16string text(buffer);
    EXPECT_EQ(n, static_cast<int>(text.size()));
    return text;
}

TEST(Sprintf, IntegerWidthsFlagsAndPrecisions)
{
    EXPECT_EQ(Format("%-6d|", 42), "42    |");
    EXPECT_EQ(Format("%06d", -42), "-00042");
    EXPECT_EQ(Format("%06d", 42), "000042");
    EXPECT_EQ(Format("%-06d|", 42), "42    |");
    EXPECT_EQ(Format("%0-6d|", 42), "42    |");
    EXPECT_EQ(Format("%+d", 5), "+5");
    EXPECT_EQ(Format("% d", 5), " 5");
    EXPECT_EQ(Format("%+ d", 5), "+5");
    EXPECT_EQ(Format("%.3d", 7), "007");
    EXPECT_EQ(Format("%06.3d", 7), "   007");  // a precision cancels zero fill
    EXPECT_EQ(Format("%.0d", 0), "");
    EXPECT_EQ(Format("%*d|%-*d|", 4, 1, 3, 2), "   1|2  |");
    EXPECT_EQ(Format("%*d|", -4, 1), "1   |");
    EXPECT_EQ(Format("%.*d", -3, 5), "5");
    EXPECT_EQ(Format("%d", std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(Format("%u", 0xFFFFFFFFu), "4294967295");
    EXPECT_EQ(Format("%hd %hu %hhd %hhu", 0x18000, 0x18000, 0x1FF, 0x1FF), "-32768 32768 -1 255");
    EXPECT_EQ(Format("%I16d %I8u", 0x18000, 0x1FF), "-32768 255");
}

TEST(Sprintf, HexOctalBinaryAndPointers)
{
    EXPECT_EQ(Format("%#x", 255), "0xff");
    EXPECT_EQ(Format("%#x", 0), "0x0");
    EXPECT_EQ(Format("%#X", 0xABCu), "0XABC");
    EXPECT_EQ(Format("%#o", 8), "010");
    EXPECT_EQ(Format("%#o", 0), "0");
    EXPECT_EQ(Format("%b", 5), "101");
    EXPECT_EQ(Format("%#b", 5), "0b101");
    EXPECT_EQ(Format("%#010x", 255), "0x000000ff");
    EXPECT_EQ(Format("%08X", 0xBEEFu), "0000BEEF");
    EXPECT_EQ(Format("%p", reinterpret_cast<void*>(0x1A2B)), "1a2b");
    EXPECT_EQ(Format("%p", reinterpret_cast<void*>(0x123456789ABCDEF0ull)), "123456789abcdef0");
}

TEST(Sprintf, SixtyFourBitPrefixesReadTheirTypes)
{
    const long long big = -1234567890123456789LL;
    EXPECT_EQ(Format("%lld %I64d %ld", big, big, static_cast<long>(big)),
              "-1234567890123456789 -1234567890123456789 -1234567890123456789");
    EXPECT_EQ(Format("%zu %td %jd", static_cast<size_t>(1) << 40, static_cast<ptrdiff_t>(-5), static_cast<intmax_t>(7)),
              "1099511627776 -5 7");
    EXPECT_EQ(Format("%llx|%d", 0xFFFFFFFFFFull, 9), "ffffffffff|9");  // the next argument stays aligned
    const unsigned __int128 huge = static_cast<unsigned __int128>(1) << 100;
    EXPECT_EQ(Format("%I128u", huge), "1267650600228229401496703205376");
    EXPECT_EQ(Format("%I128d", -static_cast<__int128>(5)), "-5");
}

TEST(Sprintf, Floats)
{
    struct Case { const char* format; double value; const char* text; };
    const Case cases[] = {
        {"%5.2f", 3.14159, " 3.14"},
        {"%f", 1.0 / 3, "0.333333"},
        {"%.0f", 2.5, "2"},
        {"%#.0f", 2.0, "2."},
        {"%08.3f", -3.14159, "-003.142"},
        {"%+.1f", 0.25, "+0.2"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1e-05"},
        {"%g", 1.5, "1.5"},
        {"%#g", 1.5, "1.500000"},
        {"%g", 100000.0, "100000"},
        {"%g", 0.0, "0"},
        {"%G", 1234567.0, "1.234567E+06"},
        {"%.3g", 1234.0, "1.234e+03"},
        {"%.0g", 20.0, "2e+01"},
        {"%e", 0.0, "0.000000e+00"},
        {"%e", 123.456, "1.234560e+02"},
        {"%.2E", -0.000123, "-1.23E-04"},
        {"%e", 1e300, "1.000000e+300"},
        {"%f", NAN, "nan"},
        {"%E", -INFINITY, "-INF"},
        {"%F", INFINITY, "INF"},
        {"%06f", INFINITY, "   inf"},
        {"%-6e|", NAN, "nan   |"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.value), c.text) << c.format;
    EXPECT_EQ(Format("%Lf", 2.5L), "2.500000");
    EXPECT_EQ(Format("%.1f", 1e300).size(), 303u);
}

TEST(Sprintf, CharactersAndTexts)
{
    EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(Format("%ls", static_cast<const char16_t*>(nullptr)), "(null)");
    EXPECT_EQ(Format("%.3s", "abcdef"), "abc");
    EXPECT_EQ(Format("%.2s|%.3s", "a\xC3\xA9", "a\xC3\xA9"), "a|a\xC3\xA9");  // no split sequence
    EXPECT_EQ(Format("%5s|%-5s|", "ab", "cd"), "   ab|cd   |");
    EXPECT_EQ(Format("%05s", "ab"), "   ab");  // no zero fill for text
    EXPECT_EQ(Format("%ls", u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(Format("%S", u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Format("%.1ls", u"\U0001F600x"), "");  // the precision does not split a pair
    EXPECT_EQ(Format("%4ls|", u"\u00E9"), "  \xC3\xA9|");
    EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(Format("%lc", 0xE9), "\xC3\xA9");
    EXPECT_EQ(Format("%3c", 'x'), "  x");
}

TEST(Sprintf, LongWideTextIsNotCutByTheWorkBuffer)
{
    std::u16string text(2000, u'\u00E9');
    const std::string out = Format("[%ls]", text.c_str());
    EXPECT_EQ(out.size(), 4002u);
    EXPECT_EQ(out.back(), ']');
}

TEST(Sprintf, InvalidConversionsAreCopied)
{
    EXPECT_EQ(Format("%5%"), "    %");
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("%I7d", 3), "%I7d");
    EXPECT_EQ(Format("%y|%d", 4), "%y|4");
    // Over-limit width: copied, and its argument consumed so the next one is read correctly.
    EXPECT_EQ(Format("%1025d|%d", 1, 2), "%1025d|2");
    EXPECT_EQ(Format("%.1025f|%d", 1.0, 2), "%.1025f|2");
    EXPECT_EQ(Format("%*d|%d", 2000, 1, 2), "%*d|2");
    EXPECT_EQ(Format("%1024d", 1).size(), 1024u);
    EXPECT_EQ(Format("abc%"), "abc%");
    EXPECT_EQ(Format(""), "");
}

TEST(Sprintf, PercentNWritesNothing)
{
    int target = 12345;
    EXPECT_EQ(Format("ab%ncd%d", &target, 7), "abcd7");
    EXPECT_EQ(target, 12345);
}

TEST(Sprintf, BoundedFormsTruncateWholeAndReturnTheFullLength)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Snprintf(buffer, 4, "%s", "abcdef"), 6);
    EXPECT_STREQ(buffer, "abc");
    // "ab" then a two-byte character that would straddle the limit: left out whole.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Snprintf(buffer, 4, "ab%s", "\xC3\xA9"), 4);
    EXPECT_STREQ(buffer, "ab");
    // A character that exactly fills the last cell before the terminator's is kept.
    EXPECT_EQ(Snprintf(buffer, 4, "a\xC3\xA9" "b"), 4);
    EXPECT_STREQ(buffer, "a\xC3\xA9");
    // Once cut, nothing later is appended behind the gap.
    EXPECT_EQ(Snprintf(buffer, 4, "ab\xE2\x82\xAC" "c"), 6);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(Snprintf(buffer, 4, "a\xF0\x9F\x98\x80"), 5);
    EXPECT_STREQ(buffer, "a");
    // Null buffer or size 0: nothing written, length still returned.
    EXPECT_EQ(Snprintf(nullptr, 0, "%d-%s", 12, "xy"), 5);
    buffer[0] = '#';
    EXPECT_EQ(Snprintf(buffer, 0, "%d", 12), 2);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(Snprintf(buffer, 1, "%d", 12), 2);
    EXPECT_STREQ(buffer, "");

    char16_t wide[4];
    EXPECT_EQ(Snprintf16(wide, 4, u"%s", u"abcdef"), 6);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_EQ(Snprintf16(wide, 4, u"ab\U0001F600"), 4);
    EXPECT_EQ(std::u16string(wide), u"ab");  // the pair is not split
}

TEST(Sprintf, UnboundedForms)
{
    char buffer[64];
    EXPECT_EQ(Sprintf(buffer, "%s=%d", "x", 10), 4);
    EXPECT_STREQ(buffer, "x=10");
    char16_t wide[64];
    EXPECT_EQ(Sprintf16(wide, u"%s=%d", u"y", 11), 4);
    EXPECT_EQ(std::u16string(wide), u"y=11");
    EXPECT_EQ(Sprintf(wide, u"%x", 255u), 2);
    EXPECT_EQ(std::u16string(wide), u"ff");
}

TEST(Sprintf, SixteenBitCore)
{
    EXPECT_EQ(Format16(u"%s|%S|%hs|%ls", u"w\u4E2D", "n\xC3\xA9", "h", u"l"), u"w\u4E2D|n\u00E9|h|l");
    EXPECT_EQ(Format16(u"%S", "\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(Format16(u"%.1s", u"\U0001F600"), u"");
    EXPECT_EQ(Format16(u"%.2S", "a\xC3\xA9"), u"a");  // the precision counts bytes, never splits one
    EXPECT_EQ(Format16(u"[%S]", "bad\x80"), u"[%S]");  // malformed UTF-8 makes the field invalid
    EXPECT_EQ(Format16(u"%c%C", 0x4E2D, 0xE9), u"\u4E2D\u00E9");
    EXPECT_EQ(Format16(u"%5.1f|%-4d|%#x", 2.25, 7, 255), u"  2.2|7   |0xff");
    EXPECT_EQ(Format16(u"%S", static_cast<const char*>(nullptr)), u"(null)");
    std::string longText(3000, 'a');
    longText += "\xC3\xA9";
    EXPECT_EQ(Format16(u"%S", longText.c_str()).size(), 3001u);
}

// A writer that fails ends formatting with -1.
int32_t FailingWriter(const char*, int32_t, void* context)
{
    int& calls = *static_cast<int*>(context);
    return ++calls >= 2 ? -1 : 0;
}

int CallCore(int* calls, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = VprintfCore(FailingWriter, calls, format, args);
    va_end(args);
    return result;
}

TEST(Sprintf, WriterFailureStopsFormatting)
{
    int calls = 0;
    EXPECT_EQ(CallCore(&calls, "a%db%dc", 1, 2), -1);
    EXPECT_EQ(calls, 2);
}

TEST(Sprintf, ReadFormatParsesOneConversion)
{
    struct Case { const char* spec; FormatData expect; size_t length; };
    const Case cases[] = {
        {"%-+#12.5llx", {0, 2, 1, 12, 5, kPrefixLL, 'x', '.'}, 11},
        {"%0 8.3f", {2, 3, 0, 8, 3, kPrefixNone, 'f', '.'}, 7},
        {"%g", {1, 1, 0, 0, 6, kPrefixNone, 'g', '.'}, 2},
        {"%.0G", {1, 1, 0, 0, 1, kPrefixNone, 'G', '.'}, 4},
        {"%ls", {1, 1, 0, 0, kPrecisionNotGiven, kPrefixWide, 's', '.'}, 3},
        {"%I32u", {1, 1, 0, 0, 1, kPrefixI32, 'u', '.'}, 5},
        {"%I7d", {1, 1, 0, 0, kPrecisionNotGiven, kPrefixNone, 0, '.'}, 2},
    };
    for (const Case& c : cases) {
        FormatData d{};
        va_list* none = nullptr;
        const char* end = ReadFormat(c.spec, d, none);
        EXPECT_EQ(static_cast<size_t>(end - c.spec), c.length) << c.spec;
        EXPECT_EQ(std::memcmp(&d, &c.expect, sizeof d), 0) << c.spec;
    }
}

} // namespace
