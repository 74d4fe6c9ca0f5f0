/*
 * Drives a text edit through window messages and checks its text, caret, selection, undo,
 * clipboard, scrolling and drawing. The fixture puts one focused edit under a root window; Key,
 * Char and Mouse build a message and deliver it straight to the edit, so a test can check the
 * outcome as soon as they return. Announcements from the edit reach a hook on the root, which
 * copies them into mHeard, and Types and Events reduce that list to values that are easy to
 * compare. mHeard grows through a whole test, so a test that compares the announcements of a later
 * step clears it first.
 */
#include "ui/controls/textedit/WinTextEdit.h"

#include "Core/AxlKernel/input/VirtualKeys.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "Core/AxlKernel/system/Clipboard.h"
#include "app/shell/window/clipboard/ClipboardOperations.h"
#include "compat/win32/Win32Layer.h"
#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "ui/controls/framework/testing/WindowFakes.h"
#include "ui/controls/scrollbar/WinScrollbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zo::AxlWin {
namespace {

namespace VK = Zo::Input;
constexpr uint32_t kStyleId = 0x5EED0002u;
constexpr uint32_t kCtrl = 0x2;
constexpr uint32_t kShift = 0x1;
constexpr uint32_t kAlt = 0x4;

// A copy of one announcement, taken while the message is being handled, so that it can still be
// read after the edit has changed again.
struct Heard
{
    uint32_t mType;
    // Slots 0 to 2 of the message. Slot 0 is the command ID (40 here) in change, toggle and
    // command messages; slot 1 is the control ID (41) in a toggle and the reported code in an edit
    // event; slot 2 is the text length where text is carried.
    uint32_t mP0, mP1, mP2;
    std::u16string mText;
};

class WinTextEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Win32Layer::Reset();
        GetClipboard().RemoveData(Clipboard::kRemoveAll);
        mManager.SetTextLayout(&mFonts.mTypesetter);
        mManager.PostScreenSize(400.0f, 200.0f);
        mManager.ProcessMessages();
        // The fixture holds its own reference because TearDown still uses this pointer after the
        // manager has shut down.
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        ZoText::GetStyleManager(true)->AddStyle(kStyleId, mFonts.mStyle);
        mNotes.mOnMessage = [this](WinMessage& m) {
            if (m.mType == kMsgEditChanged || m.mType == kMsgToggleCommand || m.mType == kMsgCommand ||
                m.mType == kMsgEditEvent)
            {
                Heard h{m.mType, m.GetUInt(0), m.GetUInt(1), m.GetUInt(2), {}};
                // The length comes from slot 2, so the text needs no terminator. For an edit event
                // slot 3 is not read as text at all.
                if (m.mType != kMsgEditEvent && m.GetPointer(3))
                    h.mText.assign(m.Get<const char16_t>(3), m.GetUInt(2));
                mHeard.push_back(h);
            }
            // False leaves the message unhandled, so listening does not change how it travels on.
            return false;
        };
        // The hook is in place before the edit becomes a child, so announcements made while
        // attaching would be recorded too. Tests that compare Types() without clearing mHeard
        // first rely on there being none.
        mpRoot->AddWinProc(&mNotes);
        mpEdit = Make();
        ASSERT_TRUE(mpRoot->AddChild(mpEdit));
        mManager.SetFocus(0, mpEdit);
        mManager.ProcessMessages();
    }
    void TearDown() override
    {
        // The manager goes first, while the fixture's references still keep both windows alive.
        // The style is removed after the releases because the edit refers to it by ID.
        mManager.Shutdown();
        mpEdit->Release();
        mpRoot->Release();
        ZoText::GetStyleManager(true)->RemoveStyle(kStyleId);
        ClipboardShutdown(GetClipboard());
        // The cut test switches the shared clipboard to system mode, so mode and contents are put
        // back here for whichever test runs next.
        ClipboardSetMode(GetClipboard(), 0);
        GetClipboard().RemoveData(Clipboard::kRemoveAll);
        Win32Layer::Reset();
    }
    // Returns an edit that holds one reference for the caller, who must release it. It is not
    // attached to any window yet.
    WinTextEdit* Make()
    {
        auto* edit = NewAllocated<WinTextEdit>("test/WinTextEdit", nullptr);
        edit->AddRef();
        edit->SetTextStyleID(kStyleId);
        // 200 wide and 21 high: one 13 high line with 4 above and 4 below, which leaves a text
        // rectangle of 4, 4, 196, 17.
        edit->SetArea({10, 10, 210, 31});
        edit->SetCommandID(40);
        edit->SetControlID(41);
        return edit;
    }
    // Returns whether the edit consumed the key, which is a separate matter from whether anything
    // changed: several tests expect true from a key that does nothing.
    bool Key(uint32_t key, uint32_t modifiers = 0)
    {
        WinMessage m = MakeMessage(kMsgKeyDown, mpEdit);
        m.SetUInt(1, key).SetUInt(2, modifiers);
        return mpEdit->DeliverMessage(m);
    }
    // Sends the character message alone. Key does not produce one, so a test of the Return key has
    // to send both.
    bool Char(char16_t c)
    {
        WinMessage m = MakeMessage(kMsgChar, mpEdit);
        m.SetUInt(1, c);
        return mpEdit->DeliverMessage(m);
    }
    // Drops the result of each character, so a refused one does not stop those after it.
    void Type(std::u16string_view text)
    {
        for (char16_t c : text)
            Char(c);
    }
    // Coordinates are relative to the edit's own corner, not to its parent. The held mask defaults
    // to the primary button; a release passes 0.
    bool Mouse(uint32_t type, float x, float y, uint32_t held = kHeldPrimary)
    {
        WinMessage m = MakeMessage(type, mpEdit);
        m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, held).SetInt(3, kMouseButtonPrimary);
        return mpEdit->DeliverMessage(m);
    }
    std::u16string Text() const { return std::u16string(mpEdit->GetText()); }
    std::vector<uint32_t> Types() const
    {
        std::vector<uint32_t> t;
        for (const Heard& h : mHeard)
            t.push_back(h.mType);
        return t;
    }
    // Keeps the codes in the order they were sent, so a repeated report shows up twice.
    std::vector<uint32_t> Events() const
    {
        std::vector<uint32_t> codes;
        for (const Heard& h : mHeard)
            if (h.mType == kMsgEditEvent)
                codes.push_back(h.mP1);
        return codes;
    }

    // Members are built in this order and destroyed in reverse, so the clock and the fonts exist
    // before the manager and outlive it.
    Testing::VirtualTime mTime;
    Testing::cTextTestFonts mFonts;
    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    WinTextEdit* mpEdit = nullptr;
    Testing::cRecordingWinProc mNotes{0, 0xFFFFFFFFu};
    std::vector<Heard> mHeard;
};

