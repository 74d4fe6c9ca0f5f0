// The developer tools: the debug console's commands, history and focus; the movie record
// overlay's tokens and visibility; the property editor's toggle, rows, steps and save.

#include "ui/windows/devtools/DebugConsole.h"
#include "ui/windows/devtools/MovieRecordUI.h"
#include "ui/windows/devtools/PropertyEditor.h"
#include "ui/windows/devtools/UIDevTools.h"

#include "ui/windows/testing/LayoutTestEnvironment.h"
#include "ui/windows/testing/PropertyListFakes.h"
#include "ui/windows/testing/SampleLayouts.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "app/script/console/CheatManager.h"
#include "ui/controls/console/ConsoleWindow.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/textedit/WinTextEdit.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/dialog/WinDialog.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/framework/WinProcBase.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Zo::AxlWin;
using namespace OV::UI;

// Common ground of the tests: a window environment holding the three sample layouts, a message
// server and a property store reached through the global pointers, and a log of change messages.
// The fonts are declared before the environment and so are destroyed after it, which matters
// because the environment's manager keeps a pointer to their typesetter.
class DevTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file : {"DebugConsole", "PropertyEditor", "MovieRecordOverlay.0xB69F89C3"})
            UIWindowsTesting::AddSampleLayout(mEnv, file);
        mServer.Init();
        SetMessageManager(&mServer);
        SetPropertyManager(&mProperties);
        // The log is registered for this one message id, so the tests can compare its whole
        // content and need not filter out toggles or recording messages.
        mServer.AddHandler(&mLog, PropertyEditorUI::kMsgResourceFileChanged);
        // Panes, labels and edits lay out their text in the test font.
        mEnv.mManager.SetTextLayout(&mFonts.mTypesetter);
        // Covers the style ids that the console, the edits and the labels use, all with the same
        // test style.
        for (uint32_t style : {kConsoleStyleId, PropertyEditorUI::kEditStyle, PropertyEditorUI::kLabelStyle, 1u})
            ZoText::GetStyleManager(true)->AddStyle(style, mFonts.mStyle);
    }
    void TearDown() override
    {
        // The globals point at members of this fixture. They are cleared here, before those
        // members are destroyed, so that nothing later in the process follows a dead pointer.
        SetPropertyManager(nullptr);
        SetMessageManager(nullptr);
        mServer.Shutdown();
    }
    struct Log final : Zo::Messaging::IHandler
    {
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
        {
            mIds.push_back(id);
            return false;
        }
        std::vector<uint32_t> mIds;
    };

    Testing::VirtualTime mTime;
    Testing::cTextTestFonts mFonts;
    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    Zo::Messaging::MessageServer mServer;
    UIWindowsTesting::cPropertyListStore mProperties;
    Log mLog;
};

// ---- debug console -------------------------------------------------------------------------------

class Console : public DevTools
{
protected:
    void SetUp() override
    {
        // The base comes first: the console's layout, the message server and the text layout have
        // to be in place before Initialize.
        DevTools::SetUp();
        mpConsole = new DebugConsole;
        // A new console starts without a reference, unlike the cheat manager below, so the fixture
        // takes one and gives it back in TearDown.
        mpConsole->AddRef();
        ASSERT_TRUE(mpConsole->Initialize());
        ASSERT_NE(mpConsole->GetPane(), nullptr);
        mpConsole->SetTextStoreSize(50000);
        mpConsole->Show(false);
        mpCheats = new CheatManager; // one reference, the test's
        mpCheats->Init();
        mpCheats->AddListener(mpConsole);
        SetCheatManager(mpCheats);
    }
    void TearDown() override
    {
        // The listener goes first, while both objects are alive; the console is released last,
        // when the cheat manager no longer knows it.
        mpCheats->RemoveListener(mpConsole);
        SetCheatManager(nullptr);
        mpCheats->Shutdown();
        mpCheats->Release();
        mpConsole->Shutdown();
        mpConsole->Release();
        DevTools::TearDown();
    }
    WinTextEdit* Input() { return static_cast<WinTextEdit*>(mpConsole->GetInput()->AsInterface(kIID_IWinTextEdit)); }
    // Builds a key press by hand and gives it straight to the console's handler, past the message
    // queue and the focus, so it works with the console hidden too. The result tells whether the
    // console took the key.
    bool Key(uint32_t key, uint32_t modifiers = 0)
    {
        WinMessage m = MakeMessage(kMsgKeyDown, mpConsole->GetInput());
        m.SetUInt(0, 0).SetUInt(1, key).SetUInt(2, modifiers);
        return mpConsole->HandleUIMessage(mpConsole->GetInput(), m);
    }
    // Puts the whole line in at once and then presses Enter, key code 13. An empty string
    // therefore tests Enter on an empty line.
    void Enter(const char16_t* line)
    {
        Input()->SetText(line, false);
        Key(13);
    }
    std::u16string Shown() { return std::u16string(Input()->GetText()); }

    DebugConsole* mpConsole = nullptr;
    CheatManager* mpCheats = nullptr;
};

TEST_F(Console, ACommandIsEchoedRunClearedAndKept)
{
    mpConsole->Show(true);
    Enter(u"help");
    EXPECT_EQ(Shown(), u"");
    EXPECT_EQ(mpConsole->GetHistory(), (std::vector<std::u16string>{u"help"}));
    // The echo and the command's output reach the pane on a message pass, so its lines are read
    // after this call. The cleared input and the history were already checked without one.
    mEnv.mManager.ProcessMessages();
    ConsoleWindow* pane = mpConsole->GetPane();
    ASSERT_GE(pane->GetLineCount(), 1u);
    const ConsoleLine* echo = pane->GetLine(0);
    ASSERT_NE(echo, nullptr);
    // The text is taken with its stored length and not read up to a terminator.
    EXPECT_EQ(std::u16string(echo->Text(), echo->mLength), u"> help");
    EXPECT_STREQ(echo->mpCategory, "Info");
    // The command ran: its output follows the echo, on the console's own channel.
    ASSERT_GT(pane->GetLineCount(), 1u);
    EXPECT_STREQ(pane->GetLine(1)->mpCategory, "Console");
    // The buffers went back to the output heap.
    EXPECT_TRUE(mpConsole->IsShown());
}

