/*
 * Checks the in-process clipboard table, its reference-counted data blocks and the link that
 * mirrors text to and from the system clipboard, all against the simulated Win32Layer. The table
 * tests run without system mode, so nothing leaves the process. The later tests switch system mode
 * on, which with Init creates the link and joins it to the viewer chain; text then flows out
 * through SetText and comes in through draw notifications. Win32Layer state is shared by all the
 * tests, so the fixture resets it around each one.
 */
#include "app/shell/window/Clipboard.h"
#include "app/shell/window/ClipboardData.h"
#include "app/shell/window/ClipboardSystemLink.h"

#include "compat/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string TextOf(ClipboardData* data)
{
    // The string is built up to the first zero character, so this relies on the terminator in the
    // block and not on GetSize.
    return data ? std::u16string(static_cast<const char16_t*>(data->GetData())) : std::u16string(u"<none>");
}

std::u16string StoredText(Clipboard& clipboard)
{
    ClipboardData* data = nullptr;
    if (!clipboard.GetData(ClipboardData::kFormatText, &data))
        return u"<none>";
    // The text is copied out before Release, since the block may go away with the reference that
    // GetData gave out.
    std::u16string text = TextOf(data);
    data->Release();
    return text;
}

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { Win32Layer::Reset(); }
    void TearDown() override { Win32Layer::Reset(); }
};

TEST_F(ClipboardTest, TextBlocksAreSizedForTheMeasuredText)
{
    // Length -1 measures the text first; the block holds it and its terminator.
    ClipboardData* measured = ClipboardData::CreateTextData(u"hello", -1);
    ASSERT_NE(measured, nullptr);
    // Five characters and the terminator at two bytes each: (5 + 1) * 2 = 12.
    EXPECT_EQ(measured->GetSize(), 12u);
    EXPECT_EQ(TextOf(measured), u"hello");
    EXPECT_EQ(measured->GetFormat(), 3u);
    // A new block starts with one reference, and Release returns the count that is left, so 0
    // means this was the last one.
    EXPECT_EQ(measured->Release(), 0);

    ClipboardData* cut = ClipboardData::CreateTextData(u"hello", 2);
    ASSERT_NE(cut, nullptr);
    // An explicit length cuts the text and a terminator is still added: (2 + 1) * 2 = 6 bytes.
    EXPECT_EQ(cut->GetSize(), 6u);
    EXPECT_EQ(TextOf(cut), u"he");
    EXPECT_EQ(cut->AddRef(), 2);
    EXPECT_EQ(cut->Release(), 1);
    EXPECT_EQ(cut->Release(), 0);

    EXPECT_EQ(ClipboardData::CreateTextData(nullptr, -1), nullptr);
    // -1 is the one negative length with a meaning; other negative values, like a null text, give
    // no block.
    EXPECT_EQ(ClipboardData::CreateTextData(u"x", -2), nullptr);
}

TEST_F(ClipboardTest, ASecondTextReplacesTheFirst)
{
    Clipboard clipboard;
    clipboard.Init();
    EXPECT_TRUE(clipboard.SetText(u"first", -1));
    EXPECT_TRUE(clipboard.SetText(u"second", 6));
    EXPECT_EQ(clipboard.GetEntryCount(), 1u);
    EXPECT_EQ(StoredText(clipboard), u"second");
    EXPECT_EQ(clipboard.GetSystemLink(), nullptr); // not in system mode
    EXPECT_EQ(Win32Layer::ClipboardText(), u"");
}

TEST_F(ClipboardTest, TheOldestEntryMakesRoomForThe33rdFormat)
{
    Clipboard clipboard;
    const uint8_t byte = 7;
    // Formats 10 to 41 make 32 entries, which fills the table exactly.
    for (uint32_t format = 10; format < 42; ++format) {
        ClipboardData* data = ClipboardData::Create(format, &byte, 1);
        ASSERT_TRUE(clipboard.SetData(data, false));
        // Gives up the test's own reference; the entry stays in the table, so the table holds one
        // of its own.
        data->Release();
    }
    EXPECT_EQ(clipboard.GetEntryCount(), 32u);
    ClipboardData* newest = ClipboardData::Create(99, &byte, 1);
    clipboard.SetData(newest, false);
    newest->Release();
    EXPECT_EQ(clipboard.GetEntryCount(), 32u);
    // A null out pointer only asks whether the format is present, so there is no reference to
    // release.
    EXPECT_FALSE(clipboard.GetData(10, nullptr));
    // Dropping format 10 moves the others down by one: index 0 now holds 11, index 30 holds 41,
    // and the new 99 is last at 31.
    EXPECT_EQ(clipboard.GetFormatAt(0), 11u);
    EXPECT_EQ(clipboard.GetFormatAt(31), 99u);

    // Storing a format again moves it to the end.
    ClipboardData* again = ClipboardData::Create(20, &byte, 1);
    clipboard.SetData(again, false);
    again->Release();
    EXPECT_EQ(clipboard.GetFormatAt(31), 20u);
    // Before the move, index 9 held format 20 (11 + 9). Taking it out closes the gap, so 21 slides
    // into its place.
    EXPECT_EQ(clipboard.GetFormatAt(9), 21u);

    EXPECT_EQ(clipboard.RemoveData(30), 1);
    EXPECT_EQ(clipboard.RemoveData(30), 0);
    // RemoveData returns how many entries it removed: 32 less the one for format 30 leaves 31.
    EXPECT_EQ(clipboard.RemoveData(Clipboard::kAllFormats), 31);
    EXPECT_EQ(clipboard.GetEntryCount(), 0u);
}

