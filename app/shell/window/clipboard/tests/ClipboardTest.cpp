/*
 * Tests the clipboard store's operations and its link to the system clipboard against Win32Layer,
 * which stands in for the system: it simulates copies by other programs, logs calls and makes
 * chosen calls fail once. The first tests use an unlinked store for block sizes, replacement and
 * eviction; the later ones link it and check both directions, failures and the viewer chain. A
 * block made by a test holds one reference, which the test releases after storing it.
 */
#include "app/shell/window/clipboard/ClipboardOperations.h"
#include "app/shell/window/clipboard/SystemClipboard.h"

#include "Core/AxlKernel/system/Clipboard.h"
#include "Core/AxlKernel/system/ClipboardData.h"

#include "compat/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string TextOf(ClipboardData* data)
{
    return data ? std::u16string(static_cast<const char16_t*>(data->GetData())) : std::u16string(u"<none>");
}

std::u16string StoredText(Clipboard& clipboard)
{
    ClipboardData* data = nullptr;
    if (!clipboard.GetData(kClipboardFormatText, &data))
        return u"<none>";
    std::u16string text = TextOf(data);
    // GetData gave out a reference of its own, so the text is copied first and the reference then
    // dropped.
    data->Release();
    return text;
}

// A one-byte block of the format with one reference.
ClipboardData* Make(uint32_t format)
{
    const uint8_t byte = 7;
    auto* data = new ClipboardData(format, &byte, 1);
    data->AddRef();
    return data;
}

// The layer's state is shared by all tests, so it is reset on both sides of each one.
class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { Win32Layer::Reset(); }
    void TearDown() override { Win32Layer::Reset(); }
};

// Unlinks the store from the system clipboard before it goes.
struct LinkedClipboard : Clipboard
{
    // A derived destructor runs before its base's, so the store is still whole while the link is
    // removed and deleted.
    ~LinkedClipboard() { ClipboardShutdown(*this); }
};

TEST_F(ClipboardTest, TextBlocksAreSizedForTheMeasuredText)
{
    // Length -1 measures the text first; the block holds it and its terminator.
    ClipboardData* measured = CreateClipboardText(u"hello", -1);
    ASSERT_NE(measured, nullptr);
    // Five characters and the terminator make 6 units of 2 bytes, 12 in all; the cut text below
    // has 2 + 1 units, 6 bytes.
    EXPECT_EQ(measured->GetSize(), 12u);
    EXPECT_EQ(TextOf(measured), u"hello");
    EXPECT_EQ(measured->GetFormat(), 3u);
    EXPECT_EQ(measured->Release(), 0);

    ClipboardData* cut = CreateClipboardText(u"hello", 2);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetSize(), 6u);
    EXPECT_EQ(TextOf(cut), u"he");
    // AddRef and Release return the count after the call, so the final 0 shows that the block
    // started with exactly one reference.
    EXPECT_EQ(cut->AddRef(), 2);
    EXPECT_EQ(cut->Release(), 1);
    EXPECT_EQ(cut->Release(), 0);

    EXPECT_EQ(CreateClipboardText(nullptr, -1), nullptr);
    EXPECT_EQ(CreateClipboardText(u"x", -2), nullptr);
}

TEST_F(ClipboardTest, ASecondTextReplacesTheFirst)
{
    Clipboard clipboard;
    ClipboardInit(clipboard);
    EXPECT_TRUE(ClipboardSetText(clipboard, u"first", -1));
    EXPECT_TRUE(ClipboardSetText(clipboard, u"second", 6));
    // ClipboardSetText clears the store before storing, so the second text is the only entry.
    EXPECT_EQ(clipboard.GetCount(), 1u);
    EXPECT_EQ(StoredText(clipboard), u"second");
    EXPECT_EQ(clipboard.GetSystemClipboard(), nullptr); // not in system mode
    EXPECT_EQ(Win32Layer::ClipboardText(), u"");
}

