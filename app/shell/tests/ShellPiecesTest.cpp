/*
 * Checks the parsing of command-line switches, the choice of the application's folders, the lock
 * that admits one instance, the splash state and the main window's message pump. The switch tests
 * check both the values read and that a refused number leaves the output as it was. The folder
 * tests build small trees in a scratch folder and compare the paths and files that result. The
 * lock test asks from a second process, and the window tests post to the Win32 layer's queue,
 * which is reset first. Tests that change the environment, the current folder or the splash put
 * them back before they end.
 */
#include "app/shell/AppFolders.h"
#include "app/kernel/AppLog.h"
#include "app/shell/InstanceLock.h"
#include "app/shell/Splash.h"
#include "app/shell/Switches.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "app/shell/window/CanvasWindow.h"

#include "app/shell/AppMessages.h"
#include "compat/win32/Win32Layer.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// --- switches ---------------------------------------------------------------------------

TEST(SwitchesTest, SyntaxCaseAndValues)
{
    // A switch may start with a slash or a dash and its case doesn't matter. Its value follows a
    // colon, and quotes round the value are dropped.
    CommandLine commandLine = MakeCommandLine(
        {"quillmoor", "/HEADLESS", "-patchfile", "-r:800x600", "-dataDir:\"/my data/\"", "-x"});
    EXPECT_TRUE(Switches::Has(commandLine, Switches::kHeadless));
    // Names are compared whole: "-patchfile" begins like another switch but must not turn it on.
    EXPECT_FALSE(Switches::Has(commandLine, Switches::kPatch));
    std::u16string value;
    ASSERT_TRUE(Switches::Value(commandLine, Switches::kDataDir, value));
    EXPECT_EQ(value, u"/my data/");
    ASSERT_TRUE(Switches::Value(commandLine, Switches::kResolution, value));
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(Switches::ParseResolution(value, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // Both numbers are required: "800" has no x, and "800x" has nothing after it.
    EXPECT_FALSE(Switches::ParseResolution(u"800", width, height));
    EXPECT_FALSE(Switches::ParseResolution(u"800x", width, height));
}

TEST(SwitchesTest, ATargetFrameTimeIsADecimalNumberOfMillisecondsUpToOneSecond)
{
    struct cCase
    {
        const char16_t* mText;
        bool mRead;
        int32_t mMs;
    };
    // The range is 0 to 1000 with both ends allowed, and leading zeros are harmless. Signs,
    // spaces, units and fractions are refused because only digits may appear.
    const cCase cases[] = {
        {u"33", true, 33},           {u"0", true, 0},          {u"1000", true, 1000},   {u"007", true, 7},
        {u"1001", false, 0},         {u"99999999999", false, 0}, {u"-1", false, 0},    {u"+5", false, 0},
        {u"fast", false, 0},         {u"16ms", false, 0},      {u"1.5", false, 0},      {u"", false, 0},
        {u" 16", false, 0},          {u"99999999999x", false, 0},
    };
    for (const cCase& c : cases) {
        // Digits alone can't spell -7, so finding it afterwards proves that a refusal wrote
        // nothing.
        int32_t ms = -7;
        std::string error;
        const bool read = Switches::ParseTargetFrameMs(c.mText, ms, error);
        const std::string shown(c.mText, c.mText + std::char_traits<char16_t>::length(c.mText));
        EXPECT_EQ(read, c.mRead) << shown;
        EXPECT_EQ(ms, c.mRead ? c.mMs : -7) << shown;
        EXPECT_EQ(error.empty(), c.mRead) << shown;
    }
    std::string error;
    int32_t ms = 0;
    EXPECT_FALSE(Switches::ParseTargetFrameMs(u"1001", ms, error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    // The text is too large for 32 bits long before its x, yet the reason must be "not a number":
    // a stray character outranks the range.
    EXPECT_FALSE(Switches::ParseTargetFrameMs(u"99999999999x", ms, error));
    EXPECT_EQ(error, "not a number");

    // Goes the whole way from argument to number. As 0 is a valid time, only the returned bool
    // tells it from a refusal.
    CommandLine commandLine = MakeCommandLine({"quillmoor", "-TargetFrameMs:0"});
    std::u16string value;
    ASSERT_TRUE(Switches::Value(commandLine, Switches::kTargetFrameMs, value));
    ASSERT_TRUE(Switches::ParseTargetFrameMs(value, ms, error));
    EXPECT_EQ(ms, 0);
}

TEST(SwitchesTest, AWholeNumberIsDigitsOnlyWithinItsBoundsHoweverLong)
{
    using Fault = Switches::WholeNumberFault;
    struct Case
    {
        const char16_t* mText;
        uint32_t mLeast, mMost;
        Fault mFault;
        uint32_t mValue;
    };
    // Both bounds are inclusive. 4294967295 is the largest 32-bit value, and the next number would
    // wrap to 0 and look valid if the sum were not checked. Empty text has a fault of its own, and
    // a non-digit is reported even when the digits before it are already out of range.
    const Case cases[] = {
        {u"0", 0, 5, Fault::kNone, 0},
        {u"0005", 0, 5, Fault::kNone, 5},
        {u"6", 0, 5, Fault::kOutOfRange, 0},
        {u"2", 3, 5, Fault::kOutOfRange, 0},
        {u"4294967295", 0, 4294967295u, Fault::kNone, 4294967295u},
        {u"4294967296", 0, 4294967295u, Fault::kOutOfRange, 0},
        {u"99999999999999999999999999", 0, 4294967295u, Fault::kOutOfRange, 0},
        {u"", 0, 5, Fault::kEmpty, 0},
        {u"999999999999x", 0, 5, Fault::kNotDigits, 0},
        {u"-1", 0, 5, Fault::kNotDigits, 0},
        {u"\u0663", 0, 5, Fault::kNotDigits, 0},
    };
    for (const Case& c : cases) {
        const std::string shown(c.mText, c.mText + std::char_traits<char16_t>::length(c.mText));
        // No case expects 77, so it marks an output that was not written.
        uint32_t out = 77;
        Fault fault = Fault::kNone;
        EXPECT_EQ(Switches::ParseWholeNumber(c.mText, c.mLeast, c.mMost, out, fault), c.mFault == Fault::kNone) << shown;
        EXPECT_EQ(fault, c.mFault) << shown;
        EXPECT_EQ(out, c.mFault == Fault::kNone ? c.mValue : 77u) << shown;
    }
}

TEST(SwitchesTest, AFixedFrameStepIsAWholeNumberOfMillisecondsFrom1To100)
{
    // Each text with its step, 0 for one refused (no step is 0 ms).
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"10", 10}, {u"1", 1},    {u"100", 100}, {u"007", 7},  {u"0", 0},     {u"000", 0},
        {u"101", 0}, {u"99999999999999999999", 0}, {u"", 0},    {u"10ms", 0},  {u"2.5", 0},
        {u"-10", 0}, {u" 10", 0},  {u"ten", 0},   {u"1\u0660", 0}, {u"+5", 0},
    };
    for (const auto& [text, want] : cases) {
        // 55 would be a valid step but is none of the cases, so it can remain only when the output
        // was left alone.
        int32_t ms = 55;
        std::string error;
        const std::string shown(text, text + std::char_traits<char16_t>::length(text));
        EXPECT_EQ(Switches::ParseWholeMs(text, 1, Switches::kMostFixedFrameStepMs, ms, error), want != 0) << shown;
        EXPECT_EQ(ms, want != 0 ? want : 55) << shown;
        EXPECT_EQ(error.empty(), want != 0) << shown;
    }
    // The reason names the bounds of the value refused.
    int32_t ms = 0;
    std::string error;
    EXPECT_FALSE(Switches::ParseWholeMs(u"0", 1, Switches::kMostFixedFrameStepMs, ms, error));
    // The 100 here is kMostFixedFrameStepMs, so a change of that constant must be followed in this
    // text and in the cases above.
    EXPECT_EQ(error, "out of range (1 to 100 ms)");
}

// --- folders ----------------------------------------------------------------------------

class FoldersTest : public ::testing::Test
{
protected:
    // Set-up reports a missing data folder through the log, and the capture lets a test read that
    // line.
    void SetUp() override { AppLogCapture(true); }
    void TearDown() override { AppLogCapture(false); }
    // Each test gets a new fixture, and this member empties its folder when made and removes it
    // when destroyed, so no tree is carried from one test to the next.
    ScratchFolder mScratch{"folders"};
};

// Bin has no Data folder, so the search has to go up one level to Game. The program file is never
// created; its path alone gives the starting point.
TEST_F(FoldersTest, DataIsFoundBesideTheProgramOrInAParent)
{
    fs::create_directories(mScratch.Path() / "Game/Bin");
    fs::create_directories(mScratch.Path() / "Game/Data");
    std::string program = (mScratch.Path() / "Game/Bin/quillmoor").string();
    CommandLine commandLine = MakeCommandLine({program, "-userDataDir:" + mScratch.Str() + "/User"});
    cAppFolders folders;
    ASSERT_TRUE(SetUpAppFolders(commandLine, u"Quillmoor", u"QuillmoorData", folders));
    EXPECT_EQ(ToUtf8(folders.mData), mScratch.Str() + "/Game/Data/");
    EXPECT_EQ(ToUtf8(folders.mConfig), mScratch.Str() + "/Game/Data/Config/");
    EXPECT_EQ(ToUtf8(folders.mLocale), mScratch.Str() + "/Game/Data/Locale/");
    EXPECT_EQ(ToUtf8(folders.mProgram), mScratch.Str() + "/Game/Bin/");
    EXPECT_EQ(ToUtf8(folders.mUserData), mScratch.Str() + "/User/");
    // Neither folder was made above, so set-up itself must have created Patches beside the program
    // and the temporary folder.
    EXPECT_TRUE(fs::is_directory(mScratch.Path() / "Game/Bin/Patches"));
    EXPECT_TRUE(fs::is_directory(ToUtf8(folders.mTemp)));
}

TEST_F(FoldersTest, ANamedUserDataFolderHoldsTheApplicationDataAndNothingGoesToTheHome)
{
    fs::create_directories(mScratch.Path() / "Game/Data");
    fs::create_directories(mScratch.Path() / "Home");
    const char* before = std::getenv("XDG_DATA_HOME");
    // setenv may overwrite the text that getenv returned, so the value is copied first. Afterwards
    // the pointer serves only to tell whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", (mScratch.Str() + "/Home").c_str(), 1);
    const std::string program = (mScratch.Path() / "Game/quillmoor").string();
    cAppFolders folders;
    const bool set = SetUpAppFolders(MakeCommandLine({program, "-userDataDir:" + mScratch.Str() + "/User"}),
                                     u"Quillmoor", u"QuillmoorData", folders);
    // Restored before the first ASSERT, which would leave the function on failure and keep the
    // scratch path in the environment. A variable that was unset is removed, since an empty value
    // is not the same as none.
    if (before)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(set);
    EXPECT_EQ(ToUtf8(folders.mAppData), mScratch.Str() + "/User/");
    EXPECT_EQ(ToUtf8(folders.mTemp), mScratch.Str() + "/User/Temp/");
    EXPECT_TRUE(fs::is_empty(mScratch.Path() / "Home")) << "nothing is made under the home's data folder";
}

TEST_F(FoldersTest, DeveloperLayoutPutsUserAndAppDataBesideTheData)
{
    fs::create_directories(mScratch.Path() / "Dev/Data");
    std::string program = (mScratch.Path() / "Dev/Bin/quillmoor").string();
    // The second round adds -shipDirs to the same arguments, and it must win over -devDirs: the
    // developer layout is then off and user data no longer goes to Dev/UserData.
    for (bool ship : {false, true}) {
        // Dev/Bin is not created, and the data folder is named by switch instead of searched for.
        std::vector<std::string> arguments{program, "-devDirs", "-dataDir:" + mScratch.Str() + "/Dev/Data"};
        if (ship)
            arguments.push_back("-shipDirs");
        cAppFolders folders;
        ASSERT_TRUE(SetUpAppFolders(MakeCommandLine(arguments), u"Quillmoor", u"QuillmoorData", folders));
        if (!ship) {
            EXPECT_EQ(ToUtf8(folders.mUserData), mScratch.Str() + "/Dev/UserData/");
            EXPECT_EQ(ToUtf8(folders.mAppData), mScratch.Str() + "/Dev/UserData/");
            EXPECT_EQ(ToUtf8(folders.mTemp), mScratch.Str() + "/Dev/UserData/Temp/");
        } else {
            EXPECT_FALSE(folders.mDeveloperLayout);
            EXPECT_NE(ToUtf8(folders.mUserData), mScratch.Str() + "/Dev/UserData/");
        }
    }
}

TEST_F(FoldersTest, NoDataFolderIsAnErrorNotTheCurrentFolder)
{
    fs::create_directories(mScratch.Path() / "Bin");
    std::string program = (mScratch.Path() / "Bin/quillmoor").string();
    fs::path saved = fs::current_path();
    // Makes the current folder a real one, so a fallback to it would show as a non-empty data
    // path.
    fs::current_path(mScratch.Path() / "Bin");
    cAppFolders folders;
    bool found = SetUpAppFolders(MakeCommandLine({program}), u"Quillmoor", u"QuillmoorData", folders);
    // Put back before the checks, because an ASSERT may end the test early and the scratch folder
    // is deleted with the fixture.
    fs::current_path(saved);
    EXPECT_FALSE(found);
    EXPECT_TRUE(folders.mData.empty());
    // back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(AppLogLines().empty());
    EXPECT_NE(AppLogLines().back().find("data folder not found"), std::string::npos);

    // A data folder named by switch has to exist; Nowhere was not made, so set-up fails.
    CommandLine missing = MakeCommandLine({program, "-dataDir:" + mScratch.Str() + "/Nowhere"});
    EXPECT_FALSE(SetUpAppFolders(missing, u"Quillmoor", u"QuillmoorData", folders));
}

TEST_F(FoldersTest, InstallDataToRefusesAForeignFolderAndReplacesAMarkedOne)
{
    fs::create_directories(mScratch.Path() / "Data/Config");
    std::ofstream(mScratch.Path() / "Data/Config/Options.txt") << "# options\n";
    std::string scratch = mScratch.Str();
    // Widens the path one byte at a time, which is right only for ASCII paths.
    std::u16string data = CanonicalFolder(std::u16string(scratch.begin(), scratch.end()) + u"/Data");

    fs::create_directories(mScratch.Path() / "Home");
    std::ofstream(mScratch.Path() / "Home/letter.txt") << "keep me\n";
    std::string home = mScratch.Str() + "/Home";
    // Home has a file but no marker, so it could be anyone's folder. The install must refuse it
    // before touching anything: the letter stays and no Config appears.
    EXPECT_FALSE(InstallDataTo(data, std::u16string(home.begin(), home.end())));
    EXPECT_TRUE(fs::exists(mScratch.Path() / "Home/letter.txt"));
    EXPECT_FALSE(fs::exists(mScratch.Path() / "Home/Config"));

    std::string copy = mScratch.Str() + "/Copy";
    // The target doesn't exist yet, so it may be created. The marker written into it is what
    // allows a later install to replace it.
    ASSERT_TRUE(InstallDataTo(data, std::u16string(copy.begin(), copy.end())));
    EXPECT_TRUE(fs::exists(mScratch.Path() / "Copy/Config/Options.txt"));
    EXPECT_TRUE(fs::exists(mScratch.Path() / "Copy" / kDataFolderMarker));
    std::ofstream(mScratch.Path() / "Copy/stale.txt") << "old\n";
    // stale.txt is not in the source, so its absence shows that the marked folder was replaced and
    // not merged into.
    ASSERT_TRUE(InstallDataTo(data, std::u16string(copy.begin(), copy.end())));
    EXPECT_FALSE(fs::exists(mScratch.Path() / "Copy/stale.txt"));
}

// --- instance lock ----------------------------------------------------------------------

TEST(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    ScratchFolder scratch("lock");
    // The name is fixed because programs that used different lock files would not see each other.
    EXPECT_EQ(cInstanceLock::FileName(kInstanceName), "Global_OrvelTar.lock");
    cInstanceLock first;
    ASSERT_EQ(first.TryLock(kInstanceName, scratch.Str()), cInstanceLock::kLocked);
    // flock locks belong to the open file: another process sees the lock held.
    pid_t child = fork();
    if (child == 0) {
        cInstanceLock second;
        // The exit status carries the answer, 0 for held. _exit skips the destructors, as the
        // child's copy of scratch would otherwise delete the folder the parent still uses.
        _exit(second.TryLock(kInstanceName, scratch.Str()) == cInstanceLock::kHeld ? 0 : 1);
    }
    int status = 0;
    // Waiting also ends the child's inherited copy of the first lock's open file, so it can't keep
    // the lock alive when the third holder tries.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    first.Unlock();
    cInstanceLock third;
    EXPECT_EQ(third.TryLock(kInstanceName, scratch.Str()), cInstanceLock::kLocked);
    cInstanceLock unwritable;
    // No lock file can be opened in a missing folder. That must be told apart from kHeld, which
    // means another instance is running.
    EXPECT_EQ(unwritable.TryLock(kInstanceName, scratch.Str() + "/missing"), cInstanceLock::kFailed);
}

// --- splash -----------------------------------------------------------------------------

TEST(SplashTest, ImagesByLocaleProgressClampAndSeconds)
{
    struct Case
    {
        const char* locale;
        bool upgrading;
        int32_t image;
        int32_t overlay;
    };
    // The first two letters choose the image, whatever their case or the separator after them; too
    // short a locale gets 402, the same as English. The overlay is the image plus 100 when
    // upgrading, so 403 gives 503, and 0 otherwise.
    const Case cases[] = {
        {"de-de", false, 401, 0}, {"FR_fr", true, 403, 503}, {"pl", false, 404, 0}, {"ru-ru", true, 405, 505},
        {"en-us", true, 402, 502}, {"e", false, 402, 0},      {"", true, 402, 502},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplashImageForLocale(c.locale), c.image) << c.locale;
        EXPECT_EQ(SplashOverlayForLocale(c.locale, c.upgrading), c.overlay) << c.locale;
    }

    // Splash time is read from this clock, so 1500 ms pass by a call and the result is exact.
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    EXPECT_EQ(GetSplashSeconds(), 0.0);
    ShowSplash(400, 402, 0);
    clock.AdvanceMilliseconds(1500);
    EXPECT_DOUBLE_EQ(GetSplashSeconds(), 1.5);
    ShowSplashProgress(true);
    // Progress is clamped to 0 to 1 and kept in thousandths, cut rather than rounded: 1.7 gives
    // 1000, -0.2 gives 0 and 0.4567 gives 456.
    SetSplashProgress(1.7f);
    EXPECT_EQ(GetSplashState().mProgressPosition, 1000);
    SetSplashProgress(-0.2f);
    EXPECT_EQ(GetSplashState().mProgressPosition, 0);
    SetSplashProgress(0.4567f);
    EXPECT_EQ(GetSplashState().mProgressPosition, 456);
    EXPECT_TRUE(GetSplashState().mProgressVisible);
    // The splash state belongs to the process, and destroying it also sets the seconds back to 0.
    DestroySplash();
    EXPECT_EQ(GetSplashSeconds(), 0.0);
}

// --- main window ------------------------------------------------------------------------

class CanvasWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops messages left by an earlier test, since some tests here end with one still queued
        // and others count the queue.
        Win32Layer::Reset();
        mServer.Init();
        mCanvas.SetListener(&mServer);
        ASSERT_TRUE(mCanvas.Create());
        // With these flags the pump reads messages and paints each time; tests that need other
        // behaviour set their own.
        mCanvas.SetBehaviourFlags(0x6A);
    }
    void TearDown() override
    {
        // The window holds the server's address as its listener, so it is destroyed while the
        // server still runs.
        mCanvas.Destroy();
        mServer.Shutdown();
    }
    Zo::Messaging::MessageServer mServer;
    CanvasWindow mCanvas;
};

