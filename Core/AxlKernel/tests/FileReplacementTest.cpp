/*
 * Tests replacing a file's contents as a whole and the naming of the temporary files used for it.
 * The names carry the process id of their writer, which is what lets leftovers of an ended process
 * be told from files still in use.
 */
#include "Core/AxlKernel/io/FileReplacement.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zo::IO;

TEST(FileReplacementTest, NewContentsReplaceTheOldWholeAndLeaveNoTemporaryFile)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("f.txt", "old");
    const std::string path = dir / "f.txt";
    ASSERT_TRUE(ReplaceFileContents(path, "brand new", 9, 0600));
    EXPECT_EQ(dir.ReadFile("f.txt"), "brand new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    size_t files = 0;
    // Counting regular files in the scratch folder would also reveal a hidden temporary file left
    // behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);

    // A folder that does not exist: nothing written, nothing left.
    EXPECT_FALSE(ReplaceFileContents(dir / "missing/f.txt", "x", 1));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(FileReplacementTest, TemporaryNamesAreHiddenBesideTheFileAndStaleOnlyOnceTheirWriterEnded)
{
    const std::string temporary = ReplacementPath("/a/b/Thing.prop");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The part after the process id is left open.
    EXPECT_EQ(temporary.rfind("/a/b/.qmpart-Thing.prop-" + std::to_string(::getpid()) + "-", 0), 0u) << temporary;
    EXPECT_NE(ReplacementPath("/a/b/Thing.prop"), temporary) << "unique in the process";
    EXPECT_EQ(ReplacementNamePrefix("Thing.prop"), ".qmpart-Thing.prop-");
    EXPECT_EQ(temporary.rfind("/a/b/" + ReplacementNamePrefix("Thing.prop"), 0), 0u) << temporary;
    // Cuts off "/a/b/", which is 5 characters, because the name checks take a bare file name.
    const std::string name = temporary.substr(5);
    EXPECT_TRUE(IsReplacementName(name));
    EXPECT_TRUE(IsReplacementName(std::u16string(name.begin(), name.end())));
    EXPECT_FALSE(IsReplacementName(std::string_view("Thing.prop")));

    // This process's own temporary files are live; those of an ended process are stale.
    EXPECT_FALSE(IsStaleReplacementName(std::u16string(name.begin(), name.end())));
    // A real child provides a process id that has existed and ended. It leaves through _exit so
    // that it does not run the exit handlers or flush the buffers copied from the test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = 0;
    // The child must be collected first: until then its process id still exists.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string ended = ".qmpart-Thing.prop-" + std::to_string(child) + "-1";
    EXPECT_TRUE(IsStaleReplacementName(std::u16string(ended.begin(), ended.end())));
    // Without a number in the process id's place, or without the prefix, a name is not stale, so
    // cleaning up by this check leaves foreign files alone.
    EXPECT_FALSE(IsStaleReplacementName(std::u16string(u".qmpart-Thing.prop-x-1")));
    EXPECT_FALSE(IsStaleReplacementName(std::u16string(u"Thing.prop-123-1")));
}
