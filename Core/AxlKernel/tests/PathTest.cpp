/*
 * Checks path handling on UTF-16 text, held in caller buffers or in fixed-capacity Path objects:
 * splitting, editing single parts, truncating, joining, testing containment and resolving dot
 * segments. Input may use '/' or '\\' as separator. Tables hold narrow text and go through Wide
 * and Narrow, which also keeps failure messages readable. The editing tests carry one Path from
 * step to step, so each expected value depends on the call before it. Results that do not fit are
 * refused, not cut.
 */
#include "Core/AxlKernel/io/Path.h"

#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>

using Zo::IO::Path;
using Zo::Test::Narrow;
using Zo::Test::Wide;

namespace {

// The three parts put together give the path back: the directory keeps its trailing separator and
// the extension its dot.
struct SplitCase
{
    const char* path;
    const char* directory;
    const char* baseName;
    const char* extension;
};

} // namespace

TEST(PathTest, SplitsIntoDirectoryBaseNameAndExtension)
{
    const SplitCase cases[] = {
        {"/dir/name.ext", "/dir/", "name", ".ext"},
        {"data\\models\\tree.mdl", "data\\models\\", "tree", ".mdl"},
        {"a.dir/name", "a.dir/", "name", ""}, // a dot in a directory is no extension
        {"name", "", "name", ""},
        {"dir/", "dir/", "", ""},
        {"dir/archive.tar.gz", "dir/", "archive.tar", ".gz"},
        {"", "", "", ""},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::u16string path = Wide(c.path);
        char16_t buffer[Path::kCapacity];
        // A leading '/' is no root here: for "/dir/name.ext" the root is empty and the slash
        // belongs to the directory "/dir/".
        EXPECT_EQ(Path::GetRoot(path.c_str(), buffer, Path::kCapacity), 0u);
        Path::GetDirectory(path.c_str(), buffer, Path::kCapacity);
        EXPECT_EQ(Narrow(buffer), c.directory);
        Path::GetFileBaseName(path.c_str(), buffer, Path::kCapacity);
        EXPECT_EQ(Narrow(buffer), c.baseName);
        Path::GetExtension(path.c_str(), buffer, Path::kCapacity);
        EXPECT_EQ(Narrow(buffer), c.extension);
    }
}

TEST(PathTest, AccessorCopiesNothingWhenTheCapacityIsTooSmall)
{
    // The x's are there to show any write by the call that is refused.
    char16_t buffer[5] = {u'x', u'x', u'x', 0, 0};
    // "name" needs 5 units with its terminator. With capacity 4 nothing is written, yet the result
    // is still 4, the length of the part, so the return value alone does not tell whether the copy
    // took place.
    EXPECT_EQ(Path::GetFileBaseName(u"/d/name.ext", buffer, 4), 4u);
    EXPECT_EQ(std::u16string(buffer), u"xxx");
    EXPECT_EQ(Path::GetFileBaseName(u"/d/name.ext", buffer, 5), 4u);
}

TEST(PathTest, SplitPathGivesEmptyPartsRatherThanCutOnes)
{
    // The 300-character name is too long for its buffer and comes back empty, while the directory
    // and extension around it are still filled in.
    std::u16string longName(300, u'n');
    const std::u16string path = u"/dir/" + longName + u".e";
    char16_t drive[Path::kSplitCapacity], dir[Path::kSplitCapacity], name[Path::kSplitCapacity],
        ext[Path::kSplitCapacity];
    Path::SplitPath(path.c_str(), drive, dir, name, ext);
    EXPECT_EQ(std::u16string(drive), u"");
    EXPECT_EQ(std::u16string(dir), u"/dir/");
    EXPECT_EQ(std::u16string(name), u"");
    EXPECT_EQ(std::u16string(ext), u".e");
}