// Undoing "ab" leaves "a"; typing c then gives "ac" and discards the undone b, so two entries
// remain, a and c. A redo with nothing to redo is still consumed and reports the same code as an
// empty undo.
TEST_F(WinTextEditTest, UndoRemovesTheLastCharacterAndRedoPutsItBack)
{
    Type(u"ab");
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(mpEdit->GetCaret(), 2u);
    EXPECT_TRUE(Key('Z', kCtrl));
    EXPECT_EQ(Text(), u"a");
    EXPECT_EQ(mpEdit->GetCaret(), 1u);
    EXPECT_TRUE(Key('Y', kCtrl));
    EXPECT_EQ(Text(), u"ab");
    EXPECT_TRUE(Key('Z', kCtrl));
    Type(u"c");
    EXPECT_EQ(Text(), u"ac");
    EXPECT_FALSE(mpEdit->CanRedo()) << "a new edit empties the redo stack";
    mHeard.clear();
    EXPECT_TRUE(Key('Y', kCtrl));
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEditNothingToUndo}));
    EXPECT_EQ(mpEdit->UndoCount(), 2u) << "one entry per character";
}

TEST_F(WinTextEditTest, ChangesAreAnnouncedWithTheTextAfterThem)
{
    Type(u"h");
    ASSERT_EQ(Types(), (std::vector<uint32_t>{kMsgEditChanged, kMsgToggleCommand}));
    EXPECT_EQ(mHeard[0].mP0, 40u);
    EXPECT_EQ(mHeard[0].mP2, 1u);
    EXPECT_EQ(mHeard[0].mText, u"h");
    EXPECT_EQ(mHeard[1].mP0, 40u);
    EXPECT_EQ(mHeard[1].mP1, 41u);
    mHeard.clear();
    // The last argument turns the announcement off but not the recording: the Undo below finds
    // this replacement and takes it back.
    EXPECT_TRUE(mpEdit->Replace(0, 1, u"xy", 2, false));
    EXPECT_TRUE(mHeard.empty()) << "not without notify";
    EXPECT_TRUE(mpEdit->Undo());
    EXPECT_EQ(Types(), (std::vector<uint32_t>{kMsgEditChanged, kMsgToggleCommand})) << "an undo always is";
}

// The loose edit never gets a parent. Its Replace asks for notification and changes the text, yet
// leaves no undo entry and no message.
TEST_F(WinTextEditTest, BeforeAttachingNothingIsRecordedOrAnnounced)
{
    WinTextEdit* loose = Make();
    EXPECT_TRUE(loose->Replace(0, 0, u"abc", 3, true));
    EXPECT_EQ(loose->GetText(), u"abc");
    EXPECT_EQ(loose->UndoCount(), 0u);
    EXPECT_FALSE(loose->IsInitialised());
    loose->Release();
    EXPECT_TRUE(mHeard.empty());
}

// A limit of zero must switch off the storing of entries without also skipping the announcements,
// which come from the same change.
TEST_F(WinTextEditTest, WithUndoLimitZeroChangesAreStillAnnounced)
{
    mpEdit->SetUndoLimit(0);
    Type(u"q");
    EXPECT_EQ(Text(), u"q");
    EXPECT_EQ(mpEdit->UndoCount(), 0u);
    EXPECT_EQ(Types(), (std::vector<uint32_t>{kMsgEditChanged, kMsgToggleCommand}))
        << "owners hear every change even when none is kept";
    mHeard.clear();
    EXPECT_TRUE(Key('Z', kCtrl));
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEditNothingToUndo}));
}

