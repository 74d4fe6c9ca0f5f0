#include "Core/AxlKernel/text/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace Zo::StdC;

TEST(CString, LengthAtEveryAlignmentAndBeforeAPageEnd)
{
    alignas(16) char text[40];
    alignas(16) char16_t wide[40];
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length < 20; ++length) {
            std::memset(text, 'x', sizeof text);
            text[offset + length] = 0;
            for (size_t i = 0; i < sizeof wide / sizeof wide[0]; ++i)
                wide[i] = u'\x4e2d';
            wide[offset + length] = 0;
            EXPECT_EQ(Strlen(text + offset), length);
            EXPECT_EQ(Strlen16(wide + offset), length);
        }
    }
    // A text that ends at the last byte of a page followed by an inaccessible page.
    const long page = sysconf(_SC_PAGESIZE);
    void* block = mmap(nullptr, static_cast<size_t>(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    char* second = static_cast<char*>(block) + page;
    ASSERT_EQ(mprotect(second, static_cast<size_t>(page), PROT_NONE), 0);
    std::memcpy(second - 4, "abc", 4);
    EXPECT_EQ(Strlen(second - 4), 3u);
    char16_t* wideEnd = reinterpret_cast<char16_t*>(second) - 3;
    wideEnd[0] = u'a';
    wideEnd[1] = u'b';
    wideEnd[2] = 0;
    EXPECT_EQ(Strlen16(wideEnd), 2u);
    munmap(block, static_cast<size_t>(page) * 2);
}

TEST(CString, BoundedCopyAlwaysTerminatesAndReturnsSourceLength)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Strlcpy(buffer, "abcdef", 0), 6u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(Strlcpy(buffer, "abcdef", 1), 6u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Strlcpy(buffer, "abcdef", 4), 6u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(Strlcpy(buffer, "ab", 8), 2u);
    EXPECT_STREQ(buffer, "ab");

    char16_t wide[4];
    EXPECT_EQ(Strlcpy16(wide, u"abcdef", 4), 6u);
    EXPECT_EQ(std::u16string(wide), u"abc");
}

TEST(CString, BoundedAppend)
{
    struct Case { const char* start; const char* add; size_t n; const char* expect; size_t result; };
    const Case cases[] = {
        {"ab", "cd", 8, "abcd", 4},
        {"ab", "cdefgh", 6, "abcde", 8},
        {"ab", "cd", 3, "ab", 4},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::strcpy(buffer, c.start);
        EXPECT_EQ(Strlcat(buffer, c.add, c.n), c.result) << c.start << "+" << c.add;
        EXPECT_STREQ(buffer, c.expect);
    }
    // n == 0 counts the existing length as 0; an unterminated buffer is not touched.
    char buffer[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(Strlcat(buffer, "abc", 0), 3u);
    EXPECT_EQ(Strlcat(buffer, "abc", 4), 7u);
    EXPECT_EQ(std::memcmp(buffer, "wxyz", 4), 0);
}

TEST(CString, ComparisonFoldsAsciiOnly)
{
    EXPECT_EQ(Stricmp("Zebra", "zEBRA"), 0);
    EXPECT_NE(Stricmp("\xC4", "\xE4"), 0);
    EXPECT_LT(Strcmp("a", "\xE4"), 0);  // compared unsigned
    EXPECT_GT(Strcmp("abc", "ab"), 0);
    EXPECT_EQ(Strnicmp("HELLO world", "hello there", 6), 0);
    EXPECT_NE(Strnicmp("HELLO world", "hello there", 7), 0);
    EXPECT_EQ(Strnicmp("ab", "AB", 10), 0);  // stops after the terminator
    EXPECT_EQ(Stricmp16(u"\u00C4Z", u"\u00C4z"), 0);
    EXPECT_NE(Stricmp16(u"\u00C4", u"\u00E4"), 0);
    EXPECT_EQ(Strnicmp16(u"Stra\u00DFe", u"STRA\u00DFE", 6), 0);
}

TEST(CString, TheLatin1TableFoldsWesternLettersButNotTheSigns)
{
    // U+00C0 A-grave to U+00E0, U+00DE thorn to U+00FE; the multiplication sign U+00D7, the
    // sharp s U+00DF and U+0100 (beyond Latin-1) stay.
    EXPECT_EQ(ToLowerLatin1(u'\u00C0'), u'\u00E0');
    EXPECT_EQ(ToLowerLatin1(u'\u00DE'), u'\u00FE');
    EXPECT_EQ(ToLowerLatin1(u'\u00D7'), u'\u00D7');
    EXPECT_EQ(ToLowerLatin1(u'\u00DF'), u'\u00DF');
    EXPECT_EQ(ToLowerLatin1(u'\u0100'), u'\u0100');
    EXPECT_EQ(ToLowerLatin1(u'Q'), u'q');
    EXPECT_EQ(ToLowerLatin1(u'\u00E9'), u'\u00E9');
}

TEST(CString, Searches)
{
    const char* text = "abcab";
    EXPECT_EQ(Strrstr(text, "ab"), text + 3);
    EXPECT_EQ(Strrstr(text, ""), text);
    EXPECT_EQ(Strrstr(text, "abcabc"), nullptr);
    EXPECT_EQ(Strstr(text, "ca"), text + 2);
    EXPECT_EQ(Strstr(text, "x"), nullptr);
    const char* hello = "Hello World";
    EXPECT_EQ(Stristr(hello, "wORLD"), hello + 6);
    EXPECT_EQ(Stristr(hello, ""), hello);
    const char16_t* wide = u"path\\to\\file";
    EXPECT_EQ(Strrchr16(wide, u'\\'), wide + 7);
    EXPECT_EQ(Strrchr16(wide, 0), wide + 12);
    EXPECT_EQ(Strrchr16(wide, u'q'), nullptr);
    EXPECT_EQ(Stristr16(wide, u"TO"), wide + 5);
    EXPECT_EQ(Strcspn("abc,def", ",;"), 3u);
    EXPECT_EQ(Strspn("  \tx", " \t"), 3u);
}

TEST(CString, TokenisingSkipsEmptyTokens)
{
    char text[] = ",a,,b";
    char* context = nullptr;
    char* token = Strtok(text, ",", &context);
    ASSERT_NE(token, nullptr);
    EXPECT_STREQ(token, "a");
    token = Strtok(nullptr, ",", &context);
    ASSERT_NE(token, nullptr);
    EXPECT_STREQ(token, "b");
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(Strtok(nullptr, ",", &context), nullptr);

    // Delimiters that share the filter bit (' ' and '@' are 32 apart) are told apart.
    char16_t wide[] = u"x@y z";
    char16_t* wideContext = nullptr;
    EXPECT_EQ(std::u16string(Strtok16(wide, u" ", &wideContext)), u"x@y");
    EXPECT_EQ(std::u16string(Strtok16(nullptr, u" ", &wideContext)), u"z");
    EXPECT_EQ(Strtok16(nullptr, u" ", &wideContext), nullptr);
}

TEST(CString, CaseConversionInPlace)
{
    char text[] = "MiXeD \xC4";
    EXPECT_STREQ(Strlwr(text), "mixed \xC4");
    char16_t wide[] = u"AB\u00C4\u0410";
    EXPECT_EQ(std::u16string(Strlwr16(wide)), u"ab\u00C4\u0410");
    std::u16string s = u"XyZ\u00C0";
    zostl::WStringMakeLower(s);
    EXPECT_EQ(s, u"xyz\u00C0");
}

TEST(CString, TrimWideStringRemovesOuterBlanksOnly)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"  Zorb  ", u"Zorb"}, {u"\t\r\nTwo words\v\f", u"Two words"}, {u"   ", u""}, {u"", u""},
        {u"x", u"x"},           {u"\u00A0a\u00A0", u"\u00A0a\u00A0"}, // no-break spaces stay
    };
    for (const auto& [input, trimmed] : cases)
    {
        std::u16string text = input;
        TrimWideString(text);
        EXPECT_EQ(text, trimmed);
    }
}

TEST(CString, OverlappingWideCopy)
{
    char16_t buffer[8] = u"abcdef";
    Strcpy16(buffer + 1, buffer);
    EXPECT_EQ(std::u16string(buffer), u"aabcdef");
}

} // namespace