TEST_F(ClipboardTest, TheOldestEntryMakesRoomForThe33rdFormat)
{
    Clipboard clipboard;
    // Formats 10 to 41 fill all 32 places, with 10 the oldest.
    for (uint32_t format = 10; format < 42; ++format) {
        ClipboardData* data = Make(format);
        ASSERT_TRUE(ClipboardSetData(clipboard, data, false));
        data->Release();
    }
    EXPECT_EQ(clipboard.GetCount(), 32u);
    ClipboardData* newest = Make(99);
    ClipboardSetData(clipboard, newest, false);
    newest->Release();
    EXPECT_EQ(clipboard.GetCount(), 32u);
    // Format 99 found the store full, so the entry at place 0, format 10, made room; 11 moved up
    // to place 0 and 99 took place 31.
    EXPECT_FALSE(clipboard.GetData(10, nullptr));
    EXPECT_EQ(clipboard.GetFormatAt(0), 11u);
    EXPECT_EQ(clipboard.GetFormatAt(31), 99u);

    // Storing a format again moves it to the end.
    ClipboardData* again = Make(20);
    ClipboardSetData(clipboard, again, false);
    again->Release();
    // Before this call format 20 stood at place 9 (11 is at 0). Its old entry is removed first, so
    // 21 slides into place 9, and with 31 entries left nothing has to be evicted.
    EXPECT_EQ(clipboard.GetFormatAt(31), 20u);
    EXPECT_EQ(clipboard.GetFormatAt(9), 21u);

    EXPECT_EQ(clipboard.RemoveData(30), 1u);
    EXPECT_EQ(clipboard.RemoveData(30), 0u);
    // RemoveData returns how many entries went: 32 less the removed format 30 leaves 31.
    EXPECT_EQ(clipboard.RemoveData(Clipboard::kRemoveAll), 31u);
    EXPECT_EQ(clipboard.GetCount(), 0u);
}

TEST_F(ClipboardTest, GetDataOfAnAbsentFormatGivesOutNull)
{
    Clipboard clipboard;
    // A non-null start value shows that GetData itself writes the null.
    ClipboardData* data = reinterpret_cast<ClipboardData*>(uintptr_t(1));
    EXPECT_FALSE(clipboard.GetData(3, &data));
    EXPECT_EQ(data, nullptr);
    ClipboardData* zero = Make(0);
    EXPECT_FALSE(ClipboardSetData(clipboard, zero, false)); // 0 would end the table
    zero->Release();
    EXPECT_FALSE(ClipboardSetData(clipboard, nullptr, false));
}

TEST_F(ClipboardTest, InSystemModeTextGoesOutAndComesInWithoutEchoes)
{
    LinkedClipboard clipboard;
    // Before ClipboardInit the mode is only stored; Init then sees system mode and makes the link.
    ClipboardSetMode(clipboard, kClipboardModeSystem);
    EXPECT_EQ(clipboard.GetSystemClipboard(), nullptr); // only once initialised
    ClipboardInit(clipboard);
    ASSERT_NE(clipboard.GetSystemClipboard(), nullptr);
    EXPECT_EQ(Win32Layer::ClipboardViewer(), clipboard.GetSystemClipboard()->GetWindow());

    EXPECT_TRUE(ClipboardSetText(clipboard, u"ours", -1));
    EXPECT_EQ(Win32Layer::ClipboardText(), u"ours");
    EXPECT_EQ(StoredText(clipboard), u"ours");

    // Another program copies: the text becomes the entry and is not written back.
    size_t setsBefore = 0;
    // Counts the writes of Unicode text so far (CF_UNICODETEXT is 13); each matching log entry
    // adds 1. An unchanged count after the foreign copy proves that the import was not echoed.
    for (const std::string& call : Win32Layer::CallLog())
        setsBefore += call == "SetClipboardData(13)";
    ASSERT_TRUE(Win32Layer::CopyFromOtherProgram(u"theirs"));
    EXPECT_EQ(StoredText(clipboard), u"theirs");
    size_t setsAfter = 0;
    for (const std::string& call : Win32Layer::CallLog())
        setsAfter += call == "SetClipboardData(13)";
    EXPECT_EQ(setsAfter, setsBefore);
    EXPECT_EQ(Win32Layer::LiveGlobalBlocks(), 0u);

    // Leaving system mode deletes the link and takes its window out of the chain, so the next
    // foreign copy cannot reach the store, which keeps "theirs".
    ClipboardSetMode(clipboard, 0);
    EXPECT_EQ(clipboard.GetSystemClipboard(), nullptr);
    EXPECT_EQ(Win32Layer::ClipboardViewer(), nullptr);
    ASSERT_TRUE(Win32Layer::CopyFromOtherProgram(u"ignored"));
    EXPECT_EQ(StoredText(clipboard), u"theirs");
}

