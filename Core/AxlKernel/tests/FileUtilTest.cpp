/*
 * Runs the file helpers against real files in a scratch directory that each test makes for itself.
 * Fixtures and checks go mainly through that directory object and std::filesystem, so a helper's
 * result is seldom judged by another helper. Paths are passed both as char16_t text and as plain
 * char text, which exercises both sets of overloads. The expectations fix how names are matched
 * (letter case is ignored and a backslash separates folders) and which value each helper returns
 * on failure.
 */
#include "Core/AxlKernel/io/FileUtil.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace Zo::IO;
namespace fs = std::filesystem;

TEST(FileUtilTest, ExistenceOfFilesAndDirectories)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Sub/File.txt", "x");
    EXPECT_TRUE(FileExists(dir.Wide("sub/file.TXT").c_str()));
    EXPECT_TRUE(FileExists((dir / "SUB\\File.txt").c_str()));
    EXPECT_FALSE(FileExists(dir.Wide("Sub").c_str()));
    EXPECT_TRUE(DirectoryExists(dir.Wide("sub").c_str()));
    EXPECT_FALSE(DirectoryExists(dir.Wide("Sub/File.txt").c_str()));
    // An empty path and a null one both count as no file. The cast picks the char16_t overload,
    // since a bare nullptr would fit the char one equally well.
    EXPECT_FALSE(FileExists(u""));
    EXPECT_FALSE(FileExists(static_cast<const char16_t*>(nullptr)));
}

TEST(FileUtilTest, FileCreateOpensForWritingAndTruncatesWhenAsked)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("f.txt", "content");
    // With false an existing file keeps its content; with true it is emptied. A file that is not
    // there yet is created even with false.
    EXPECT_TRUE(FileCreate(dir.Wide("f.txt").c_str(), false));
    EXPECT_EQ(dir.ReadFile("f.txt"), "content");
    EXPECT_TRUE(FileCreate(dir.Wide("f.txt").c_str(), true));
    EXPECT_EQ(dir.ReadFile("f.txt"), "");
    EXPECT_TRUE(FileCreate(dir.Wide("new.txt").c_str(), false));
    EXPECT_TRUE(dir.Exists("new.txt"));
    // A file that cannot be written is a failure, not a success.
    dir.WriteFile("ro.txt", "keep");
    fs::permissions(dir / "ro.txt", fs::perms::owner_read);
    // Root may write in spite of the permission bits, so the refusal can only be expected for
    // other users.
    if (::geteuid() != 0)
    {
        EXPECT_FALSE(FileCreate(dir.Wide("ro.txt").c_str(), true));
        EXPECT_EQ(dir.ReadFile("ro.txt"), "keep");
    }
    // The missing parent folder is not created on the way, so the call fails.
    EXPECT_FALSE(FileCreate(dir.Wide("missing/x.txt").c_str(), false));
}

TEST(FileUtilTest, RemoveMoveAndCopy)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("a.txt", "A");
    dir.WriteFile("b.txt", "B");
    dir.MakeDirectory("folder");

    // The last argument allows overwriting. Without it an existing destination blocks the move,
    // and both files must keep their content.
    EXPECT_FALSE(FileMove(dir.Wide("a.txt").c_str(), dir.Wide("b.txt").c_str(), false));
    EXPECT_EQ(dir.ReadFile("a.txt"), "A");
    EXPECT_EQ(dir.ReadFile("b.txt"), "B");
    EXPECT_FALSE(FileMove(dir.Wide("a.txt").c_str(), dir.Wide("folder").c_str(), false)); // tried, fails
    // The source is found in spite of its case, and b.txt takes over the content "A".
    EXPECT_TRUE(FileMove(dir.Wide("A.TXT").c_str(), dir.Wide("b.txt").c_str(), true));
    EXPECT_FALSE(dir.Exists("a.txt"));
    EXPECT_EQ(dir.ReadFile("b.txt"), "A");
    EXPECT_TRUE(FileMove((dir / "b.txt").c_str(), (dir / "c.txt").c_str(), false));

    // This destination is c.txt itself, spelled through another folder. The copy is refused, and
    // the "A" that reaches d.txt next shows that the source was not emptied.
    EXPECT_FALSE(FileCopy(dir.Wide("c.txt").c_str(), dir.Wide("folder/../c.txt").c_str(), false));
    EXPECT_TRUE(FileCopy(dir.Wide("c.txt").c_str(), dir.Wide("d.txt").c_str(), false));
    EXPECT_EQ(dir.ReadFile("d.txt"), "A");
    // New source content makes the two outcomes distinct: d.txt still reads "A" after the refused
    // copy and "C2" after the permitted one.
    dir.WriteFile("c.txt", "C2");
    EXPECT_FALSE(FileCopy(dir.Wide("c.txt").c_str(), dir.Wide("d.txt").c_str(), false));
    EXPECT_EQ(dir.ReadFile("d.txt"), "A");
    EXPECT_TRUE(FileCopy(dir.Wide("c.txt").c_str(), dir.Wide("D.TXT").c_str(), true));
    EXPECT_EQ(dir.ReadFile("d.txt"), "C2"); // the existing file, not a sibling in other case
    EXPECT_FALSE(dir.Exists("D.TXT"));
    // A failed copy must not leave an empty destination behind, even with overwriting allowed.
    EXPECT_FALSE(FileCopy(dir.Wide("missing").c_str(), dir.Wide("e.txt").c_str(), true));
    EXPECT_FALSE(dir.Exists("e.txt"));
    // No temporary file is left beside the destination.
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        count += entry.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(count, 0u);

    EXPECT_TRUE(FileRemove(dir.Wide("C.txt").c_str()));
    EXPECT_FALSE(dir.Exists("c.txt"));
    EXPECT_FALSE(FileRemove(dir.Wide("c.txt").c_str()));
    // Only files are removed; a folder is refused, though this one is empty.
    EXPECT_FALSE(FileRemove(dir.Wide("folder").c_str()));
}