TEST_F(CanvasWindowTest, ContinuousRedrawPaintsOncePerPump)
{
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_EQ(mCanvas.GetPaintCount(), 2u);
    EXPECT_TRUE(mCanvas.IsActive());
}

TEST_F(CanvasWindowTest, RedrawLocksNestAndTheLastUnlockPaints)
{
    // These flags don't repaint continuously, so the paints counted below come from the locks
    // alone. Two locks need two unlocks: the first leaves the frame pending, the second paints it
    // once.
    mCanvas.SetBehaviourFlags(0x20);
    mCanvas.LockRedraw(true);
    mCanvas.LockRedraw(true);
    mCanvas.Invalidate();
    mCanvas.LockRedraw(false);
    EXPECT_EQ(mCanvas.GetPaintCount(), 0u);
    EXPECT_TRUE(mCanvas.IsFramePending());
    mCanvas.LockRedraw(false);
    EXPECT_EQ(mCanvas.GetPaintCount(), 1u);
    // An unlock without a lock must not take the count below zero or paint again.
    mCanvas.LockRedraw(false);
    EXPECT_TRUE(mCanvas.IsRedrawEnabled());
    EXPECT_EQ(mCanvas.GetPaintCount(), 1u);
}

TEST_F(CanvasWindowTest, QuitStopsThePumpAndLeavesLaterMessages)
{
    PostQuitMessage(3);
    // Posted after the quit, which ends the pump at once, so this message is the one still queued.
    PostMessageW(mCanvas.GetHandle(), WM_USER, 0, 0);
    EXPECT_FALSE(mCanvas.PumpMessages());
    EXPECT_EQ(Win32Layer::QueuedCount(), 1u);
}

TEST_F(CanvasWindowTest, WithoutThePumpFlagNothingIsRead)
{
    mCanvas.SetBehaviourFlags(0x08);
    PostQuitMessage(0);
    // Nothing is taken from the queue, so the quit goes unseen: the pump reports true and the
    // message stays.
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_EQ(Win32Layer::QueuedCount(), 1u);
}

TEST_F(CanvasWindowTest, ACloseRequestHidesAndQuits)
{
    // Shown first, so that being hidden afterwards can only come from the close request.
    mCanvas.Show(true);
    PostMessageW(mCanvas.GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(mCanvas.PumpMessages());
    EXPECT_FALSE(mCanvas.IsVisible());
}

TEST(CanvasWindowCreateTest, AFailedCreationIsReported)
{
    Win32Layer::Reset();
    // Only the next creation fails. The handle stays null after it, and the same object can be
    // created again.
    Win32Layer::FailNextCreate();
    CanvasWindow canvas;
    EXPECT_FALSE(canvas.Create());
    EXPECT_EQ(canvas.GetHandle(), nullptr);
    EXPECT_TRUE(canvas.Create());
}

} // namespace
