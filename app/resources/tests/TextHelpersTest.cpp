#include "app/resources/package/Crc64.h"
#include "app/resources/package/LineText.h"
#include "app/resources/package/PatternMatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(PatternMatchTest, Cases)
{
    struct Case
    {
        const char16_t* pattern;
        const char16_t* string;
        int32_t flags;
        bool match;
    };
    const Case cases[] = {
        {u"*.txt", u".hidden.txt", kPatternMatchPeriod, false},
        {u"*.txt", u".hidden.txt", 0, true},
        {u".*", u".hidden", kPatternMatchPeriod, true},
        {u"a/*", u"a/b/c", kPatternMatchPath, false},
        {u"a/*", u"a/b/c", kPatternMatchPath | kPatternMatchLeadingDir, true},
        {u"a/*", u"a/b/c", 0, true},
        {u"a?c", u"a/c", kPatternMatchPath, false},
        {u"a[/]c", u"a/c", kPatternMatchPath, false},
        {u"a/.*", u"a/.x", kPatternMatchPath | kPatternMatchPeriod, true},
        {u"a/*", u"a/.x", kPatternMatchPath | kPatternMatchPeriod, false},
        {u"*/c", u"ab/c", kPatternMatchPath, true},
        {u"*/c", u"ab/d/c", kPatternMatchPath, false},
        {u"a", u"a/b", kPatternMatchLeadingDir, true},
        {u"a", u"ab", kPatternMatchLeadingDir, false},
        {u"[!a-c]x", u"dx", 0, true},
        {u"[!a-c]x", u"bx", 0, false},
        {u"[^a-c]x", u"dx", 0, true},
        {u"[a-c", u"a", 0, false},
        {u"[a-]", u"-", 0, true},
        {u"[A-C]", u"b", kPatternMatchCaseFold, true},
        {u"[A-C]", u"b", 0, false},
        {u"ABC", u"abc", kPatternMatchCaseFold, true},
        {u"\\*", u"*", 0, true},
        {u"\\*", u"x", 0, false},
        {u"\\*", u"\\x", kPatternMatchNoEscape, true},
        {u"a\\", u"a\\", 0, true},
        {u"a\\*", u"a\\bc", kPatternMatchBackslash | kPatternMatchPath, true},
        {u"a\\*", u"a\\b\\c", kPatternMatchBackslash | kPatternMatchPath, false},
        {u"a/", u"a", kPatternMatchSeparatorEnd, true},
        {u"a/", u"a", 0, false},
        {u"**b", u"aab", 0, true},
        {u"?", u"", 0, false},
    };
    for (const Case& c : cases)
    {
        const std::u16string p(c.pattern), s(c.string);
        EXPECT_EQ(PatternMatch(c.pattern, c.string, c.flags), c.match)
            << std::string(p.begin(), p.end()) << " / " << std::string(s.begin(), s.end()) << " / " << c.flags;
    }
}

TEST(LineTextTest, FindLineEnd)
{
    const char crlf[] = "ab\r\ncd";
    const char* next = nullptr;
    EXPECT_EQ(FindLineEnd(crlf, crlf + 6, &next), crlf + 2);
    EXPECT_EQ(next, crlf + 4);
    const char lflf[] = "ab\n\ncd";
    EXPECT_EQ(FindLineEnd(lflf, lflf + 6, &next), lflf + 2);
    EXPECT_EQ(next, lflf + 3);
    const char lfcr[] = "ab\n\rcd";
    FindLineEnd(lfcr, lfcr + 6, &next);
    EXPECT_EQ(next, lfcr + 4);
    const char plain[] = "abc";
    EXPECT_EQ(FindLineEnd(plain, plain + 3, &next), plain + 3);
    EXPECT_EQ(next, plain + 3);
}

TEST(LineTextTest, SplitToken)
{
    struct Case
    {
        const char* text;
        char separator;
        bool found;
        const char* token;
        const char* rest;
    };
    const Case cases[] = {
        {"  one two", ' ', true, "one", "two"},
        {"\tone\ttwo", ' ', true, "one", "two"},
        {"name  , value", ',', true, "name", " value"},
        {"\"a, b\" , c", ',', true, "a, b", " c"},
        {"\"quoted text\" rest", ' ', true, "quoted text", "rest"},
        {"last", ',', true, "last", ""},
        {"   \t ", ' ', false, "", ""},
    };
    for (const Case& c : cases)
    {
        const char* end = c.text + std::strlen(c.text);
        const char* start = nullptr;
        const char* stop = nullptr;
        const char* rest = nullptr;
        EXPECT_EQ(SplitToken(c.text, end, c.separator, &start, &stop, &rest), c.found) << c.text;
        if (c.found)
        {
            EXPECT_EQ(std::string(start, stop), c.token) << c.text;
        }
        EXPECT_EQ(std::string(rest, end), c.rest) << c.text;
    }
}

TEST(Crc64Test, EcmaCheckValues)
{
    const char* check = "123456789";
    // The catalogued check values of CRC-64/ECMA-182 (start 0) and CRC-64/WE (start and
    // final complement all ones).
    EXPECT_EQ(Crc64Update(check, 9, 0, false), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(Crc64Update(check, 9, ~0ull, true), 0x62EC59E3F1A4F00Aull);
    // In two pieces.
    EXPECT_EQ(Crc64Update(check + 4, 5, Crc64Update(check, 4, 0, false), false), 0x6C40DF5F0B497347ull);
    EXPECT_EQ(Crc64Update(nullptr, 0, 0x1234, false), 0x1234ull);
    EXPECT_EQ(Crc64Update(nullptr, 0, 0x1234, true), ~0x1234ull);
}

TEST(PatternMatchTest, ManyStarsDoNotBacktrackWithoutEnd)
{
    // Each '*' would try every split of the string again: 2^n ways without the cut-off.
    const std::u16string pattern = u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    const std::u16string string(200, u'a');
    EXPECT_FALSE(PatternMatch(pattern.c_str(), string.c_str(), 0));
    EXPECT_TRUE(PatternMatch(pattern.c_str(), (string + u"b").c_str(), 0));
}
