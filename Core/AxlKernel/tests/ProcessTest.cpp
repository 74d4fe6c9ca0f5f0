/*
 * Checks starting programs, finding files along a search variable and passing addresses or folders
 * to the desktop opener. The spawn tests run real programs from /bin and judge them by exit
 * status, output or process id. The search tests work on files made in a scratch directory. For
 * the opener a recorder takes the place of the launcher, so requests are compared as argument
 * lists and nothing is opened.
 */
#include "Core/AxlKernel/system/Process.h"
#include "Core/AxlKernel/system/SearchPath.h"
#include "Core/AxlKernel/system/ShellOpen.h"

#include "Core/AxlKernel/tests/ScopedEnvironment.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

using namespace Zo::IO;

namespace {

using Zo::Test::ScopedEnvironment;

// Records what would be handed to the opener instead of starting it.
class RecordingLauncher
{
public:
    // The launcher holds a pointer to this object, so the object must stay in place while
    // installed. It returns true so that callers see a successful start.
    RecordingLauncher()
    {
        mPrevious = SetShellLauncher([this](const std::vector<std::string>& arguments) {
            mCalls.push_back(arguments);
            return true;
        });
    }
    // Restores the former launcher; otherwise later requests would call into a destroyed object.
    ~RecordingLauncher() { SetShellLauncher(mPrevious); }
    std::vector<std::vector<std::string>> mCalls;

private:
    ShellLauncher mPrevious;
};

} // namespace

TEST(ProcessTest, SpawnPassesTheArgumentVectorWithoutAShell)
{
    Zo::Test::ScratchDirectory dir;
    // Each argument arrives whole: blanks, quotes and shell characters are not interpreted.
    const std::string out = dir / "out.txt";
    // Writes each argument followed by '|', which shows where one ends; status 7 tells this
    // script's exit from an ordinary success or failure.
    const std::string script = "printf '%s|' \"$@\" > '" + out + "'; exit 7";
    // The "sh" after the script becomes $0, so "$@" starts at "a b".
    const char* argv[] = {"sh", "-c", script.c_str(), "sh", "a b", "$(touch x)", "*;", nullptr};
    EXPECT_EQ(Spawn("/bin/sh", argv, true), 7);
    EXPECT_EQ(dir.ReadFile("out.txt"), "a b|$(touch x)|*;|");

    const char16_t* wide[] = {u"sh", u"-c", u"exit 3", nullptr};
    EXPECT_EQ(Spawn(u"/bin/sh", wide, true), 3);
    EXPECT_EQ(Spawn("/nonexistent/program", nullptr, true), -1);
}

TEST(ProcessTest, DetachedChildrenAreReaped)
{
    const char* argv[] = {"true", nullptr};
    // Without waiting, the result is the process id instead of the exit status.
    const int32_t pid = Spawn("/bin/true", argv, false);
    ASSERT_GT(pid, 0);
    // The reaper collects it: waiting here either finds nothing left or fails with ECHILD.
    for (int i = 0; i < 200; ++i)
    {
        // Signal 0 only asks whether the process exists. A zombie still does, so the call fails
        // only once the child has been collected. The loop allows 200 * 10 ms, about 2 seconds.
        if (::kill(pid, 0) != 0)
            break;
        ::usleep(10000);
    }
    EXPECT_NE(::kill(pid, 0), 0); // no zombie is left
}

TEST(ProcessTest, ModuleFilePathIsWholeOrEmpty)
{
    char16_t path[4096];
    GetModuleFilePath(path, 4096);
    // Depends on the name of the test executable and must change with it.
    EXPECT_EQ(std::filesystem::path(Zo::Test::Narrow(path)).filename(), "AxlKernelTests");
    char16_t small[4];
    GetModuleFilePath(small, 4);
    EXPECT_EQ(small[0], 0);
}

TEST(ProcessTest, FindInSearchPath)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("b/tool", "x");
    // Three entries: a directory that does not exist, an empty one, and the one holding the file.
    // The search has to pass the first two.
    ScopedEnvironment path("QM_TEST_SEARCH", dir.Path() + "/a::" + dir.Path() + "/b\\");
    std::u16string result;
    EXPECT_TRUE(FindInSearchPath(u"QM_TEST_SEARCH", u"tool", result));
    EXPECT_EQ(result, dir.Wide("b\\tool")); // no '/' added after the final '\'
    EXPECT_FALSE(FindInSearchPath(u"QM_TEST_SEARCH", u"none", result));
    EXPECT_FALSE(FindInSearchPath(u"QM_TEST_UNSET_VARIABLE", u"tool", result));

    const std::u16string absolute = dir.Wide("b/tool");
    char16_t found[260];
    // An absolute name is found although the variable is not set.
    EXPECT_TRUE(FindInPath(absolute.c_str(), found, u"QM_TEST_UNSET_VARIABLE"));
    EXPECT_EQ(std::u16string(found), absolute);
    EXPECT_FALSE(FindInPath(absolute.c_str(), found, nullptr, 4)); // does not fit: no cut name

    char narrow[4096];
    // sizeof equals the capacity only because the elements are single bytes.
    EXPECT_TRUE(FindInPath("sh", narrow, nullptr, sizeof(narrow)));
    EXPECT_TRUE(std::filesystem::exists(narrow));
}

TEST(ProcessTest, ShellOpenHandsOnlyWebAddressesAndFoldersToTheOpener)
{
    Zo::Test::ScratchDirectory dir;
    dir.WriteFile("Folder/file.txt", "x");
    RecordingLauncher launcher;

    EXPECT_TRUE(ShellOpenUrl(u"http://example.com/a?b=c"));
    EXPECT_TRUE(ShellOpenUrl("HTTPS://example.com/"));
    // The folder was created as "Folder"; the lookup ignores case, and the call recorded below
    // carries the spelling on disk.
    EXPECT_TRUE(ShellOpen(dir.Wide("folder").c_str()));
    const struct
    {
        const char* text;
    } refused[] = {{"file:///etc/passwd"}, {"javascript:alert(1)"}, {"http://a b"}, {"http://"},
                   {"http://x\n-rf"},      {"ftp://example.com"},   {"-h"},         {""},
                   {"rm -rf /"}};
    for (const auto& c : refused)
        EXPECT_FALSE(ShellOpenUrl(c.text)) << c.text;
    EXPECT_FALSE(ShellOpen(dir.Wide("Folder/file.txt").c_str())); // a file, not a folder

    // Exactly three calls also proves that no refused text reached the launcher. It is an ASSERT
    // because the lines below index the list.
    ASSERT_EQ(launcher.mCalls.size(), 3u);
    EXPECT_EQ(launcher.mCalls[0], (std::vector<std::string>{"xdg-open", "http://example.com/a?b=c"}));
    EXPECT_EQ(launcher.mCalls[1], (std::vector<std::string>{"xdg-open", "HTTPS://example.com/"}));
    EXPECT_EQ(launcher.mCalls[2],
              (std::vector<std::string>{"xdg-open", std::filesystem::canonical(dir / "Folder").string()}));
}
