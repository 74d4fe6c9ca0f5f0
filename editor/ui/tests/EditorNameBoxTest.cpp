// The editor name box: editing on and off with the name going to its source, the character
// filter, clicks inside and outside the frame, Enter with modifiers, Tab round the fields, the
// name generator and the box that only shows.

#include "editor/ui/EditorNameBox.h"

#include "app/shell/window/CanvasMessage.h"
#include "editor/parts/NameCharacters.h"
#include "editor/ui/NameSourceMessage.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "ui/flash/IUISounds.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindowManager.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/root/MainWin.h"
#include "ui/windows/root/UIRoot.h"
#include "ui/controls/framework/Window.h"

#include <algorithm>
#include <map>
#include <memory>

using namespace EditorUITest;

namespace {

// Stands in for each window of the panel, whether frame, label or text edit. It records what the
// box sets and calls nothing back; tests read the public fields and pass messages to the box
// themselves. A parent owns its children, so the whole tree dies with the fixture's panel.
class Window final : public IUIWindow, public IWindowControl, public IUITextEdit
{
public:
    Window(uint32_t id, Window* parent) : mId(id), mpParent(parent) {}
    // Counting is left out: the count never changes and nothing is deleted through it, since a
    // window's life is tied to its parent.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void GetArea(float area[4]) override { std::fill(area, area + 4, 0.0f); }
    void SetArea(const float*) override {}
    void SetSize(float, float) override {}
    // Kept apart from the flags of SetFlags: this word holds the visible bit read by Visible(),
    // the other holds the control flags.
    void SetFlag(uint32_t flag, bool on) override { mFlags = on ? mFlags | flag : mFlags & ~flag; }
    void SetCaption(const std::u16string& text) override { mCaption = text; }
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    // Reports success without storing the child; the tree grows only through Add.
    bool AddChild(IUIWindow*) override { return true; }
    bool RemoveChild(IUIWindow*) override { return true; }
    void RequestRedraw() override {}
    // Each interface is a separate base at its own offset, and a void pointer loses that offset.
    // The cast to the exact interface asked for has to happen here, before the conversion to
    // void*. An unknown id gives null.
    void* CastInterface(uint32_t id) override
    {
        if (id == kWindowControlInterface)
            return static_cast<IWindowControl*>(this);
        if (id == kUITextEditInterface)
            return static_cast<IUITextEdit*>(this);
        return nullptr;
    }
    bool AddWindowProcedure(IUIWinProc* procedure) override
    {
        // Recorded in order, without a check for duplicates, so that a test can compare the whole
        // list and would notice a procedure added twice.
        mProcedures.push_back(procedure);
        return true;
    }
    bool RemoveWindowProcedure(IUIWinProc* procedure) override
    {
        std::erase(mProcedures, procedure);
        return true;
    }
    uint32_t GetControlID() override { return mId; }
    IUIWindow* GetParent() override { return mpParent; }
    // Searches depth first: a child is tested before its own subtree, and that subtree before the
    // next sibling. With equal ids the first found wins, and the window never returns itself.
    IUIWindow* FindChild(uint32_t id) override
    {
        for (auto& child : mChildren)
        {
            if (child->mId == id)
                return child.get();
            if (IUIWindow* below = child->FindChild(id))
                return below;
        }
        return nullptr;
    }
    std::u16string GetCaptionText() override { return mCaption; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    uint32_t GetFlags() override { return mControlFlags; }
    void SetFlags(uint32_t flags) override { mControlFlags = flags; }
    // Stored as {caret, anchor}. The start value of {-1, -1} tells "never set" from a selection at
    // 0.
    void SetSelection(int32_t caret, int32_t anchor) override { mSelection = {caret, anchor}; }
    bool GetDrawableStates(uint32_t states[kDrawableStateCount]) override
    {
        // Without a drawable the output array is left as it was, so the caller has to look at the
        // result before using it.
        if (!mHasDrawable)
            return false;
        std::copy_n(mStates, kDrawableStateCount, states);
        return true;
    }
    void SetDrawableStates(const uint32_t states[kDrawableStateCount]) override
    {
        if (mHasDrawable)
            std::copy_n(states, kDrawableStateCount, mStates);
    }

    // The returned pointer stays good when more children are added: the vector may move its
    // unique_ptrs, but not the windows they own.
    Window* Add(uint32_t id)
    {
        mChildren.push_back(std::make_unique<Window>(id, this));
        return mChildren.back().get();
    }
    bool Visible() const { return (mFlags & 1) != 0; }

    uint32_t mId;
    Window* mpParent;
    std::vector<std::unique_ptr<Window>> mChildren;
    uint32_t mFlags = 0;
    uint32_t mControlFlags = 0;
    std::u16string mCaption;
    bool mEnabled = false;
    std::pair<int32_t, int32_t> mSelection{-1, -1};
    std::vector<IUIWinProc*> mProcedures;
    bool mHasDrawable = false;
    uint32_t mStates[kDrawableStateCount] = {};
};

class Windows : public IUIWindowManager
{
public:
    void GetMainWindowArea(float area[4]) override { std::fill(area, area + 4, 0.0f); }
    void GetCursorPosition(float& x, float& y) override { x = y = 0; }
    bool IsFocusOnRootWindow() override { return false; }
    void SetFocus(IUIWindow* window, int32_t) override { mFocus = window; }
    // Returns the window the test chose, whatever the point, and keeps the point so that its
    // conversion can be checked.
    IUIWindow* FindWindowAt(float x, float y) override
    {
        mAt = {x, y};
        return mUnder;
    }
    // Halving makes converted and raw positions differ, so a box that passed raw units on would be
    // caught: (200, 100) has to arrive as (100, 50).
    void ConvertRawPosition(int32_t x, int32_t y, float& outX, float& outY) override
    {
        outX = float(x) * 0.5f;
        outY = float(y) * 0.5f;
    }
    bool GenerateName(uint32_t kind, std::u16string& name) override
    {
        // Keeps the kind asked for, so a test can check that the box passes on the one it got in
        // Init.
        mKinds.push_back(kind);
        name = u"Glorp";
        return true;
    }
    IUIWindow* mFocus = nullptr;
    IUIWindow* mUnder = nullptr;
    std::pair<float, float> mAt;
    std::vector<uint32_t> mKinds;
};

class Sounds : public nAudio::IUISounds
{
public:
    void StartSound(uint32_t id, uint32_t value) override { mSounds.push_back({id, value}); }
    // A marker value: finding 0x55 in a recorded sound proves that it was read from here.
    uint32_t GetCurrentValue() override { return 0x55; }
    std::vector<std::pair<uint32_t, uint32_t>> mSounds;
};

class Source : public IEditorNameSource
{
public:
    // Each call is logged as well as applied, so a test can tell "not called" from "called with
    // the same name".
    void SetName(const std::u16string& name) override { mNames.push_back(name), mName = name; }
    std::u16string GetName() override { return mName; }
    void SetSecondText(const std::u16string& text) override { mSecond = text; }
    std::u16string GetSecondText() override { return mSecond; }
    std::u16string mName = u"Zorb";
    std::u16string mSecond = u"A small beast";
    std::vector<std::u16string> mNames;
};

// Builds a panel holding the windows the box looks up by id, and a box that has its services but
// no Init. Tests choose the Init arguments: the source, the panel, whether the name can be edited,
// and the name kind.
class EditorNameBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFrame = mPanel.Add(cEditorNameBox::kFrame);
        // The box has no use for this id, so a click on this window counts as inside the frame
        // only by way of its parent.
        mInsideFrame = mFrame->Add(0x999);
        mSecondFrame = mPanel.Add(cEditorNameBox::kSecondFrame);
        // The edit and the label are children of the panel here, not of the frame, so a click on
        // the label is a click outside.
        mEdit = mPanel.Add(cEditorNameBox::kTextEdit);
        mLabel = mPanel.Add(cEditorNameBox::kLabel);
        // The label starts visible, so a test that finds it hidden knows the box did it.
        mLabel->mFlags = 1;
        mSecond = mPanel.Add(cEditorNameBox::kSecondText);
        mThird = mPanel.Add(cEditorNameBox::kThirdText);
        mGenerator = mPanel.Add(cEditorNameBox::kGeneratorFrame);
        mBox = new cEditorNameBox;
        mBox->AddRef();
        mBox->SetServices(&mWindows, &mSounds);
    }
    void TearDown() override
    {
        mBox->Shutdown();
        mBox->Release();
        // The list is shared by all boxes and outlives the test, so characters left in it would
        // change what later tests may type.
        ForbiddenNameChars().clear();
    }
    // Sent through the server and not to the box directly, because the box has to hear of presses
    // on windows that are not its own. The coordinates are raw pointer units. The event and
    // message live on the stack, so they are valid only during the Send.
    void Click(int32_t x, int32_t y, IUIWindow* under)
    {
        mWindows.mUnder = under;
        CanvasInputEvent event;
        event.kind = CanvasInputEvent::kKindMouseButton;
        event.button = {1000, 1, x, y, 0};
        CanvasMessage message(kCanvasMsgInput, nullptr, &event);
        mServer->Send(kCanvasMsgInput, &message);
    }
    // Only builds the message. The test hands it to HandleUIMessage, whose result tells whether
    // the box used the key.
    sUIMessage Key(uint32_t key, IUIWindow* from, uint32_t modifiers = 0)
    {
        sUIMessage message;
        message.mType = cEditorNameBox::kMsgKey;
        message.mKey = key;
        message.mpSender = from;
        message.mModifiers = modifiers;
        return message;
    }

