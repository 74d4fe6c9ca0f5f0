// The headless common file dialogs: the set answer, a path that does not fit, the hook's
// messages and the windows it may reach.

#include "compat/win32/Win32Layer.h"
#include "compat/win32/commdlg.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One call of the hook as RecordingHook saw it; code stays 0 for a message other than WM_NOTIFY.
struct HookCall
{
    UINT message;
    UINT code;
    bool viewFound;
};
std::vector<HookCall> gHookCalls;

// Writes down the message and whether the shell view could be reached at that moment. The look-up
// has to happen inside the call, because the dialog's windows are gone once the request returns.
uintptr_t RecordingHook(HWND hookDialog, UINT message, WPARAM, LPARAM lParam)
{
    UINT code = 0;
    // Only WM_NOTIFY carries an NMHDR in lParam, so the cast must not be made for WM_INITDIALOG.
    if (message == WM_NOTIFY)
        code = reinterpret_cast<const NMHDR*>(lParam)->code;
    // The hook is handed its own child dialog; the shell view is a child of the dialog above it,
    // so the search starts from the parent.
    HWND dialog = GetParent(hookDialog);
    gHookCalls.push_back({message, code, FindWindowExW(dialog, nullptr, u"SHELLDLL_DefView", nullptr) != nullptr});
    return 0;
}

class CommonDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Win32Layer::Reset();
        // The list is a global and outlives the fixture, so calls from an earlier test would spoil
        // the counts.
        gHookCalls.clear();
        mRequest.lStructSize = sizeof mRequest;
        mRequest.lpstrFile = mBuffer;
        mRequest.nMaxFile = 16;
    }
    char16_t mBuffer[16] = u"start";
    OPENFILENAMEW mRequest{};
};

TEST_F(CommonDialogTest, AnswerCancelAndAPathThatDoesNotFit)
{
    // No answer has been set since the reset, which counts as a cancel: the call fails and the
    // initial name stays in the buffer.
    EXPECT_FALSE(GetOpenFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mBuffer), u"start");

    Win32Layer::SetFileDialogAnswer(u"/a/b.replay"); // 11 characters and the zero
    EXPECT_TRUE(GetOpenFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mBuffer), u"/a/b.replay");

    Win32Layer::SetFileDialogAnswer(u"/a/0123456789.re"); // 16 characters: no room for the zero
    EXPECT_FALSE(GetSaveFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mBuffer), u"/a/b.replay");
    // The refused request is recorded too. Its initial file is the path the successful open left
    // in the buffer, since the same buffer serves for input and output.
    Win32Layer::FileDialogRecord record;
    ASSERT_TRUE(Win32Layer::LastFileDialog(record));
    EXPECT_TRUE(record.save);
    EXPECT_EQ(record.initialFile, u"/a/b.replay");
    EXPECT_FALSE(record.hooked);
}

TEST_F(CommonDialogTest, HookSeesTheInitialisationThenTheNotifications)
{
    mRequest.Flags = OFN_ENABLEHOOK | OFN_EXPLORER;
    mRequest.lpfnHook = &RecordingHook;
    // The result is ignored: no answer is set, so the dialog is cancelled, yet the hook still gets
    // its full run of messages.
    GetOpenFileNameW(&mRequest);
    ASSERT_EQ(gHookCalls.size(), 4u);
    EXPECT_EQ(gHookCalls[0].message, WM_INITDIALOG);
    const UINT codes[] = {CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE};
    // Index 0 is WM_INITDIALOG, so notification i is found at i + 1.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(gHookCalls[i + 1].message, WM_NOTIFY);
        EXPECT_EQ(gHookCalls[i + 1].code, codes[i]);
        EXPECT_TRUE(gHookCalls[i + 1].viewFound);
    }

    // Without the shell view, and after the dialog closed, nothing is found.
    gHookCalls.clear();
    Win32Layer::SetFileDialogShellView(false);
    GetOpenFileNameW(&mRequest);
    ASSERT_EQ(gHookCalls.size(), 4u);
    EXPECT_FALSE(gHookCalls[1].viewFound);
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, u"SHELLDLL_DefView", nullptr), nullptr);
}