TEST_F(ClipboardTest, GetDataOfAnAbsentFormatGivesOutNull)
{
    Clipboard clipboard;
    // A pointer that is neither null nor valid shows that a failed GetData writes null itself
    // instead of leaving the argument alone.
    ClipboardData* data = reinterpret_cast<ClipboardData*>(uintptr_t(1));
    EXPECT_FALSE(clipboard.GetData(3, &data));
    EXPECT_EQ(data, nullptr);
    ClipboardData* zero = ClipboardData::Create(0, nullptr, 0);
    EXPECT_FALSE(clipboard.SetData(zero, false)); // 0 would end the table
    zero->Release();
    EXPECT_FALSE(clipboard.SetData(nullptr, false));
}

TEST_F(ClipboardTest, GetClipboardCreatesOneInstance)
{
    ASSERT_EQ(GetClipboard(false), nullptr);
    Clipboard* first = GetClipboard(true);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(GetClipboard(true), first);
    // SetClipboard returns the instance it replaces, and the caller then owns it, hence the delete
    // below.
    EXPECT_EQ(SetClipboard(nullptr), first);
    EXPECT_EQ(GetClipboard(false), nullptr);
    delete first;
}

TEST_F(ClipboardTest, InSystemModeTextGoesOutAndComesInWithoutEchoes)
{
    Clipboard clipboard;
    clipboard.SetMode(Clipboard::kModeSystem);
    EXPECT_EQ(clipboard.GetSystemLink(), nullptr); // only once initialised
    clipboard.Init();
    ASSERT_NE(clipboard.GetSystemLink(), nullptr);
    EXPECT_EQ(Win32Layer::ClipboardViewer(), clipboard.GetSystemLink()->GetWindow());

    // The link's own write must not come back as a second entry or change the first; the stored
    // text is still "ours".
    EXPECT_TRUE(clipboard.SetText(u"ours", -1));
    EXPECT_EQ(Win32Layer::ClipboardText(), u"ours");
    EXPECT_EQ(StoredText(clipboard), u"ours");

    // Another program copies: the text becomes the entry and is not written back.
    size_t setsBefore = 0;
    // Format 13 is CF_UNICODETEXT. Counting these calls before and after the foreign copy shows an
    // echo, which would raise the second count by one.
    for (const std::string& call : Win32Layer::CallLog())
        setsBefore += call == "SetClipboardData(13)";
    ASSERT_TRUE(Win32Layer::CopyFromOtherProgram(u"theirs"));
    EXPECT_EQ(StoredText(clipboard), u"theirs");
    size_t setsAfter = 0;
    for (const std::string& call : Win32Layer::CallLog())
        setsAfter += call == "SetClipboardData(13)";
    EXPECT_EQ(setsAfter, setsBefore);
    EXPECT_EQ(Win32Layer::LiveGlobalBlocks(), 0u);

    // Leaving system mode destroys the link and takes its window out of the viewer chain, so the
    // copy below no longer arrives and the entry stays "theirs".
    clipboard.SetMode(0);
    EXPECT_EQ(clipboard.GetSystemLink(), nullptr);
    EXPECT_EQ(Win32Layer::ClipboardViewer(), nullptr);
    ASSERT_TRUE(Win32Layer::CopyFromOtherProgram(u"ignored"));
    EXPECT_EQ(StoredText(clipboard), u"theirs");
}