    ServerInPlace mServer;
    Window mPanel{0x100, nullptr};
    Window* mFrame = nullptr;
    Window* mInsideFrame = nullptr;
    Window* mSecondFrame = nullptr;
    Window* mEdit = nullptr;
    Window* mLabel = nullptr;
    Window* mSecond = nullptr;
    Window* mThird = nullptr;
    Window* mGenerator = nullptr;
    Windows mWindows;
    Sounds mSounds;
    Source mSource;
    cEditorNameBox* mBox = nullptr;
};

TEST_F(EditorNameBoxTest, ShowsTheSourceAndEditsItsName)
{
    mBox->Init(&mSource, &mPanel, true, 0x33);
    EXPECT_EQ(mLabel->mCaption, u"Zorb");
    EXPECT_EQ(mEdit->mCaption, u"Zorb");
    EXPECT_EQ(mSecond->mCaption, u"A small beast");
    EXPECT_TRUE(mFrame->Visible());
    EXPECT_EQ(mFrame->mProcedures, (std::vector<IUIWinProc*>{mBox}));
    // The frame reports to the box itself, while the edit gets the separate character filter,
    // which sees characters typed there.
    EXPECT_EQ(mEdit->mProcedures, (std::vector<IUIWinProc*>{mBox->GetCharFilter()}));

    mBox->SetEditing(true);
    EXPECT_TRUE(mEdit->Visible());
    EXPECT_FALSE(mLabel->Visible());
    // The caret stands after the four letters of "Zorb" and the anchor at 0: the whole name is
    // selected, so typing replaces it.
    EXPECT_EQ(mEdit->mSelection, (std::pair<int32_t, int32_t>{4, 0}));
    EXPECT_EQ(mWindows.mFocus, mEdit);
    EXPECT_TRUE(mSecond->mEnabled);
    EXPECT_TRUE(mGenerator->Visible());
    // Both frames carry control flag 4 during editing, and the first is checked to be back at 0
    // after it.
    EXPECT_EQ(mFrame->mControlFlags, 4u);
    EXPECT_EQ(mSecondFrame->mControlFlags, 4u);

    // Blanks at both ends are cut and the one inside the name stays, so the source has to receive
    // "Big Zorb", and exactly once.
    mEdit->mCaption = u"  Big Zorb ";
    mSecond->mCaption = u"Now larger";
    EXPECT_TRUE(mBox->HandleUIMessage(mFrame, Key(cEditorNameBox::kKeyEnter, mEdit)));
    EXPECT_FALSE(mBox->IsEditing());
    EXPECT_EQ(mSource.mNames, (std::vector<std::u16string>{u"Big Zorb"}));
    EXPECT_EQ(mLabel->mCaption, u"Big Zorb");
    EXPECT_TRUE(mLabel->Visible());
    EXPECT_FALSE(mEdit->Visible());
    EXPECT_EQ(mSource.mSecond, u"Now larger");
    EXPECT_FALSE(mSecond->mEnabled);
    EXPECT_FALSE(mGenerator->Visible());
    EXPECT_EQ(mFrame->mControlFlags, 0u);
    // The edit that had the focus is hidden now, so the focus has to move on to the panel.
    EXPECT_EQ(mWindows.mFocus, &mPanel);
    const std::pair<uint32_t, uint32_t> editing{0x6871E3B9, 0x046ADFEE};
    // Starting and ending play the same sound with the same value, one entry each.
    EXPECT_EQ(mSounds.mSounds, (std::vector<std::pair<uint32_t, uint32_t>>{editing, editing}));
}