// Of the entries for a, b and c the first is dropped, so two undos take back c and b, the third
// fails, and "a" can no longer be removed by undo.
TEST_F(WinTextEditTest, TheUndoLimitDropsTheOldestEntries)
{
    mpEdit->SetUndoLimit(2);
    Type(u"abc");
    EXPECT_EQ(mpEdit->UndoCount(), 2u);
    EXPECT_TRUE(mpEdit->Undo());
    EXPECT_TRUE(mpEdit->Undo());
    EXPECT_FALSE(mpEdit->Undo());
    EXPECT_EQ(Text(), u"a");
}

TEST_F(WinTextEditTest, ARefusingValidationRevertsWithoutATrace)
{
    Testing::cRecordingWinProc validator{10, kMaskCustom};
    validator.mOnMessage = [](WinMessage& m) {
        if (m.mType == kMsgEditValidate)
        {
            auto* v = m.Get<EditValidation>(3);
            std::u16string_view text(v->mpText, v->mLength);
            // The verdict goes back through the structure the message points to; the return value
            // plays no part in it. Any x in the text refuses the change, so typing "axb" leaves
            // "ab" with two undo entries.
            v->mAllow = text.find(u'x') == std::u16string_view::npos;
        }
        return false;
    };
    mpEdit->AddWinProc(&validator);
    Type(u"axb");
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(mpEdit->UndoCount(), 2u);
    mpEdit->BeginUpdate();
    EXPECT_TRUE(mpEdit->InsertAtCaret(u"x", 1, false)) << "no validation while updates are suppressed";
    mpEdit->EndUpdate();
    EXPECT_EQ(Text(), u"abx");
    // The validator is a local object while the edit lives until TearDown, so it must be unhooked
    // before this scope ends.
    mpEdit->RemoveWinProc(&validator);
}

// Positions count UTF-16 units, so the emoji takes two: a is at 0, the pair at 1 and 2, b at 3.
// Backspace from 3 must therefore step back to 1, and Delete from 1 must remove two units.
TEST_F(WinTextEditTest, BackspaceRemovesAWholeSurrogatePairAndDeleteAWholeCluster)
{
    const std::u16string pair = u"\U0001F600";
    mpEdit->SetText(u"a" + pair + u"b", false);
    mpEdit->SetCaret(3, false);
    ASSERT_EQ(mpEdit->GetCaret(), 3u);
    EXPECT_TRUE(Key(VK::VK_BACK));
    EXPECT_EQ(Text(), u"ab") << "no lone surrogate is left";
    EXPECT_EQ(mpEdit->GetCaret(), 1u);
    mpEdit->SetText(u"a" + pair + u"b", false);
    mpEdit->SetCaret(1, false);
    EXPECT_TRUE(Key(VK::VK_DELETE));
    EXPECT_EQ(Text(), u"ab");
    mpEdit->SetText(u"e\u0301x", false);
    mpEdit->SetCaret(0, false);
    EXPECT_TRUE(Key(VK::VK_DELETE));
    EXPECT_EQ(Text(), u"x") << "a letter with its combining mark";
    mpEdit->SetCaret(1, false);
    mHeard.clear();
    EXPECT_TRUE(Key(VK::VK_DELETE));
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEditCannotMove}));
    mpEdit->SetCaret(0, false);
    EXPECT_TRUE(Key(VK::VK_BACK));
    // mHeard was not cleared in between, so the first code belongs to Delete at the end of the
    // text and the second to Backspace at its start.
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEditCannotMove, kEditCannotMove}));
}

// With the caret at 2 in "one", pasting "a\nb" inserts just the a and gives "onae", caret at 3. In
// line mode 1 the same key inserts the whole text, with U+2029 kept as it is.
TEST_F(WinTextEditTest, LineModeZeroIgnoresUpAndDownAndPastesTheFirstLineOnly)
{
    mpEdit->SetText(u"one", false);
    mpEdit->SetCaret(2, false);
    EXPECT_TRUE(Key(VK::VK_UP));
    EXPECT_TRUE(Key(VK::VK_DOWN));
    EXPECT_EQ(mpEdit->GetCaret(), 2u);
    ASSERT_TRUE(ClipboardSetText(GetClipboard(), u"a\nb", -1));
    EXPECT_TRUE(Key('V', kCtrl));
    EXPECT_EQ(Text(), u"onae");
    mpEdit->SetLineMode(1);
    ASSERT_TRUE(ClipboardSetText(GetClipboard(), u"a\u2029b", -1));
    EXPECT_TRUE(Key('V', kCtrl));
    EXPECT_EQ(Text(), u"ona" u"a\u2029b" u"e");
}