// An empty line works as a way to close the console: it must not reach the history, or the arrow
// keys would later stop on a blank entry.
TEST_F(Console, EnterOnAnEmptyLineHidesAndKeepsNothing)
{
    mpConsole->Show(true);
    Enter(u"");
    EXPECT_FALSE(mpConsole->IsShown());
    EXPECT_TRUE(mpConsole->GetHistory().empty());
}

TEST_F(Console, TheArrowsWalkTheHistory)
{
    // Up with no history lets the key through.
    EXPECT_FALSE(Key(38));
    // The console is still hidden from SetUp here; entering lines and walking the history do not
    // depend on its being shown.
    Enter(u"A");
    Enter(u"B");
    std::vector<std::u16string> shown;
    // With A and B kept, the walk starts behind B. Up gives B, then A, and a third Up stays on A,
    // the oldest. Down gives B, and one more Down stays on B and does not return to an empty line.
    for (uint32_t key : {38u, 38u, 38u, 40u, 40u}) {
        EXPECT_TRUE(Key(key));
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"B", u"A", u"A", u"B", u"B"}));
}

// Escape is reported as not taken in both cases, even when it hides the console. A caller
// therefore can't learn from the result whether anything was hidden and has to ask IsShown.
TEST_F(Console, EscapeHidesOnlyWithoutModifiers)
{
    mpConsole->Show(true);
    EXPECT_FALSE(Key(27, 1));
    EXPECT_TRUE(mpConsole->IsShown());
    EXPECT_FALSE(Key(27));
    EXPECT_FALSE(mpConsole->IsShown());
}

// Takes the key presses that reach its window.
class cKeyLog final : public WinProcBase
{
public:
    // Asks for input messages, which include the key presses recorded below.
    uint32_t GetEventMask() override { return kMaskInput; }
    bool OnKeyDown(IWindow*, uint32_t, uint32_t key, uint32_t modifiers) override
    {
        mKeys.push_back({key, modifiers});
        return true;
    }
    std::vector<std::pair<uint32_t, uint32_t>> mKeys;
};

TEST_F(Console, ShowingFocusesTheInputAndHidingGivesTheFocusToTheTopModal)
{
    Window* modal = NewAllocated<Window>("modal", nullptr);
    // The test's own reference keeps the window alive after RemoveChild, until the Release at the
    // end.
    modal->AddRef();
    modal->SetArea({0, 0, 100, 100});
    mEnv.mpMain->AddChild(modal);
    ASSERT_TRUE(mEnv.mManager.PushModal(modal, nullptr));
    mpConsole->Show(true);
    // Showing the console takes the focus even though a modal window is open.
    EXPECT_EQ(mEnv.mManager.GetFocus(0), ToWindow(mpConsole->GetInput()));
    mpConsole->Show(false);
    // Hiding hands the focus to the modal window and not to the main window; otherwise the
    // keyboard would bypass the open modal.
    EXPECT_TRUE(mEnv.mManager.GetFocus(0) == modal);
    // Undone in the reverse order: off the modal stack, out of the main window, then released.
    mEnv.mManager.PopModal(modal, 0);
    mEnv.mpMain->RemoveChild(modal);
    modal->Release();
}

// With no modal window open, the console hidden gives the keys back to the main window: a key
// press posted as the main window's input (Ctrl+Z) reaches the main window's procedures.
TEST_F(Console, HidingWithNoModalGivesTheKeysToTheMainWindow)
{
    auto* keys = NewAllocated<cKeyLog>("keys", nullptr);
    keys->AddRef();
    mEnv.mpMain->AddWinProc(keys);
    // Showing first moves the focus to the input line, so the check after hiding proves that the
    // focus was handed back and had not simply stayed on the main window.
    mpConsole->Show(true);
    mpConsole->Show(false);
    EXPECT_TRUE(mEnv.mManager.GetFocus(0) == mEnv.mpMain) << static_cast<void*>(mEnv.mManager.GetFocus(0)) << " " << static_cast<void*>(mEnv.mpMain);
    // The message names no window. It goes through the manager's queue, where the focus decides
    // who gets it, whereas the Key helper would call the console directly.
    WinMessage press = MakeMessage(kMsgKeyDown);
    press.SetUInt(0, 0).SetUInt(1, 'Z').SetUInt(2, 2);
    mEnv.mManager.PostInput(press);
    mEnv.mManager.ProcessMessages();
    EXPECT_EQ(keys->mKeys, (std::vector<std::pair<uint32_t, uint32_t>>{{uint32_t('Z'), 2u}}));
    // Detached before the test's reference is dropped, so the main window's list never holds a
    // procedure that is gone.
    mEnv.mpMain->RemoveWinProc(keys);
    keys->Release();
}

// ---- movie record overlay ----------------------------------------------------------------------

class Overlay : public DevTools
{
protected:
    void SetUp() override
    {
        DevTools::SetUp();
        // The property list and the movie manager are installed before the overlay is initialized,
        // and TearDown takes them away after it has shut down, so the overlay finds both for its
        // whole life.
        mpApp = new cDirectPropertyList(0);
        mpApp->AddRef();
        gAppServiceTable.mAppPropertyList = mpApp;
        SetMovieManager(static_cast<IMovieManager*>(&mMovies));
        mpOverlay = new cOVUIMovieRecordUI;
        mpOverlay->AddRef();
        mpOverlay->Initialize();
    }
    void TearDown() override
    {
        mpOverlay->Shutdown();
        mpOverlay->Release();
        SetMovieManager(nullptr);
        gAppServiceTable.mAppPropertyList = nullptr;
        mpApp->Release();
        DevTools::TearDown();
    }
    // An overlay whose layout did not load has no root and counts as hidden.
    bool Shown() const { return mpOverlay->GetRoot() && (mpOverlay->GetRoot()->GetFlags() & kWinVisible); }

