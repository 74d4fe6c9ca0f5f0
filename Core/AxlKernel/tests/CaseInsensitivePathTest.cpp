/*
 * Runs case-insensitive path resolution against real folders on disk. Each test builds a tree in
 * its own ScratchDirectory, passes paths to Resolve and compares the output string with the
 * spelling stored on disk. Several tests mix lookups with writes, renames or back-dated folder
 * times, because Resolve works from directory listings that stay cached between calls. The last
 * but two tests need a case-sensitive file system, since two names there differ only in case.
 */
#include "Core/AxlKernel/io/CaseInsensitivePath.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

using Zo::IO::CaseInsensitivePath;
using Mode = Zo::IO::CaseInsensitivePath::Mode;

TEST(CaseInsensitivePathTest, ExactMatchIsTakenAsItIs)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Data/Models/Tree.MDL", "x");
    std::string out;
    EXPECT_TRUE(CaseInsensitivePath::Resolve(dir / "Data/Models/Tree.MDL", out));
    EXPECT_EQ(out, dir / "Data/Models/Tree.MDL");
}

TEST(CaseInsensitivePathTest, ResolvesEachComponentWithoutRegardToCaseAndAcceptsBackslashes)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Data/Models/Tree.MDL", "x");
    std::string out;
    // The root keeps its forward slashes while the rest uses backslashes, so one path mixes both;
    // the result has forward slashes throughout.
    ASSERT_TRUE(CaseInsensitivePath::Resolve(dir.Path() + "\\data\\MODELS\\tree.mdl", out));
    EXPECT_EQ(out, dir / "Data/Models/Tree.MDL");
    // The UTF-16 form.
    const std::u16string wide = dir.Wide("DATA/models/TREE.mdl");
    ASSERT_TRUE(CaseInsensitivePath::Resolve(wide.c_str(), out));
    EXPECT_EQ(out, dir / "Data/Models/Tree.MDL");
}

TEST(CaseInsensitivePathTest, MissingEntriesFailWithTheNormalisedPath)
{
    Zo::Test::ScratchDirectory dir;
    dir.MakeDirectory("Data");
    std::string out;
    EXPECT_FALSE(CaseInsensitivePath::Resolve(dir.Path() + "\\data\\missing.txt", out));
    // The output is written even on failure. Separators are normalised, but the case stays as
    // asked: "data" is not corrected to "Data", although that folder exists.
    EXPECT_EQ(out, dir.Path() + "/data/missing.txt");
    EXPECT_FALSE(CaseInsensitivePath::Resolve("", out));
}

TEST(CaseInsensitivePathTest, CreateModeResolvesTheFolderAndKeepsANewName)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Saves/Slot1.sav", "x");
    std::string out;
    // In create mode only the last component may be missing: "SAVES" is matched to "Saves", while
    // "New.sav" is kept as typed.
    ASSERT_TRUE(CaseInsensitivePath::Resolve(dir / "SAVES/New.sav", out, Mode::kCreate));
    EXPECT_EQ(out, dir / "Saves/New.sav");
    // An existing file that differs only in case is the one written.
    ASSERT_TRUE(CaseInsensitivePath::Resolve(dir / "saves/SLOT1.SAV", out, Mode::kCreate));
    EXPECT_EQ(out, dir / "Saves/Slot1.sav");
    // A missing folder is not created or guessed.
    EXPECT_FALSE(CaseInsensitivePath::Resolve(dir / "Nope/New.sav", out, Mode::kCreate));
}