// A stand-in for the desktop's chooser: it writes its arguments one a line to a file,
// prints the answer it was given with a line end, as zenity does, and ends with the status
// it was given.
class FileChooserTest : public CommonDialogTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it points the request at the 16-character mBuffer, which would
        // otherwise replace the longer buffer set below.
        CommonDialogTest::SetUp();
        mFolder = Zo::Test::ProcessScratchDirectory() / "qm-chooser";
        std::filesystem::create_directories(mFolder);
        mProgram = (mFolder / "chooser").string();
        std::ofstream(mProgram) << "#!/bin/sh\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$QM_TEST_CHOOSER_ARGS\"\n"
                                   "printf '%s\\n' \"$QM_TEST_CHOOSER_ANSWER\"\n"
                                   "exit \"$QM_TEST_CHOOSER_EXIT\"\n";
        // A file written through a stream has no execute permission, and the script could not be
        // started without it. The temporary stream is already closed here, so the text is complete
        // on disk.
        std::filesystem::permissions(mProgram, std::filesystem::perms::owner_all);
        ::setenv("QM_TEST_CHOOSER_ARGS", (mFolder / "args").c_str(), 1);
        Answer("", 0);
        Win32Layer::SetFileChooserProgram(mProgram);
        mRequest.lpstrFile = mLong;
        mRequest.nMaxFile = 64;
    }
    void TearDown() override
    {
        ::unsetenv("QM_TEST_CHOOSER_ARGS");
        ::unsetenv("QM_TEST_CHOOSER_ANSWER");
        ::unsetenv("QM_TEST_CHOOSER_EXIT");
        std::filesystem::remove_all(mFolder);
        Win32Layer::Reset();
    }
    // Sets what the next run of the script prints and its exit status. The values travel through
    // the environment, which the script inherits, so the program file need not be rewritten for
    // each case.
    static void Answer(const char* path, int status)
    {
        ::setenv("QM_TEST_CHOOSER_ANSWER", path, 1);
        ::setenv("QM_TEST_CHOOSER_EXIT", std::to_string(status).c_str(), 1);
    }
    // The arguments of the latest run, as the script overwrites its file each time. When the
    // script has not run there is no file, and the result is empty.
    std::vector<std::string> Arguments() const
    {
        std::ifstream in(mFolder / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::filesystem::path mFolder;
    std::string mProgram;
    // The space, the semicolon and $HOME would be split, run or expanded if the name went through
    // a shell unquoted; the tests expect it back unchanged as one argument.
    char16_t mLong[64] = u"/saves/my replay;rm -rf $HOME.replay";
};

TEST_F(FileChooserTest, TheChosenFileComesBackAndEveryTextIsOneArgument)
{
    // The written \0 at the end and the literal's own zero together form the double zero that
    // closes the list. In the second pair the pattern "*.*;*" must reach the chooser with a space
    // for the semicolon.
    static const char16_t kFilter[] = u"Replay Files (*.replay)\0*.replay\0All Files (*.*)\0*.*;*\0";
    mRequest.lpstrFilter = kFilter;
    Answer("/home/p\xc3\xa9/a b.replay", 0);
    ASSERT_TRUE(GetOpenFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mLong), u"/home/p\u00e9/a b.replay");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--file-selection", "--title=Open",
                                                     "--filename=/saves/my replay;rm -rf $HOME.replay",
                                                     "--file-filter=Replay Files (*.replay) | *.replay",
                                                     "--file-filter=All Files (*.*) | *.* *"}));

    // Without a filter there is no --file-filter argument, and the given title replaces "Open".
    // Saving adds --save and --confirm-overwrite although Flags is 0, and --filename is the path
    // the first call left in mLong.
    mRequest.lpstrFilter = nullptr;
    mRequest.lpstrTitle = u"Save the replay";
    Answer("/tmp/x.replay", 0);
    ASSERT_TRUE(GetSaveFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mLong), u"/tmp/x.replay");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--file-selection", "--title=Save the replay", "--save",
                                                     "--confirm-overwrite",
                                                     "--filename=/home/p\xc3\xa9/a b.replay"}));
}

TEST_F(FileChooserTest, CancelFailuresAndAnswersThatDoNotFitLeaveTheBufferAsItWas)
{
    // Each answer below must count as no choice, even with a path printed when the status is not
    // 0. The last one has 6 x 11 + 7 = 73 characters, too many for the 64 of mLong.
    const std::u16string before = mLong;
    struct Case
    {
        const char* answer;
        int status;
        const char* what;
    } cases[] = {
        {"/a.replay", 1, "cancelled"},
        {"/a.replay", 3, "failed"},
        {"", 0, "no path printed"},
        {"/a.replay\n/b.replay", 0, "two paths"},
        {"/0123456789/0123456789/0123456789/0123456789/0123456789/0123456789.replay", 0, "longer than the buffer"},
    };
    for (const Case& c : cases) {
        Answer(c.answer, c.status);
        EXPECT_FALSE(GetOpenFileNameW(&mRequest)) << c.what;
        EXPECT_EQ(std::u16string(mLong), before) << c.what;
    }
    // A program that cannot be started ends like a cancel, with the buffer untouched.
    Win32Layer::SetFileChooserProgram((mFolder / "missing").string());
    EXPECT_FALSE(GetOpenFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mLong), before);
}

// An answer set by a test wins over the chooser program. The missing argument file, read as an
// empty list, shows that the script was not started.
TEST_F(FileChooserTest, AScriptedAnswerIsGivenWithoutAskingTheChooser)
{
    Answer("/chosen.replay", 0);
    Win32Layer::SetFileDialogAnswer(u"/scripted.replay");
    ASSERT_TRUE(GetOpenFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mLong), u"/scripted.replay");
    EXPECT_TRUE(Arguments().empty()) << "the chooser did not run";
}

} // namespace