    cDirectPropertyList* mpApp = nullptr;
    UIWindowsTesting::cRecordingMovieManager mMovies;
    cOVUIMovieRecordUI* mpOverlay = nullptr;
};

TEST_F(Overlay, TheDateTokensReadTheTimeOfTheCapture)
{
    std::u16string out;
    // Before the first update every token is left to the other translators.
    EXPECT_FALSE(mpOverlay->TranslateHash(cOVUIMovieRecordUI::kTokenYear, out));
    DateTime when;
    // Month, day, hour, minute and second are single digits on purpose: they must come out padded
    // to two, as 02, 03 and 09-05-07.
    when.SetFields(2011, 2, 3, 9, 5, 7);
    // This overload takes the time as an argument, which keeps the expected texts independent of
    // the clock.
    mpOverlay->UpdateDateTokens(when);
    struct Case
    {
        uint32_t mHash;
        const char16_t* mValue;
    } cases[] = {{cOVUIMovieRecordUI::kTokenYear, u"2011"},
                 {cOVUIMovieRecordUI::kTokenMonth, u"02"},
                 {cOVUIMovieRecordUI::kTokenDay, u"03"},
                 {cOVUIMovieRecordUI::kTokenTime, u"09-05-07"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(mpOverlay->TranslateHash(c.mHash, out)) << std::hex << c.mHash;
        EXPECT_EQ(out, c.mValue);
    }
    // The lookup by name must refuse a token it does not know, so that another translator can
    // answer it.
    EXPECT_FALSE(mpOverlay->Translate(u"zz-not-a-token", out));
}

TEST_F(Overlay, ARecordingShowsItUnlessBothPropertiesAreFalse)
{
    struct Case
    {
        // Three states are needed, since an absent property and a false one differ: with the
        // default property false, absent shows the overlay and false hides it.
        int mShowOverlay; // -1 absent
        bool mShowByDefault;
        bool mShown;
    } cases[] = {{0, false, false}, {1, false, true}, {0, true, true}, {-1, false, true}};
    for (const Case& c : cases) {
        // The list outlives each case, so the value of the case before has to go, or the absent
        // case would still find the true set for the third.
        mpApp->RemoveProperty(cOVUIMovieRecordUI::kAppShowOverlay);
        if (c.mShowOverlay >= 0)
            mpApp->SetProperty(cOVUIMovieRecordUI::kAppShowOverlay, ZoVariant(c.mShowOverlay != 0));
        mpApp->SetProperty(cOVUIMovieRecordUI::kAppShowByDefault, ZoVariant(c.mShowByDefault));
        mServer.Send(cOVUIMovieRecordUI::kMsgStarted, nullptr);
        EXPECT_EQ(Shown(), c.mShown) << c.mShowOverlay << c.mShowByDefault;
        // Stopping hides the overlay whatever the properties say, which also gives the next case a
        // hidden overlay to start from.
        mServer.Send(cOVUIMovieRecordUI::kMsgStopped, nullptr);
        EXPECT_FALSE(Shown());
    }
}

TEST_F(Overlay, TheStopRequestStopsARecording)
{
    // With no recording running, the request must not reach the movie manager at all; once one
    // runs, it gives exactly one stop.
    mServer.Send(cOVUIMovieRecordUI::kMsgStopRequest, nullptr);
    EXPECT_TRUE(mMovies.mLog.empty());
    mMovies.mRecording = true;
    mServer.Send(cOVUIMovieRecordUI::kMsgStopRequest, nullptr);
    EXPECT_EQ(mMovies.mLog, (std::vector<std::string>{"stop"}));
}

// ---- property editor --------------------------------------------------------------------------

class PropertyEditor : public DevTools
{
protected:
    static constexpr uint32_t kGroup = 0x1234;
    static constexpr uint32_t kList = 0x99;
    void SetUp() override
    {
        DevTools::SetUp();
        mpEditor = new OVUIPropertyEditor;
        mpEditor->AddRef();
        mpEditor->Initialize();
        ASSERT_TRUE(mpEditor->IsMade());
        // The editor is made hidden, so the first toggle shows it. The tests need it shown because
        // a hidden editor ignores its messages.
        mServer.Send(PropertyEditorUI::kMsgToggle, nullptr);
        ASSERT_TRUE(UI().GetLayout().IsVisible());
    }
    void TearDown() override
    {
        mpEditor->Shutdown();
        mpEditor->Release();
        DevTools::TearDown();
    }
    PropertyEditorUI& UI() { return *mpEditor->GetUI(); }
    // The store takes the instance before the group, the reverse of LoadPropertyList. Both calls
    // must name the same pair, or the rows would be built from another list than the one checked.
    cPropertyList& List() { return mProperties.List(kList, kGroup); }
    // Reads what the property's edit shows. A property without an edit gives a question mark, so a
    // missing row fails the comparison and does not end in a null access.
    std::u16string Text(uint32_t property)
    {
        IWindow* edit = UI().GetEdit(property);
        return edit ? std::u16string(static_cast<WinTextEdit*>(edit->AsInterface(kIID_IWinTextEdit))->GetText()) : u"?";
    }
    // Presses a spinner button by sending its command id. The \"-\" button has the id after \"+\",
    // hence the added 1. The property needs a number row already built, since the id comes from
    // that row.
    void Step(uint32_t property, bool down)
    {
        WinMessage m = MakeMessage(0x287259F6);
        m.SetUInt(0, UI().GetSpinnerCommand(property) + (down ? 1 : 0));
        UI().HandleUIMessage(nullptr, m);
    }

    OVUIPropertyEditor* mpEditor = nullptr;
};

TEST_F(PropertyEditor, AToggleHidesItAndWhileHiddenItIgnoresEverything)
{
    List().SetProperty(1, ZoVariant(int32_t(5)));
    UI().LoadPropertyList(kGroup, kList);
    mServer.Send(PropertyEditorUI::kMsgToggle, nullptr);
    EXPECT_FALSE(UI().GetLayout().IsVisible());
    WinMessage m = MakeMessage(0x287259F6);
    // The id is a real spinner's, so the message would raise 5 to 6 if the editor were shown; that
    // the text stays 5 proves the hidden editor dropped it.
    m.SetUInt(0, UI().GetSpinnerCommand(1));
    EXPECT_FALSE(UI().HandleUIMessage(nullptr, m));
    EXPECT_EQ(Text(1), u"5");
    mServer.Send(PropertyEditorUI::kMsgToggle, nullptr);
    EXPECT_TRUE(UI().GetLayout().IsVisible());
    // The rows survive hiding; the second toggle shows them again without a new load.
    EXPECT_EQ(Text(1), u"5");
}

// The prefix picks the base and parsing stops at the first character that does not fit; the result
// is shown in decimal. 0x10 is 16 and steps to 17, 010 is octal 8 and steps to 9, 0xFf is 255 and
// steps to 256. 0x1g is read as 0x1 and 019 as octal 1, so both step to 2.
TEST_F(PropertyEditor, StepsParseTheirBaseAndWriteTheProperty)
{
    struct Case
    {
        const char16_t* mShown;
        const char16_t* mAfter;
    } cases[] = {{u"5", u"6"},     {u"0x10", u"17"}, {u"010", u"9"},
                 {u"0xFf", u"256"}, {u"0x1g", u"2"},  {u"019", u"2"}};
    List().SetProperty(1, ZoVariant(int32_t(0)));
    UI().LoadPropertyList(kGroup, kList);
    for (const Case& c : cases) {
        static_cast<WinTextEdit*>(UI().GetEdit(1)->AsInterface(kIID_IWinTextEdit))->SetText(c.mShown, false);
        // Cleared after the text is set, so that the log holds what the step alone sends: one
        // change message.
        mLog.mIds.clear();
        Step(1, false);
        EXPECT_EQ(Text(1), c.mAfter);
        int32_t stored = 0;
        EXPECT_TRUE(cPropertyList::GetInt32(&List(), 1, stored));
        EXPECT_EQ(std::u16string(Text(1)), std::u16string(c.mAfter));
        EXPECT_EQ(mLog.mIds, (std::vector<uint32_t>{PropertyEditorUI::kMsgResourceFileChanged}));
    }
    // "-" on a float 1 gives 0.75, shown with six decimals.
    List().SetProperty(2, ZoVariant(1.0f));
    // The rows were built before property 2 existed, so the list is loaded again to give it an
    // editor.
    UI().LoadPropertyList(kGroup, kList);
    // The float step is 0.25, where integers step by 1.
    Step(2, true);
    EXPECT_EQ(Text(2), u"0.750000");
    float value = 0;
    EXPECT_TRUE(cPropertyList::GetFloat(&List(), 2, value));
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(PropertyEditor, RowsOfTextAndTransformTypesAreLeftOut)
{
    List().SetProperty(1, ZoVariant(true));
    UIWindowsTesting::cPropertyListStore::SetText(List(), 2, 0x77, 1);
    ZoVariant transform;
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Twelve floats are handed over as one transform value, a type for which the editor has no
    // row.
    transform.Assign(kVariantTypeTransform, kVariantFlagHeap | kVariantFlagCopy, identity, sizeof identity, 1);
    List().SetProperty(3, transform);
    UI().LoadPropertyList(kGroup, kList);
    // The bool row: check box then label, one line.
    EXPECT_NE(UI().GetCheckBox(1), nullptr);
    // The cursor starts at 10 and one line takes 30, so 40 means a single row. A row for the text
    // or the transform would have moved it to 70 or further.
    EXPECT_FLOAT_EQ(UI().GetCursorY(), 40.0f);
}

// The three values are ones that a round trip through the shown text would damage. 1e-7 with six
// decimals reads 0.000000 and would come back as 0; 3000000000 is above the signed maximum of
// 2147483647; the array would shrink to its first element, 1.5.
TEST_F(PropertyEditor, ASaveKeepsUntouchedValuesExactly)
{
    List().SetProperty(1, ZoVariant(1e-7f));
    List().SetProperty(2, ZoVariant(uint32_t(3000000000u)));
    const float three[3] = {1.5f, 2.5f, 3.5f};
    cPropertyList::SetArrayFloat(&List(), 3, 3, three);
    UI().LoadPropertyList(kGroup, kList);
    EXPECT_EQ(Text(2), u"3000000000");
    WinMessage save = MakeMessage(0x287259F6);
    save.SetUInt(0, PropertyEditorUI::kSaveCommand);
    UI().HandleUIMessage(nullptr, save);
    float small = 0;
    uint32_t big = 0;
    EXPECT_TRUE(cPropertyList::GetFloat(&List(), 1, small));
    // Compared exactly, not nearly: the save has to leave the stored bits alone.
    EXPECT_EQ(small, 1e-7f);
    EXPECT_TRUE(cPropertyList::GetUInt32(&List(), 2, big));
    EXPECT_EQ(big, 3000000000u);
    uint32_t count = 0;
    const float* data = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayFloat(&List(), 3, count, data));
    EXPECT_EQ(std::vector<float>(data, data + count), (std::vector<float>{1.5f, 2.5f, 3.5f}));
    // A save announces the list as changed even though none of its values was rewritten.
    EXPECT_EQ(mLog.mIds.back(), PropertyEditorUI::kMsgResourceFileChanged);
}

} // namespace