TEST_F(WinTextEditTest, ReturnSendsTheCommandUnlessItBreaksLines)
{
    mpEdit->SetText(u"go", false);
    mHeard.clear();
    Key(VK::VK_RETURN);
    EXPECT_FALSE(Char(u'\r'));
    EXPECT_EQ(Text(), u"go");
    // Exactly one command is expected although both the key and the character were sent, so the
    // two messages must not each trigger it.
    ASSERT_EQ(Types(), (std::vector<uint32_t>{kMsgCommand}));
    EXPECT_EQ(mHeard[0].mP0, 40u);
    EXPECT_EQ(mHeard[0].mText, u"go");
    mpEdit->SetEditFlags(kEditReturnBreaks, true);
    mpEdit->SetCaret(2, false);
    EXPECT_TRUE(Key(VK::VK_RETURN));
    EXPECT_TRUE(Char(u'\r'));
    EXPECT_EQ(Text(), u"go\n") << "a carriage return arrives as one line feed";
    EXPECT_FALSE(Char(u'\t')) << "other control characters are not taken";
}

// Consuming keys and acting on them are separate here: keys and characters return true with
// nothing changed, while the mouse press returns false. Allowing selection again is enough to let
// Left move the caret from 2 to 1, even though the text stays read-only.
TEST_F(WinTextEditTest, AReadOnlyEditWithoutSelectionIgnoresArrowsAndClicksButConsumesKeys)
{
    mpEdit->SetText(u"fixed", false);
    mpEdit->SetEditFlags(kEditReadOnly, true);
    mpEdit->SetEditFlags(kEditSelection, false);
    mpEdit->SetCaret(2, false);
    for (uint32_t key : {uint32_t(VK::VK_LEFT), uint32_t(VK::VK_RIGHT), uint32_t(VK::VK_UP), uint32_t(VK::VK_DOWN),
                         uint32_t(VK::VK_PRIOR), uint32_t(VK::VK_BACK), uint32_t(VK::VK_DELETE)})
        EXPECT_TRUE(Key(key)) << key;
    EXPECT_EQ(mpEdit->GetCaret(), 2u);
    EXPECT_FALSE(Mouse(kMsgMouseDown, 5, 5));
    EXPECT_EQ(mpEdit->GetCaret(), 2u);
    EXPECT_TRUE(Char(u'z'));
    EXPECT_EQ(Text(), u"fixed");
    mpEdit->SetEditFlags(kEditSelection, true);
    EXPECT_TRUE(Key(VK::VK_LEFT));
    EXPECT_EQ(mpEdit->GetCaret(), 1u) << "with selection allowed the caret moves";
}

TEST_F(WinTextEditTest, AnEditWithoutAMaximumTakesTheDefaultOne)
{
    // Without a maximum of its own the edit still says it has none, but typing stops at the
    // default length; an explicit larger maximum lifts it.
    EXPECT_EQ(mpEdit->GetMaximumLength(), 0xFFFFFFFFu);
    // Starts one unit short of the default, so b fits and c is the one refused, with a single
    // report. Raising the maximum by one then leaves room for exactly d.
    mpEdit->SetText(std::u16string(kTextEditDefaultMaxLength - 1, u'a'), false);
    mpEdit->SetCaret(kTextEditDefaultMaxLength - 1, false);
    mHeard.clear();
    Type(u"bc");
    EXPECT_EQ(mpEdit->GetLength(), kTextEditDefaultMaxLength);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEditTooLong}));
    mpEdit->SetMaximumLength(kTextEditDefaultMaxLength + 1);
    Type(u"d");
    EXPECT_EQ(mpEdit->GetLength(), kTextEditDefaultMaxLength + 1);
}

// Setting a maximum of 3 shortens "hello" at once. Pasting two units into the full "hel" would
// make five, so nothing is inserted, not even a part. With "el" selected the sum is 3 - 2 + 2 = 3,
// which fits.
TEST_F(WinTextEditTest, ALowerMaximumCutsAndAnOverlongPasteIsRefusedWhole)
{
    mpEdit->SetText(u"hello", false);
    mpEdit->SetMaximumLength(3);
    EXPECT_EQ(Text(), u"hel");
    mHeard.clear();
    ASSERT_TRUE(ClipboardSetText(GetClipboard(), u"xy", -1));
    mpEdit->SetCaret(1, false);
    EXPECT_TRUE(Key('V', kCtrl));
    EXPECT_EQ(Text(), u"hel");
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEditTooLong}));
    mpEdit->SetSelection(3, 1);
    EXPECT_TRUE(Key('V', kCtrl));
    EXPECT_EQ(Text(), u"hxy") << "replacing two with two does not grow";
}

// Page Up and Page Down are consumed and each sends one report, while the caret stays at 1.
TEST_F(WinTextEditTest, PageKeysOnlyReportThatTheyCannotMove)
{
    mpEdit->SetText(u"abc", false);
    mpEdit->SetCaret(1, false);
    mHeard.clear();
    EXPECT_TRUE(Key(VK::VK_PRIOR));
    EXPECT_TRUE(Key(VK::VK_NEXT));
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEditCannotMove, kEditCannotMove}));
    EXPECT_EQ(mpEdit->GetCaret(), 1u);
}

