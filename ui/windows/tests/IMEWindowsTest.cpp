// The input method's UI side: the proxy opening and closing the input method with the focus,
// the composition window over the caret of the focused text control (or at 2, 2 without one),
// kept inside its parent and passing committed characters on, and the candidate list's grid
// and placement. The server's messages come through the real bus in the server's own form.

#include "ui/windows/ime/IMECandidateList.h"
#include "ui/windows/ime/IMEProxy.h"
#include "ui/windows/ime/WinComposition.h"

#include "app/shell/window/ime/ImeCandidateList.h"
#include "app/shell/window/ime/ImeComposition.h"
#include "app/shell/window/ime/ImeMessage.h"
#include "app/shell/window/ime/InputMethod.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/textedit/WinTextEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zo::AxlWin;
using namespace OV::UI;

constexpr uint32_t kEditStyle = 0x5EED0201u;

// The server as the proxy sees it: the open state only.
class cFakeInputMethod final : public InputMethod
{
public:
    bool IsOpen() override { return mOpen; }
    // Each call is logged, including one that would not change the state, so a repeated open or
    // close shows up as an extra entry.
    bool SetOpen(bool open) override
    {
        mOpen = open;
        mLog.push_back(open ? "open" : "close");
        return true;
    }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    bool mOpen = false;
    std::vector<std::string> mLog;
};

class IMEWindows : public ::testing::Test
{
protected:
    // The message server and the window manager are installed as globals before the proxy starts,
    // and the main window is in place by then too. The tests can therefore focus a control
    // straight away.
    void SetUp() override
    {
        IMEProxy::ResetTextStyleId();
        mMessages.Init();
        mpBeforeMessages = Zo::Messaging::SetMessageServer(&mMessages);
        mpBeforeManager = Zo::AxlWin::SetWindowManager(&mManager);
        mManager.SetTextLayout(&mFonts.mTypesetter);
        // The new screen size is posted as a message, so the queue is processed once before the
        // main window is set.
        mManager.PostScreenSize(800, 600);
        mManager.ProcessMessages();
        mpMain = NewAllocated<Window>("test", nullptr);
        mpMain->AddRef();
        mpMain->SetArea({0, 0, 800, 600});
        ASSERT_TRUE(mManager.SetMainWindow(mpMain, false));
        // Both styles use the same test font, so the expected sizes hold whether the composition
        // takes the focused control's style or the fallback.
        ZoText::GetStyleManager(true)->AddStyle(kEditStyle, mFonts.mStyle);
        ZoText::GetStyleManager(true)->AddStyle(kIMEFallbackStyle, mFonts.mStyle);
        // The proxy is a member of the fixture and not a heap object. This reference is held so
        // that balanced AddRef and Release pairs elsewhere do not bring its count to zero.
        mProxy.AddRef();
        mProxy.Start(&mServer, &mMessages);
    }
    // The proxy stops first, while the windows, the manager and the message server it works with
    // still exist. The earlier globals come back after the manager has shut down.
    void TearDown() override
    {
        mProxy.Stop();
        for (Window* window : mHeld)
            window->Release();
        mManager.Shutdown();
        mpMain->Release();
        Zo::AxlWin::SetWindowManager(mpBeforeManager);
        Zo::Messaging::SetMessageServer(mpBeforeMessages);
        ZoText::GetStyleManager(true)->RemoveStyle(kEditStyle);
        ZoText::GetStyleManager(true)->RemoveStyle(kIMEFallbackStyle);
        // The proxy's own text style exists only if a test caused one to be made; an id of 0 means
        // there is none to remove. The id is then reset so the next test starts without it.
        if (IMEProxy::GetTextStyleId())
            ZoText::GetStyleManager(true)->RemoveStyle(IMEProxy::GetTextStyleId());
        IMEProxy::ResetTextStyleId();
    }