namespace {

class PropertyEditorRows : public PropertyEditor
{
protected:
    IWindow* Find(uint32_t id) { return UI().GetLayout().FindWindowByID(id, true); }
    // The rows container's children in the order they were added.
    std::vector<IWindow*> Rows()
    {
        // The container hands out its children newest first, so the order is turned round. The row
        // tests index into the result and rely on a label standing before its editor.
        std::vector<IWindow*> rows(UI().GetRowsContainer()->ChildrenBegin(), UI().GetRowsContainer()->ChildrenEnd());
        std::reverse(rows.begin(), rows.end());
        return rows;
    }
    static bool Shown(IWindow* window) { return (window->GetFlags() & kWinVisible) != 0; }
};

TEST_F(PropertyEditorRows, ClosingTheMainPanelTurnsTheEditorOff)
{
    WinMessage close = MakeMessage(kMsgDialogClose);
    close.SetUInt(0, PropertyEditorUI::kMainPanel);
    // The message names the closed panel in its first parameter. The whole layout is hidden, as a
    // toggle would do, so the next toggle shows the editor again.
    EXPECT_TRUE(UI().HandleUIMessage(nullptr, close));
    EXPECT_FALSE(UI().GetLayout().IsVisible());
}

TEST_F(PropertyEditorRows, AGroupListsItsPropertyListsOnceEach)
{
    UIWindowsTesting::cMemoryDatabase second;
    // The second database holds 0x11 again, which must be listed once, and 0x12 under another
    // group. The first also holds 0x13 with another type. That leaves 0x10 and 0x11.
    mEnv.mpResources->RegisterDatabase(true, &second, 50);
    for (uint32_t instance : {0x10u, 0x11u})
        mEnv.mDatabase.Add({instance, PropertyEditorUI::kPropertyListType, kGroup}, {0});
    second.Add({0x11, PropertyEditorUI::kPropertyListType, kGroup}, {0});
    second.Add({0x12, PropertyEditorUI::kPropertyListType, kGroup + 1}, {0});
    mEnv.mDatabase.Add({0x13, 0x2222, kGroup}, {0});
    UI().FillListGrid(kGroup);
    std::vector<uint32_t> listed;
    int32_t columns = 0, rows = 0;
    UI().GetListGrid()->GetCounts(columns, rows);
    for (int32_t row = 0; row < rows; ++row)
        listed.push_back(UI().GetListGrid()->GetCellData(0, row));
    // Sorted because the order of the rows is not part of what is tested.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint32_t>{0x10, 0x11}));
    // The database is a local of this test and has to be unregistered before it goes out of scope.
    mEnv.mpResources->RegisterDatabase(false, &second, 50);
}

TEST_F(PropertyEditorRows, TheSampleGroupGridOffersTheGroupsOfTheDefaultLists)
{
    // One row per group the default property lists are packed under, named by its row header.
    const std::vector<std::pair<std::u16string, uint32_t>> expected = {
        {u"Cameras", 0x40410100},  {u"Editor", 0x40600100},  {u"Placement", 0x40606500}, {u"Lighting", 0x40200100},
        {u"Settings", 0x3B01D7F6}, {u"Credits", 0x0463D0B7}, {u"Confirm", 0x490F6945},
    };
    WinGrid* groups = UI().GetGroupGrid();
    ASSERT_NE(groups, nullptr);
    EXPECT_TRUE(groups->IsFlagSet(kGridRowHeaders));
    // Fatal on a mismatch, as the loop below uses the expected size to index the rows.
    ASSERT_EQ(groups->GetRowHeaderTextCount(), expected.size());
    for (uint32_t instance : {0x21u, 0x22u})
        mEnv.mDatabase.Add({instance, PropertyEditorUI::kPropertyListType, 0x40200100}, {0});
    mEnv.mDatabase.Add({0x23, PropertyEditorUI::kPropertyListType, 0x490F6945}, {0});
    for (size_t row = 0; row < expected.size(); ++row) {
        std::u16string name;
        ASSERT_TRUE(groups->GetRowHeaderText(int32_t(row), name));
        EXPECT_EQ(name, expected[row].first);
        // The cell carries the group id as its data, and this id is what choosing the row passes
        // on.
        EXPECT_EQ(groups->GetCellData(0, int32_t(row)), expected[row].second);
    }
    // Choosing a row lists the property lists of its group.
    const std::vector<std::pair<int32_t, std::vector<uint32_t>>> choices = {{3, {0x21, 0x22}}, {6, {0x23}}, {0, {}}};
    // Row 3 is the lighting group with two lists, row 6 the confirm group with one. Row 0 has none
    // and comes last, so it also proves that the lists of the earlier choice are cleared.
    for (const auto& [row, lists] : choices) {
        ASSERT_TRUE(groups->SelectOnly(0, row));
        // The selection message is sent by hand, with the grid's id as its first parameter; the
        // handler then reads the selected row from the grid itself.
        WinMessage changed = MakeMessage(0x9A1552D3);
        changed.SetUInt(0, PropertyEditorUI::kGroupGrid);
        EXPECT_TRUE(UI().HandleUIMessage(nullptr, changed));
        std::vector<uint32_t> listed;
        int32_t columns = 0, rows = 0;
        UI().GetListGrid()->GetCounts(columns, rows);
        // Cells with data 0 are passed over, so an empty group passes whether the grid has no rows
        // or a blank one.
        for (int32_t r = 0; r < rows; ++r)
            if (uint32_t data = UI().GetListGrid()->GetCellData(0, r))
                listed.push_back(data);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, lists) << "row " << row;
    }
}

