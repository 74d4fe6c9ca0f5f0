/*
 * Checks directory listing in three forms: one folder read into a list, entries walked one at a
 * time, and a whole tree read recursively. Each test builds its files in a scratch directory and
 * compares what comes back. Most comparisons go through Names, which turns a list into short
 * strings in the order found, so the order of entries is tested along with their names.
 */
#include "Core/AxlKernel/io/DirectoryIterator.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace Zo::IO;

namespace {

// Prefixes D: or F: show the entry type next to the name. Directory names already carry a trailing
// slash, as in "D:b/".
std::vector<std::string> Names(const EntryList& list)
{
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : list)
        names.push_back((entry.mType == kEntryTypeDirectory ? "D:" : "F:") + Zo::Test::Narrow(entry.mName));
    return names;
}

} // namespace

TEST(DirectoryIteratorTest, ReadListsFilesAndDirectoriesAndSpecialEntriesOnRequest)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("a", "1");
    dir.MakeDirectory("b");
    dir.WriteFile("c", "3");
    const std::u16string path = dir.Wide();

    EntryList list;
    // The last argument is a set of bits: 1 asks for directories and 2 for files, so 3 lists both,
    // mixed in name order.
    EXPECT_EQ(DirectoryIterator::Read(path.c_str(), list, nullptr, 3), 3u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"F:a", "D:b/", "F:c"}));

    list.clear();
    // Bits 4 and 8 add the two special entries. Files stay out because bit 2 is missing.
    EXPECT_EQ(DirectoryIterator::Read(path.c_str(), list, nullptr, 1 | 4 | 8), 3u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"D:../", "D:./", "D:b/"}));

    list.clear();
    // The final 1 caps the number of entries, so "c" is not reported.
    EXPECT_EQ(DirectoryIterator::Read(path.c_str(), list, nullptr, DirectoryIterator::kReadFiles, 1), 1u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"F:a"}));

    list.clear();
    EXPECT_EQ(DirectoryIterator::Read(dir.Wide("missing").c_str(), list, nullptr, 3), 0u);
    EXPECT_TRUE(list.empty());
}

TEST(DirectoryIteratorTest, ReadByPatternWithoutRegardToCase)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Model.MDL", "x");
    dir.WriteFile("model.tex", "x");
    dir.WriteFile("other.mdl", "x");
    dir.WriteFile("noext", "x");
    EntryList list;
    EXPECT_EQ(DirectoryIterator::Read(dir.Wide().c_str(), list, u"*.mdl", 3), 2u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"F:Model.MDL", "F:other.mdl"}));
    list.clear();
    // Four results include "noext": the pattern *.* does not require a dot in the name.
    EXPECT_EQ(DirectoryIterator::Read(dir.Wide().c_str(), list, u"*.*", 3), 4u);
    const DirectoryEntry& first = list.front();
    EXPECT_GT(first.mModificationTime, 0);
    EXPECT_GT(first.mCreationTime, 0);
}

TEST(DirectoryIteratorTest, EntryFindWalksEntryByEntry)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Data/one.txt", "1");
    dir.WriteFile("Data/two.txt", "22");
    // The directory is found without regard to case; the pattern may carry a directory.
    EntryFindData* found = EntryFindFirst(dir.Wide().c_str(), u"DATA/*.txt", nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->mWasAllocated);
    EXPECT_EQ(std::u16string(found->mName), u"one.txt");
    EXPECT_FALSE(found->mIsDirectory);
    ASSERT_EQ(EntryFindNext(found), found);
    EXPECT_EQ(std::u16string(found->mName), u"two.txt");
    EXPECT_EQ(EntryFindNext(found), nullptr);
    // Reaching the end does not finish the search; the data obtained above still has to be handed
    // back here.
    EntryFindFinish(found);

    EXPECT_EQ(EntryFindNext(nullptr), nullptr);
    EntryFindData own;
    EXPECT_EQ(EntryFindFirst(dir.Wide().c_str(), u"*.none", &own), nullptr);
    // With storage supplied by the caller, success returns that same address and mWasAllocated
    // stays false. A null pattern matches everything, including the special entries.
    ASSERT_EQ(EntryFindFirst(dir.Wide().c_str(), nullptr, &own), &own);
    EXPECT_FALSE(own.mWasAllocated);
    EXPECT_TRUE(own.mIsDirectory); // "./" comes first
    EntryFindFinish(&own);
}

TEST(DirectoryIteratorTest, ReadRecursiveWithRelativeAndFullPaths)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("top.txt", "x");
    dir.WriteFile("sub/file.txt", "x");
    dir.WriteFile("sub/skip.bin", "x");
    dir.WriteFile("other/deep/more.txt", "x");
    const std::u16string base = dir.Wide();

    DirectoryIterator iterator;
    EntryList list;
    // The two flags ask for the base folder's own entries and for full paths. With both false,
    // top.txt is left out and names are relative to the base.
    EXPECT_EQ(iterator.ReadRecursive(base.c_str(), list, u"*.txt", 2, false, false), 2u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"F:other/deep/more.txt", "F:sub/file.txt"}));

    list.clear();
    EXPECT_EQ(iterator.ReadRecursive(base.c_str(), list, u"*.txt", 2, true, true), 3u);
    // Files of a folder come before anything from its subfolders, so top.txt leads although
    // "other" sorts before it.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"F:" + dir.Path() + "/top.txt",
                                                     "F:" + dir.Path() + "/other/deep/more.txt",
                                                     "F:" + dir.Path() + "/sub/file.txt"}));

    // Directories are matched by name; those that do not match are still searched.
    list.clear();
    EXPECT_EQ(iterator.ReadRecursive(base.c_str(), list, u"d*", 3, true, false), 1u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"D:other/deep/"}));

    list.clear();
    // The cap applies to the whole walk and not to each folder: seven entries exist in this tree,
    // and two are returned.
    EXPECT_EQ(iterator.ReadRecursive(base.c_str(), list, nullptr, 3, true, false, 2), 2u);
}

TEST(DirectoryIteratorTest, ReadRecursiveNeverDescendsIntoALink)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("outside/secret.txt", "x");
    dir.WriteFile("tree/own.txt", "x");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "tree/link");
    // This link points back at its own parent, so a walk that followed it would keep meeting the
    // same folder.
    std::filesystem::create_directory_symlink(dir / "tree", dir / "tree/loop");
    DirectoryIterator iterator;
    EntryList list;
    iterator.ReadRecursive(dir.Wide("tree").c_str(), list, nullptr, 3, true, false);
    // Links to directories are still listed as directories, but neither "outside/secret.txt" nor a
    // second "own.txt" may appear beneath them.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"F:own.txt", "D:link/", "D:loop/"}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.back().mIsLink);
}