    // The fixture keeps the reference taken here and releases it in TearDown, so a test must not
    // release the window itself. The same goes for Plain.
    WinTextEdit* Edit(const WinRect& area)
    {
        auto* edit = NewAllocated<WinTextEdit>("test", nullptr);
        edit->AddRef();
        mHeld.push_back(edit);
        edit->SetTextStyleID(kEditStyle);
        edit->SetArea(area);
        mpMain->AddChild(edit);
        return edit;
    }
    Window* Plain(const WinRect& area)
    {
        auto* window = NewAllocated<Window>("test", nullptr);
        window->AddRef();
        mHeld.push_back(window);
        window->SetArea(area);
        mpMain->AddChild(window);
        return window;
    }
    // The address of reply travels in the message as an integer and the handler writes through it.
    // It starts at 1, so that value also stands when nobody changes it. It is read as soon as Send
    // returns, so the message has to be handled within that call.
    int32_t Start()
    {
        int32_t reply = 1;
        ImeMessage start(kImeMsgCompositionStart, &mComposition, reinterpret_cast<uintptr_t>(&reply));
        mMessages.Send(kImeMsgCompositionStart, &start);
        return reply;
    }
    void Send(uint32_t id, const void* record)
    {
        ImeMessage message(id, record, 0);
        mMessages.Send(id, &message);
    }
    void Compose(const std::u16string& text, std::vector<uint8_t> attributes)
    {
        mComposition.mText = text;
        mComposition.mAttributes = std::move(attributes);
        // The pointers are taken after both containers have been filled, since assigning to them
        // can move their storage. The length counts the text alone; a test may pass no attributes
        // at all.
        mComposition.mpText = mComposition.mText.data();
        mComposition.mpAttributes = mComposition.mAttributes.data();
        mComposition.mLength = uint32_t(text.size());
        Send(kImeMsgCompositionChanged, &mComposition);
    }
    void Candidates(int count, uint32_t selection)
    {
        mCandidates.mTexts.clear();
        // The texts are one, two and three letters long in turn, so the widest is 30 units in the
        // test font and its place in the list is known.
        for (int i = 0; i < count; ++i)
            mCandidates.mTexts.push_back(std::u16string(size_t(i % 3 + 1), u'w'));
        mCandidates.mPointers.clear();
        // The pointers are collected in a second loop, once the list of texts has stopped growing.
        // Growing moves the strings, and a short string keeps its letters inside itself, so
        // pointers taken earlier would be left dangling.
        for (const std::u16string& text : mCandidates.mTexts)
            mCandidates.mPointers.push_back(text.c_str());
        mCandidates.mppTexts = mCandidates.mPointers.data();
        mCandidates.mCount = uint32_t(count);
        mCandidates.mSelection = selection;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            mProxy.Update();
    }

    // Members are destroyed in reverse order, so the proxy goes before the fake server, the window
    // manager, the fonts and the message server it was started with.
    Zo::Messaging::MessageServer mMessages;
    Zo::Messaging::MessageServer* mpBeforeMessages = nullptr;
    Testing::cTextTestFonts mFonts; // "Box": glyphs 10 wide, ascent 10, descent 3
    WindowManager mManager;
    WindowManager* mpBeforeManager = nullptr;
    Window* mpMain = nullptr;
    std::vector<Window*> mHeld;
    cFakeInputMethod mServer;
    IMEProxy mProxy;
    ImeComposition mComposition;
    ImeCandidateList mCandidates;
};

TEST_F(IMEWindows, ACompositionSitsOverTheCaretAndPassesCommittedCharactersOn)
{
    WinTextEdit* edit = Edit({100, 100, 300, 130});
    mManager.SetFocus(0, edit);
    EXPECT_EQ(Start(), 1);
    WinComposition* composition = mProxy.GetComposition();
    ASSERT_NE(composition, nullptr);
    EXPECT_EQ(composition->GetControlID(), kCompositionWindowId);
    EXPECT_EQ(composition->GetTargetWindow(), edit);
    // The composition takes the focus from the edit while it is open. That is why typed characters
    // come to it first and have to be passed on.
    EXPECT_EQ(mManager.GetFocus(0), composition);
    // An empty composition keeps a line's height: 13 + 2 x 2.
    EXPECT_EQ(composition->GetRealArea().Height(), 17.0f);

    // "ab" (two glyphs of 10) with its margins; an attribute above 3 reads as 0.
    Compose(u"ab", {1, 7});
    EXPECT_EQ(composition->GetText(), u"ab");
    EXPECT_EQ(composition->GetAttributes(), (std::vector<uint8_t>{1, 0}));
    float caret[2], root[2];
    edit->GetCharacterPosition(caret, edit->GetCaret());
    edit->LocalToScreen(caret[0], caret[1], root);
    EXPECT_EQ(composition->GetRealArea().mLeft, root[0]);
    // The window starts one margin of 2 above the caret, so its text falls on the same line as the
    // edit's own.
    EXPECT_EQ(composition->GetRealArea().mTop, root[1] - 2.0f);
    EXPECT_EQ(composition->GetRealArea().Width(), 24.0f);

    WinMessage typed = MakeMessage(kMsgChar);
    typed.SetUInt(0, 0).SetUInt(1, u'x');
    // The character is posted without a target window, so it goes to the focused composition, and
    // it must turn up in the edit behind it.
    mManager.PostInput(typed);
    mManager.ProcessMessages();
    EXPECT_EQ(edit->GetText(), u"x");

    Send(kImeMsgCompositionEnd, &mComposition);
    EXPECT_EQ(mProxy.GetComposition(), nullptr);
    EXPECT_EQ(mManager.GetFocus(0), edit);
}