TEST_F(EditorNameBoxTest, OnlyBlanksRestoreTheSourcesName)
{
    mBox->Init(&mSource, &mPanel, true, 0);
    mBox->SetEditing(true);
    EXPECT_FALSE(mGenerator->Visible()); // no name kind
    // Spaces and a tab trim down to nothing. An empty name must not reach the source, so the edit
    // and the label go back to the name it still holds.
    mEdit->mCaption = u" \t  ";
    mBox->SetEditing(false);
    EXPECT_TRUE(mSource.mNames.empty());
    EXPECT_EQ(mEdit->mCaption, u"Zorb");
    EXPECT_EQ(mLabel->mCaption, u"Zorb");
}

TEST_F(EditorNameBoxTest, AClickInsideTheFrameKeepsEditingAndElsewhereEndsIt)
{
    mBox->Init(&mSource, &mPanel, true, 0);
    mBox->SetEditing(true);
    // The window hit is a child of the frame, so the box has to climb from it to the frame before
    // it can decide.
    Click(200, 100, mInsideFrame);
    EXPECT_TRUE(mBox->IsEditing());
    EXPECT_EQ(mWindows.mAt, (std::pair<float, float>{100.0f, 50.0f})); // converted to UI units
    Click(10, 10, mLabel);
    EXPECT_FALSE(mBox->IsEditing());
    Click(10, 10, nullptr); // not editing: nothing
    EXPECT_FALSE(mBox->IsEditing());
}