TEST_F(ClipboardTest, SystemFailuresLoseNoBlockAndKeepTheEntry)
{
    Clipboard clipboard;
    clipboard.SetMode(Clipboard::kModeSystem);
    clipboard.Init();
    ClipboardSystemLink* link = clipboard.GetSystemLink();
    ASSERT_NE(link, nullptr);

    // The failure applies to the next call only. SetText still succeeds because the table entry
    // does not depend on the system clipboard being open.
    Win32Layer::FailNextOpenClipboard();
    EXPECT_TRUE(clipboard.SetText(u"a", -1));
    EXPECT_EQ(StoredText(clipboard), u"a");
    EXPECT_EQ(Win32Layer::ClipboardText(), u"");

    // When SetClipboardData fails, the block still belongs to the caller, so the link has to free
    // it as well as close the clipboard.
    Win32Layer::FailNextSetClipboardData();
    EXPECT_FALSE(link->WriteText(u"b", 1));
    EXPECT_EQ(Win32Layer::LiveGlobalBlocks(), 0u); // the refused block was freed
    EXPECT_FALSE(Win32Layer::IsClipboardOpen());

    // A failed allocation must not leave the clipboard open either, or other windows could not
    // open it.
    Win32Layer::FailNextGlobalAlloc();
    EXPECT_FALSE(link->WriteText(u"c", 1));
    EXPECT_FALSE(Win32Layer::IsClipboardOpen());

    // Filled beforehand to show that ReadText empties its output when it fails.
    std::u16string text = u"stale";
    EXPECT_FALSE(link->ReadText(text)); // no text on the system clipboard
    EXPECT_TRUE(text.empty());
    link->SetEnabled(false);
    EXPECT_FALSE(link->WriteText(u"d", 1));
    link->SetEnabled(true);
}

// A viewer of another program: counts notifications and passes them on.
struct ForeignViewer
{
    // The state is static because a window procedure gets no object. For WM_CHANGECBCHAIN, wParam
    // is the window that leaves and lParam the one after it, which becomes the new next viewer if
    // the leaving window was ours.
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_DRAWCLIPBOARD) {
            ++sDraws;
            if (sNext)
                SendMessageW(sNext, message, wParam, lParam);
            return 0;
        }
        if (message == WM_CHANGECBCHAIN) {
            if (reinterpret_cast<HWND>(wParam) == sNext)
                sNext = reinterpret_cast<HWND>(lParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    static inline int sDraws = 0;
    static inline HWND sNext = nullptr;
};

TEST_F(ClipboardTest, TheViewerChainPassesNotificationsOnAndHealsOnRemoval)
{
    // The statics outlive a test, so they are set back before the first window joins.
    ForeignViewer::sDraws = 0;
    ForeignViewer::sNext = nullptr;
    HWND before = CreateWindowHeadless(u"Foreign", &ForeignViewer::Procedure, 0);
    ForeignViewer::sNext = SetClipboardViewer(before);
    // Joining the chain sends the new viewer one draw notification at once, so the count is 1
    // before anything is copied.
    EXPECT_EQ(ForeignViewer::sDraws, 1);

    // This window never joins the chain by itself; it only serves as the successor named in the
    // message below.
    HWND later = CreateWindowHeadless(u"Foreign", &ForeignViewer::Procedure, 0);
    {
        // The scope destroys the clipboard before the last check, so the test can see which window
        // its link leaves at the head.
        Clipboard clipboard;
        clipboard.SetMode(Clipboard::kModeSystem);
        clipboard.Init();
        ClipboardSystemLink* link = clipboard.GetSystemLink();
        EXPECT_EQ(link->GetNextViewer(), before);
        // Joining notifies the link before it knows its next viewer: nothing is passed on.
        EXPECT_EQ(ForeignViewer::sDraws, 1);
        ASSERT_TRUE(Win32Layer::CopyFromOtherProgram(u"x"));
        // The link is the head of the chain. It takes the text and forwards the notification to
        // the foreign viewer, which counts its second draw.
        EXPECT_EQ(ForeignViewer::sDraws, 2);
        EXPECT_EQ(StoredText(clipboard), u"x");

        // A window further down leaves: the link passes the news on, or relinks when the
        // leaving window is its next one.
        SendMessageW(link->GetWindow(), WM_CHANGECBCHAIN, WPARAM(0x9990), LPARAM(0));
        EXPECT_EQ(link->GetNextViewer(), before);
        SendMessageW(link->GetWindow(), WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(before),
                     reinterpret_cast<LPARAM>(later));
        EXPECT_EQ(link->GetNextViewer(), later);
    }
    // The clipboard's destruction took the link out: the head is what followed it.
    EXPECT_EQ(Win32Layer::ClipboardViewer(), later);
}

} // namespace