TEST_F(IMEWindows, WithoutATextControlTheCompositionHasNoTarget)
{
    // No focus: at (2, 2) with its size kept.
    EXPECT_EQ(Start(), 1);
    WinComposition* composition = mProxy.GetComposition();
    ASSERT_NE(composition, nullptr);
    EXPECT_TRUE(composition->IsAttached());
    EXPECT_EQ(composition->GetTargetWindow(), nullptr);
    EXPECT_EQ(composition->GetRealArea().mLeft, 2.0f);
    EXPECT_EQ(composition->GetRealArea().mTop, 2.0f);
    // The end message is accepted without a composition record. It also clears the way for the
    // second half, which starts a new composition.
    Send(kImeMsgCompositionEnd, nullptr);

    // A focused window that takes no text: not attached, the focus stays.
    Window* plain = Plain({10, 10, 50, 50});
    mManager.SetFocus(0, plain);
    EXPECT_EQ(Start(), 1);
    // A composition object is made even when the focused window takes no text. It just stays
    // unattached and leaves the focus alone.
    ASSERT_NE(mProxy.GetComposition(), nullptr);
    EXPECT_FALSE(mProxy.GetComposition()->IsAttached());
    EXPECT_EQ(mManager.GetFocus(0), plain);
}

TEST_F(IMEWindows, AControlShowingItsOwnCompositionGetsATransparentWindowAndNoCandidates)
{
    WinTextEdit* edit = Edit({100, 100, 300, 130});
    edit->SetEditFlags(kTextOptionOwnComposition, true);
    mManager.SetFocus(0, edit);
    // The reply changes from 1 to 2, which tells the server that the control draws the composition
    // itself. The proxy's window still exists but is shaded with alpha 0, and the request for a
    // candidate list creates none.
    EXPECT_EQ(Start(), 2);
    ASSERT_NE(mProxy.GetComposition(), nullptr);
    EXPECT_EQ(mProxy.GetComposition()->GetShadeColor(), 0u);
    Send(kImeMsgCandidateOpen, nullptr);
    EXPECT_EQ(mProxy.GetCandidateList(), nullptr);
}

TEST_F(IMEWindows, TheCompositionNeverLeavesItsParent)
{
    WinTextEdit* edit = Edit({700, 100, 800, 130});
    mManager.SetFocus(0, edit);
    Start();
    Compose(u"abcdefghij", {}); // 100 + 4 wide from the caret near x 704
    const WinRect& area = mProxy.GetComposition()->GetRealArea();
    // Starting near 704 with a width of 104, the window would end near 808, past the parent's 800.
    // It is moved left and not narrowed: 799 - 104 puts its left edge at 695.
    EXPECT_EQ(area.mRight, 799.0f);
    EXPECT_EQ(area.Width(), 104.0f);
}