// With the real UI root, whose hit test and parents hand out new views each time: a panel
// (0..800 x 0..100) holding the frame (100..500 x 10..60) with the text edit in it
// (110..300 x 20..50). A press over the text edit while editing keeps editing; a press on the
// panel outside the frame ends it.
class EditorNameBoxOnTheUIRootTest : public EditorNameBoxTest
{
protected:
    // The base fixture comes first, since it makes the box; SetServices below then replaces the
    // fake window manager with the real root before any Init.
    void SetUp() override
    {
        EditorNameBoxTest::SetUp();
        mpRoot = CreateUIRoot();
        ASSERT_NE(mpRoot, nullptr);
        mpRoot->SetOptions(3);
        mpRoot->SetScreenSize(800, 600);
        ASSERT_TRUE(mpRoot->Initialize());
        auto* root = static_cast<cUIRoot*>(mpRoot);
        // The panel carries the frame's id as well. A box that only compared ids on the way up
        // from the hit window would take the panel for the frame, and a press beside the frame
        // would never end the editing.
        mpPanelWindow = Make(root->GetRoot(), cEditorNameBox::kFrame, {0.0f, 0.0f, 800.0f, 100.0f});
        // The parent holds one reference already. This second one keeps the window alive after
        // RemoveChild in TearDown, until the Release there.
        mpPanelWindow->AddRef(); // the fixture's
        Zo::AxlWin::Window* frame = Make(mpPanelWindow, cEditorNameBox::kFrame, {100.0f, 10.0f, 500.0f, 60.0f});
        // Areas count from the parent's corner: 10..200 inside a frame that begins at 100 is
        // 110..300 on the panel, and 10..40 down from 10 is 20..50.
        Make(frame, cEditorNameBox::kTextEdit, {10.0f, 10.0f, 200.0f, 40.0f});
        Make(frame, cEditorNameBox::kLabel, {10.0f, 10.0f, 200.0f, 40.0f});
        mpPanelView = new Zo::AxlWin::cUIWindowView(mpPanelWindow);
        mpPanelView->AddRef();
        mBox->SetServices(root, &mSounds);
        // Converting the point (1, 1) yields the scale of each axis, by which PressAt divides to
        // get back to raw units.
        root->ConvertRawPosition(1, 1, mScaleX, mScaleY);
    }
    void TearDown() override
    {
        // The box shuts down first, while the view and windows it was given still exist; the root
        // goes last. The null checks are for a SetUp that an ASSERT ended early.
        EditorNameBoxTest::TearDown();
        if (mpPanelView)
            mpPanelView->Release();
        if (mpPanelWindow)
        {
            static_cast<cUIRoot*>(mpRoot)->GetRoot()->RemoveChild(mpPanelWindow);
            mpPanelWindow->Release();
        }
        if (mpRoot)
        {
            mpRoot->Shutdown();
            mpRoot->Release();
        }
    }
    // A window of the id at the area (its parent's units), held by the parent.
    static Zo::AxlWin::Window* Make(Zo::AxlWin::IWindow* parent, uint32_t id, const Zo::AxlWin::WinRect& area)
    {
        // Handed back without a reference for the caller, so the pointer is good only as long as
        // the parent keeps the window or the caller takes a reference.
        Zo::AxlWin::Window* window = Zo::AxlWin::Window::Create(nullptr);
        window->SetControlID(id);
        window->SetArea(area);
        parent->AddChild(window);
        return window;
    }
    // A press at the UI point (turned back into raw pointer units).
    void PressAt(float x, float y) { Click(int32_t(x / mScaleX), int32_t(y / mScaleY), nullptr); }

