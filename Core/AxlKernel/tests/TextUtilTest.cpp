#include "Core/AxlKernel/text/TextUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Zo::TextUtil::Split;
using Zo::TextUtil::Split16;
using Zo::TextUtil::WildcardMatch;
using Zo::TextUtil::WildcardMatch16;
using Zo::TextUtil::WildcardMatchExact;

namespace {

struct MatchCase
{
    const char* text;
    const char* pattern;
    bool caseSensitive;
    bool expected;
};

const MatchCase kMatchCases[] = {
    {"readme.txt", "*.txt", true, true},
    {"readme.txt2", "*.txt", true, false},
    {"abc", "a?c", true, true},
    {"ac", "a?c", true, false},
    {"", "*", true, true},
    {"", "", true, true},
    {"a", "", true, false},
    {"a", "a*", true, true},
    {"a", "a**", true, false}, // two stars at the end do not match once the text has ended
    {"ab", "a**", true, true},
    {"abcbd", "a*b?", true, true},
    {"abcbdx", "a*b?", true, false},
    {"mississippi", "m*iss*ppi", true, true},
    {"mississippi", "m*iss*pp", true, false},
    {"README.TXT", "*.txt", true, false},
    {"README.TXT", "*.txt", false, true},
    {"\xC9", "\xE9", false, false}, // only ASCII letters fold
    {"Path/To/File", "path/*/file", false, true},
    {"a[b]", "a[b]", true, true}, // only '*' and '?' are special
    {"a\\x", "a\\?", true, true},
    {"", "**", true, false},
};

} // namespace

TEST(TextUtilTest, WildcardMatchCases)
{
    for (const MatchCase& c : kMatchCases) {
        EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.caseSensitive), c.expected)
            << c.text << " / " << c.pattern << " cs=" << c.caseSensitive;
        // The 16-bit form agrees (bytes widened as they are).
        std::u16string text, pattern;
        for (const char* p = c.text; *p; ++p)
            text.push_back(char16_t(static_cast<unsigned char>(*p)));
        for (const char* p = c.pattern; *p; ++p)
            pattern.push_back(char16_t(static_cast<unsigned char>(*p)));
        EXPECT_EQ(WildcardMatch16(text.c_str(), pattern.c_str(), c.caseSensitive), c.expected) << c.text;
    }
}

TEST(TextUtilTest, WildcardMatchLongTextsUseHeapCopiesWithTheSameAnswer)
{
    // 400 characters of text and a 40-character pattern: past both stack buffers.
    std::string text(396, 'X');
    text += ".TXT";
    std::string pattern(36, '?');
    pattern += "*.txt";
    EXPECT_TRUE(WildcardMatch(text.c_str(), pattern.c_str(), false));
    EXPECT_FALSE(WildcardMatch(text.c_str(), pattern.c_str(), true));
    std::string shortPattern = "*" + std::string(40, 'x') + "*";
    EXPECT_TRUE(WildcardMatch(text.c_str(), shortPattern.c_str(), false));
    std::u16string text16(text.begin(), text.end());
    std::u16string pattern16(pattern.begin(), pattern.end());
    EXPECT_TRUE(WildcardMatch16(text16.c_str(), pattern16.c_str(), false));
}

TEST(TextUtilTest, WildcardMatchManyStarsStaysFast)
{
    // A pattern that would take exponential time with naive backtracking.
    const std::string text(5000, 'a');
    EXPECT_FALSE(WildcardMatchExact(text.c_str(), "a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(WildcardMatchExact(text.c_str(), "a*a*a*a*a*a*a*a*a*a*a*a*a"));
}

TEST(TextUtilTest, WildcardMatchNullIsNoMatch)
{
    EXPECT_FALSE(WildcardMatch(nullptr, "*", true));
    EXPECT_FALSE(WildcardMatch("a", nullptr, false));
}

namespace {

struct SplitCase
{
    const char* text;
    char delimiter;
    uint32_t maximum;
    std::vector<std::string> expected;
};

const SplitCase kSplitCases[] = {
    {"a  \"b c\"   d", ' ', Zo::TextUtil::kSplitNoLimit, {"a", "b c", "d"}},
    {"x, y,,z", ',', Zo::TextUtil::kSplitNoLimit, {"x", "y", "", "z"}},
    {"x, y,,z", ',', 2, {"x", "y"}},
    {"x, y,,z", ',', 0, {}},
    {"a b \t ", ' ', Zo::TextUtil::kSplitNoLimit, {"a", "b"}},
    {"\t one\ttwo ", ' ', Zo::TextUtil::kSplitNoLimit, {"one", "two"}},
    {"a  , b", ',', Zo::TextUtil::kSplitNoLimit, {"a", "b"}},
    {"\"a,b\",c", ',', Zo::TextUtil::kSplitNoLimit, {"a,b", "c"}},
    {"\"", ' ', Zo::TextUtil::kSplitNoLimit, {""}},
    {"say \"hi there\" \"x", ' ', Zo::TextUtil::kSplitNoLimit, {"say", "hi there", "\"x"}},
    {"key=\"a b\"", ' ', Zo::TextUtil::kSplitNoLimit, {"key=\"a b\""}},
    {"x,", ',', Zo::TextUtil::kSplitNoLimit, {"x"}},
};

} // namespace

TEST(TextUtilTest, SplitCases)
{
    for (const SplitCase& c : kSplitCases) {
        std::vector<std::string> fields;
        const uint32_t n = Split(c.text, -1, c.delimiter, fields, c.maximum);
        ASSERT_EQ(n, c.expected.size()) << c.text;
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(fields[i], c.expected[i]) << c.text << " field " << i;
    }
}

TEST(TextUtilTest, SplitBlankTextLeavesTheVectorAndReusedVectorKeepsItsTail)
{
    std::vector<std::string> fields = {"old0", "old1", "old2"};
    EXPECT_EQ(Split(" \t  ", -1, ' ', fields), 0u);
    EXPECT_EQ(fields, (std::vector<std::string>{"old0", "old1", "old2"}));

    EXPECT_EQ(Split("new", -1, ' ', fields), 1u);
    EXPECT_EQ(fields, (std::vector<std::string>{"new", "old1", "old2"}));
}

TEST(TextUtilTest, SplitHonoursTheLength)
{
    std::vector<std::string> fields;
    EXPECT_EQ(Split("a b c d", 3, ' ', fields), 2u);
    EXPECT_EQ(fields[1], "b");
}

TEST(TextUtilTest, Split16)
{
    std::vector<std::u16string> fields;
    ASSERT_EQ(Split16(u" \u00e9t\u00e9 \"a b\"\tz ", -1, u' ', fields), 3u);
    EXPECT_EQ(fields[0], u"\u00e9t\u00e9");
    EXPECT_EQ(fields[1], u"a b");
    EXPECT_EQ(fields[2], u"z");
}

TEST(TextUtilTest, TrimDropsTheGivenCharactersAtBothEnds)
{
    EXPECT_EQ(Zo::TextUtil::Trim(" \tvalue with  blanks\t "), "value with  blanks");
    EXPECT_EQ(Zo::TextUtil::Trim("\r\n line \r\n"), "\r\n line \r\n");
    EXPECT_EQ(Zo::TextUtil::Trim("\r\n line \r\n", " \t\r\n"), "line");
    EXPECT_EQ(Zo::TextUtil::Trim(" \t "), "");
    EXPECT_EQ(Zo::TextUtil::Trim(""), "");
}
