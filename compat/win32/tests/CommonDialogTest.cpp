// The headless common file dialogs: the set answer, a path that does not fit, the hook's
// messages and the windows it may reach.

#include "compat/win32/Win32Layer.h"
#include "compat/win32/commdlg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct HookCall
{
    UINT message;
    UINT code;
    bool viewFound;
};
std::vector<HookCall> gHookCalls;

uintptr_t RecordingHook(HWND hookDialog, UINT message, WPARAM, LPARAM lParam)
{
    UINT code = 0;
    if (message == WM_NOTIFY)
        code = reinterpret_cast<const NMHDR*>(lParam)->code;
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
    EXPECT_FALSE(GetOpenFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mBuffer), u"start");

    Win32Layer::SetFileDialogAnswer(u"/a/b.replay"); // 11 characters and the zero
    EXPECT_TRUE(GetOpenFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mBuffer), u"/a/b.replay");

    Win32Layer::SetFileDialogAnswer(u"/a/0123456789.re"); // 16 characters: no room for the zero
    EXPECT_FALSE(GetSaveFileNameW(&mRequest));
    EXPECT_EQ(std::u16string(mBuffer), u"/a/b.replay");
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
    GetOpenFileNameW(&mRequest);
    ASSERT_EQ(gHookCalls.size(), 4u);
    EXPECT_EQ(gHookCalls[0].message, WM_INITDIALOG);
    const UINT codes[] = {CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE};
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

} // namespace