    IUIRoot* mpRoot = nullptr;
    Zo::AxlWin::Window* mpPanelWindow = nullptr;
    Zo::AxlWin::cUIWindowView* mpPanelView = nullptr;
    // 1 until SetUp has measured the real scale, so the division in PressAt is defined from the
    // start.
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
};

TEST_F(EditorNameBoxOnTheUIRootTest, APressOnTheTextEditKeepsEditingAndOneOutsideTheFrameEndsIt)
{
    mBox->Init(&mSource, mpPanelView, true, 0);
    mBox->SetEditing(true);
    ASSERT_TRUE(mBox->IsEditing());
    PressAt(200.0f, 35.0f); // on the text edit
    EXPECT_TRUE(mBox->IsEditing());
    PressAt(450.0f, 35.0f); // on the frame beside the edit
    EXPECT_TRUE(mBox->IsEditing());
    // Right of the frame's edge at 500 and below its edge at 60, but still within the panel's 800
    // x 100.
    PressAt(650.0f, 80.0f); // on the panel, outside the frame
    EXPECT_FALSE(mBox->IsEditing());
}

TEST_F(EditorNameBoxTest, EnterWithABlockingModifierKeepsEditing)
{
    mBox->Init(&mSource, &mPanel, true, 0);
    mBox->SetEditing(true);
    // Each of these bits alone blocks Enter, and the false result leaves the key to others. Bit
    // 0x08 does not block, as the Escape below shows.
    for (const uint32_t modifier : {0x01u, 0x02u, 0x04u, 0x40u})
    {
        EXPECT_FALSE(mBox->HandleUIMessage(mFrame, Key(cEditorNameBox::kKeyEnter, mEdit, modifier)));
        EXPECT_TRUE(mBox->IsEditing()) << modifier;
    }
    EXPECT_TRUE(mBox->HandleUIMessage(mFrame, Key(cEditorNameBox::kKeyEscape, mEdit, 0x08)));
    EXPECT_FALSE(mBox->IsEditing());
}

