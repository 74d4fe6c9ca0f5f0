/*
 * Checks a wildcard matcher in which each flag switches a rule of its own, such as case folding,
 * path separators or leading dots. A table gives pattern, string, flags and verdict, and each row
 * runs through both the UTF-16 and the 8-bit form, which must agree. Two further tests use
 * patterns with many '*' on strings that almost match. If the search lost its limit on retries,
 * those would show it by running on practically without end rather than by a wrong verdict.
 */
#include "Core/AxlKernel/text/PatternMatch.h"

#include <gtest/gtest.h>

#include <string>

TEST(PatternMatchTest, Cases)
{
    // One row of the table; the flags are combined with '|', and 0 leaves just the basic rules.
    struct Case
    {
        const char16_t* pattern;
        const char16_t* string;
        int32_t flags;
        bool match;
    };
    const Case cases[] = {
        {u"*.txt", u".hidden.txt", kPatternMatchPeriod, false},
        {u"*.txt", u"README.TXT", 0, false},
        {u"*.txt", u"README.TXT", kPatternMatchCaseFold, true}, // as the directory readers match names
        {u"[A-C]x", u"bx", kPatternMatchCaseFold, true},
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
        // The plain mode: sets, escapes and path rules are off, and each '*' counts on its own.
        {u"a[b]", u"a[b]", kPatternMatchPlain, true},
        {u"a[b]", u"ab", kPatternMatchPlain, false},
        {u"a\\?", u"a\\x", kPatternMatchPlain, true},
        {u"a/*", u"a/b/c", kPatternMatchPlain | kPatternMatchPath, true},
        {u".*", u".x", kPatternMatchPlain | kPatternMatchPeriod, true},
        {u"**", u"", kPatternMatchPlain, false},
        {u"**", u"", 0, true},
        {u"*a**", u"xa", kPatternMatchPlain, false},
        {u"*a**", u"xa", 0, true},
        {u"*a*", u"xa", kPatternMatchPlain, true},
        {u"**b", u"aab", kPatternMatchPlain, true},
        {u"ABC", u"abc", kPatternMatchPlain | kPatternMatchCaseFold, true},
    };
    for (const Case& c : cases)
    {
        const std::u16string p(c.pattern), s(c.string);
        // Copying unit by unit is enough to narrow the text because the rows hold ASCII only.
        const std::string p8(p.begin(), p.end()), s8(s.begin(), s.end());
        EXPECT_EQ(PatternMatch(c.pattern, c.string, c.flags), c.match) << p8 << " / " << s8 << " / " << c.flags;
        // The 8-bit form follows the same rules.
        EXPECT_EQ(PatternMatch(p8.c_str(), s8.c_str(), c.flags), c.match) << p8 << " / " << s8 << " / " << c.flags;
    }
}

TEST(PatternMatchTest, ManyStarsDoNotBacktrackWithoutEnd)
{
    // Each '*' would try every split of the string again: 2^n ways without the cut-off.
    const std::u16string pattern = u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    // Without a 'b' in the string only the last pattern character fails, which is the worst case
    // for retrying.
    const std::u16string string(200, u'a');
    EXPECT_FALSE(PatternMatch(pattern.c_str(), string.c_str(), 0));
    // One 'b' at the end makes it match, so the cut-off must not drop a split that succeeds.
    EXPECT_TRUE(PatternMatch(pattern.c_str(), (string + u"b").c_str(), 0));
}

TEST(PatternMatchTest, ManyStarsStayCheapInPathMode)
{
    // In path mode a '*' stops at a separator without ruling out the earlier ones: each
    // pair of pattern and string positions is still tried once only.
    const std::u16string pattern = u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    // No '*' may cross the final '/' in path mode, and there is no 'b' before it, so both calls
    // must fail, even where the rest after a separator may be ignored.
    const std::u16string string = std::u16string(60, u'a') + u"/";
    EXPECT_FALSE(PatternMatch(pattern.c_str(), string.c_str(), kPatternMatchPath));
    EXPECT_FALSE(PatternMatch(pattern.c_str(), string.c_str(), kPatternMatchPath | kPatternMatchLeadingDir));
}
