/*
 * Tests the file access given to web content, which is confined to a list of root folders. The
 * fixture builds a small tree on disk with an allowed folder, a forbidden one beside it and a link
 * from the first into the second. The tests then go through queries, reading, writing, removal,
 * temporary files and very large files, and often check the result on disk with std::filesystem as
 * well.
 */
#include "web/webkit/WebKitFileSystem.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
// In the test process's scratch folder, made when first asked for and removed when the process ends.
const std::string& Root()
{
    // All tests in this file share the one folder, so SetUp has to empty it before building the
    // tree.
    static const std::string root = Zo::Test::ProcessScratchDirectory() / "fs";
    return root;
}

class WebKitFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::remove_all(Root());
        fs::create_directories(Root() + "/inside/sub");
        fs::create_directories(Root() + "/outside");
        std::ofstream(Root() + "/inside/a.txt") << "hello";
        std::ofstream(Root() + "/outside/secret.txt") << "no";
        // A path through this link starts with the allowed root yet ends up outside it, so
        // comparing the text of the path is not enough to refuse it.
        fs::create_symlink(Root() + "/outside", Root() + "/inside/link");
        mFiles.SetRoots({Root() + "/inside/"});
    }
    void TearDown() override { fs::remove_all(Root()); }
    cWebKitFileSystem mFiles;
};

// Both queries check the kind of entry, not just its presence: a folder is no file and a file is
// no folder. An empty path is neither.
TEST_F(WebKitFileSystemTest, FilesAndFoldersAreTold)
{
    const std::string file = Root() + "/inside/a.txt", folder = Root() + "/inside/sub";
    EXPECT_TRUE(mFiles.FileExists(file.c_str()));
    EXPECT_FALSE(mFiles.FileExists(folder.c_str()));
    EXPECT_TRUE(mFiles.DirectoryExists(folder.c_str()));
    EXPECT_FALSE(mFiles.DirectoryExists(file.c_str()));
    EXPECT_FALSE(mFiles.FileExists(""));
    EXPECT_FALSE(mFiles.DirectoryExists(""));
    int64_t seconds = 0;
    EXPECT_TRUE(mFiles.GetModificationTime(file.c_str(), seconds));
    // The file was made moments ago, so its time in seconds since 1970 lies well above this bound,
    // while a zero or a count from the file's creation would not.
    EXPECT_GT(seconds, 1600000000);
}

// The paths try five ways out: a direct path, one with "..", one through the link, a system file
// and a relative path. The last names a file that exists under the allowed root, but only absolute
// paths are accepted.
TEST_F(WebKitFileSystemTest, PathsOutsideTheRootsAreRefused)
{
    for (const std::string& path : {Root() + "/outside/secret.txt", Root() + "/inside/../outside/secret.txt",
                                   Root() + "/inside/link/secret.txt", std::string("/etc/passwd"),
                                   std::string("inside/a.txt")})
    {
        ZoWebKit::WebFile* file = mFiles.CreateFileObject();
        EXPECT_FALSE(mFiles.OpenFile(file, path.c_str(), 1)) << path;
        EXPECT_FALSE(mFiles.FileExists(path.c_str())) << path;
        EXPECT_FALSE(mFiles.RemoveFile(path.c_str())) << path;
        // A failed open does not free the object, so it still has to be destroyed here.
        mFiles.DestroyFileObject(file);
    }
    // Checks that RemoveFile really left the file alone and did not merely return false.
    EXPECT_TRUE(fs::exists(Root() + "/outside/secret.txt"));
    EXPECT_FALSE(mFiles.RemoveDirectory((Root() + "/inside").c_str())) << "a root stays";
    EXPECT_FALSE(mFiles.CreateDirectory((Root() + "/outside/new").c_str()));
    EXPECT_EQ(mFiles.DestroyFileObject(nullptr), -1);
}