TEST_F(WinTextEditTest, CutDeletesOnlyWhatReachedTheClipboard)
{
    ClipboardSetMode(GetClipboard(), kClipboardModeSystem);
    ClipboardInit(GetClipboard());
    mpEdit->SetText(u"keep this", false);
    mpEdit->SetSelection(9, 5);
    // Makes one opening of the clipboard fail, so the first cut is refused and the identical
    // second one succeeds. The cut must delete after a successful copy, never before.
    Win32Layer::FailNextOpenClipboard();
    mHeard.clear();
    EXPECT_TRUE(Key('X', kCtrl));
    EXPECT_EQ(Text(), u"keep this") << "a failed copy loses nothing";
    EXPECT_EQ(Events(), (std::vector<uint32_t>{kEditClipboardRefused}));
    EXPECT_TRUE(Key('X', kCtrl));
    EXPECT_EQ(Text(), u"keep ");
    EXPECT_EQ(Win32Layer::ClipboardText(), u"this");
    // Text another program copies comes back in by the paste.
    ASSERT_TRUE(Win32Layer::CopyFromOtherProgram(u"that"));
    EXPECT_TRUE(Key('V', kCtrl));
    EXPECT_EQ(Text(), u"keep that");
    // "keep" is selected, so a copy would replace the clipboard text if it went through; the key
    // is consumed all the same.
    mpEdit->SetSelection(0, 4);
    mpEdit->SetEditFlags(kEditPassword, true);
    EXPECT_TRUE(Key('C', kCtrl));
    EXPECT_EQ(Win32Layer::ClipboardText(), u"that") << "a password is never copied";
}

// Five lines of 13 make 65, of which 13 are visible, so the furthest scroll position is 65 - 13 +
// 3 = 55. The huge first turn is held at that limit, and a turn of 8 the other way moves 8 / 4 = 2
// back to 53. The message is reported as unhandled even though it scrolled.
TEST_F(WinTextEditTest, TheWheelScrollsThreeUnitsPastTheLastLine)
{
    mpEdit->SetLineMode(1);
    mpEdit->SetText(u"1\n2\n3\n4\n5", false);
    mManager.ProcessMessages();
    float width = 0, height = 0;
    mpEdit->GetContentSize(width, height);
    EXPECT_EQ(height, 5 * 13.0f);
    EXPECT_EQ(mpEdit->GetTextRect(), (WinRect{4, 4, 196, 17}));
    WinMessage wheel = MakeMessage(kMsgMouseWheel, mpEdit);
    wheel.SetInt(3, -4000);
    EXPECT_FALSE(mpEdit->DeliverMessage(wheel));
    float x = 0, y = 0;
    mpEdit->GetScrollPosition(x, y);
    EXPECT_EQ(y, 65.0f - 13.0f + 3.0f);
    wheel.SetInt(3, 8);
    mpEdit->DeliverMessage(wheel);
    mpEdit->GetScrollPosition(x, y);
    EXPECT_EQ(y, 53.0f) << "delta / 4 units back";
}