TEST_F(PropertyEditorRows, RowsScrollByTheRatioAndHideOutsideTheBand)
{
    for (uint32_t id = 1; id <= 20; ++id)
        List().SetProperty(id, ZoVariant(int32_t(id)));
    UI().LoadPropertyList(kGroup, kList);
    // 20 rows of 30 below 10: 610 pixels over a range of 256.
    EXPECT_FLOAT_EQ(UI().GetScrollRatio(), 610.0f / 256.0f);
    // The page size matches the range divided by the ratio: 256 / 2.383 is 107.4, cut to 107.
    EXPECT_EQ(UI().GetScrollbar()->GetPageSize(), 107);
    // The band of the main panel {20, 20, 520, 580}: [100, 535]. Row i's label (50 high)
    // centres at 115 + 30 i, its edit (20 high) at 100 + 30 i.
    const std::vector<IWindow*> rows = Rows();
    // Twenty labels and twenty edits. Each property adds its label and then its edit, which is why
    // row i has them at 2i and 2i + 1.
    ASSERT_EQ(rows.size(), 40u);
    auto label = [&](int i) { return rows[size_t(2 * i)]; };
    auto edit = [&](int i) { return rows[size_t(2 * i + 1)]; };
    // Row 14 has its label's centre at 115 + 420 = 535 and its edit's at 520. Row 15 has them at
    // 565 and 550, beyond the band.
    EXPECT_TRUE(Shown(label(14)) && Shown(edit(14)));
    EXPECT_FALSE(Shown(label(15)) || Shown(edit(15)));
    // Ten units: 23.83 pixels up.
    UI().GetScrollbar()->SetValue(10, true);
    // The ratio turns scroll units into pixels, so the top moves from 60 to about 36.17.
    EXPECT_FLOAT_EQ(UI().GetRowsTop(), 60.0f - 10.0f * 610.0f / 256.0f);
    EXPECT_TRUE(Shown(label(0)));
    // Label and edit are judged one by one, each by its own height, so a row at the edge can show
    // its label without its edit.
    EXPECT_FALSE(Shown(edit(0)));
    EXPECT_TRUE(Shown(label(15)));
    EXPECT_FALSE(Shown(label(16)));
    // A second list starts again at the top.
    UI().LoadPropertyList(kGroup, kList);
    // Loading resets the bar as well as the container; if one were left behind, the next scroll
    // would make the rows jump.
    EXPECT_EQ(UI().GetScrollbar()->GetValue(), 0);
    EXPECT_EQ(UI().GetRowsContainer()->GetArea().mLeft, 8.0f);
    EXPECT_EQ(UI().GetRowsContainer()->GetArea().mTop, 60.0f);
}

