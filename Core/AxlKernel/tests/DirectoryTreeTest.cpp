/*
 * Checks creating, removing, copying and changing attributes of whole directory trees. Each test
 * lays out files in a scratch directory, runs one of these operations and then looks at the disk
 * as well as the returned result, because an operation may fail in part and still have done work.
 * Symbolic links get tests of their own: trees are handled without passing through a link to what
 * lies behind it.
 */
#include "Core/AxlKernel/io/DirectoryTree.h"

#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zo::IO;
namespace fs = std::filesystem;

TEST(DirectoryTreeTest, CreateDirectoryTreeMakesEveryMissingParent)
{
    Zo::Test::ScratchDirectory dir;
    dir.MakeDirectory("A");
    // Backslashes are accepted as separators, and the lower-case "a" must resolve to the existing
    // "A" instead of making a second folder beside it.
    EXPECT_TRUE(CreateDirectoryTree(dir.Wide("a\\b\\c").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "A/b/c")); // the existing folder is used, whatever its case
    EXPECT_FALSE(dir.Exists("a"));
    // Asking for a tree that is already there succeeds, also with a trailing slash.
    EXPECT_TRUE(CreateDirectoryTree((dir / "A/b/c/").c_str()));
    EXPECT_TRUE(EnsureDirectoryExists(dir.Wide("A/b").c_str()));
    EXPECT_FALSE(EnsureDirectoryExists(u""));
}

TEST(DirectoryTreeTest, FailedCreationRemovesWhatItMade)
{
    Zo::Test::ScratchDirectory dir;
    dir.MakeDirectory("a");
    dir.WriteFile("a/b/c", "a file where a folder is wanted");
    // fresh and c2 are made, then c (a file) cannot hold d: both are removed again.
    EXPECT_FALSE(CreateDirectoryTree(dir.Wide("a/fresh/c2/../../b/c/d").c_str()));
    EXPECT_FALSE(dir.Exists("a/fresh"));
    // The undo covers folders made by the failed call; what stood there before must stay.
    EXPECT_TRUE(dir.Exists("a/b/c"));
}

TEST(DirectoryTreeTest, RemoveEmptyAndRecursive)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("t/file.txt", "x");
    dir.WriteFile("t/sub/deeper/f", "x");
    // Made read-only so that the recursive removal below has to cope with such a file.
    fs::permissions(dir / "t/sub/deeper/f", fs::perms::owner_read);
    // Without the recursive flag a folder with contents is refused and left whole.
    EXPECT_FALSE(DirectoryRemove(dir.Wide("t").c_str(), false));
    EXPECT_TRUE(dir.Exists("t/file.txt"));
    // Both the other letter case and the trailing slash must still lead to "t".
    EXPECT_TRUE(DirectoryRemove(dir.Wide("T/").c_str(), true));
    EXPECT_FALSE(dir.Exists("t"));
    dir.MakeDirectory("empty");
    EXPECT_TRUE(DirectoryRemove((dir / "empty/").c_str(), false));
    EXPECT_FALSE(dir.Exists("empty"));
}

TEST(DirectoryTreeTest, RecursiveRemoveNeverFollowsALink)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("keep/precious.txt", "x");
    dir.WriteFile("victim/own.txt", "x");
    fs::create_directory_symlink(dir / "keep", dir / "victim/link");
    fs::create_symlink(dir / "keep/precious.txt", dir / "victim/filelink");
    fs::create_directory_symlink(dir / "keep", dir / "toplink");

    EXPECT_FALSE(DirectoryRemove(dir.Wide("toplink").c_str(), true)); // a link is not descended
    EXPECT_TRUE(dir.Exists("toplink"));
    // Links inside the tree are deleted as links. The folder can then go, while their targets keep
    // their contents.
    EXPECT_TRUE(DirectoryRemove(dir.Wide("victim").c_str(), true));
    EXPECT_FALSE(dir.Exists("victim"));
    EXPECT_EQ(dir.ReadFile("keep/precious.txt"), "x");
}