// Ctrl moves by word, Ctrl+Alt by sentence and Alt by paragraph. Going left from inside a unit
// stops at its own start (21 to 19), and from a start it goes to the one before (19 to 0). The
// \r\n at 17 and 18 counts as one break: End stops before it at 17 and the next paragraph starts
// at 19. With no further paragraph, Alt+Right from 24 ends at the text's length, 27.
TEST_F(WinTextEditTest, MovesByWordSentenceAndParagraph)
{
    struct Case
    {
        uint32_t mFrom;
        uint32_t mModifiers;
        uint32_t mKey;
        uint32_t mTo;
    };
    // "Hi there. New one\r\nNext\nEnd"
    //  0123456789012345678 9 0123 4567
    mpEdit->SetText(u"Hi there. New one\r\nNext\nEnd", false);
    for (const Case& c : {Case{0, kCtrl, VK::VK_RIGHT, 3}, Case{3, kCtrl, VK::VK_RIGHT, 10},
                          Case{12, kCtrl, VK::VK_LEFT, 10}, Case{10, kCtrl, VK::VK_LEFT, 3},
                          Case{0, kCtrl | kAlt, VK::VK_RIGHT, 10}, Case{10, kCtrl | kAlt, VK::VK_RIGHT, 19},
                          Case{12, kCtrl | kAlt, VK::VK_LEFT, 10}, Case{5, kCtrl | kAlt, VK::VK_LEFT, 0},
                          Case{2, kAlt, VK::VK_RIGHT, 19}, Case{19, kAlt, VK::VK_RIGHT, 24},
                          Case{24, kAlt, VK::VK_RIGHT, 27}, Case{21, kAlt, VK::VK_LEFT, 19},
                          Case{19, kAlt, VK::VK_LEFT, 0}, Case{0, 0, VK::VK_END, 17},
                          Case{21, 0, VK::VK_HOME, 19}, Case{21, kCtrl, VK::VK_END, 27},
                          Case{21, kAlt, VK::VK_HOME, 0}})
    {
        mpEdit->SetCaret(c.mFrom, false);
        EXPECT_TRUE(Key(c.mKey, c.mModifiers));
        EXPECT_EQ(mpEdit->GetCaret(), c.mTo) << c.mFrom << " key " << c.mKey << " mods " << c.mModifiers;
    }
    mpEdit->SetCaret(3, false);
    EXPECT_TRUE(Key(VK::VK_RIGHT, kShift | kCtrl));
    uint32_t start = 0, end = 0;
    EXPECT_TRUE(mpEdit->GetSelection(start, end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 10u);
    EXPECT_TRUE(Key(VK::VK_ESCAPE));
    EXPECT_FALSE(mpEdit->GetSelection(start, end));
    // Escape is consumed when it removes a selection; a second press returns false, which leaves
    // the key to others.
    EXPECT_FALSE(Key(VK::VK_ESCAPE)) << "nothing to drop";
}

// The lines start at 0, 7 and 10. Column 4 does not exist in "ab", so the caret stops at 9, but
// the wanted column is remembered and the next Down lands on 10 + 4 = 14. Going up passes through
// the short line in the same way and returns to 4.
TEST_F(WinTextEditTest, UpAndDownKeepTheColumnAcrossParagraphs)
{
    mpEdit->SetLineMode(1);
    mpEdit->SetText(u"abcdef\nab\nabcdef", false);
    mpEdit->SetCaret(4, false);
    mManager.ProcessMessages();
    EXPECT_TRUE(Key(VK::VK_DOWN));
    EXPECT_EQ(mpEdit->GetCaret(), 9u) << "the end of the short line";
    EXPECT_TRUE(Key(VK::VK_DOWN));
    EXPECT_EQ(mpEdit->GetCaret(), 14u) << "back at column 4";
    EXPECT_TRUE(Key(VK::VK_DOWN));
    EXPECT_EQ(mpEdit->GetCaret(), 14u) << "the last line stops";
    EXPECT_TRUE(Key(VK::VK_UP));
    EXPECT_TRUE(Key(VK::VK_UP));
    EXPECT_EQ(mpEdit->GetCaret(), 4u);
}

TEST_F(WinTextEditTest, ClicksPlaceTheCaretAndADoubleClickSelectsTheWord)
{
    mpEdit->SetText(u"one two  three", false);
    // Box glyphs advance 10; the text starts 4 in.
    EXPECT_EQ(mpEdit->PositionAt(4 + 52, 8, true), 5);
    EXPECT_EQ(mpEdit->PositionAt(4 + 56, 8, true), 6) << "past the middle of a glyph";
    EXPECT_EQ(mpEdit->PositionAt(500, 8, true), 14);
    EXPECT_EQ(mpEdit->PositionAt(10, -5, false), -1);
    EXPECT_TRUE(Mouse(kMsgMouseDown, 4 + 52, 8));
    EXPECT_EQ(mpEdit->GetCaret(), 5u);
    EXPECT_TRUE(mpEdit->HasCapture(1));
    EXPECT_TRUE(Mouse(kMsgMouseMove, 4 + 70, 8));
    EXPECT_EQ(mpEdit->GetAnchor(), 5u);
    EXPECT_EQ(mpEdit->GetCaret(), 7u);
    EXPECT_TRUE(Mouse(kMsgMouseUp, 4 + 70, 8, 0));
    EXPECT_FALSE(mpEdit->HasCapture(1));
    mTime.mClock.AdvanceMilliseconds(100);
    // This press comes 100 ms after the one that began the drag, so it counts as a double click
    // although it is 18 units away. "two" covers 4 to 6; the space at 7 is included and the second
    // one at 8 is not.
    EXPECT_TRUE(Mouse(kMsgMouseDown, 4 + 70, 8));
    uint32_t start = 0, end = 0;
    ASSERT_TRUE(mpEdit->GetSelection(start, end));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(end, 8u) << "the word and one space after it";
    Mouse(kMsgMouseUp, 0, 0, 0);
    // 600 ms is longer than the double-click time, so the next press starts a new sequence instead
    // of continuing the last one.
    mTime.mClock.AdvanceMilliseconds(600);
    Mouse(kMsgMouseDown, 4 + 80, 8);
    Mouse(kMsgMouseUp, 0, 0, 0);
    mTime.mClock.AdvanceMilliseconds(600);
    EXPECT_TRUE(Mouse(kMsgMouseDown, 4 + 80, 8));
    EXPECT_FALSE(mpEdit->GetSelection(start, end)) << "too slow for a double click";
    mTime.mClock.AdvanceMilliseconds(100);
    EXPECT_TRUE(Mouse(kMsgMouseDown, 4 + 80, 8));
    ASSERT_TRUE(mpEdit->GetSelection(start, end));
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 9u) << "inside white space: the run up to the next word";
}

