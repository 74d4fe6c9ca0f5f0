/*
 * Checks the free path functions on UTF-16 strings, begin/end ranges and fixed buffers, and a few
 * of their 8-bit forms. The string functions edit their argument in place and also return the
 * result, so several tests carry one string through successive calls. The position functions
 * return pointers, which the tables compare as offsets. Drive prefixes such as "C:" and network
 * roots such as "\\\\host" follow rules of their own throughout.
 */
#include "Core/AxlKernel/io/PathUtil.h"

#include <gtest/gtest.h>

TEST(PathUtilTest, NextComponentStepsOverTheRootAndOneComponentPerCall)
{
    const std::u16string path = u"/a/bc/d";
    const char16_t* begin = path.c_str();
    const char16_t* end = begin + path.size();
    // Each call stops at the separator after the component, not at the next name: offset 2 after
    // "/a", then 5 after "/a/bc", then the end.
    const char16_t* p = PathNextComponent(begin, end, 1);
    EXPECT_EQ(p - begin, 2);
    p = PathNextComponent(p, end, 1);
    EXPECT_EQ(p - begin, 5);
    p = PathNextComponent(p, end, 1);
    EXPECT_EQ(p, end);
    // A count of 2 covers the first two steps above in one call.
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
    // With normalize set, separators become '/'; otherwise they stay as written. A ".." removes
    // the name before it, vanishes at a '/' root and is kept when a relative path has nothing left
    // to remove. So in "..\\a\\..\\..\\b" the second ".." cancels "a" and the third stays, giving
    // "../../b".
    const Case cases[] = {
        {u"a/./b//c", false, u"a/b/c"},
        {u"a\\b\\..\\c", false, u"a\\c"},
        {u"a\\b\\..\\c", true, u"a/c"},
        {u"/../a", true, u"/a"},
        {u"../../a", true, u"../../a"},
        {u"a/b/", true, u"a/b/"},
        {u"a/..", true, u""},
        // A network root keeps its backslashes; ".." removes neither its host nor a drive.
        {u"\\\\a", true, u"\\\\a"},
        {u"\\\\a", false, u"\\\\a"},
        {u"//a", true, u"/a"},
        {u"..\\a\\..\\..\\b", true, u"../../b"},
        {u"C:\\..\\b", false, u"C:\\..\\b"},
        {u"a//b/./c", true, u"a/b/c"},
        {u"\\\\host\\..\\x", false, u"\\\\host\\..\\x"},
        {u"\\\\host\\share\\..\\x", true, u"\\\\host/x"},
        {u"C:\\d\\..\\b", false, u"C:\\b"},
    };
    for (const Case& c : cases)
    {
        std::u16string path = c.in;
        EXPECT_EQ(PathCanonicalize(path, c.normalize), c.out) << std::string(c.in.begin(), c.in.end());
    }
}

TEST(PathUtilTest, Join)
{
    std::u16string path = u"/dir";
    EXPECT_EQ(PathJoin(path, u"name"), u"/dir/name");
    path = u"/dir/";
    EXPECT_EQ(PathJoin(path, u"name"), u"/dir/name");
    EXPECT_EQ(PathJoin(path, u""), u"/dir/name");
    // A name that starts at the root replaces the path instead of being appended.
    EXPECT_EQ(PathJoin(path, u"/other"), u"/other");
    path.clear();
    EXPECT_EQ(PathJoin(path, u"x"), u"x");
    std::string narrow = "a";
    EXPECT_EQ(PathJoin(narrow, "b"), "a/b");
    path = u"/d";
    // Joins to "/d/x/../y" first and then reduces it, so the ".." can only cancel "x" here.
    EXPECT_EQ(PathJoinCanonical(path, u"x/../y", nullptr, true), u"/d/y");
}

TEST(PathUtilTest, TrailingSeparators)
{
    std::u16string path = u"a";
    EXPECT_EQ(PathAppendSeparator(path), u"a/");
    EXPECT_EQ(PathAppendSeparator(path), u"a/");
    std::u16string empty;
    // An empty path stays empty; a separator would turn it into the root.
    EXPECT_EQ(PathAppendSeparator(empty), u"");

    char16_t buffer[4] = {u'a', u'b', 0, 0};
    // "ab" with separator and terminator takes 4 units. The stated capacity of 3 decides, not the
    // real size of the array.
    EXPECT_FALSE(EnsureTrailingSeparator(buffer, 3)); // no room for separator and terminator
    EXPECT_TRUE(EnsureTrailingSeparator(buffer, 4));
    EXPECT_EQ(std::u16string(buffer), u"ab/");
    EXPECT_FALSE(EnsureTrailingSeparator(buffer, 4));
}

TEST(PathUtilTest, AssignUtf8ToWide)
{
    std::u16string path;
    EXPECT_EQ(AssignUtf8ToWide(path, "d\xC3\xA9j\xC3\xA0"), u"d\u00e9j\u00e0");
    // Null text empties the string, which still holds the previous result.
    EXPECT_EQ(AssignUtf8ToWide(path, nullptr), u"");
}

namespace {

struct RangeCase
{
    std::u16string path;
    int index;             // ComponentEnd only
    std::ptrdiff_t expect; // offset from begin; -1: end
};

// The end is tested first, so an empty path, where begin and end coincide, gives -1 and not 0.
std::ptrdiff_t Offset(const std::u16string& path, const char16_t* p)
{
    return p == path.data() + path.size() ? -1 : p - path.data();
}

} // namespace