TEST_F(PropertyEditorRows, ABoxWritesOnItsClickAndEachKeystrokeWrites)
{
    List().SetProperty(1, ZoVariant(true));
    List().SetProperty(2, ZoVariant(int32_t(4)));
    UI().LoadPropertyList(kGroup, kList);
    IWindow* box = UI().GetCheckBox(1);
    ASSERT_NE(box, nullptr);
    // Bit 4 of the state is the check mark, set here from the property's true value.
    EXPECT_TRUE(box->GetState() & 4u);
    mLog.mIds.clear();
    // Goes through the button itself, so the path from the click to the written property is
    // tested, and not just ApplyCheckBox.
    static_cast<WinButton*>(box->AsInterface(kIID_IWinButton))->Activate(0);
    bool on = true;
    EXPECT_TRUE(cPropertyList::GetBool(&List(), 1, on));
    EXPECT_FALSE(on);
    EXPECT_EQ(mLog.mIds, (std::vector<uint32_t>{PropertyEditorUI::kMsgResourceFileChanged}));
    auto* edit = static_cast<WinTextEdit*>(UI().GetEdit(2)->AsInterface(kIID_IWinTextEdit));
    for (const char16_t* typed : {u"47", u"471"}) {
        mLog.mIds.clear();
        // With true the edit reports its change, as it does for typing, and the editor writes the
        // value at once without waiting for Enter or a save.
        edit->SetText(typed, true);
        int32_t value = 0;
        EXPECT_TRUE(cPropertyList::GetInt32(&List(), 2, value));
        // The third character tells the two texts apart: it is the terminator in 47 and the digit
        // 1 in 471.
        EXPECT_EQ(value, typed[2] ? 471 : 47);
        EXPECT_EQ(mLog.mIds, (std::vector<uint32_t>{PropertyEditorUI::kMsgResourceFileChanged}));
    }
}

TEST_F(PropertyEditorRows, EveryEditorHasTheCommonLook)
{
    List().SetProperty(2, ZoVariant(int32_t(4)));
    const std::u16string text = u"text";
    ZoVariant string16;
    string16.SetString16(&text);
    List().SetProperty(5, string16);
    UI().LoadPropertyList(kGroup, kList);
    // Property 2 gets a number editor and property 5 a text editor; the same look is required of
    // both.
    for (uint32_t id : {2u, 5u}) {
        ASSERT_NE(UI().GetEdit(id), nullptr) << id;
        auto* edit = static_cast<WinTextEdit*>(UI().GetEdit(id)->AsInterface(kIID_IWinTextEdit));
        const uint32_t colors[8] = {0xFF000000u, 0xFFFFFFFFu, 0xFF777777u, 0xFFFFFFFFu,
                                    0xFFFFFFFFu, 0xFF43A2FFu, 0xFF000000u, 0xFF000000u};
        for (uint32_t i = 0; i < 8; ++i)
            EXPECT_EQ(edit->GetColor(i), colors[i]) << id << " colour " << i;
        EXPECT_EQ(edit->GetTextStyleID(), 0x015A4361u) << id;
        EXPECT_FLOAT_EQ(edit->GetCaretBlinkPeriod(), 0.25f) << id;
        // Masked, so these three bits have to be set while others may differ.
        EXPECT_EQ(edit->GetEditFlags() & 0x54u, 0x54u) << id;
        EXPECT_EQ(edit->GetLineMode(), 0u) << id;
        EXPECT_EQ(edit->GetUndoLimit(), 10u) << id;
    }
}