// After the first Insert, X replaces b and the caret moves to 2; after the second, Y is inserted
// there in front of c. With the toggle flag off, the key is not consumed at all.
TEST_F(WinTextEditTest, OverwriteReplacesTheNextCharacterAndInsertTogglesIt)
{
    mpEdit->SetText(u"abc", false);
    mpEdit->SetCaret(1, false);
    EXPECT_TRUE(Key(VK::VK_INSERT));
    Type(u"X");
    EXPECT_EQ(Text(), u"aXc");
    EXPECT_TRUE(Key(VK::VK_INSERT));
    Type(u"Y");
    EXPECT_EQ(Text(), u"aXYc");
    mpEdit->SetEditFlags(kEditInsertToggles, false);
    EXPECT_FALSE(Key(VK::VK_INSERT));
}

TEST_F(WinTextEditTest, TheCharacterFilterMayChangeOrRefuseCharacters)
{
    // The filter gets the character by reference and is shared rather than owned by this edit, so
    // it is cleared at the end. The checks between are EXPECTs, which do not leave the test, so a
    // failing one cannot skip that.
    SetTextEditCharFilter([](char16_t& c, const char16_t*, uint32_t, uint32_t) {
        if (c == u'-')
            return false;
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        return true;
    });
    Type(u"a-b");
    EXPECT_EQ(Text(), u"AB");
    mpEdit->SetUseCharFilter(false);
    Type(u"-");
    EXPECT_EQ(Text(), u"AB-");
    SetTextEditCharFilter(nullptr);
}

// The size is written through the pointer in slot 3. Without a maximum the width is the current
// 200; with a maximum of 7 it becomes seven glyphs of 10, with no margins added.
TEST_F(WinTextEditTest, PreferredSizeAndParagraphQueries)
{
    float size[2] = {};
    WinMessage m = MakeMessage(kMsgPreferredSize, mpEdit);
    m.SetPointer(3, size);
    EXPECT_TRUE(mpEdit->DeliverMessage(m));
    EXPECT_EQ(size[0], 200.0f);
    EXPECT_EQ(size[1], 13.0f + 4.0f + 4.0f);
    mpEdit->SetMaximumLength(7);
    mpEdit->DeliverMessage(m);
    EXPECT_EQ(size[0], 70.0f);
    // Seven units, just within the maximum set above. The paragraphs start at 0, 4 and 7, since
    // \r\n takes two units and \n one; the length of a paragraph leaves its break out.
    mpEdit->SetText(u"ab\r\ncd\n", false);
    EXPECT_EQ(mpEdit->GetParagraphCount(), 3u);
    EXPECT_EQ(mpEdit->GetParagraphStart(1), 4);
    EXPECT_EQ(mpEdit->GetParagraphLength(1), 2);
    EXPECT_EQ(mpEdit->GetParagraphStart(2), 7) << "a final empty paragraph after the break";
    EXPECT_EQ(mpEdit->GetParagraphStart(3), -1);
    EXPECT_EQ(mpEdit->GetParagraphTop(2), 26.0f);
    EXPECT_EQ(mpEdit->ParagraphAtPosition(5), 1u);
    EXPECT_EQ(mpEdit->ParagraphAtY(14.0f), 1u);
}

TEST_F(WinTextEditTest, WrappedParagraphsFollowEveryChange)
{
    mpEdit->SetArea({10, 10, 110, 60});
    mpEdit->SetLineMode(2);
    // 100 - 8 of margins - 1 of caret: nine glyphs of 10 to a line.
    mpEdit->SetText(u"x\naaaa bbbb cccc", false);
    float width = 0, height = 0;
    mpEdit->GetContentSize(width, height);
    EXPECT_EQ(height, 3 * 13.0f);
    // Removes " cccc", so the second paragraph shrinks from fourteen glyphs on two lines to nine
    // on one.
    mpEdit->Replace(11, 5, nullptr, 0, false);
    mpEdit->GetContentSize(width, height);
    EXPECT_EQ(height, 2 * 13.0f) << "the shortened paragraph is laid out again";
    // The second paragraph is now nineteen glyphs, more than two lines of nine can hold, so it
    // takes three, and "x" adds the fourth. Unwrapped, those nineteen glyphs give the width of 190
    // below.
    mpEdit->Replace(2, 0, u"dddd eeee ", 10, false);
    mpEdit->GetContentSize(width, height);
    EXPECT_EQ(height, 4 * 13.0f);
    mpEdit->SetLineMode(1);
    mpEdit->GetContentSize(width, height);
    EXPECT_EQ(height, 2 * 13.0f) << "no wrapping in line mode 1";
    EXPECT_EQ(width, 190.0f);
}