TEST(PathUtilTest, JoinWithDrivePrefixReplaces)
{
    std::u16string path = u"d:\\y";
    // A drive prefix counts as absolute and replaces the path, even without a separator after it,
    // as "c:z" shows below.
    EXPECT_EQ(PathJoin(path, u"C:\\x"), u"C:\\x");
    path = u"d:\\y";
    EXPECT_EQ(PathJoin(path, u"x"), u"d:\\y/x");
    path.clear();
    EXPECT_EQ(PathJoin(path, u"x"), u"x");
    std::string narrow = "d:/y";
    EXPECT_EQ(PathJoin(narrow, "c:z"), "c:z");
}

TEST(PathUtilTest, SeparatorsAndDrivePrefix)
{
    EXPECT_TRUE(PathIsSeparator(u'/'));
    EXPECT_TRUE(PathIsSeparator(u'\\'));
    EXPECT_FALSE(PathIsSeparator(u':'));
    EXPECT_TRUE(PathHasDrivePrefix(u"c:\\x"));
    // The prefix need not be a single letter: any text before the ':' passes, unless a separator
    // comes first, as in "a/b:c".
    EXPECT_TRUE(PathHasDrivePrefix(u"http://x"));
    EXPECT_FALSE(PathHasDrivePrefix(u"a/b:c"));
    EXPECT_FALSE(PathHasDrivePrefix(u""));
    EXPECT_TRUE(PathHasDrivePrefix8("c:"));
    EXPECT_FALSE(PathHasDrivePrefix8("/c:"));
    const std::u16string range = u"c:x";
    EXPECT_FALSE(PathHasDrivePrefix(range.data(), range.data() + 1)); // the ':' lies past end

    std::u16string mixed = u"a\\b/c";
    EXPECT_EQ(PathReplaceSeparators(mixed, u'|'), u"a|b|c");
}

TEST(PathUtilTest, ComponentPositions)
{
    // Index 0 is the first component and negative ones count from the last: in "a\\b\\c", -2 ends
    // at 3 just as 1 does. An index beyond the last gives the end. A drive or a network host
    // counts as a component.
    const RangeCase componentEnd[] = {
        {u"a\\b\\c", 0, 1}, {u"a\\b\\c", -2, 3}, {u"a\\b\\c", 1, 3}, {u"a\\b\\c", 2, -1},
        {u"a\\b\\c", 5, -1}, {u"a\\b\\c", -1, -1}, {u"c:\\x", 0, 2}, {u"\\\\h\\s", 0, 3},
    };
    for (const RangeCase& c : componentEnd)
    {
        const char16_t* b = c.path.data();
        EXPECT_EQ(Offset(c.path, PathComponentEnd(b, b + c.path.size(), c.index)), c.expect)
            << std::string(c.path.begin(), c.path.end()) << " " << c.index;
    }

    // A trailing separator is stepped over, so "a\\b\\" gives the start of "b" at 2.
    const RangeCase previous[] = {
        {u"a\\b\\c", 0, 4}, {u"a\\b\\", 0, 2}, {u"c:", 0, 0}, {u"a\\c:", 0, 2}, {u"\\\\h", 0, 0}, {u"", 0, -1},
    };
    for (const RangeCase& c : previous)
    {
        const char16_t* b = c.path.data();
        EXPECT_EQ(Offset(c.path, PathPreviousComponent(b, b + c.path.size())), c.expect)
            << std::string(c.path.begin(), c.path.end());
    }

    // A network host is no file name, so "\\\\host" gives the end, while a drive is skipped and
    // "c:x" gives 2.
    const RangeCase fileName[] = {
        {u"\\\\host", 0, -1}, {u"a\\b", 0, 2}, {u"a\\b\\", 0, -1}, {u"c:x", 0, 2}, {u"name", 0, 0}, {u"\\\\h\\f", 0, 4},
    };
    for (const RangeCase& c : fileName)
        EXPECT_EQ(Offset(c.path, PathFileNameStart(c.path)), c.expect) << std::string(c.path.begin(), c.path.end());

    // Only the last dot of the file name counts. A dot in a directory or host gives the end, so in
    // "\\\\h.net\\f.z" the result is 9 and not 3.
    const RangeCase extension[] = {
        {u"a\\b.c\\d", 0, -1}, {u"a\\b.txt", 0, 3}, {u"a.b\\", 0, -1}, {u"c:.x", 0, 2},
        {u"\\\\h.net", 0, -1}, {u"\\\\h.net\\f.z", 0, 9}, {u"noext", 0, -1}, {u"a.b.c", 0, 3},
    };
    for (const RangeCase& c : extension)
    {
        const char16_t* b = c.path.data();
        EXPECT_EQ(Offset(c.path, PathExtensionStart(b, b + c.path.size())), c.expect)
            << std::string(c.path.begin(), c.path.end());
    }
}

TEST(PathUtilTest, SeparatorInBufferNeedsRoomForTheTerminator)
{
    char16_t five[5] = {u'a', u'b', u'c', 0, 0};
    EXPECT_TRUE(EnsureTrailingSeparator(five, 5));
    EXPECT_EQ(std::u16string(five), u"abc/");
    char16_t four[4] = {u'a', u'b', u'c', 0};
    EXPECT_FALSE(EnsureTrailingSeparator(four, 4));
    EXPECT_EQ(std::u16string(four), u"abc");
    char16_t empty[2] = {0, 0};
    // Unlike PathAppendSeparator, this form does add a separator to empty text.
    EXPECT_TRUE(EnsureTrailingSeparator(empty, 2));
    EXPECT_EQ(std::u16string(empty), u"/");
}