TEST_F(ClipboardTest, SystemFailuresLoseNoBlockAndKeepTheEntry)
{
    LinkedClipboard clipboard;
    ClipboardSetMode(clipboard, kClipboardModeSystem);
    ClipboardInit(clipboard);
    SystemClipboard* link = clipboard.GetSystemClipboard();
    ASSERT_NE(link, nullptr);

    Win32Layer::FailNextOpenClipboard();
    // True although the system clipboard could not be opened: ClipboardSetText reports only
    // whether the block could be made. The direct ClipboardSetData call below does return the
    // refusal.
    EXPECT_TRUE(ClipboardSetText(clipboard, u"a", -1));
    EXPECT_EQ(StoredText(clipboard), u"a");
    EXPECT_EQ(Win32Layer::ClipboardText(), u"");

    // Storing reports the system clipboard's refusal; the entry stays.
    ClipboardData* refused = CreateClipboardText(u"r", 1);
    Win32Layer::FailNextOpenClipboard();
    EXPECT_FALSE(ClipboardSetData(clipboard, refused, true));
    refused->Release();
    EXPECT_EQ(StoredText(clipboard), u"r");
    ClipboardData* kept = CreateClipboardText(u"k", 1);
    // The failure applied to a single call, so this write gets through and the link is still
    // usable.
    EXPECT_TRUE(ClipboardSetData(clipboard, kept, true));
    kept->Release();
    EXPECT_EQ(Win32Layer::ClipboardText(), u"k");

    Win32Layer::FailNextSetClipboardData();
    EXPECT_FALSE(link->WriteText(u"b", 1));
    EXPECT_EQ(Win32Layer::LiveGlobalBlocks(), 0u); // the refused block was freed
    EXPECT_FALSE(Win32Layer::IsClipboardOpen());

    Win32Layer::FailNextGlobalAlloc();
    // With no block there is nothing to lock or hand over, but the clipboard was already open and
    // must still be closed.
    EXPECT_FALSE(link->WriteText(u"c", 1));
    EXPECT_FALSE(Win32Layer::IsClipboardOpen());

    std::u16string text = u"stale";
    // "k" is gone because WriteText empties the clipboard before it allocates, so the two failed
    // writes left it empty. The stale text shows that ReadText clears its output even when it
    // fails.
    EXPECT_FALSE(link->ReadText(text)); // no text on the system clipboard
    EXPECT_TRUE(text.empty());
    link->SetEnabled(false);
    EXPECT_FALSE(link->WriteText(u"d", 1));
    link->SetEnabled(true);
}

// A viewer of another program: counts notifications and passes them on.
struct ForeignViewer
{
    // A window procedure has no object to work on, so the count and the next viewer are static,
    // and the test has to reset them before use.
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
    ForeignViewer::sDraws = 0;
    ForeignViewer::sNext = nullptr;
    HWND before = CreateWindowHeadless(u"Foreign", &ForeignViewer::Procedure, 0);
    // Joining notifies the new viewer at once, hence the count of 1. The chain was empty, so sNext
    // becomes null.
    ForeignViewer::sNext = SetClipboardViewer(before);
    EXPECT_EQ(ForeignViewer::sDraws, 1);

    // This window never joins the chain itself; it only serves as the successor named in the
    // message below.
    HWND later = CreateWindowHeadless(u"Foreign", &ForeignViewer::Procedure, 0);
    {
        // The inner scope ends the store's life before the last check, which looks at the chain it
        // leaves behind.
        LinkedClipboard clipboard;
        ClipboardSetMode(clipboard, kClipboardModeSystem);
        ClipboardInit(clipboard);
        SystemClipboard* link = clipboard.GetSystemClipboard();
        EXPECT_EQ(link->GetNextViewer(), before);
        // Joining notifies the link before it knows its next viewer: nothing is passed on.
        EXPECT_EQ(ForeignViewer::sDraws, 1);
        ASSERT_TRUE(Win32Layer::CopyFromOtherProgram(u"x"));
        // The link is the head of the chain and is told first; the foreign viewer's count rises to
        // 2 only because the link passes the notification on.
        EXPECT_EQ(ForeignViewer::sDraws, 2);
        EXPECT_EQ(StoredText(clipboard), u"x");

        // A window further down leaves: the link passes the news on, or relinks when the
        // leaving window is its next one.
        SendMessageW(link->GetWindow(), WM_CHANGECBCHAIN, WPARAM(0x9990), LPARAM(0));
        EXPECT_EQ(link->GetNextViewer(), before);
        // Sent by hand, this names the foreign window as the one leaving and the later window as
        // its successor, so the link adopts the latter. On destruction the link hands that same
        // window to ChangeClipboardChain.
        SendMessageW(link->GetWindow(), WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(before),
                     reinterpret_cast<LPARAM>(later));
        EXPECT_EQ(link->GetNextViewer(), later);
    }
    // The clipboard's destruction took the link out: the head is what followed it.
    EXPECT_EQ(Win32Layer::ClipboardViewer(), later);
}

} // namespace