TEST(DirectoryTreeTest, CopyReportsFailuresButCopiesTheRest)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("src/a.txt", "A");
    dir.WriteFile("src/b.txt", "B");
    dir.WriteFile("src/sub/c.txt", "C");
    dir.WriteFile("dst/a.txt", "old");

    // The last two arguments are recursion and overwriting. The existing a.txt may not be
    // replaced, which makes the result false, yet b.txt and the subfolder are copied all the same.
    EXPECT_FALSE(DirectoryCopy(dir.Wide("src").c_str(), dir.Wide("dst").c_str(), true, false));
    EXPECT_EQ(dir.ReadFile("dst/a.txt"), "old");
    EXPECT_EQ(dir.ReadFile("dst/b.txt"), "B");
    EXPECT_EQ(dir.ReadFile("dst/sub/c.txt"), "C");

    EXPECT_TRUE(DirectoryCopy(dir.Wide("src").c_str(), dir.Wide("dst").c_str(), true, true));
    EXPECT_EQ(dir.ReadFile("dst/a.txt"), "A");

    // The missing parent "flat" is created on the way. Leaving out the subfolder is what was asked
    // for, so the result is still true.
    EXPECT_TRUE(DirectoryCopy(dir.Wide("src").c_str(), dir.Wide("flat/new").c_str(), false, false));
    EXPECT_TRUE(dir.Exists("flat/new/a.txt"));
    EXPECT_FALSE(dir.Exists("flat/new/sub"));
    EXPECT_FALSE(DirectoryCopy(dir.Wide("missing").c_str(), dir.Wide("x").c_str(), true, true));
}

TEST(DirectoryTreeTest, CopyKeepsLinksAsLinksAndNeverWritesThroughOne)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("outside/secret.txt", "secret");
    dir.WriteFile("src/sub/f.txt", "new");
    fs::create_directory_symlink(dir / "outside", dir / "src/link");
    dir.MakeDirectory("dst");
    // The source has a real folder where the destination has a link. Copying f.txt by plain path
    // would put it into "outside".
    fs::create_directory_symlink(dir / "outside", dir / "dst/sub");

    // The blocked subfolder makes the result false, but the rest of the copy goes on and src/link
    // is recreated with its target unchanged.
    EXPECT_FALSE(DirectoryCopy(dir.Wide("src").c_str(), dir.Wide("dst").c_str(), true, true));
    EXPECT_FALSE(dir.Exists("outside/f.txt")); // nothing written through dst/sub
    EXPECT_TRUE(fs::is_symlink(dir / "dst/link"));
    EXPECT_EQ(fs::read_symlink(dir / "dst/link"), dir / "outside");
}

// The destination appears inside the source while the source is being copied. It must not be taken
// as part of the source, or inner would be copied into inner again and again.
TEST(DirectoryTreeTest, CopyIntoItsOwnSubdirectoryEnds)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("src/a.txt", "A");
    EXPECT_TRUE(DirectoryCopy(dir.Wide("src").c_str(), dir.Wide("src/inner").c_str(), true, false));
    EXPECT_EQ(dir.ReadFile("src/inner/a.txt"), "A");
    EXPECT_FALSE(dir.Exists("src/inner/inner"));
}

TEST(DirectoryTreeTest, SetAttributesRecursiveSkipsLinks)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("t/a.txt", "x");
    dir.WriteFile("t/sub/b.txt", "x");
    dir.WriteFile("outside.txt", "x");
    // Changing permissions by path normally acts on a link's target, so outside.txt shows whether
    // the link was skipped.
    fs::create_symlink(dir / "outside.txt", dir / "t/link.txt");

    // The flags after the attribute give the new state, then recursion. Here writing is switched
    // off for the files directly in "t", and t/sub is not entered.
    EXPECT_TRUE(SetAttributesRecursive(dir.Wide("t").c_str(), kAttributeWritable, false, false, false));
    EXPECT_FALSE(IsFileWritable(dir.Wide("t/a.txt").c_str()));
    EXPECT_TRUE(IsFileWritable(dir.Wide("t/sub/b.txt").c_str()));
    EXPECT_TRUE(IsFileWritable(dir.Wide("outside.txt").c_str()));

    EXPECT_TRUE(SetAttributesRecursive(dir.Wide("t").c_str(), kAttributeWritable, false, true, false));
    EXPECT_FALSE(IsFileWritable(dir.Wide("t/sub/b.txt").c_str()));
    EXPECT_TRUE(IsFileWritable(dir.Wide("outside.txt").c_str()));
    // With the last flag false, the folder itself keeps its write permission.
    EXPECT_TRUE(IsFileWritable(dir.Wide("t").c_str()));

    EXPECT_TRUE(SetAttributesRecursive(dir.Wide("t").c_str(), kAttributeWritable, true, true, true));
    EXPECT_TRUE(IsFileWritable(dir.Wide("t/sub/b.txt").c_str()));
    // Being a directory is not something that can be switched on, so the request fails.
    EXPECT_FALSE(SetAttributesRecursive(dir.Wide("t").c_str(), kAttributeDirectory, true, true, true));
}