TEST_F(IMEWindows, TheCandidateListShowsNineRowsNumberedFromOne)
{
    Send(kImeMsgCandidateOpen, nullptr);
    IMECandidateList* list = mProxy.GetCandidateList();
    ASSERT_NE(list, nullptr);
    Candidates(12, 10);
    Send(kImeMsgCandidateChanged, &mCandidates);

    WinGrid* grid = list->GetGrid();
    ASSERT_NE(grid, nullptr);
    int32_t columns = 0, rows = 0;
    ASSERT_TRUE(grid->GetCounts(columns, rows));
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rows, 12);
    std::u16string text;
    ASSERT_TRUE(grid->GetCellText(0, 0, text));
    EXPECT_EQ(text, u"1");
    // The grid holds all twelve candidates, with numbers one higher than the row index. The limit
    // of nine affects the height alone.
    ASSERT_TRUE(grid->GetCellText(0, 11, text));
    EXPECT_EQ(text, u"12");
    // Row 2 has 2 % 3 + 1 = 3 letters, so the text column can be checked against the right
    // candidate.
    ASSERT_TRUE(grid->GetCellText(1, 2, text));
    EXPECT_EQ(text, u"www");
    EXPECT_TRUE(grid->IsSelected(0, 10));
    // Rows of 13 with margins 13 / 8 on both sides; nine shown: 9 x 16.25 = 146.25. Widths:
    // "12" is 20 + 2 and "www" 30 + 2, with 8 + 2 margins: 65.25. Real areas round down.
    EXPECT_EQ(grid->GetRealArea().Height(), 146.0f);
    EXPECT_EQ(grid->GetRealArea().Width(), 65.0f);
    EXPECT_EQ(grid->GetRealArea().mLeft, 6.0f);
    // No anchor: at (32, 32), the grid's size + (14, 12).
    EXPECT_EQ(list->GetRealArea().mLeft, 32.0f);
    EXPECT_EQ(list->GetRealArea().mTop, 32.0f);
    // The list adds 12 to the grid's height: 146 + 12 = 158.
    EXPECT_EQ(list->GetRealArea().Height(), 158.0f);

    // The selection message refreshes it the same way.
    Candidates(3, 0);
    Send(kMsgIMECandidateSelection, &mCandidates);
    ASSERT_TRUE(grid->GetCounts(columns, rows));
    EXPECT_EQ(rows, 3);
    Send(kImeMsgCandidateClose, nullptr);
    EXPECT_EQ(mProxy.GetCandidateList(), nullptr);
}

TEST_F(IMEWindows, AtTheBottomRightTheListEndsAboveItsAnchorWithRightEdgesTogether)
{
    // Below does not fit, nor above with left edges together (760 + 69 passes 800).
    Window* anchor = Plain({760, 570, 790, 590});
    // The window focused when the list opens becomes its anchor, so the focus has to be set before
    // the open message.
    mManager.SetFocus(0, anchor);
    Send(kImeMsgCandidateOpen, nullptr);
    IMECandidateList* list = mProxy.GetCandidateList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAnchor(), anchor);
    Candidates(4, 0);
    Send(kImeMsgCandidateChanged, &mCandidates);
    // Four rows take 4 * 16.25 = 65, plus 12 makes 77. Below the anchor that would reach 590 + 77
    // = 667, past 600. The list therefore ends at the anchor's top, 570, and shares its right
    // edge, 790.
    EXPECT_EQ(list->GetRealArea().mRight, 790.0f);
    EXPECT_EQ(list->GetRealArea().mBottom, 570.0f);
    Send(kImeMsgCandidateClose, nullptr);
    EXPECT_EQ(mManager.GetFocus(0), anchor);
}

TEST_F(IMEWindows, TheInputMethodIsOpenOnlyWhileATextControlHasTheFocus)
{
    WinTextEdit* edit = Edit({100, 100, 300, 130});
    Window* plain = Plain({10, 10, 50, 50});
    mManager.SetFocus(0, edit);
    Frames(3);
    // The focus was set before these three frames, and still nothing has been asked of the server;
    // the fourth frame makes the difference.
    EXPECT_TRUE(mServer.mLog.empty()); // only every fourth frame looks
    Frames(1);
    EXPECT_EQ(mServer.mLog, (std::vector<std::string>{"open"}));
    mManager.SetFocus(0, plain);
    // Four more frames bring the next look at the focus, which finds a window that is no text
    // control.
    Frames(4);
    // Nobody answers the caret query: closed.
    EXPECT_EQ(mServer.mLog, (std::vector<std::string>{"open", "close"}));
    Frames(4);
    EXPECT_EQ(mServer.mLog.size(), 2u); // the same focus: nothing more
}

} // namespace
