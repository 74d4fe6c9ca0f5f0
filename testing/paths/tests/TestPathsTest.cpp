#include "testing/paths/TestPaths.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class TestPathsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        mRoot = Zo::Test::ProcessScratchDirectory() / "qm_test_paths";
        fs::remove_all(mRoot);
        // An outer file, an inner one below it, and a folder two levels below the inner file.
        fs::create_directories(mRoot / "build/test/a/b");
        Write(mRoot / "QmTestPaths.txt", "ONLY_OUTER=/outer\n");
        Write(mRoot / "build/test/QmTestPaths.txt",
              "QM_SOURCE_DIR=/src/tree\nQM_SOURCE_DIR_X=/wrong\nWITH_EQUALS=/a=b\r\nEMPTY=\n");
    }
    void TearDown() override { fs::remove_all(mRoot); }

    static void Write(const fs::path& file, const char* text) { std::ofstream(file) << text; }

    fs::path mRoot;
};

TEST_F(TestPathsFile, FindsTheNearestFileAboveTheFolder)
{
    struct Case {
        const char* folder;
        const char* name;
        bool found;
        const char* path;
    };
    const Case cases[] = {
        {"build/test/a/b", "QM_SOURCE_DIR", true, "/src/tree"},    // two levels up
        {"build/test", "QM_SOURCE_DIR", true, "/src/tree"},        // in the folder itself
        {"build/test/a", "QM_SOURCE_DIR_X", true, "/wrong"},       // a longer name is its own line
        {"build/test/a", "QM_SOURCE", false, ""},                  // no prefix matches
        {"build/test/a", "WITH_EQUALS", true, "/a=b"},             // split at the first '=', CR dropped
        {"build/test/a", "EMPTY", true, ""},                       // named, empty
        {"build/test/a/b", "ONLY_OUTER", false, ""},               // only the nearest file is read
        {"build", "ONLY_OUTER", true, "/outer"},                   // the outer file from beside it
        {"build/test/a", "", false, ""},
    };
    for (const Case& c : cases) {
        std::string path = "unchanged";
        const bool found = QmTest::FindTestPath((mRoot / c.folder).string(), c.name, path);
        EXPECT_EQ(found, c.found) << c.folder << " " << c.name;
        if (c.found)
            EXPECT_EQ(path, c.path) << c.folder << " " << c.name;
        else
            EXPECT_EQ(path, "unchanged") << c.folder << " " << c.name;
    }
}

TEST(TestPaths, TheEnvironmentWinsOverTheFile)
{
    ::setenv("QM_SOURCE_DIR", "/from/the/environment", 1);
    const std::string path = QmTest::TestPath("QM_SOURCE_DIR");
    ::unsetenv("QM_SOURCE_DIR");
    EXPECT_EQ(path, "/from/the/environment");
}

TEST(TestPaths, TheBuildFolderNamesTheSourceTree)
{
    // Found from this executable's folder, whatever the working folder.
    ::unsetenv("QM_SOURCE_DIR");
    const std::string source = QmTest::TestPath("QM_SOURCE_DIR");
    ASSERT_FALSE(source.empty());
    EXPECT_TRUE(fs::is_regular_file(fs::path(source) / "testing/paths/TestPaths.h")) << source;
}

TEST(TestPaths, TheTextFormStaysAndMatches)
{
    ::unsetenv("QM_SOURCE_DIR");
    const char* first = QmTest::TestPathText("QM_SOURCE_DIR");
    EXPECT_EQ(std::string(first), QmTest::TestPath("QM_SOURCE_DIR"));
    EXPECT_EQ(QmTest::TestPathText("QM_SOURCE_DIR"), first); // the same text, kept
}

TEST(TestPaths, AnUnknownNameFailsTheTestWithItsName)
{
    std::string path = "unchanged";
    EXPECT_NONFATAL_FAILURE(path = QmTest::TestPath("QM_NO_SUCH_TEST_PATH"), "QM_NO_SUCH_TEST_PATH");
    EXPECT_EQ(path, "");
    const char* text = nullptr;
    EXPECT_NONFATAL_FAILURE(text = QmTest::TestPathText("QM_NO_SUCH_TEST_PATH"), "QM_NO_SUCH_TEST_PATH");
    EXPECT_STREQ(text, "");
}

} // namespace