TEST(CaseInsensitivePathTest, CachedListingsFollowChangesOnDisk)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Data/First.txt", "x");
    std::string out;
    ASSERT_TRUE(CaseInsensitivePath::Resolve(dir / "data/first.txt", out));
    // Only a lower bound can be checked, because the cache is static and resolving may list parent
    // folders too.
    EXPECT_GE(CaseInsensitivePath::CachedDirectoryCount(), 1u);

    // A file added after the listing was cached is found.
    dir.WriteFile("Data/Second.txt", "y");
    ASSERT_TRUE(CaseInsensitivePath::Resolve(dir / "data/SECOND.txt", out));
    EXPECT_EQ(out, dir / "Data/Second.txt");

    // A renamed file is not answered from the stale listing.
    std::filesystem::rename(dir / "Data/First.txt", dir / "Data/Renamed.txt");
    EXPECT_FALSE(CaseInsensitivePath::Resolve(dir / "data/first.txt", out));
    ASSERT_TRUE(CaseInsensitivePath::Resolve(dir / "data/renamed.TXT", out));
    EXPECT_EQ(out, dir / "Data/Renamed.txt");

    CaseInsensitivePath::ClearCache();
    EXPECT_EQ(CaseInsensitivePath::CachedDirectoryCount(), 0u);
}

TEST(CaseInsensitivePathTest, FoldsAsciiOnlyAndPrefersTheExactName)
{
    // The last two bytes are the UTF-8 form of a capital E with acute. They pass through
    // unchanged, so accented letters that differ in case stay different names.
    EXPECT_EQ(CaseInsensitivePath::Fold("AbC\xC3\x89"), "abc\xC3\x89");
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("name.txt", "lower");
    dir.WriteFile("NAME.txt", "upper");
    std::string out;
    ASSERT_TRUE(CaseInsensitivePath::Resolve(dir / "NAME.txt", out));
    EXPECT_EQ(out, dir / "NAME.txt");
    // "Name.txt" matches neither file exactly. 'N' (0x4E) sorts before 'n' (0x6E), so "NAME.txt"
    // wins whatever order the file system lists them in.
    ASSERT_TRUE(CaseInsensitivePath::Resolve(dir / "Name.txt", out));
    EXPECT_EQ(out, dir / "NAME.txt"); // several candidates: the first in byte order
}

TEST(CaseInsensitivePathTest, FilesAddedRightAfterAMissAreFound)
{
    Zo::Test::ScratchDirectory dir;
    dir.MakeDirectory("Data");
    std::string out;
    // Misses and additions in quick succession, within one tick of the file-system clock.
    for (int i = 0; i < 50; ++i)
    {
        const std::string name = "File" + std::to_string(i) + ".TXT";
        // This miss can leave a listing without the name in the cache. The write that follows may
        // not change the folder's time stamp, so an equal time alone must not be taken as proof
        // that the listing is current.
        EXPECT_FALSE(CaseInsensitivePath::Resolve(dir / ("data/" + Zo::IO::CaseInsensitivePath::Fold(name)), out));
        dir.WriteFile("Data/" + name, "x");
        ASSERT_TRUE(CaseInsensitivePath::Resolve(dir / ("data/" + Zo::IO::CaseInsensitivePath::Fold(name)), out)) << i;
        EXPECT_EQ(out, dir / ("Data/" + name));
    }
}

TEST(CaseInsensitivePathTest, MissesInAnUnchangedDirectoryAreAnsweredFromTheCache)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Old/Present.txt", "x");
    // Adding a file updates the folder's time, so the back-dating has to come after the write. An
    // hour-old time puts the last change well clear of the present clock tick.
    const auto past = std::filesystem::last_write_time(dir / "Old") - std::chrono::hours(1);
    std::filesystem::last_write_time(dir / "Old", past);
    std::string out;
    EXPECT_FALSE(CaseInsensitivePath::Resolve(dir / "old/missing1", out));
    // The counter is taken after the first miss, which may read folders. If it stays equal, the
    // next two misses were answered without reading any directory.
    const uint64_t reads = CaseInsensitivePath::DirectoryReadCount();
    EXPECT_FALSE(CaseInsensitivePath::Resolve(dir / "old/missing2", out));
    EXPECT_FALSE(CaseInsensitivePath::Resolve(dir / "old/missing3", out));
    EXPECT_EQ(CaseInsensitivePath::DirectoryReadCount(), reads);
    // A change of the directory is noticed.
    dir.WriteFile("Old/Missing2", "x");
    EXPECT_TRUE(CaseInsensitivePath::Resolve(dir / "old/missing2", out));
    EXPECT_EQ(out, dir / "Old/Missing2");
}