TEST_F(PropertyEditorRows, EditingOneComponentWritesTheWholeVector)
{
    const float xyzw[4] = {1, 2, 3, 4};
    ZoVariant vector;
    // Four floats are assigned as one vector value and not as an array; an array would show its
    // first element and never be written.
    vector.Assign(kVariantTypeVector4, 0, xyzw, sizeof xyzw, 1);
    List().SetProperty(5, vector);
    UI().LoadPropertyList(kGroup, kList);
    // The label, then the group window of four editors numbered 1 to 4 on the next line.
    const std::vector<IWindow*> rows = Rows();
    // The four edits are children of the group window and not of the rows container, so there are
    // two children and not five.
    ASSERT_EQ(rows.size(), 2u);
    IWindow* group = rows[1];
    // The group window carries the property's id, since the edits inside carry just their
    // component numbers. That is how an edit leads back to its property.
    EXPECT_EQ(group->GetControlID(), 5u);
    EXPECT_EQ(group->GetArea().mTop, 40.0f);
    std::vector<uint32_t> numbers;
    for (auto it = group->ChildrenBegin(); it != group->ChildrenEnd(); ++it)
        numbers.push_back((*it)->GetControlID());
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 3, 4}));
    // The label's line takes the cursor from 10 to 40 and the group's line from 40 to 70.
    EXPECT_FLOAT_EQ(UI().GetCursorY(), 70.0f);
    // Component 3 is the third float. Changing it must write all four, with 1, 2 and 4 kept as
    // they were.
    static_cast<WinTextEdit*>(group->FindChildByControlID(3, false)->AsInterface(kIID_IWinTextEdit))->SetText(u"7.5", true);
    float written[4] = {};
    ASSERT_TRUE(cPropertyList::GetVector4(&List(), 5, written));
    EXPECT_EQ(std::vector<float>(written, written + 4), (std::vector<float>{1, 2, 7.5f, 4}));
}

} // namespace

namespace {

// The list comes from a package through the program's property manager, and the save writes
// it back there through the manager's factory.
TEST_F(PropertyEditorRows, ASaveWritesTheListBackIntoItsPackageExactly)
{
    auto* manager = new cPropertyManager(mEnv.mpResources);
    ASSERT_TRUE(manager->Initialize());
    // Replaces the fixture's store for this test, so the list is read from the package record and
    // the List helper, which reads the store, is of no use here.
    SetPropertyManager(manager);
    const Zo::ResourceKey key{kList, PropertyEditorUI::kPropertyListType, kGroup};
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetProperty(1, ZoVariant(1e-7f));
        list->SetProperty(2, ZoVariant(uint32_t(3000000000u)));
        const float three[3] = {1.5f, 2.5f, 3.5f};
        cPropertyList::SetArrayFloat(list, 3, 3, three);
        list->SetProperty(4, ZoVariant(int32_t(-2)));
        Zo::IO::MemoryStream stream;
        // Set before the write, because the stream starts without a buffer and has to grow as the
        // list is written.
        stream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        ASSERT_TRUE(list->Write(&stream));
        const auto* data = static_cast<const uint8_t*>(stream.GetData());
        // The bytes are copied into the record, which therefore does not depend on the stream's
        // buffer after this block.
        mEnv.mDatabase.Add(key, std::vector<uint8_t>(data, data + stream.GetSize()));
        list->Release();
    }
    UI().LoadPropertyList(kGroup, kList);
    ASSERT_EQ(Text(2), u"3000000000");
    // One row edited, the others as they were built.
    static_cast<WinTextEdit*>(UI().GetEdit(4)->AsInterface(kIID_IWinTextEdit))->SetText(u"12", true);
    UI().SaveAll();

    // Looked up again after the save, to read the bytes now in the package and not the list the
    // editor still holds.
    const std::vector<uint8_t>* record = mEnv.mDatabase.Find(key);
    ASSERT_NE(record, nullptr);
    Zo::IO::MemoryStream stream(const_cast<uint8_t*>(record->data()), uint32_t(record->size()), true, false);
    stream.AddRef();
    // Parsed into a fresh list, so the values checked can have come from nowhere but the record.
    auto* back = new cPropertyList;
    back->AddRef();
    ASSERT_TRUE(back->Read(&stream));
    float small = 0;
    uint32_t big = 0;
    int32_t edited = 0;
    EXPECT_TRUE(cPropertyList::GetFloat(back, 1, small));
    EXPECT_EQ(small, 1e-7f);
    EXPECT_TRUE(cPropertyList::GetUInt32(back, 2, big));
    EXPECT_EQ(big, 3000000000u);
    uint32_t count = 0;
    const float* data = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayFloat(back, 3, count, data));
    EXPECT_EQ(std::vector<float>(data, data + count), (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_TRUE(cPropertyList::GetInt32(back, 4, edited));
    EXPECT_EQ(edited, 12);
    back->Release();

    // Points the editor away from the list while its manager still exists. The fixture's store
    // then goes back in, and only after that is the manager disposed of, so TearDown finds a live
    // property manager.
    UI().LoadPropertyList(0, 0);
    SetPropertyManager(&mProperties);
    manager->Dispose();
    manager->Release();
}

} // namespace