TEST(FileUtilTest, CopyKeepsPermissionBitsAndTimes)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("script.sh", "#!/bin/sh\n");
    // The source has no write bit, so the copy must end up read-only as well and yet receive its
    // content and time.
    fs::permissions(dir / "script.sh", fs::perms::owner_read | fs::perms::owner_exec);
    // A day in the past cannot be mistaken for the moment at which the copy is made.
    const auto time = fs::last_write_time(dir / "script.sh") - std::chrono::hours(24);
    fs::last_write_time(dir / "script.sh", time);
    ASSERT_TRUE(FileCopy(dir.Wide("script.sh").c_str(), dir.Wide("copy.sh").c_str(), false));
    EXPECT_EQ(fs::status(dir / "copy.sh").permissions(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(fs::last_write_time(dir / "copy.sh"), time);
}

TEST(FileUtilTest, SizeWithWildcards)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("b.dat", "12345");
    dir.WriteFile("a.dat", "12");
    EXPECT_EQ(GetFileSize(dir.Wide("b.dat").c_str()), 5u);
    // b.dat was written first, so creation order would give 5; name order gives a.dat and its 2
    // bytes.
    EXPECT_EQ(GetFileSize(dir.Wide("*.DAT").c_str()), 2u); // the first in name order
    EXPECT_EQ(GetFileSize((dir / "?.dat").c_str()), 2u);
    // No match is reported as 0xFFFFFFFF, which keeps it apart from an empty file's size of 0.
    EXPECT_EQ(GetFileSize(dir.Wide("*.none").c_str()), 0xFFFFFFFFu);
}

TEST(FileUtilTest, WritableFlagIsTheModeBits)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("f.txt", "x");
    dir.WriteFile(".hidden", "x");
    const std::u16string path = dir.Wide("f.txt");
    EXPECT_TRUE(IsFileWritable(path.c_str()));
    EXPECT_TRUE(SetAttributes(path.c_str(), kAttributeWritable, false));
    EXPECT_FALSE(IsFileWritable(path.c_str()));
    const auto writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Clearing the flag must take the write bit from owner, group and others alike.
    EXPECT_EQ(fs::status(dir / "f.txt").permissions() & writeBits, fs::perms::none);
    EXPECT_TRUE(SetAttributes(path.c_str(), kAttributeWritable, true));
    EXPECT_TRUE(IsFileWritable(path.c_str()));
    EXPECT_FALSE(IsFileWritable(dir.Wide("missing").c_str()));

    // The directory and alias attributes cannot be changed, while archive and system are accepted.
    // Hidden follows the leading dot of the name: f.txt cannot be made hidden, and .hidden already
    // is.
    EXPECT_FALSE(SetAttributes(path.c_str(), kAttributeDirectory, true));
    EXPECT_FALSE(SetAttributes(path.c_str(), kAttributeAlias, false));
    EXPECT_TRUE(SetAttributes(path.c_str(), kAttributeArchive | kAttributeSystem, true));
    EXPECT_FALSE(SetAttributes(path.c_str(), kAttributeHidden, true));
    EXPECT_TRUE(SetAttributes(dir.Wide(".hidden").c_str(), kAttributeHidden, true));
    EXPECT_FALSE(SetAttributes(dir.Wide("missing").c_str(), kAttributeWritable, true));
}

