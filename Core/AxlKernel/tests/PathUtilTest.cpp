#include "Core/AxlKernel/io/PathUtil.h"

#include "Core/AxlKernel/io/FnMatch.h"

#include <gtest/gtest.h>

TEST(PathUtilTest, NextComponentStepsOverTheRootAndOneComponentPerCall)
{
    const std::u16string path = u"/a/bc/d";
    const char16_t* begin = path.c_str();
    const char16_t* end = begin + path.size();
    const char16_t* p = PathNextComponent(begin, end, 1);
    EXPECT_EQ(p - begin, 2);
    p = PathNextComponent(p, end, 1);
    EXPECT_EQ(p - begin, 5);
    p = PathNextComponent(p, end, 1);
    EXPECT_EQ(p, end);
    EXPECT_EQ(PathNextComponent(begin, end, 2) - begin, 5);
}

TEST(PathUtilTest, Canonicalize)
{
    struct Case
    {
        std::u16string in;
        bool normalize;
        std::u16string out;
    };
    const Case cases[] = {
        {u"a/./b//c", false, u"a/b/c"},
        {u"a\\b\\..\\c", false, u"a\\c"},
        {u"a\\b\\..\\c", true, u"a/c"},
        {u"/../a", true, u"/a"},
        {u"../../a", true, u"../../a"},
        {u"a/b/", true, u"a/b/"},
        {u"a/..", true, u""},
    };
    for (const Case& c : cases)
    {
        std::u16string path = c.in;
        EXPECT_EQ(PathCanonicalize(path, c.normalize), c.out);
    }
}

TEST(PathUtilTest, Join)
{
    std::u16string path = u"/dir";
    EXPECT_EQ(PathJoin(path, u"name"), u"/dir/name");
    path = u"/dir/";
    EXPECT_EQ(PathJoin(path, u"name"), u"/dir/name");
    EXPECT_EQ(PathJoin(path, u""), u"/dir/name");
    EXPECT_EQ(PathJoin(path, u"/other"), u"/other");
    path.clear();
    EXPECT_EQ(PathJoin(path, u"x"), u"x");
    std::string narrow = "a";
    EXPECT_EQ(PathJoin(narrow, "b"), "a/b");
    path = u"/d";
    EXPECT_EQ(PathJoinCanonical(path, u"x/../y", nullptr, true), u"/d/y");
}

TEST(PathUtilTest, TrailingSeparators)
{
    std::u16string path = u"a";
    EXPECT_EQ(PathAppendSeparator(path), u"a/");
    EXPECT_EQ(PathAppendSeparator(path), u"a/");
    std::u16string empty;
    EXPECT_EQ(PathAppendSeparator(empty), u"");

    char16_t buffer[4] = {u'a', u'b', 0, 0};
    EXPECT_FALSE(EnsureTrailingSeparator(buffer, 3)); // no room for separator and terminator
    EXPECT_TRUE(EnsureTrailingSeparator(buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"ab/");
    EXPECT_FALSE(EnsureTrailingSeparator(buffer, 4));
}

TEST(PathUtilTest, AssignUtf8ToWide)
{
    std::u16string path;
    EXPECT_EQ(AssignUtf8ToWide(path, "d\xC3\xA9j\xC3\xA0"), u"d\u00e9j\u00e0");
    EXPECT_EQ(AssignUtf8ToWide(path, nullptr), u"");
}

TEST(FnMatchTest, Patterns)
{
    struct Case
    {
        const char16_t* pattern;
        const char16_t* text;
        int32_t flags;
        bool match;
    };
    const Case cases[] = {
        {u"*.txt", u"readme.txt", 0, true},
        {u"*.txt", u"readme.txt2", 0, false},
        {u"*.txt", u"README.TXT", 0, false},
        {u"*.txt", u"README.TXT", kFnMatchCaseFold, true},
        {u"a?c", u"abc", 0, true},
        {u"a?c", u"ac", 0, false},
        {u"*", u"", 0, true},
        {u"[a-c]x", u"bx", 0, true},
        {u"[!a-c]x", u"bx", 0, false},
        {u"[A-C]x", u"bx", kFnMatchCaseFold, true},
        {u"[]]", u"]", 0, true},
        {u"[ab", u"[ab", 0, true}, // an unclosed bracket is literal
        {u"*", u"a/b", 0, false},  // never across the separator
        {u"*", u"a/b", kFnMatchBackslashSeparator, true},
        {u"a*/*c", u"ab/xc", 0, true},
        {u"\\*", u"*", 0, true},
        {u"\\*", u"x", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FnMatchWide(c.pattern, c.text, c.flags), c.match)
            << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
}

TEST(FnMatchTest, ManyStarsStayFast)
{
    // A pattern that makes naive recursion exponential.
    const std::u16string text(200, u'a');
    const std::u16string pattern = u"*a*a*a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(FnMatchWide(pattern.c_str(), text.c_str(), 0));
}