TEST(PathTest, AbsoluteAndClean)
{
    EXPECT_TRUE(Path::IsAbsolute(u"/a"));
    EXPECT_TRUE(Path::IsAbsolute(u"\\a"));
    EXPECT_FALSE(Path::IsAbsolute(u"a/b"));
    EXPECT_TRUE(Path::IsCleanAbsolute(u"/a/b"));
    EXPECT_FALSE(Path::IsCleanAbsolute(u"/a/../b"));
    // Free of dot segments but relative, and so still refused: both conditions must hold.
    EXPECT_FALSE(Path::IsCleanAbsolute(u"a/b"));
}

TEST(PathTest, IsWithin)
{
    // The last argument decides about case: with 5 "/data" holds "/DATA/x", with 1 it does not.
    // Both kinds of separator compare equal even with 1.
    EXPECT_TRUE(Path::IsWithin(u"/data", u"/DATA/x", 5));
    EXPECT_FALSE(Path::IsWithin(u"/data", u"/DATA/x", 1));
    EXPECT_TRUE(Path::IsWithin(u"/data", u"\\data\\x", 1));
    EXPECT_TRUE(Path::IsWithin(u"/data", u"/data", 1));
    EXPECT_TRUE(Path::IsWithin(u"/data/", u"/data/x", 1));
    // A common prefix is not enough; it must end at a component boundary, and "/database" goes on
    // with "base".
    EXPECT_FALSE(Path::IsWithin(u"/data", u"/database", 5));
    EXPECT_FALSE(Path::IsWithin(u"/data/x", u"/data", 5));
    EXPECT_TRUE(Path::IsWithin(u"", u"/anything", 5));
}

TEST(PathTest, JoinAppendsToADirectoryAndReplacesAFileName)
{
    Path path(u"/dir/");
    ASSERT_TRUE(Path::Join(path, u"file.txt"));
    EXPECT_EQ(std::u16string(path.c_str()), u"/dir/file.txt");
    // The path no longer ends in a separator, so its last component counts as a file name and is
    // replaced.
    ASSERT_TRUE(Path::Join(path, u"other.bin"));
    EXPECT_EQ(std::u16string(path.c_str()), u"/dir/other.bin");
}

TEST(PathTest, PartEdits)
{
    Path path(u"/a/b/name.ext");
    ASSERT_TRUE(Path::SetFileBaseName(path, u"other"));
    EXPECT_EQ(std::u16string(path.c_str()), u"/a/b/other.ext");
    // The new directory lacks a trailing separator; one is added before the file name.
    ASSERT_TRUE(Path::SetDirectory(path, u"/x/y"));
    EXPECT_EQ(std::u16string(path.c_str()), u"/x/y/other.ext");
    ASSERT_TRUE(Path::SetDirectory(path, u"/q/file.zzz", true)); // the text's own directory part
    EXPECT_EQ(std::u16string(path.c_str()), u"/q/other.ext");
    // Replaces everything from the extension to the end. The text has no dot of its own, and the
    // result still gets one: ".ext" becomes ".dds".
    ASSERT_TRUE(Path::ReplaceParts(path, Path::kPartExtension, Path::kPartEnd, u"dds", false));
    EXPECT_EQ(std::u16string(path.c_str()), u"/q/other.dds");
    ASSERT_TRUE(Path::InsertDirectory(path, u"sub"));
    EXPECT_EQ(std::u16string(path.c_str()), u"/q/sub/other.dds");
    ASSERT_TRUE(Path::RemoveLastDirectory(path));
    EXPECT_EQ(std::u16string(path.c_str()), u"/q/other.dds");
    Path relative(u"q/other.dds");
    // The only directory of a relative path is not removed, unlike "sub" in "/q/sub/other.dds"
    // above.
    EXPECT_FALSE(Path::RemoveLastDirectory(relative));
    ASSERT_TRUE(Path::TruncateToDirectory(path));
    EXPECT_EQ(std::u16string(path.c_str()), u"/q/");
}