TEST(FileUtilTest, TimesFreeSpaceAndVolumeSerial)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("f.txt", "x");
    struct stat st;
    ASSERT_EQ(::stat((dir / "f.txt").c_str(), &st), 0);
    EXPECT_EQ(GetFileTime(dir.Wide("f.txt").c_str(), kFileTimeModification), int64_t(st.st_mtime));
    EXPECT_EQ(GetFileTime((dir / "f.txt").c_str(), kFileTimeAccess), int64_t(st.st_atime));
    EXPECT_GT(GetFileTime(dir.Wide("f.txt").c_str(), kFileTimeCreation), 0);
    // A kind of 3 yields 0, the same answer as for a missing file, so callers cannot tell the two
    // apart.
    EXPECT_EQ(GetFileTime(dir.Wide("f.txt").c_str(), 3), 0);
    EXPECT_EQ(GetFileTime(dir.Wide("missing").c_str(), kFileTimeModification), 0);

    // All bits set is the failure value, returned below for an empty path.
    EXPECT_NE(GetDiskFreeSpace(dir.Wide().c_str()), ~uint64_t(0));
    EXPECT_NE(GetDiskFreeSpace(dir.Wide("not/yet/made").c_str()), ~uint64_t(0)); // its nearest parent
    EXPECT_EQ(GetDiskFreeSpace(u""), ~uint64_t(0));

    char16_t serial[10];
    // Four digits, a dash, four digits and the terminator make 10: the result counts the
    // terminator, and the buffer has no room to spare.
    EXPECT_EQ(FormatVolumeSerial(0x1234ABCDu, serial, 10), 10);
    EXPECT_EQ(std::u16string(serial), u"1234-ABCD");
    EXPECT_EQ(GetVolumeSerial(dir.Wide().c_str(), serial), 10);
    EXPECT_EQ(serial[4], u'-');
    // On failure the text left from the previous call is cleared as well.
    EXPECT_EQ(GetVolumeSerial(dir.Wide("missing").c_str(), serial), 0);
    EXPECT_EQ(serial[0], 0);
}

TEST(FileUtilTest, DirectoryCreateAndCurrentDirectory)
{
    Zo::Test::ScratchDirectory dir;
    EXPECT_TRUE(DirectoryCreate(dir.Wide("made/").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "made"));
    EXPECT_TRUE(DirectoryCreate(dir.Wide("MADE").c_str())); // exists already
    dir.WriteFile("file", "x");
    EXPECT_FALSE(DirectoryCreate(dir.Wide("file").c_str())); // a file has the name
    EXPECT_FALSE(DirectoryCreate(dir.Wide("a/b").c_str()));   // no parents

    // The current directory belongs to the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    char16_t saved[4096];
    ASSERT_GT(GetCurrentDirectory(saved, 4096), 0);
    ASSERT_TRUE(SetCurrentDirectory(dir.Wide("made").c_str()));
    char16_t current[4096];
    // The length leaves out the terminator. A buffer of exactly that many characters is therefore
    // one short, which the second call relies on. The text ends in a slash although the directory
    // was set without one.
    const int32_t length = GetCurrentDirectory(current, 4096);
    EXPECT_EQ(std::u16string(current), dir.Wide("made/"));
    EXPECT_EQ(GetCurrentDirectory(current, size_t(length)), 0); // does not fit: no cut text
    EXPECT_EQ(current[0], 0);
    ASSERT_TRUE(SetCurrentDirectory(saved));
}

TEST(FileUtilTest, TempDirectoryFollowsTmpdir)
{
    // The expected text is built from the same variable: an unset or empty TMPDIR means /tmp, and
    // a slash is added only where none ends the path.
    const char* tmp = std::getenv("TMPDIR");
    std::string expected = tmp && tmp[0] ? tmp : "/tmp";
    if (expected.back() != '/')
        expected.push_back('/');
    char16_t wide[4096];
    EXPECT_EQ(GetTempDirectory(wide, 4096), int32_t(expected.size()));
    EXPECT_EQ(Zo::Test::Narrow(wide), expected);
    char narrow[4096];
    EXPECT_EQ(GetTempDirectory(narrow, sizeof(narrow)), int32_t(expected.size()));
    EXPECT_EQ(std::string(narrow), expected);
    // Room for the text but not for its terminator gives -1 here, whereas GetCurrentDirectory
    // answers 0.
    EXPECT_EQ(GetTempDirectory(narrow, expected.size()), -1);
}

TEST(FileUtilTest, UnsignedToDecimal)
{
    char16_t wide[kDecimalBufferSize];
    EXPECT_EQ(std::u16string(UnsignedToDecimal(4294967295u, wide)), u"4294967295");
    // Zero produces no digits at all, so a caller that wants "0" must handle it.
    EXPECT_EQ(std::u16string(UnsignedToDecimal(0u, wide)), u"");
    char narrow[kDecimalBufferSize];
    EXPECT_EQ(std::string(UnsignedToDecimal(907u, narrow)), "907");
}

TEST(FileUtilTest, MoveAcrossFileSystemsCopiesAndRemovesTheSource)
{
    Zo::Test::ScratchDirectory dir;
    struct stat here, shm;
    // A plain rename cannot cross file systems. The two device numbers must differ, or the copying
    // path would not be reached.
    if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    std::string folder = "/dev/shm/qm-io-move-XXXXXX";
    // mkdtemp replaces the X characters in place, so the target path can only be built afterwards.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string target = folder + "/moved.bin";
    dir.WriteFile("src.bin", "payload");
    ASSERT_TRUE(FileMove((dir / "src.bin").c_str(), target.c_str(), false));
    EXPECT_FALSE(dir.Exists("src.bin"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "payload");
    // The destination exists, being the source itself, and overwriting is off.
    EXPECT_FALSE(FileMove(target.c_str(), target.c_str(), false));
    // This folder lies outside the scratch directory and has to be removed by hand.
    fs::remove_all(folder);
}