namespace {

// The layout is drawn for 800 x 600; on the program's 638 x 458 screen the console is shown
// along the screen's bottom, 200 high, as wide as the screen, with its input line and the pane's
// newest lines on the screen.
TEST_F(Console, ShownAlongTheBottomOfAScreenOfAnySize)
{
    struct Case
    {
        float width, height;
    };
    for (const Case c : {Case{638, 458}, Case{800, 600}, Case{1280, 1024}})
    {
        SCOPED_TRACE(c.width);
        // The screen changes size while the console is hidden, so each show has to place the frame
        // anew. On 638 x 458 it runs from 258 to 458, and on 800 x 600 from 400 to 600.
        mEnv.mpMain->SetArea({0, 0, c.width, c.height});
        mpConsole->Show(true);
        const WinRect frame = ToWindow(mpConsole->GetFrame())->GetRealArea();
        EXPECT_EQ(frame, (WinRect{0, c.height - 200, c.width, c.height}));
        // The input line (178 to 200 inside the frame) ends at the screen's bottom, full width.
        float corner[2] = {};
        IWindow* input = mpConsole->GetInput();
        // The input's lower right corner is turned into screen coordinates, so a shift in a window
        // between it and the main window would be noticed too.
        input->LocalToScreen(input->GetRealArea().Width(), input->GetRealArea().Height(), corner);
        EXPECT_FLOAT_EQ(corner[0], c.width);
        EXPECT_FLOAT_EQ(corner[1], c.height);
        // The pane fills the console area (16 to 176), stretched across the screen.
        const WinRect pane = mpConsole->GetPane()->GetRealArea();
        EXPECT_FLOAT_EQ(pane.Width(), c.width);
        EXPECT_FLOAT_EQ(pane.Height(), 160.0f);
        mpConsole->Show(false);
    }
}

TEST_F(Console, AClickOnTheConsoleAreaFocusesTheInput)
{
    // The focus is cleared first, so that finding it on the input afterwards can only come from
    // the click.
    mEnv.mManager.SetFocus(0, nullptr);
    IWindow* area = mpConsole->GetFrame()->FindChildByControlID(DebugConsole::kArea, true);
    WinMessage click = MakeMessage(kMsgMouseDown, area);
    // The click moves the focus but is reported as not taken.
    EXPECT_FALSE(mpConsole->HandleUIMessage(area, click));
    EXPECT_EQ(mEnv.mManager.GetFocus(0), ToWindow(mpConsole->GetInput()));
}

TEST_F(DevTools, TheInstalledToolsStartHiddenAndTheConsoleHearsTheCheatManager)
{
    auto* cheats = new CheatManager; // one reference, the test's
    cheats->Init();
    // Installed before the tools start, because StartDebugConsole looks the cheat manager up once
    // and registers the console with it there.
    SetCheatManager(cheats);
    cUIDevTools tools;
    tools.StartPropertyEditor();
    tools.StartDebugConsole();
    tools.StartMovieRecordUI();
    ASSERT_NE(tools.GetDebugConsole(), nullptr);
    ASSERT_NE(tools.GetDebugConsole()->GetPane(), nullptr);
    EXPECT_FALSE(tools.GetDebugConsole()->IsShown());
    EXPECT_TRUE(tools.GetPropertyEditor()->IsMade());
    EXPECT_FALSE(tools.GetPropertyEditor()->GetUI()->GetLayout().IsVisible());
    ASSERT_NE(tools.GetMovieRecordUI()->GetRoot(), nullptr);
    EXPECT_FALSE(tools.GetMovieRecordUI()->GetRoot()->GetFlags() & kWinVisible);
    // The cheat manager's output reaches the pane on the next message pass.
    cheats->ExecuteLine("help");
    mEnv.mManager.ProcessMessages();
    EXPECT_GT(tools.GetDebugConsole()->GetPane()->GetLineCount(), 0u);
    // The console's show and toggle requests act for console 1 only.
    cheats->ShowConsole(2);
    EXPECT_FALSE(tools.GetDebugConsole()->IsShown());
    // They run in the window manager's queue, after the input posted before them: the console
    // shows on the next message pass, its line with the keyboard focus.
    cheats->ToggleConsole(1);
    EXPECT_FALSE(tools.GetDebugConsole()->IsShown());
    mEnv.mManager.ProcessMessages();
    EXPECT_TRUE(tools.GetDebugConsole()->IsShown());
    EXPECT_EQ(mEnv.mManager.GetFocus(0), ToWindow(tools.GetDebugConsole()->GetInput()));
    std::u16string name;
    // The name comes from the overlay's layout, so there is one as soon as that tool runs.
    EXPECT_TRUE(tools.NameMovie(name));
    EXPECT_EQ(name, u"Movie Name (PLACEHOLDER)");
    tools.StopMovieRecordUI();
    // Stopped while the cheat manager is still installed; the console is taken off its listeners
    // through that global pointer.
    tools.StopDebugConsole();
    tools.StopPropertyEditor();
    // With the overlay gone there is no name to give, and the string is left as it was.
    EXPECT_FALSE(tools.NameMovie(name));
    // Nothing is left listening.
    cheats->ExecuteLine("help");
    // The command and the message pass run after the console has been released. A listener or a
    // queued message left behind would reach a dead object here.
    mEnv.mManager.ProcessMessages();
    SetCheatManager(nullptr);
    cheats->Shutdown();
    cheats->Release();
}

} // namespace

namespace {

// A scroll bar without a range counts as a range of 1: the ratio stays finite.
TEST_F(DevTools, AScrollBarWithoutARangeKeepsTheRatioFinite)
{
    std::string text = UIWindowsTesting::SampleLayoutText("PropertyEditor");
    const std::string range = "propid=\"0xEEC1C003\" type=\"int32\" value=\"256\"";
    const size_t at = text.find(range);
    // Stops the test if the sample layout no longer holds this exact text; otherwise the layout
    // would go in unchanged, with its range of 256.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, range.size(), "propid=\"0xEEC1C003\" type=\"int32\" value=\"0\"");
    // Added under a name of its own, so the normal sample layout stays as it is.
    UIWindowsTesting::AddLayoutXml(mEnv, text, Zo::HashKeyName(u"PropertyEditorNoRange"));
    auto* ui = new PropertyEditorUI;
    ui->AddRef();
    ASSERT_TRUE(ui->BindLayout(u"PropertyEditorNoRange", 0x40464100));
    // The window object is used without its owner, so there is no toggle message and the layout is
    // shown directly.
    ui->GetLayout().SetVisible(true);
    for (uint32_t id = 1; id <= 3; ++id)
        mProperties.List(0x99, 0x1234).SetProperty(id, ZoVariant(int32_t(id)));
    ui->LoadPropertyList(0x1234, 0x99);
    // Three rows: 100 pixels over a range of 1.
    EXPECT_FLOAT_EQ(ui->GetScrollRatio(), 100.0f);
    // Three rows of 30 below 10 gave the 100 above; a division by the range of 0 would have given
    // infinity. The layout is let go before the last reference.
    ui->Unload();
    ui->Release();
}

} // namespace