TEST_F(EditorNameBoxTest, TheFilterDropsForbiddenCharactersOnly)
{
    mBox->Init(&mSource, &mPanel, true, 0);
    IUIWinProc* filter = mBox->GetCharFilter();
    sUIMessage typed;
    typed.mType = cEditorNameBox::kMsgCharacter;
    typed.mKey = u'*';
    EXPECT_FALSE(filter->HandleUIMessage(mEdit, typed)); // empty list: all allowed
    // The filter was fetched while the list was empty, yet it has to obey the new one: the list is
    // read for each character and not once at Init. A true result means the character is
    // swallowed.
    ForbiddenNameChars() = u"*/\\";
    EXPECT_TRUE(filter->HandleUIMessage(mEdit, typed));
    typed.mKey = u'a';
    EXPECT_FALSE(filter->HandleUIMessage(mEdit, typed));
    // The same code as the forbidden character, but in a key message, which the filter has to let
    // through.
    sUIMessage key = Key(u'*', mEdit);
    EXPECT_FALSE(filter->HandleUIMessage(mEdit, key)); // only typed characters
}

TEST_F(EditorNameBoxTest, ABoxThatOnlyShowsNeverOpensTheEdit)
{
    // The name kind is not 0, so the generator can be hidden only because the box does not edit.
    mBox->Init(&mSource, &mPanel, false, 0x33);
    mBox->SetEditing(true);
    EXPECT_TRUE(mLabel->Visible());
    EXPECT_FALSE(mEdit->Visible());
    EXPECT_FALSE(mGenerator->Visible());
    mBox->SetEditing(false);
    EXPECT_TRUE(mLabel->Visible());
    EXPECT_EQ(mLabel->mCaption, u"Zorb");
    EXPECT_FALSE(mGenerator->Visible());
}

TEST_F(EditorNameBoxTest, OnlyABoxThatOnlyShowsTakesTheStaticLook)
{
    // Eight different values, so a copy that is cut short or out of order would show.
    const uint32_t look[8] = {11, 12, 13, 14, 15, 16, 17, 18};
    Window* staticLook = mPanel.Add(cEditorNameBox::kStaticLook);
    staticLook->mHasDrawable = true;
    std::copy_n(look, 8, staticLook->mStates);
    // Both windows need a drawable: without one the fake refuses to give states and ignores those
    // it is given.
    mFrame->mHasDrawable = true;
    mBox->Init(&mSource, &mPanel, true, 0x33);
    EXPECT_EQ(mFrame->mStates[0], 0u);
    EXPECT_EQ(mFrame->mStates[7], 0u);
    // The same box is set up a second time, so Shutdown has to leave it ready for another Init.
    mBox->Shutdown();
    mBox->Init(&mSource, &mPanel, false, 0x33);
    EXPECT_TRUE(std::equal(look, look + 8, mFrame->mStates));
}

TEST_F(EditorNameBoxTest, TabMovesTheFocusRoundTheThreeFields)
{
    mBox->Init(&mSource, &mPanel, true, 0);
    // The next field depends on the sender of the key and not on the window that has the focus, so
    // each pair can be tried without editing being on. The label is none of the three, and its Tab
    // is left unused.
    const std::pair<Window*, Window*> moves[] = {{mEdit, mSecond}, {mSecond, mThird}, {mThird, mEdit}};
    for (const auto& [from, to] : moves)
    {
        EXPECT_TRUE(mBox->HandleUIMessage(mFrame, Key(cEditorNameBox::kKeyTab, from)));
        EXPECT_EQ(mWindows.mFocus, to);
    }
    EXPECT_FALSE(mBox->HandleUIMessage(mFrame, Key(cEditorNameBox::kKeyTab, mLabel)));
}