TEST(PathTest, Truncate)
{
    struct Case
    {
        int32_t kind;
        const char* before;
        const char* after;
        // Length of the kept text. The first-component row only reports it: "ab/c/d" gives 2 for
        // "ab" and stays whole. In the other rows it is the length of the path afterwards.
        size_t result;
    };
    // A trailing separator matters to some kinds: for "/a/b/c/" the parent cut steps over it and
    // leaves "/a/b/", while the directory cut keeps all 7 characters. The extension cut ignores
    // the dot in "/a.d/". An unknown kind such as 99 changes nothing and returns the full length.
    const Case cases[] = {
        {Path::kTruncateFirstComponent, "ab/c/d", "ab/c/d", 2},
        {Path::kTruncateParent, "/a/b/c", "/a/b/", 5},
        {Path::kTruncateParent, "/a/b/c/", "/a/b/", 5},
        {Path::kTruncateDirectory, "/a/b/c/", "/a/b/c/", 7},
        {Path::kTruncateFileName, "/a/b/c", "/a/b/", 5},
        {Path::kTruncateExtension, "/a.d/n.e", "/a.d/n", 6},
        {Path::kTruncateExtension, "/a.d/n", "/a.d/n", 6},
        {99, "/a/b", "/a/b", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        Path path(Wide(c.before).c_str());
        EXPECT_EQ(Path::Truncate(path, c.kind), c.result);
        EXPECT_EQ(Narrow(path.c_str()), c.after);
    }
}

TEST(PathTest, SeparatorsAndCombine)
{
    Path path(u"/a");
    EXPECT_TRUE(Path::AppendSeparator(path));
    // False here means that nothing was added, as the path already ends in a separator; it does
    // not signal an error.
    EXPECT_FALSE(Path::AppendSeparator(path));
    EXPECT_EQ(std::u16string(path.c_str()), u"/a/");

    Path normalized;
    // Besides unifying the separators this always ends the result with one, so even an empty path
    // becomes "/".
    ASSERT_TRUE(Path::NormalizeSeparators(u"a\\b/c", normalized));
    EXPECT_EQ(std::u16string(normalized.c_str()), u"a/b/c/");
    ASSERT_TRUE(Path::NormalizeSeparators(u"", normalized));
    EXPECT_EQ(std::u16string(normalized.c_str()), u"/");

    Path combined;
    // Returns the length of the result, 4 + 1 + 4 = 9. An empty directory adds no separator, which
    // gives 4 below, and a result that is too long gives -1.
    EXPECT_EQ(Path::Combine(combined, u"/dir", u"name"), 9);
    EXPECT_EQ(std::u16string(combined.c_str()), u"/dir/name");
    EXPECT_EQ(Path::Combine(combined, u"", u"name"), 4);
    const std::u16string tooLong(300, u'x');
    EXPECT_EQ(Path::Combine(combined, u"/dir", tooLong.c_str()), -1);
}

TEST(PathTest, SplitDirectoriesFromTheEnd)
{
    Path entries[8];
    // Entries run from the last component to the first, each with a trailing separator; the root
    // is an entry too, which makes 4.
    ASSERT_EQ(Path::SplitDirectories(u"/a/b/c/", entries, 8), 4);
    EXPECT_EQ(std::u16string(entries[0].c_str()), u"c/");
    EXPECT_EQ(std::u16string(entries[1].c_str()), u"b/");
    EXPECT_EQ(std::u16string(entries[2].c_str()), u"a/");
    EXPECT_EQ(std::u16string(entries[3].c_str()), u"/");
    // Limit 2: the last component and its parent.
    ASSERT_EQ(Path::SplitDirectories(u"/a/b/c", entries, 2), 2);
    EXPECT_EQ(std::u16string(entries[0].c_str()), u"c/");
    // When the limit is reached, the last entry takes the whole remaining path unsplit.
    EXPECT_EQ(std::u16string(entries[1].c_str()), u"/a/b/");
    // Without an array the components are only counted.
    EXPECT_EQ(Path::SplitDirectories(u"a/b", nullptr, 8), 2);
    EXPECT_EQ(Path::SplitDirectories(u"", entries, 8), 0);
    EXPECT_EQ(Path::SplitDirectories(u"a//b", entries, 8), 0); // an empty component
}

TEST(PathTest, ResolveRemovesDotSegments)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    };
    // The base is taken as a directory with or without a trailing separator. In "a/../../b" the
    // first ".." cancels "a" and the second has nothing left to cancel, so it stays because the
    // path is relative. A final ".." leaves the separator, as in "/abs/". Names that merely start
    // with dots, such as "..x", are ordinary components.
    const Case cases[] = {
        {"a/../../b", "", "../b"},
        {"sub/./x//y", "/base", "/base/sub/x/y"},
        {"sub\\x", "\\base\\", "/base/sub/x"},
        {"../x", "/a/b", "/a/x"},
        {"../../../x", "/a", "/x"}, // never above the root
        {"/abs/./p/..", "", "/abs/"},
        {"..x/.y", "", "..x/.y"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Path out;
        const std::u16string path = Wide(c.path);
        const std::u16string base = Wide(c.base);
        ASSERT_NE(Path::Resolve(out, path.c_str(), base.c_str()), nullptr);
        EXPECT_EQ(Narrow(out.c_str()), c.expected);
    }
}