// Mode 2 opens for writing and creates the file; mode 1 opens for reading. One file object serves
// both, closed in between.
TEST_F(WebKitFileSystemTest, WritesReadsAndRemoves)
{
    const std::string path = Root() + "/inside/sub/deep/b.bin";
    ASSERT_TRUE(mFiles.CreateDirectory((Root() + "/inside/sub/deep").c_str()));
    ZoWebKit::WebFile* file = mFiles.CreateFileObject();
    ASSERT_TRUE(mFiles.OpenFile(file, path.c_str(), 2));
    ASSERT_TRUE(mFiles.WriteFile(file, "abcdef", 6));
    EXPECT_EQ(mFiles.GetFilePosition(file), 6);
    mFiles.CloseFile(file);
    ASSERT_TRUE(mFiles.OpenFile(file, path.c_str(), 1));
    char buffer[8] = {};
    // Asking for 8 bytes of a 6-byte file is no error; the count tells how many were read. The
    // buffer was zeroed, so the two bytes left over end the string for the next check.
    EXPECT_EQ(mFiles.ReadFile(file, buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer), "abcdef");
    EXPECT_EQ(mFiles.GetFileSize(file), 6u);
    mFiles.DestroyFileObject(file);
    // The folder still contains deep/b.bin, so removal has to work through the whole tree.
    EXPECT_TRUE(mFiles.RemoveDirectory((Root() + "/inside/sub").c_str()));
    EXPECT_FALSE(fs::exists(path));
}

// This runs on the real clock, so it checks the form of the names and that they differ, not the
// numbers in them.
TEST_F(WebKitFileSystemTest, TemporaryFilesAreNewEachTime)
{
    char first[256], second[256];
    const std::string folder = Root() + "/inside/sub";
    ZoWebKit::WebFile* a = mFiles.OpenTempFile(folder.c_str(), first, sizeof first);
    ZoWebKit::WebFile* b = mFiles.OpenTempFile(folder.c_str(), second, sizeof second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(std::string(first), std::string(second));
    for (const std::string& name : {std::string(first), std::string(second)})
    {
        const std::string leaf = fs::path(name).filename().string();
        EXPECT_EQ(leaf.rfind("ZoTemp", 0), 0u) << leaf;
        EXPECT_EQ(leaf.substr(leaf.size() - 4), ".tmp") << leaf;
        EXPECT_EQ(fs::path(name).parent_path(), fs::path(folder));
    }
    EXPECT_TRUE(mFiles.WriteFile(a, "x", 1));
    mFiles.DestroyFileObject(a);
    mFiles.DestroyFileObject(b);
    EXPECT_EQ(mFiles.OpenTempFile((Root() + "/outside").c_str(), first, sizeof first), nullptr);
}

TEST_F(WebKitFileSystemTest, FilesPastFourGigabytesReportTheirFullSize)
{
    // A sparse file of 5 GB: 5 × 2^30 = 5368709120 bytes (the low 32 bits alone would be
    // 1073741824).
    const std::string path = Root() + "/inside/big.bin";
    std::error_code error;
    { std::ofstream(path).flush(); }
    // Growing the file this way writes no data, so it takes almost no space where sparse files are
    // supported. Where the size cannot be set, the test is skipped rather than failed.
    fs::resize_file(path, 5368709120ull, error);
    if (error)
        GTEST_SKIP() << "no sparse file here: " << error.message();
    uint64_t size = 0;
    // The size can be asked for by path or through an open file. Both ways are checked, since a
    // cut to 32 bits could happen in either.
    ASSERT_TRUE(mFiles.GetFileSize(path.c_str(), size));
    EXPECT_EQ(size, 5368709120ull);
    ZoWebKit::WebFile* file = mFiles.CreateFileObject();
    ASSERT_TRUE(mFiles.OpenFile(file, path.c_str(), 1));
    EXPECT_EQ(mFiles.GetFileSize(file), 5368709120ull);
    mFiles.DestroyFileObject(file);
}

} // namespace