TEST_F(EditorNameBoxTest, TheGeneratorButtonAndTheSourcesMessages)
{
    mBox->Init(&mSource, &mPanel, true, 0x33);
    sUIMessage command;
    command.mType = cEditorNameBox::kMsgCommand;
    command.mControl = cEditorNameBox::kGeneratorButton;
    // Works without editing being on: the generated name goes straight to the label, with a sound
    // whose value comes from GetCurrentValue.
    EXPECT_TRUE(mBox->HandleUIMessage(mFrame, command));
    EXPECT_EQ(mWindows.mKinds, (std::vector<uint32_t>{0x33}));
    EXPECT_EQ(mLabel->mCaption, u"Glorp");
    EXPECT_EQ(mSounds.mSounds.back(), (std::pair<uint32_t, uint32_t>{0xA03E74B2, 0x55}));
    // The box hears of renames through the server and compares the source pointer; the message of
    // another source further down must change nothing.
    cNameSourceMessage renamed(&mSource, u"Plinth");
    mServer->Send(kMsgNameSourceName, &renamed);
    EXPECT_EQ(mLabel->mCaption, u"Plinth");
    cNameSourceMessage described(&mSource, u"Tall");
    mServer->Send(kMsgNameSourceSecondText, &described);
    EXPECT_EQ(mSecond->mCaption, u"Tall");
    Source other;
    cNameSourceMessage foreign(&other, u"Nope");
    mServer->Send(kMsgNameSourceName, &foreign);
    EXPECT_EQ(mLabel->mCaption, u"Plinth");
    mBox->SetDefaultText(u"(unnamed)");
    // Clearing the fake's caption tells nobody, so SetDefaultText is called again to refresh the
    // label. With the edit empty, the default text is shown.
    mEdit->mCaption.clear();
    mBox->SetDefaultText(u"(unnamed)");
    EXPECT_EQ(mLabel->mCaption, u"(unnamed)");
}

} // namespace

// A person starts editing with a left press on the frame and ends it with Enter in the text
// edit, which the edit sends up as its command: the typed name goes to the source and the
// focus back to the panel. Other presses, and the command of another control, change nothing.
TEST_F(EditorNameBoxTest, APressOnTheFrameStartsEditingAndTheEditsEnterEndsIt)
{
    mBox->Init(&mSource, &mPanel, true, 0);
    sUIMessage press;
    press.mType = cEditorNameBox::kMsgPointerDown;
    press.mButton = 1002;
    EXPECT_FALSE(mBox->HandleUIMessage(mFrame, press)) << "the right button";
    EXPECT_FALSE(mBox->IsEditing());
    press.mButton = 1000;
    EXPECT_TRUE(mBox->HandleUIMessage(mFrame, press));
    EXPECT_TRUE(mBox->IsEditing());
    EXPECT_EQ(mWindows.mFocus, mEdit);
    // The false result lets the press go on to the text edit, where it can place the caret.
    EXPECT_FALSE(mBox->HandleUIMessage(mFrame, press)) << "a press while editing is the edit's";
    EXPECT_TRUE(mBox->IsEditing());

    mEdit->mCaption = u"Walker";
    sUIMessage command;
    command.mType = cEditorNameBox::kMsgEditCommand;
    // The type of the command is right but its control is not, so only the check of the control id
    // keeps the editing going.
    command.mControl = mSecond->mId;
    EXPECT_FALSE(mBox->HandleUIMessage(mFrame, command));
    EXPECT_TRUE(mBox->IsEditing());
    command.mControl = cEditorNameBox::kTextEdit;
    EXPECT_TRUE(mBox->HandleUIMessage(mFrame, command));
    EXPECT_FALSE(mBox->IsEditing());
    EXPECT_EQ(mSource.mNames, (std::vector<std::u16string>{u"Walker"}));
    EXPECT_EQ(mLabel->mCaption, u"Walker");
    EXPECT_EQ(mWindows.mFocus, &mPanel);
    // The same command once more: with editing over it has to be refused, or the name would be
    // handed over again.
    EXPECT_FALSE(mBox->HandleUIMessage(mFrame, command)) << "not editing";
}

TEST_F(EditorNameBoxTest, APressOnTheFrameOfABoxThatOnlyShowsStartsNothing)
{
    mBox->Init(&mSource, &mPanel, false, 0);
    sUIMessage press;
    press.mType = cEditorNameBox::kMsgPointerDown;
    press.mButton = 1000;
    // The press that would start editing in an editable box is refused here, and stays free for
    // others to use.
    EXPECT_FALSE(mBox->HandleUIMessage(mFrame, press));
    EXPECT_FALSE(mBox->IsEditing());
}