TEST(PathTest, ResolveAgainstTheCurrentDirectory)
{
    char16_t current[4096];
    ASSERT_GT(Zo::IO::GetCurrentDirectory(current, 4096), 0);
    Path out;
    // A null base stands for the current directory, whereas an empty one adds nothing. The
    // expected text is appended directly because GetCurrentDirectory already ends its result with
    // a separator.
    ASSERT_NE(Path::Resolve(out, u"x/./y", nullptr), nullptr);
    EXPECT_EQ(std::u16string(out.c_str()), std::u16string(current) + u"x/y");
    ASSERT_NE(Path::Resolve(out, u"/r/../s", nullptr), nullptr);
    EXPECT_EQ(std::u16string(out.c_str()), u"/s");
}

TEST(PathTest, CopyKeepsAbsolutePathsAndNormalisesRelativeOnes)
{
    Path out;
    ASSERT_TRUE(Path::Copy(out, u"/a/./b"));
    EXPECT_EQ(std::u16string(out.c_str()), u"/a/./b");
    ASSERT_TRUE(Path::Copy(out, u"a/./b/../c"));
    EXPECT_EQ(std::u16string(out.c_str()), u"a/c");
}

TEST(PathTest, OverlongResultsFailAndLeaveThePathUnchanged)
{
    // 1 + 250 + 4 = 255 characters, of which the one-character base name is replaced below. That
    // leaves 259 - 254 = 5 characters for the longest name that fits.
    const std::u16string start = u"/" + std::u16string(250, u'd') + u"/f.e";
    Path path(start.c_str());
    ASSERT_EQ(path.Length(), start.size());
    // 259 characters fit; 260 do not.
    const std::u16string fits(Path::kMaxLength - (start.size() - 1), u'n'); // replaces "f"
    Path copy = path;
    EXPECT_TRUE(Path::SetFileBaseName(copy, fits.c_str()));
    EXPECT_EQ(copy.Length(), Path::kMaxLength);
    const std::u16string tooLong = fits + u"n";
    // Works on the original rather than on a copy, so that the next line can show that a refused
    // edit changed nothing.
    EXPECT_FALSE(Path::SetFileBaseName(path, tooLong.c_str()));
    EXPECT_EQ(std::u16string(path.c_str()), start);

    Path out;
    const std::u16string longRelative(300, u'r');
    EXPECT_EQ(Path::Resolve(out, longRelative.c_str(), u"/base"), nullptr);
    EXPECT_EQ(Path::MakeAbsolute(out, (u"/" + longRelative).c_str(), u""), nullptr);
    EXPECT_FALSE(Path::MakeAbsoluteFrom(out, (u"/" + longRelative).c_str()));
}