// Six lines of 13 make 78, while the 50 high window leaves 42 between its margins. The bar object
// exists as soon as the mode is set but stays hidden until the text is too tall; once shown, it
// takes 20 from the right of the text rectangle.
TEST_F(WinTextEditTest, VerticalScrollBarsComeWhenTheTextOutgrowsTheWindow)
{
    mpEdit->SetLineMode(1);
    mpEdit->SetArea({10, 10, 210, 60});
    mpEdit->SetScrollbarMode(1, 1);
    ASSERT_NE(mpEdit->GetScrollbar(1), nullptr);
    mManager.ProcessMessages();
    EXPECT_FALSE(mpEdit->IsScrollbarVisible(1));
    mpEdit->SetText(u"1\n2\n3\n4\n5\n6", false);
    mManager.ProcessMessages();
    EXPECT_TRUE(mpEdit->IsScrollbarVisible(1));
    WinScrollbar* bar = mpEdit->GetScrollbar(1);
    EXPECT_EQ(bar->GetArea(), (WinRect{180, 0, 200, 50}));
    EXPECT_EQ(bar->GetMaximum(), 78);
    EXPECT_EQ(bar->GetPageSize(), 42);
    EXPECT_EQ(mpEdit->GetTextRect().mRight, 200.0f - 4.0f - 20.0f);
    // The caret went to the end: the view follows it.
    EXPECT_EQ(bar->GetValue(), 78 - 42);
    bar->SetValue(5, true);
    float x = 0, y = 0;
    mpEdit->GetScrollPosition(x, y);
    EXPECT_EQ(y, 5.0f) << "the bar's notification scrolls the text";
    mpEdit->SetScrollbarMode(1, 0);
    EXPECT_EQ(mpEdit->GetScrollbar(1), nullptr);
}

TEST_F(WinTextEditTest, PaintingFillsTheBackgroundThenTheSelectionTextAndCaret)
{
    ASSERT_TRUE(Startup(nullptr));
    mpEdit->SetText(u"abcd", false);
    mpEdit->SetSelection(3, 1);
    mManager.ProcessMessages();
    {
        DrawContext2D dc(&mManager);
        PaintContext paint(&dc);
        mpEdit->Paint(&paint);
        const Testing::Recorded drawn = Testing::TakeRecorded(dc);
        const std::vector<Vertex2D> all = drawn.AllVertices();
        ASSERT_GE(all.size(), 8u);
        EXPECT_EQ(all[0].mColor, 0xFFFFFFFFu) << "background colour 1";
        EXPECT_EQ(Testing::Bounds({all.begin(), all.begin() + 4}), (WinRect{0, 0, 200, 21}));
        EXPECT_EQ(all[4].mColor, 0xFFC0C0FFu) << "selection background colour 5";
        // Selected columns 1 to 3 span 4 + 10 = 14 to 4 + 30 = 34. Quads have four vertices:
        // background 0 to 3, selection 4 to 7, then the glyphs a, b, c and d from 8, 12, 16 and
        // 20.
        EXPECT_EQ(Testing::Bounds({all.begin() + 4, all.begin() + 8}), (WinRect{14, 4, 34, 17}));
        ASSERT_EQ(all.size(), 8u + 4 * 4u) << "four glyphs, no caret beside a selection";
        EXPECT_EQ(all[8].mColor, 0xFF000000u);
        EXPECT_EQ(all[12].mColor, 0xFF0080FFu) << "selected text in colour 4";
        EXPECT_EQ(all[20].mColor, 0xFF000000u);
    }
    mpEdit->SetCaret(2, false);
    mManager.ProcessMessages();
    ASSERT_TRUE(mpEdit->IsCaretShown());
    {
        DrawContext2D dc(&mManager);
        PaintContext paint(&dc);
        mpEdit->Paint(&paint);
        const std::vector<Vertex2D> all = Testing::TakeRecorded(dc).AllVertices();
        ASSERT_EQ(all.size(), 4u + 4 * 4u + 4u);
        // The caret is painted last, over the text, so its quad is the final four vertices.
        const std::vector<Vertex2D> caret(all.end() - 4, all.end());
        EXPECT_EQ(caret[0].mColor, 0xFF000000u);
        EXPECT_EQ(Testing::Bounds(caret), (WinRect{4 + 20 - 1, 4, 4 + 20, 17})) << "one pixel left of column 2";
    }
    Shutdown();
}

TEST_F(WinTextEditTest, TheClassIsMadeByName)
{
    ClassFactoryRegistry registry;
    // Registration and creation run against a local registry, so the previous one must be restored
    // before this object goes out of scope.
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterWinTextEdit());
    auto* window = static_cast<IWindow*>(registry.CreateInterfaceByName("WinTextEdit", kIID_IWindow, nullptr));
    ASSERT_NE(window, nullptr);
    window->AddRef();
    // Another view of the same object, not a second one: the single Release below covers both
    // pointers, and neither is used after it.
    auto* edit = static_cast<WinTextEdit*>(window->AsInterface(kIID_IWinTextEdit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetEditFlags(), 0x54u);
    EXPECT_EQ(edit->GetDoubleClickTime(), 0.5f) << "the system's double-click time";
    EXPECT_EQ(window->GetCursorID(), 0x1004u);
    window->Release();
    SetClassFactoryRegistry(before);
}

} // namespace
} // namespace Zo::AxlWin
