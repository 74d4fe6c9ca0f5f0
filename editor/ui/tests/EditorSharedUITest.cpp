/*
 * Drives a real cEditorSharedUI against fake layouts, a fake layer and a host that writes down
 * what it is asked. A test prepares windows, hooks and host answers, calls Start, then sends
 * commands, window messages or server messages. Results are read from the host's call list, the
 * flags, colours and areas of the fake windows, and the ids of the message boxes opened. Windows
 * and hooks that Init needs have to be in place before Start, since Init loads the layouts. An
 * open box or naming panel is answered by calling its stored answer object.
 */
#include "editor/ui/EditorSharedUI.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/AppMessages.h"
#include "app/kernel/NeighbourServices.h"
#include "graphics/core/IRenderFeatures.h"
#include "ui/windows/IEditorNamingPanel.h"
#include "ui/windows/IUIRowList.h"
#include "app/kernel/PropertyList.h"
#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/IEditorScreenHost.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakePaletteWidgets.h"
#include "editor/ui/tests/FakeSwatchLayer.h"
#include "sharing/metadata/CreationShareState.h"
#include "sharing/metadata/tests/support/MetadataStore.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EditorUITest;

namespace {

// An arbitrary id. It has to match between the window table filled in SetUp and the call to Init,
// nothing more.
constexpr uint32_t kOwnLayout = 0x1234u;
constexpr uint32_t kGroup = 0x40464100u;
constexpr uint32_t kSharedLayout = 0x9D1FCC2Fu; // FNV-1 of "editorsharedui"

// Stands in for the editor behind the screen. Calls that change something are appended to mCalls
// as short texts, so a test can compare both what was asked and in which order, while the public
// fields set what the queries answer.
class RecordingHost final : public IEditorScreenHost
{
public:
    bool HasBakedCreature() override { return mCreature; }
    // The comma expression records the request and then yields true, so the host never refuses a
    // mode. A refusal seen in a test therefore comes from the screen itself.
    bool RequestMode(int32_t mode) override { return mCalls.push_back("mode " + std::to_string(mode)), true; }
    cPaletteTabs* GetPaletteTabs(int32_t) override { return nullptr; }
    bool HasCameraController() override { return true; }
    void ZoomCamera(float step) override { mSteps.push_back(step); }
    // Zoom and turn steps share one list. Adding 10 marks a turn: a turn of 0.02 is stored as
    // 10.02, a zoom of -0.015 as it is.
    void TurnCamera(float step) override { mSteps.push_back(10.0f + step); }
    void OnKeyDown(uint32_t key, uint32_t) override { mCalls.push_back("down " + std::to_string(key)); }
    void OnKeyUp(uint32_t key, uint32_t) override { mCalls.push_back("up " + std::to_string(key)); }
    bool OnButtonDown(const float*) override { return mCalls.push_back("press"), mAnswer; }
    bool OnButtonUp(const float*) override { return mCalls.push_back("release"), mAnswer; }
    void OnPointerMoved(const float*) override { mCalls.push_back("move"); }
    void OnWheel(uint32_t, const float*) override { mCalls.push_back("wheel"); }
    int32_t GetModelTypeCount() override { return mTypes; }
    uint32_t GetModelTypeId(int32_t index) override
    {
        // The count of types and the list of ids are set separately, so a test may claim three
        // types without naming them. An index past the list then gives 0 instead of reading
        // outside it.
        return index >= 0 && size_t(index) < mTypeIds.size() ? mTypeIds[size_t(index)] : 0;
    }
    uint32_t GetModelType() override { return mModelType; }
    void SetModelType(uint32_t type) override { mCalls.push_back("type " + std::to_string(type)); }
    std::vector<uint32_t> mTypeIds;
    uint32_t mModelType = 0;
    uint32_t GetConfigurationId() override { return 0x77; }
    int32_t GetState() override { return mState; }
    void ResetTool(int32_t) override {}
    bool IsModified() override { return mModified; }
    bool GetNoPromptFlag() override { return false; }
    // The first word, 1, is what shows up later in "test key 1". The metadata test stores its
    // record under the first three words.
    sEditorCreationKey GetCurrentKey() override { return {{1, 2, 3, 4}}; }
    // Counted apart from mCalls, so animation runs do not disturb the tests that expect the call
    // list to be empty.
    void RunPendingUIAnimation() override { ++mAnimationRuns; }
    int mAnimationRuns = 0;
    uint32_t GetFlagWord() override { return mFlagWord; }
    void RefreshFromScreen() override { mCalls.push_back("refresh"); }
    uint32_t mFlagWord = 0;
    void Leave(int32_t way, int32_t b, bool modified) override
    {
        // Gives for example "leave 2 2 m" for way 2, b 2 and a modified creation, and "leave 0 2"
        // for way 0 when it is passed as not modified.
        mCalls.push_back("leave " + std::to_string(way) + " " + std::to_string(b) + (modified ? " m" : ""));
    }
    void Confirm(bool modified, int32_t) override { mCalls.push_back(modified ? "confirm m" : "confirm"); }
    int32_t CompareWithSecondKey(const sEditorCreationKey&) override { return 3; }
    void ActivateKeyHint(int32_t code) override { mCalls.push_back("key hint " + std::to_string(code)); }
    void TestStoredKey(const sEditorCreationKey& key, bool& a, bool& b) override
    {
        mCalls.push_back("test key " + std::to_string(key.mWords[0]));
        // The first test answers yes and the second no, which picks the box the screen opens after
        // checking a stored key.
        a = true;
        b = false;
    }
    bool IsCreation(const Zo::ResourceKey&) override { return mIsCreation; }
    bool TestDroppedCreationKey(const Zo::ResourceKey&) override { return mKeyPasses; }
    uint32_t GetCreationModelType(const Zo::ResourceKey&) override { return mCreationType; }
    bool AllowsLoadingCreation(const Zo::ResourceKey&) override { return mAllowsLoading; }
    bool AcceptsLoading() override { return mAcceptsLoading; }
    void LoadCreation(uint32_t kind, const Zo::ResourceKey& key) override
    {
        // The instance is written in decimal, so a key with instance 0x51 reads as 81.
        mCalls.push_back("load " + std::to_string(kind) + " " + std::to_string(key.mInstance));
    }
    void LoadWithReferenceKey(const Zo::ResourceKey& key) override
    {
        mCalls.push_back("load against reference " + std::to_string(key.mInstance));
    }
    bool mIsCreation = false;
    bool mKeyPasses = true;
    uint32_t mCreationType = 0;
    bool mAllowsLoading = true;
    bool mAcceptsLoading = true;
    void ActivateComparisonHint() override { mCalls.push_back("comparison hint"); }
    void RunModelExport() override { mCalls.push_back("export"); }
    void OnActionButton1(int32_t a, int32_t b) override
    {
        mCalls.push_back("action 1 " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnActionButton2() override { mCalls.push_back("action 2"); }
    int32_t mState = 0;
    bool mModified = false;

    bool mCreature = false;
    bool mAnswer = false;
    int32_t mTypes = 1;
    std::vector<std::string> mCalls;
    std::vector<float> mSteps;
};


// Counts each message before passing it to the real handler, so a delivery is seen even when the
// screen has nothing to do for it.
class CountingScreen final : public cEditorSharedUI
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        ++mMessages;
        return cEditorSharedUI::HandleMessage(id, message);
    }
    int mMessages = 0;
};

// Holds the fakes and one screen. The screen is reference counted and released in TearDown, which
// runs before the members are destroyed, so its shutdown can still reach the host, the layouts and
// the layer.
class EditorSharedUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen finds its layouts and its layer through these neighbours, so they have to
        // point at the fakes before Start.
        mNeighbours->mpLayouts = &mLayouts;
        mNeighbours->mpLayer = &mLayer;
        auto& own = mLayouts.mWindowsOf[kOwnLayout];
        own[0xFFFFFFFFu] = {0, 0, 800, 600};
        for (uint32_t id : {cEditorSharedUI::kZoomIn, cEditorSharedUI::kZoomOut, cEditorSharedUI::kTurnLeft,
                            cEditorSharedUI::kTurnRight, cEditorSharedUI::kModeButton0, cEditorSharedUI::kModeButton1,
                            cEditorSharedUI::kModeButton2, 0x0A39D35Bu, cEditorSharedUI::kStatusText})
            own[id] = {0, 0, 10, 10};
        for (uint32_t id : cEditorSharedUI::kEditingControls)
            own[id] = {0, 0, 10, 10};
        auto& shared = mLayouts.mWindowsOf[kSharedLayout];
        shared[0xFFFFFFFFu] = {0, 0, 800, 600};
        shared[cEditorSharedUI::kTypePicker] = {0, 0, 100, 20};
        // Runs for each window a layout makes. It gives the window a control of its own and starts
        // it shown (1) and enabled (2), so a cleared bit in a test is the screen's doing. The
        // control's flags are a separate word from the window's flags. A later window with the
        // same id replaces the entry in mControls.
        mLayouts.mHook = [this](uint32_t id, FakeWindow& window) {
            auto& control = mControls[id];
            control = std::make_unique<FakeControl>();
            window.mInterfaces[kWindowControlInterface] = static_cast<IWindowControl*>(control.get());
            window.mFlags = 1 | 2;
        };
        // These 800 by 600 are the measure behind the 1600 and 1200 expected of the input blocker.
        mLayouts.mLayerWindow.mArea[2] = 800;
        mLayouts.mLayerWindow.mArea[3] = 600;
    }
    void TearDown() override
    {
        // Also runs after tests that have shut the screen down themselves, so Shutdown has to bear
        // a second call.
        mScreen->Shutdown();
        mScreen->Release();
    }
    bool Start()
    {
        // Takes the reference that TearDown gives back. It comes before Init, so the screen is
        // already held while Init hands it to other objects.
        mScreen->AddRef();
        return mScreen->Init(&mHost, kOwnLayout, kGroup, false);
    }
    // Looks through the layouts in the order they were made and returns the first match. An id
    // present in several layouts therefore gives the earliest one, and an id in none gives null.
    FakeWindow* Control(uint32_t id)
    {
        for (auto& layout : mLayouts.mMade)
            if (FakeWindow* window = layout->Window(id))
                return window;
        return nullptr;
    }
    static sUIMessage Message(uint32_t type, uint32_t button = 0)
    {
        sUIMessage message;
        message.mType = type;
        message.mButton = button;
        // Each message carries key 65, which is why the forwarded key calls read "down 65" and "up
        // 65".
        message.mKey = 65;
        return message;
    }

    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    KeyedLayouts mLayouts;
    FakeSwatchLayer mLayer;
    std::map<uint32_t, std::unique_ptr<FakeControl>> mControls;
    RecordingHost mHost;
    CountingScreen* mScreen = new CountingScreen;
};

} // namespace

// The screen starts in mode 0, so asking for it again is refused, and mode 2 is refused until the
// host has a baked creature. Neither refusal reaches the host. Mode 1 has no such condition, and
// entering it hides window 0x0A39D35B.
TEST_F(EditorSharedUITest, SetModeToTheCurrentModeOrToModeTwoWithoutACreatureChangesNothing)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(mScreen->SetMode(0));
    EXPECT_FALSE(mScreen->SetMode(2));
    EXPECT_TRUE(mHost.mCalls.empty());
    EXPECT_EQ(mScreen->GetMode(), 0);
    EXPECT_TRUE(mScreen->SetMode(1));
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"mode 1"}));
    EXPECT_EQ(Control(0x0A39D35Bu)->mFlags & 1u, 0u);
    mHost.mCreature = true;
    EXPECT_TRUE(mScreen->SetMode(2));
    EXPECT_EQ(mScreen->GetMode(), 2);
}

// A click on a mode button (its click names the button, which has no command of its own)
// switches the mode, and the button of the mode shown is the one checked (both its checked
// bits, 4 and 32), the others not.
TEST_F(EditorSharedUITest, AClickOnAModeButtonSwitchesTheModeAndChecksOnlyItsButton)
{
    ASSERT_TRUE(Start());
    mHost.mCreature = true;
    // Puts the button's id in both the control and the value, which is how a button without a
    // command of its own is named.
    const auto click = [this](uint32_t button) {
        sUIMessage message = Message(kWindowMessageCommand);
        message.mControl = button;
        message.mValue = int32_t(button);
        mScreen->HandleUIMessage(nullptr, message);
    };
    const uint32_t buttons[] = {cEditorSharedUI::kModeButton0, cEditorSharedUI::kModeButton1,
                                cEditorSharedUI::kModeButton2};
    // Reads the control's flags, not the window's: 36 is 4 + 32, so a button with just one of the
    // two bits would show up as 4 or 32 and fail.
    const auto checked = [&] {
        std::vector<uint32_t> out;
        for (uint32_t id : buttons)
            out.push_back(mControls[id]->mFlags & 36u);
        return out;
    };
    EXPECT_EQ(checked(), (std::vector<uint32_t>{36u, 0u, 0u}));
    struct Step
    {
        int32_t mButton;
        int32_t mMode;
    };
    // Each step picks a mode other than the current one, as a click on the current mode would
    // change nothing. The last step goes back to 0, so button 0 is seen both losing and regaining
    // its check.
    for (const Step step : {Step{1, 1}, Step{2, 2}, Step{0, 0}})
    {
        click(buttons[step.mButton]);
        EXPECT_EQ(mScreen->GetMode(), step.mMode);
        std::vector<uint32_t> want(3, 0u);
        want[size_t(step.mMode)] = 36u;
        EXPECT_EQ(checked(), want) << "button " << step.mButton;
    }
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"mode 1", "mode 2", "mode 0"}));
}

// The screen's buttons take the palette tabs' fills: the mode shown the selected tab's, the
// others the tabs', a dimmed one the disabled tab's, given back when it is enabled again.
TEST_F(EditorSharedUITest, TheScreensButtonsTakeThePaletteTabsFillsForTheModeShownAndWhileDimmed)
{
    ASSERT_TRUE(Start());
    mHost.mCreature = true;
    constexpr uint32_t kSelected = 0xFF6C7C96u, kTab = 0xFF2A303Cu, kDimmed = 0xFF1A1C20u;
    const auto fill = [this](uint32_t id) {
        const std::vector<uint32_t>& fills = Control(id)->mFillColours;
        // The last fill set is the one showing. 0 means that no fill was ever set, which differs
        // from all three expected colours.
        return fills.empty() ? 0u : fills.back();
    };
    EXPECT_EQ(fill(cEditorSharedUI::kModeButton0), kSelected);
    EXPECT_TRUE(mScreen->SetMode(1));
    EXPECT_EQ(fill(cEditorSharedUI::kModeButton0), kTab);
    EXPECT_EQ(fill(cEditorSharedUI::kModeButton1), kSelected);
    EXPECT_EQ(fill(cEditorSharedUI::kModeButton2), kTab);
    mScreen->SetControlEnabled(cEditorSharedUI::kActionButton2, false);
    EXPECT_EQ(fill(cEditorSharedUI::kActionButton2), kDimmed);
    mScreen->SetControlEnabled(cEditorSharedUI::kActionButton2, true);
    EXPECT_EQ(fill(cEditorSharedUI::kActionButton2), kTab);
    // Editing locked dims the save button and the modes not shown; the mode shown keeps its fill.
    mScreen->SetEditingEnabled(false, true);
    // Mode 1 is current here, so button 1 is the mode button that keeps its fill while button 0 is
    // dimmed.
    EXPECT_EQ(fill(cEditorSharedUI::kSaveButton), kDimmed);
    EXPECT_EQ(fill(cEditorSharedUI::kModeButton0), kDimmed);
    EXPECT_EQ(fill(cEditorSharedUI::kModeButton1), kSelected);
    mScreen->SetEditingEnabled(true, true);
    EXPECT_EQ(fill(cEditorSharedUI::kSaveButton), kTab);
    EXPECT_EQ(fill(cEditorSharedUI::kModeButton0), kTab);
}

// The alpha follows the time left out of 7000, and the red, green and blue the text had before
// stay untouched.
TEST_F(EditorSharedUITest, TheStatusTextFadesOverSevenSecondsAndStopsAtZero)
{
    ASSERT_TRUE(Start());
    FakeWindow* status = Control(cEditorSharedUI::kStatusText);
    // Gives the text a known colour to start from: the 0x102030 part must come through each fade
    // step unchanged.
    status->mTextColours = {0xFF102030u};
    mScreen->ShowStatusText(u"Saved");
    EXPECT_EQ(status->mCaption, u"Saved");
    // Half the time is left, so the alpha is 127.5, rounded up to 128.
    mScreen->Update(3500); // 3500 / 7000 of 255, rounded: 0x80
    EXPECT_EQ(status->mTextColours.back(), 0x80102030u);
    mScreen->Update(3500);
    EXPECT_EQ(status->mTextColours.back(), 0x00102030u);
    // An update far longer than the time left must stop the timer at 0, not take it below, and
    // must leave the alpha at 0.
    mScreen->Update(100000);
    EXPECT_EQ(mScreen->GetStatusTimer(), 0);
    EXPECT_EQ(status->mTextColours.back(), 0x00102030u);
}

// The camera moves by a fixed step per update and not by elapsed time: updates of 16 and 250 give
// the same pair of steps.
TEST_F(EditorSharedUITest, AHeldCameraButtonMovesTheCameraByTheSameStepEveryUpdate)
{
    ASSERT_TRUE(Start());
    // Bit 2 in the control's flags marks the button as held down. In the window's flags the same
    // bit means enabled.
    mControls[cEditorSharedUI::kZoomIn]->mFlags = 2;
    mControls[cEditorSharedUI::kTurnRight]->mFlags = 2;
    mScreen->Update(16);
    mScreen->Update(250);
    EXPECT_EQ(mHost.mSteps, (std::vector<float>{-0.015f, 10.02f, -0.015f, 10.02f}));
}

// The host offers one type by default, so there is nothing to choose and Init hides a picker that
// the hook had made visible.
TEST_F(EditorSharedUITest, OneModelTypeHidesTheTypePicker)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Control(cEditorSharedUI::kTypePicker)->mFlags & 1u, 0u);
}

TEST_F(EditorSharedUITest, SeveralModelTypesShowTheTypePicker)
{
    // The list of ids stays empty here: the count alone decides whether the picker shows.
    mHost.mTypes = 3;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Control(cEditorSharedUI::kTypePicker)->mFlags & 1u, 1u);
}

// Init has registered the screen already, so this call is the second one. One message must then
// arrive once, and a single UnregisterMessages must be enough to stop further deliveries.
TEST_F(EditorSharedUITest, RegisteringTwiceRegistersOnce)
{
    ASSERT_TRUE(Start());
    mScreen->RegisterMessages();
    mServer->Send(kMsgEditorCreationSaved, nullptr);
    EXPECT_EQ(mScreen->mMessages, 1);
    mScreen->UnregisterMessages();
    mServer->Send(kMsgEditorCreationSaved, nullptr);
    EXPECT_EQ(mScreen->mMessages, 1);
}

// While input is off, a window over the screen takes the messages. Some are passed to the host,
// others are swallowed, and the return value says whether the message ends there.
TEST_F(EditorSharedUITest, TheInputBlockerForwardsAndSwallowsByItsTable)
{
    ASSERT_TRUE(Start());
    IUIWinProc* blocker = mScreen->GetBlockerProcedure();
    ASSERT_NE(blocker, nullptr);
    EXPECT_FALSE(blocker->HandleUIMessage(nullptr, Message(1))); // input enabled: not blocking
    mScreen->SetInputEnabled(false);
    auto* window = static_cast<FakeWindow*>(mScreen->GetBlocker());
    EXPECT_EQ(window->mFlags & 1u, 1u);
    // 1600 and 1200 are twice the 800 and 600 that SetUp gave the layer window.
    EXPECT_EQ(std::vector<float>(window->mArea, window->mArea + 2), (std::vector<float>{1600, 1200}));
    EXPECT_EQ(mLayer.mLog, (std::vector<std::string>{"capture 0", "capture 1"}));

    struct Case
    {
        uint32_t mType;
        uint32_t mButton;
        bool mHandled;
        const char* mForwarded;
    };
    // Keys, moves and wheel turns are forwarded and end here. Types 5 and 0x287259F6 and a press
    // of button 1001 end here without reaching the host. A press of button 1000 returns the host's
    // own answer, false at this point, and type 3 passes through untouched.
    const Case cases[] = {
        {1, 0, true, "down 65"}, {2, 0, true, "up 65"},     {5, 0, true, nullptr},
        {0x287259F6u, 0, true, nullptr}, {6, 1001, true, nullptr}, {6, 1000, false, "press"},
        {8, 0, true, "move"},    {9, 1002, true, "wheel"},  {3, 0, false, nullptr},
    };
    for (const Case& c : cases)
    {
        mHost.mCalls.clear();
        EXPECT_EQ(blocker->HandleUIMessage(nullptr, Message(c.mType, c.mButton)), c.mHandled) << c.mType;
        EXPECT_EQ(mHost.mCalls, c.mForwarded ? std::vector<std::string>{c.mForwarded} : std::vector<std::string>{})
            << c.mType;
    }
    // Once the host answers true, a release of button 1000 also ends the blocking: the blocker is
    // hidden and the capture given up, without a call to SetInputEnabled.
    mHost.mAnswer = true;
    mHost.mCalls.clear();
    EXPECT_TRUE(blocker->HandleUIMessage(nullptr, Message(7, 1000)));
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"release"}));
    EXPECT_EQ(window->mFlags & 1u, 0u);
    EXPECT_EQ(mLayer.mLog.back(), "release 1");
    mScreen->SetInputEnabled(true); // released already: nothing more
    // Two entries were written when blocking began and two by the time the release was handled.
    // Turning input on afterwards must not release the capture a second time.
    EXPECT_EQ(mLayer.mLog.size(), 4u);
}

// The mask 18 covers enabled (2) and the bit 16 that replaces it: a locked control reads 16 and a
// usable one 2. Checking both shows that one bit is cleared whenever the other is set.
TEST_F(EditorSharedUITest, SetEditingEnabledTouchesTheFifteenControlsAndTheOtherModeButtons)
{
    ASSERT_TRUE(Start());
    mScreen->SetEditingEnabled(false, true);
    for (uint32_t id : cEditorSharedUI::kEditingControls)
        EXPECT_EQ(Control(id)->mFlags & 18u, 16u) << std::hex << id;
    EXPECT_EQ(Control(cEditorSharedUI::kModeButton1)->mFlags & 18u, 16u);
    EXPECT_EQ(Control(cEditorSharedUI::kModeButton2)->mFlags & 18u, 16u);
    // Mode 0 is current, so its button stays usable while the buttons of the other two modes are
    // locked.
    EXPECT_EQ(Control(cEditorSharedUI::kModeButton0)->mFlags & 18u, 2u); // the current mode's
    EXPECT_FALSE(mScreen->IsEditingEnabled());
    mScreen->SetEditingEnabled(true, false);
    EXPECT_EQ(Control(0x05D0EF69u)->mFlags & 18u, 2u);
}

// Init adds the screen's procedure to the main window, and Shutdown must take it off that same
// window.
TEST_F(EditorSharedUITest, ShutdownTakesTheScreenOffTheWindowItWasAddedTo)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(mLayouts.mMainWindow.mProcedures.size(), 1u);
    // A foreign entry on the layer window: if Shutdown worked on the wrong window or emptied a
    // whole list, the count of 1 below would change.
    mLayouts.mLayerWindow.mProcedures.push_back(nullptr); // something else's
    mScreen->Shutdown();
    EXPECT_TRUE(mLayouts.mMainWindow.mProcedures.empty());
    EXPECT_EQ(mLayouts.mLayerWindow.mProcedures.size(), 1u);
}

// In states 3 and 4 command 259 leaves without a question. In state 0 it opens the same box
// whether or not the creation is modified, and the host is called after the answer.
TEST_F(EditorSharedUITest, Command259RunsAtOnceInStatesThreeAndFourAndAsksInStateZero)
{
    ASSERT_TRUE(Start());
    for (int32_t state : {3, 4})
    {
        mHost.mState = state;
        mHost.mCalls.clear();
        EXPECT_TRUE(mScreen->ExecuteUICommand(259));
        EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"leave 2 2 m"})) << state;
    }
    for (bool modified : {false, true})
    {
        mHost.mState = 0;
        mHost.mModified = modified;
        mLayouts.mBoxes.clear();
        mScreen->ExecuteUICommand(259);
        EXPECT_EQ(mLayouts.mBoxes, (std::vector<uint32_t>{0xC6BDFCCCu}));
    }
    mHost.mCalls.clear();
    // Answers the box opened in the last pass of the loop. The fourth button goes ahead with the
    // leave that command 259 asked for.
    mLayouts.mpAnswer->OnMessageBoxAnswer(cEditorSharedUI::kButtonFourth);
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"leave 2 2 m"}));
}

// With the prompt turned off, a modified creation is left at once. The host still gets the
// modified mark, and the pending command is back at 0 afterwards.
TEST_F(EditorSharedUITest, WithoutTheSavePromptALeavingCommandRunsWithoutABoxEvenWhenModified)
{
    ASSERT_TRUE(Start());
    mScreen->mNoSavePrompt = 1;
    mHost.mModified = true;
    mScreen->RequestCommand258();
    EXPECT_TRUE(mLayouts.mBoxes.empty());
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"leave 0 2 m"}));
    EXPECT_EQ(mScreen->GetPendingCommand(), 0u);
}

// Follows two boxes in a row. The request stores the current key and opens the first box. Its
// fourth button has the host test that key, and the outcome opens a second box, whose fourth
// button finally leaves.
TEST_F(EditorSharedUITest, InStateOneTheKeyIsStoredSoTheFourthButtonChecksIt)
{
    ASSERT_TRUE(Start());
    mHost.mState = 1;
    mHost.mModified = true;
    mScreen->RequestCommand258();
    EXPECT_TRUE(mScreen->HasStoredKey());
    EXPECT_EQ(mLayouts.mBoxes, (std::vector<uint32_t>{0x8BF4D3F2u}));
    mLayouts.mpAnswer->OnMessageBoxAnswer(cEditorSharedUI::kButtonFourth);
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"test key 1"})); // not the leave itself
    EXPECT_EQ(mLayouts.mBoxes.back(), 0x7B355311u);                    // test A only
    mLayouts.mpAnswer->OnMessageBoxAnswer(cEditorSharedUI::kButtonFourth);
    // This leave is passed as not modified, although the host still reports a modified creation.
    EXPECT_EQ(mHost.mCalls.back(), "leave 0 2");
}

// In state 5 command 257 opens a box of its own kind. Neither of the two buttons tried here leads
// to a call on the host.
TEST_F(EditorSharedUITest, TheBaseScreenTakesNoActionOnTheStateFiveBox)
{
    ASSERT_TRUE(Start());
    mHost.mState = 5;
    mScreen->ExecuteUICommand(257);
    EXPECT_EQ(mLayouts.mBoxes, (std::vector<uint32_t>{0x4EE2DEE1u}));
    for (uint32_t button : {cEditorSharedUI::kButtonFirst, cEditorSharedUI::kButtonFourth})
        mLayouts.mpAnswer->OnMessageBoxAnswer(button);
    EXPECT_TRUE(mHost.mCalls.empty());
    // The command left pending is 259, not the 257 that was executed.
    EXPECT_EQ(mScreen->GetPendingCommand(), 259u);
}

// The save button's command stays pending once its save is asked for, so the saved message
// that ends the save opens the saved box; every answer to it runs command 257 again, which does
// nothing more. A leave that waited for the save goes on instead, and with nothing pending the
// message is ignored.
TEST_F(EditorSharedUITest, TheSavedMessageOpensTheSavedBoxAfterASaveAndGoesOnWithAWaitingLeave)
{
    ASSERT_TRUE(Start());
    // With no command pending, a saved message must open no box.
    mServer->Send(kMsgEditorCreationSaved, nullptr);
    EXPECT_TRUE(mLayouts.mBoxes.empty()) << "nothing pending";

    EXPECT_TRUE(mScreen->ExecuteUICommand(257));
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"confirm"}));
    EXPECT_TRUE(mLayouts.mBoxes.empty());
    EXPECT_EQ(mScreen->GetPendingCommand(), 257u);
    mServer->Send(kMsgEditorCreationSaved, nullptr);
    EXPECT_EQ(mLayouts.mBoxes, (std::vector<uint32_t>{0x3CC9F2F3u}));
    EXPECT_EQ(mScreen->GetDialogId(), 0x3CC9F2F3u);
    // Both buttons are tried on the same box. The host's list must still hold the single
    // "confirm", so running command 257 again does not save twice, and the command stays pending.
    for (uint32_t button : {cEditorSharedUI::kButtonFirst, cEditorSharedUI::kButtonFourth})
        mLayouts.mpAnswer->OnMessageBoxAnswer(button);
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"confirm"}));
    EXPECT_EQ(mScreen->GetPendingCommand(), 257u);

    // Leaving a changed creation asks first; the box still open, the save's message leaves.
    mHost.mModified = true;
    mHost.mCalls.clear();
    mLayouts.mBoxes.clear();
    mScreen->RequestCommand258();
    EXPECT_EQ(mLayouts.mBoxes, (std::vector<uint32_t>{0x8BF4D3F2u}));
    mServer->Send(kMsgEditorCreationSaved, nullptr);
    // The way is 1 here, while the same request without a prompt leaves by way 0. The box list
    // below also stays as it was, so the saved box is not opened on top of the leave.
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"leave 1 2 m"}));
    EXPECT_EQ(mLayouts.mBoxes, (std::vector<uint32_t>{0x8BF4D3F2u}));
}

// The return value tells the two cases apart: a hidden screen refuses the message (false), while a
// shown one takes it (true) and does nothing, as the control is not the type list.
TEST_F(EditorSharedUITest, ASelectionFromAnotherControlIsHandledWithoutEffect)
{
    ASSERT_TRUE(Start());
    mScreen->Hide();
    sUIMessage selection = Message(cEditorSharedUI::kListSelection);
    EXPECT_FALSE(mScreen->HandleUIMessage(nullptr, selection)); // hidden: no messages
    mScreen->Show();
    selection.mControl = 0x1234;
    EXPECT_TRUE(mScreen->HandleUIMessage(nullptr, selection));
    EXPECT_TRUE(mHost.mCalls.empty());
    EXPECT_EQ(mScreen->GetPendingCommand(), 0u);
}

// Counts quit messages. It returns false, so the message is not reported as handled and other
// handlers are not affected by the count.
class QuitSeen final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return ++mSeen, false; }
    int mSeen = 0;
};

// The command puts the message in the server's queue instead of sending it directly: the handler
// has seen nothing until ProcessQueue runs.
TEST_F(EditorSharedUITest, TheQuitCommandPostsTheQuitMessageForTheNextDispatch)
{
    ASSERT_TRUE(Start());
    QuitSeen quit;
    mServer->AddHandler(&quit, kMsgAppQuit);
    // In state 3 the command runs without opening a box first.
    mHost.mState = 3;
    mScreen->ExecuteUICommand(263);
    EXPECT_EQ(quit.mSeen, 0);
    mServer->ProcessQueue();
    EXPECT_EQ(quit.mSeen, 1);
    // The handler lives on the stack, and the server outlives it, so it has to be taken off before
    // the test returns.
    mServer->RemoveHandler(&quit, kMsgAppQuit, Zo::Messaging::kPriorityAny);
}

// The host says by default that a key is no creation, so the drop is refused with the hint and no
// command is left pending.
TEST_F(EditorSharedUITest, ADroppedResourceThatIsNoCreationActivatesTheComparisonHint)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(mScreen->OnCreationDropped({0x55, 0x66, 0x77}));
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"comparison hint"}));
    EXPECT_EQ(mScreen->GetPendingCommand(), 0u);
    // An instance of 0 names no resource at all. It is refused earlier, without the hint, so the
    // host's list does not grow.
    EXPECT_FALSE(mScreen->OnCreationDropped({0, 0x66, 0x77}));
    EXPECT_EQ(mHost.mCalls.size(), 1u);
}

TEST_F(EditorSharedUITest, TheSettersShowAndHideTheirControls)
{
    // The default window set lacks these five, so they are added before Start loads the layout.
    for (uint32_t id : {0x0615FF74u, 0x0615FF75u, 0x0682102Au, 0x0682102Bu, 0x055FDCA8u})
        mLayouts.mWindowsOf[kOwnLayout][id] = {0, 0, 10, 10};
    ASSERT_TRUE(Start());
    EXPECT_EQ(Control(0x058A3350u)->mFlags & 1u, 1u); // Init shows the first panel
    EXPECT_EQ(Control(0x0615FF74u)->mFlags & 1u, 0u);
    // Showing one panel hides the one shown before, so a single panel is visible at a time.
    mScreen->ShowPanel(0x0615FF75u);
    EXPECT_EQ(Control(0x058A3350u)->mFlags & 1u, 0u);
    EXPECT_EQ(Control(0x0615FF75u)->mFlags & 1u, 1u);

    mScreen->SetShowPairA(false);
    EXPECT_FALSE(mScreen->GetShowPairA());
    EXPECT_EQ(Control(0x05B6E49Cu)->mFlags & 1u, 0u);
    EXPECT_EQ(Control(0x04766FE0u)->mFlags & 1u, 0u);
    // The two settings are checked from both sides: on hides 0x0682102A and enables 0x055FDCA8,
    // off shows 0x0682102B and disables 0x055FDCA8.
    mScreen->SetAltControls(true);
    EXPECT_EQ(Control(0x0682102Au)->mFlags & 1u, 0u);
    EXPECT_EQ(Control(0x055FDCA8u)->mFlags & 2u, 2u);
    mScreen->SetAltControls(false);
    EXPECT_EQ(Control(0x0682102Bu)->mFlags & 1u, 1u);
    EXPECT_EQ(Control(0x055FDCA8u)->mFlags & 2u, 0u);

    // The state button shows in states up to 4 and is usable outside states 3 and 4.
    mScreen->SetShowStateButton(true);
    EXPECT_EQ(Control(0x05B6E484u)->mFlags & 3u, 3u);
    mHost.mState = 3;
    // The button is worked out during this call, so it is made again after each change of the
    // host's state. The mask 3 reads shown (1) and enabled (2) together: 3 in state 0, 1 in state
    // 3 and 0 in state 5.
    mScreen->SetShowStateButton(true);
    EXPECT_EQ(Control(0x05B6E484u)->mFlags & 3u, 1u);
    mHost.mState = 5;
    mScreen->SetShowStateButton(true);
    EXPECT_EQ(Control(0x05B6E484u)->mFlags & 3u, 0u);
}

namespace {

// Writes down feature and bits as text, so setting and clearing can be compared in order in one
// list.
class RecordingRenderer final : public IRenderFeatures
{
public:
    void SetFeatureFlags(int32_t feature, uint32_t bits) override
    {
        mCalls.push_back("set " + std::to_string(feature) + " " + std::to_string(bits));
    }
    void ClearFeatureFlags(int32_t feature, uint32_t bits) override
    {
        mCalls.push_back("clear " + std::to_string(feature) + " " + std::to_string(bits));
    }
    std::vector<std::string> mCalls;
};

// Keeps each cursor id made active and reports success.
class RecordingCursors final : public ICursorManager
{
public:
    bool SetActiveCursor(uint32_t id) override { return mActive.push_back(id), true; }
    std::vector<uint32_t> mActive;
};

} // namespace

// The renderer is called when the toggle really changes. Setting it on twice and off once
// therefore gives one "set" and one "clear", both for bits 2 of feature 25.
TEST_F(EditorSharedUITest, TheViewToggleSetsRendererStateTwentyFiveWhileItIsOn)
{
    for (uint32_t id : {cEditorSharedUI::kViewToggle, 0x065E561Du, 0x065E4EF4u, 0x047BC8D8u})
        mLayouts.mWindowsOf[kOwnLayout][id] = {0, 0, 10, 10};
    RecordingRenderer renderer;
    IRenderFeatures* const previous = gNeighbourServices.mRenderFeatures;
    gNeighbourServices.mRenderFeatures = &renderer;
    // The renderer is a local object, so the global pointer has to be put back on any way out of
    // the test, including a failed ASSERT. TearDown then shuts the screen down with the earlier
    // renderer in place.
    const Zo::Test::tOnScopeEnd restoreFeatures{[&] { gNeighbourServices.mRenderFeatures = previous; }};
    ASSERT_TRUE(Start());
    // The hook makes each window visible, and the toggle's shown bit is its state. Without
    // clearing it here, the first call would count as already on and set nothing.
    Control(cEditorSharedUI::kViewToggle)->mFlags &= ~1u; // the toggle starts off
    mScreen->SetViewToggle(true);
    mScreen->SetViewToggle(true); // already on: nothing more
    EXPECT_EQ(Control(cEditorSharedUI::kViewToggle)->mFlags & 1u, 1u);
    mScreen->SetViewToggle(false);
    EXPECT_EQ(Control(cEditorSharedUI::kViewToggle)->mFlags & 1u, 0u);
    EXPECT_EQ(renderer.mCalls, (std::vector<std::string>{"set 25 2", "clear 25 2"}));
}

TEST_F(EditorSharedUITest, InitMakesCursor4098Current)
{
    RecordingCursors cursors;
    void* const previous = GetCursorManager();
    // The setter takes a void pointer. The cast to the interface comes first because a reader can
    // only turn a void pointer back into the type it was made from.
    SetCursorManager(static_cast<ICursorManager*>(&cursors));
    const Zo::Test::tOnScopeEnd restoreCursors{[&] { SetCursorManager(previous); }};
    ASSERT_TRUE(Start());
    EXPECT_EQ(cursors.mActive, (std::vector<uint32_t>{4098}));
}

TEST_F(EditorSharedUITest, TheExportLayoutCoversTheMainWindowCentresItsDialogAndClosesOnTheNextUpdate)
{
    auto& exportWindows = mLayouts.mWindowsOf[cEditorSharedUI::kExportLayout];
    exportWindows[cEditorSharedUI::kExportDialog] = {0, 0, 200, 100};
    exportWindows[cEditorSharedUI::kExportCover] = {0, 0, 10, 10};
    // An odd width makes the centring give a half, 300.5, so the rounding shows in the result.
    mLayouts.mMainWindow.mArea[2] = 801;
    mLayouts.mMainWindow.mArea[3] = 600;
    ASSERT_TRUE(Start());
    const WindowHook plain = mLayouts.mHook;
    // Set after Start, so it affects the export layout alone. It runs the fixture's hook first, to
    // keep the controls and flags, and then gives the dialog a parent window.
    mLayouts.mHook = [&](uint32_t id, FakeWindow& window) {
        plain(id, window);
        if (id == cEditorSharedUI::kExportDialog)
            window.mpParent = &mLayouts.mLayerWindow;
    };
    // Drops what Init logged, so the single "release 0" below belongs to opening the export
    // layout.
    mLayer.mLog.clear();

    IUIWindow* dialog = mScreen->ShowExportLayout();
    ASSERT_NE(dialog, nullptr);
    KeyedLayout* layout = mLayouts.Loaded(cEditorSharedUI::kExportLayout);
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->mVisible);
    // (801 - 200) / 2 = 300.5 and (600 - 100) / 2 = 250, rounded down.
    EXPECT_EQ(AreaOf(dialog), (Area{300, 250, 500, 350}));
    EXPECT_EQ(layout->Window(cEditorSharedUI::kExportDialog)->mFronts, 1);
    EXPECT_EQ(AreaOf(layout->Window(cEditorSharedUI::kExportCover)), (Area{0, 0, 801, 600}));
    EXPECT_EQ(mLayer.mLog, (std::vector<std::string>{"release 0"}));

    // The request by itself closes nothing: the layout is still there afterwards, and the next
    // Update unloads and releases it, once each.
    mScreen->RequestCloseExport();
    EXPECT_TRUE(mScreen->HasExportLayout());
    mScreen->Update(16);
    EXPECT_FALSE(mScreen->HasExportLayout());
    EXPECT_EQ(layout->mUnloads, 1);
    EXPECT_EQ(layout->mReleases, 1);
}

// The layout itself loads, but without its dialog ShowExportLayout returns null. The loaded layout
// is still held, so closing has to release it exactly once.
TEST_F(EditorSharedUITest, AnExportLayoutWithoutItsDialogGivesNoWindow)
{
    mLayouts.mWindowsOf[cEditorSharedUI::kExportLayout][cEditorSharedUI::kExportCover] = {0, 0, 10, 10};
    ASSERT_TRUE(Start());
    EXPECT_EQ(mScreen->ShowExportLayout(), nullptr);
    mScreen->CloseExportLayout();
    EXPECT_EQ(mLayouts.Loaded(cEditorSharedUI::kExportLayout)->mReleases, 1);
}

namespace {

// A global, because the settings hook is a plain function pointer and cannot carry the test's own
// data. The test clears it before use.
std::vector<uint32_t> gSettingsContexts;
bool OpenSettingsFor(uint32_t context)
{
    gSettingsContexts.push_back(context);
    return true;
}
int gEditorSettings = 0;
void OpenEditorSettings()
{
    ++gEditorSettings;
}

// Builds a click on a control with nothing but the type and the control set.
sUIMessage Click(uint32_t control)
{
    sUIMessage message;
    message.mType = kWindowMessageCommand;
    message.mControl = control;
    return message;
}

} // namespace

// The editor's own settings function comes first if the callback table has one, otherwise the
// game's settings open with context 0x00DBDBA1. The command and the settings button take the same
// path, hence two equal entries.
TEST_F(EditorSharedUITest, TheSettingsCommandOpensTheEditorsOwnSettingsOrElseTheGameSettings)
{
    gSettingsContexts.clear();
    gEditorSettings = 0;
    mNeighbours->mOpenGameSettings = &OpenSettingsFor;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(mScreen->ExecuteUICommand(262));
    EXPECT_TRUE(mScreen->HandleUIMessage(nullptr, Click(cEditorSharedUI::kSettingsButton)));
    EXPECT_EQ(gSettingsContexts, (std::vector<uint32_t>{0x00DBDBA1u, 0x00DBDBA1u}));

    GetEditorCallbackTable()->mSettings = &OpenEditorSettings;
    mScreen->ExecuteUICommand(262);
    // The table is shared by the whole program, so the entry is cleared at once for the tests that
    // follow.
    GetEditorCallbackTable()->mSettings = nullptr;
    EXPECT_EQ(gEditorSettings, 1);
    // Still 2: when the editor's own settings open, the game's are not opened as well.
    EXPECT_EQ(gSettingsContexts.size(), 2u);
}

// Walks through the three export buttons. Each click does its work yet returns false, so the
// return value does not tell whether the button was recognised.
TEST_F(EditorSharedUITest, TheExportButtonsAgreeConfirmAndCancel)
{
    auto& exportWindows = mLayouts.mWindowsOf[cEditorSharedUI::kExportLayout];
    exportWindows[cEditorSharedUI::kExportDialog] = {0, 0, 200, 100};
    exportWindows[cEditorSharedUI::kExportConfirm] = {0, 0, 10, 10};
    cPropertyList* const previous = GetPreferences();
    auto* preferences = new cPropertyList;
    preferences->AddRef();
    SetPreferences(preferences);
    // Puts the earlier preferences back before giving up the reference taken above, so the global
    // never points at a released list.
    const Zo::Test::tOnScopeEnd restorePreferences{[&] {
        SetPreferences(previous);
        preferences->Release();
    }};
    ASSERT_TRUE(Start());
    ASSERT_NE(mScreen->ShowExportLayout(), nullptr);
    FakeWindow* confirm = mLayouts.Loaded(cEditorSharedUI::kExportLayout)->Window(cEditorSharedUI::kExportConfirm);

    // The agree box flips whether the export can be confirmed (made enabled: now off).
    EXPECT_FALSE(mScreen->HandleUIMessage(nullptr, Click(cEditorSharedUI::kExportAgree)));
    // The hook made the confirm button enabled, so the first click on the agree box turns it off
    // (16) and the second turns it on again (2). The box's own state is not consulted.
    EXPECT_EQ(confirm->mFlags & (2u | 16u), 16u);
    EXPECT_FALSE(mScreen->HandleUIMessage(nullptr, Click(cEditorSharedUI::kExportAgree)));
    EXPECT_EQ(confirm->mFlags & (2u | 16u), 2u);

    // Confirming does three things: it stores the agreement in the preferences, starts the host's
    // export and asks for the layout to close. The closing waits for the next Update, even one of
    // length 0.
    EXPECT_FALSE(mScreen->HandleUIMessage(nullptr, Click(cEditorSharedUI::kExportConfirm)));
    bool agreed = false;
    EXPECT_TRUE(cPropertyList::GetBool(preferences, cEditorSharedUI::kPrefExportAgreed, agreed));
    EXPECT_TRUE(agreed);
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"export"}));
    mScreen->Update(0);
    EXPECT_FALSE(mScreen->HasExportLayout());

    ASSERT_NE(mScreen->ShowExportLayout(), nullptr);
    EXPECT_FALSE(mScreen->HandleUIMessage(nullptr, Click(cEditorSharedUI::kExportCancel)));
    mScreen->Update(0);
    EXPECT_FALSE(mScreen->HasExportLayout());
    // The one call is the export confirmed earlier, so cancelling closes the layout without
    // exporting.
    EXPECT_EQ(mHost.mCalls.size(), 1u);
}

TEST_F(EditorSharedUITest, TheActionButtonsAndTheDetailTogglesReachTheirTargets)
{
    for (uint32_t id : {0x0A161308u, 0x0A16130Du})
        mLayouts.mWindowsOf[kOwnLayout][id] = {0, 0, 10, 10};
    ASSERT_TRUE(Start());
    EXPECT_TRUE(mScreen->HandleUIMessage(nullptr, Click(cEditorSharedUI::kActionButton1)));
    EXPECT_TRUE(mScreen->HandleUIMessage(nullptr, Click(cEditorSharedUI::kActionButton2)));
    // The first text is the name "action 1" followed by both arguments, 1 and 1.
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"action 1 1 1", "action 2"}));

    // The first control hides both detail windows, the second brings them back.
    EXPECT_TRUE(mScreen->HandleUIMessage(nullptr, Click(0x0A1612FBu)));
    EXPECT_EQ(Control(0x0A161308u)->mFlags & 1u, 0u);
    EXPECT_EQ(Control(0x0A16130Du)->mFlags & 1u, 0u);
    EXPECT_TRUE(mScreen->HandleUIMessage(nullptr, Click(0x0A161301u)));
    EXPECT_EQ(Control(0x0A161308u)->mFlags & 1u, 1u);
}

namespace {

// A naming panel that records how it was opened and answers when the test says.
class FakeNamingPanel final : public IEditorNamingPanel
{
public:
    bool Open(int32_t first, int32_t second, IMessageBoxAnswer* answer) override
    {
        mArguments = {first, second};
        // Keeps the answer object, so the test decides when the panel closes. Nothing is answered
        // while Open is still running.
        mpAnswer = answer;
        return true;
    }
    bool IsCancelled() override { return mCancelled; }
    int32_t GetWindowResult() override { return 2; }
    int32_t GetValueResult() override { return 1; }
    // Counts and does not delete, as the panel is a global object that is used again.
    void Release() override { ++mReleases; }
    void Close() { mpAnswer->OnMessageBoxAnswer(0); }

    std::vector<int32_t> mArguments;
    IMessageBoxAnswer* mpAnswer = nullptr;
    bool mCancelled = false;
    int mReleases = 0;
};
// Global because the maker is a plain function pointer. Assigning a fresh FakeNamingPanel resets
// its arguments and counts between passes.
FakeNamingPanel gPanel;
IEditorNamingPanel* MakePanel()
{
    return &gPanel;
}

} // namespace

// With the name panel in use, a leave opens the panel first and waits for it. Closing it either
// goes on with the leave or, if cancelled, drops the command.
TEST_F(EditorSharedUITest, WithTheNamingPanelALeaveAsksForANameFirst)
{
    mNeighbours->mMakeNamingPanel = &MakePanel;
    ASSERT_TRUE(Start());
    mScreen->SetUseNamePanel(true, 7, 1);
    for (bool cancelled : {false, true})
    {
        gPanel = FakeNamingPanel();
        gPanel.mCancelled = cancelled;
        mHost.mCalls.clear();
        // Turns the save prompt off, so the panel is the one thing standing between the request
        // and the leave.
        mScreen->mNoSavePrompt = 1;
        mScreen->RequestCommand258();
        EXPECT_EQ(mScreen->GetDialogId(), cEditorSharedUI::kNamePanelDialog);
        EXPECT_EQ(gPanel.mArguments, (std::vector<int32_t>{7, 1}));
        EXPECT_TRUE(mHost.mCalls.empty()); // no leave yet
        gPanel.Close();
        // The panel is released once when it closes, cancelled or not.
        EXPECT_EQ(gPanel.mReleases, 1);
        if (cancelled)
        {
            EXPECT_TRUE(mHost.mCalls.empty());
            EXPECT_EQ(mScreen->GetPendingCommand(), 0u);
        }
        else
        {
            EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"leave 0 2"}));
            // The results 2 and 1 are the panel's, copied to the screen, which can still give them
            // after the panel is released.
            EXPECT_EQ(mScreen->GetPanelWindow(), 2);
            EXPECT_EQ(mScreen->GetPanelValue(), 1);
        }
    }
    // Leaving the first way at once also asks for the name.
    gPanel = FakeNamingPanel();
    mScreen->ExecuteCommand(258);
    EXPECT_EQ(gPanel.mArguments, (std::vector<int32_t>{7, 1}));
    mScreen->Shutdown(); // an open panel goes with the screen
    // The panel was never closed, so this one release comes from Shutdown.
    EXPECT_EQ(gPanel.mReleases, 1);
}

// A drop passes two checks, the key and whether loading is accepted, before command 256 starts.
// Whether loading is allowed does not stop it but chooses how the host loads: normally, or against
// the reference key.
TEST_F(EditorSharedUITest, ADroppedCreationIsCheckedThenLoadedOnceTheBoxIsAnswered)
{
    ASSERT_TRUE(Start());
    struct Case
    {
        bool mKeyPasses, mAllows, mAccepts;
        bool mTaken;             // the drop starts command 256
        const char* mAfterFirst; // what the first button of the box then loads
    };
    const Zo::ResourceKey key{0x51, 0, 0};
    // An animal creature is of the creature kind "crt" (0x2B978C46 = 731352134).
    const Case cases[] = {
        {false, true, true, false, nullptr},
        {true, true, false, false, nullptr},
        {true, true, true, true, "load 731352134 81"},
        {true, false, true, true, "load against reference 81"},
    };
    for (const Case& c : cases)
    {
        mHost.mIsCreation = true;
        mHost.mCreationType = ModelType::kAnimalCreature;
        mHost.mKeyPasses = c.mKeyPasses;
        mHost.mAllowsLoading = c.mAllows;
        mHost.mAcceptsLoading = c.mAccepts;
        mHost.mCalls.clear();
        mLayouts.mBoxes.clear();
        EXPECT_EQ(mScreen->OnCreationDropped(key), c.mTaken);
        if (!c.mTaken)
        {
            EXPECT_TRUE(mLayouts.mBoxes.empty());
            // A key that fails brings up the hint, while a host that accepts no loading refuses
            // the drop without a word.
            EXPECT_EQ(mHost.mCalls, c.mKeyPasses ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"comparison hint"});
            continue;
        }
        EXPECT_EQ(mScreen->GetPendingCommand(), 256u);
        EXPECT_EQ(mScreen->IsLoadAllowed(), c.mAllows);
        EXPECT_EQ(mLayouts.mBoxes, (std::vector<uint32_t>{0xB016B570u})); // not modified: confirm first
        // Nothing is loaded until this answer, and the list was cleared before the drop, so the
        // load is the only call expected.
        mLayouts.mpAnswer->OnMessageBoxAnswer(cEditorSharedUI::kButtonFirst);
        EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{c.mAfterFirst}));
    }
}

namespace {

// A row list in memory. Texts and data grow together, so a row number is valid in both, and at()
// throws on a row that does not exist.
class FakeRowList final : public IUIRowList
{
public:
    int32_t AddRow(const char16_t* text) override
    {
        mTexts.emplace_back(text);
        mData.push_back(0);
        return int32_t(mTexts.size()) - 1;
    }
    bool SetRowData(int32_t row, uint32_t data) override { return mData.at(size_t(row)) = data, true; }
    uint32_t GetRowData(int32_t row) override { return mData.at(size_t(row)); }
    int32_t GetRowCount() override { return int32_t(mTexts.size()); }
    int32_t GetSelectedRow() override { return mSelected; }
    // Selecting and scrolling are recorded apart, so a test can see that a row was also brought
    // into view.
    bool SelectRow(int32_t row) override { return mSelected = row, true; }
    bool ScrollToRow(int32_t row) override { return mScrolled.push_back(row), true; }
    std::vector<std::u16string> mTexts;
    std::vector<uint32_t> mData;
    int32_t mSelected = -1;
    std::vector<int32_t> mScrolled;
};

} // namespace

// The picker works in both directions: a picked row writes its type to the host, and
// SyncTypePicker selects the row of the host's type. The type travels as the row's data, not as
// its text.
TEST_F(EditorSharedUITest, TheTypePickerListsTheOfferedTypesAndWritesThePickedOne)
{
    FakeRowList list;
    mLayouts.mWindowsOf[kSharedLayout][cEditorSharedUI::kTypeList] = {0, 0, 100, 60};
    const WindowHook plain = mLayouts.mHook;
    mLayouts.mHook = [&](uint32_t id, FakeWindow& window) {
        plain(id, window);
        // Just the list window gets the row list interface. The hook has to be set before Start,
        // because Init fills the list.
        if (id == cEditorSharedUI::kTypeList)
            window.mInterfaces[kUIRowListInterface] = static_cast<IUIRowList*>(&list);
    };
    mHost.mTypes = 3;
    mHost.mTypeIds = {ModelType::kAnimalCreature, ModelType::kCell, ModelType::kUFO};
    ASSERT_TRUE(Start());
    EXPECT_EQ(Control(cEditorSharedUI::kTypePicker)->mFlags & 1u, 1u);
    EXPECT_EQ(list.mTexts, (std::vector<std::u16string>{u"AnimalCreature", u"Cell", u"UFO"}));
    EXPECT_EQ(list.mData, (std::vector<uint32_t>{ModelType::kAnimalCreature, ModelType::kCell, ModelType::kUFO}));
    // The host's current type is still 0 at this point, and the first row is the one selected.
    EXPECT_EQ(list.mSelected, 0);

    // Plays the user's pick: the list changes first, then the message says so, and the screen
    // reads the selected row and its data, kUFO, from the list.
    list.mSelected = 2;
    sUIMessage selection = Message(cEditorSharedUI::kListSelection);
    selection.mControl = cEditorSharedUI::kTypeList;
    EXPECT_TRUE(mScreen->HandleUIMessage(nullptr, selection));
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"type " + std::to_string(ModelType::kUFO)}));

    mHost.mModelType = ModelType::kCell;
    mScreen->SyncTypePicker();
    EXPECT_EQ(list.mSelected, 1);
    // The filling of the list did not scroll; this one entry comes from the sync.
    EXPECT_EQ(list.mScrolled, (std::vector<int32_t>{1}));
}

namespace {

int32_t gShareState = 0;
// Ignores the key and gives the value the test has set, so each share state can be tried with the
// same creation.
int32_t ShareStateOf(const uint32_t (&)[4])
{
    return gShareState;
}

} // namespace

TEST_F(EditorSharedUITest, TheSharingButtonIsUsableInStateThreeAndShownThereOnlyForASharedCreation)
{
    mNeighbours->mGetCreationShareState = &ShareStateOf;
    ASSERT_TRUE(Start());
    struct Case
    {
        int32_t mState, mShare;
        bool mEditing, mShow;
        uint32_t mFlags; // shown 1, enabled 2
    };
    // Being usable takes state 3 with editing on. Being shown takes the show request and, in state
    // 3, also share state 1: {3, 0} is usable but hidden, 2. Outside state 3 the share state has
    // no say, so {5, 0} is shown, 1.
    const Case cases[] = {
        {3, 1, true, true, 3}, {3, 0, true, true, 2},  {3, 2, true, true, 2}, {0, 1, true, true, 1},
        {0, 1, true, false, 0}, {3, 1, false, true, 1}, {5, 0, true, true, 1},
    };
    for (const Case& c : cases)
    {
        mHost.mState = c.mState;
        gShareState = c.mShare;
        // Editing is set first because the call after it works out both flags from the state as it
        // stands then.
        mScreen->SetEditingEnabled(c.mEditing, false);
        mScreen->SetShowTooltipButton(c.mShow);
        EXPECT_EQ(Control(cEditorSharedUI::kTooltipButton)->mFlags & 3u, c.mFlags)
            << c.mState << " " << c.mShare << " " << c.mEditing << " " << c.mShow;
    }
}

// The program's answer: the current key {1, 2, 3, 4} is model instance 1, type 2, group 3, whose
// metadata record is stored through the real factory.
TEST_F(EditorSharedUITest, TheSharingButtonFollowsTheStoredMetadataOfTheCurrentCreation)
{
    cMetadataStore store;
    mNeighbours->mGetCreationShareState = &GetCreationKeyShareState;
    ASSERT_TRUE(Start());
    mHost.mState = 3;
    mScreen->SetEditingEnabled(true, false);
    // Makes the show request anew on each reading. The button is not tied to the store, so a
    // change of the metadata is seen at the next such call.
    const auto flags = [&] {
        mScreen->SetShowTooltipButton(true);
        return Control(cEditorSharedUI::kTooltipButton)->mFlags & 3u; // shown 1, enabled 2
    };
    // Instance, type and group match the first three words of the host's key, which is how the
    // record is found for the current creation.
    const Zo::ResourceKey model{1, 2, 3};
    store.SetClientRunning(true);
    EXPECT_EQ(flags(), 2u); // no record yet
    ASSERT_TRUE(store.Store(model, kNoAssetId, true));
    EXPECT_EQ(flags(), 3u); // the player's own, not shared yet
    store.SetClientRunning(false);
    EXPECT_EQ(flags(), 2u); // no content-sharing client
    store.SetClientRunning(true);
    // Any asset id other than kNoAssetId marks the record as having a place on the server, which
    // takes the button away again.
    ASSERT_TRUE(store.Store(model, 0x0000000000C0FFEEull, true));
    EXPECT_EQ(flags(), 2u); // on the server already
    ASSERT_TRUE(store.Store(model, kNoAssetId, false));
    EXPECT_EQ(flags(), 2u); // someone else's
}

// A pointer-entered message counts when it names the main window: it runs the host's pending
// animation, and it also refreshes if 0x100 is set in the host's flag word. It returns false in
// each case tried here.
TEST_F(EditorSharedUITest, ThePointerBackOnTheMainWindowRunsThePendingAnimationAndMayRefresh)
{
    ASSERT_TRUE(Start());
    sUIMessage entered = Message(cEditorSharedUI::kMessagePointerEntered);
    entered.mValue = 1;
    entered.mpWindow = &mLayouts.mLayerWindow; // not the main window
    // The animation may already have run during Start, so the checks compare with this count
    // instead of with 0.
    const int before = mHost.mAnimationRuns;
    EXPECT_FALSE(mScreen->HandleUIMessage(nullptr, entered));
    EXPECT_EQ(mHost.mAnimationRuns, before);
    entered.mpWindow = &mLayouts.mMainWindow;
    EXPECT_FALSE(mScreen->HandleUIMessage(nullptr, entered));
    EXPECT_EQ(mHost.mAnimationRuns, before + 1);
    EXPECT_TRUE(mHost.mCalls.empty());
    mHost.mFlagWord = 0x100;
    EXPECT_FALSE(mScreen->HandleUIMessage(nullptr, entered));
    EXPECT_EQ(mHost.mAnimationRuns, before + 2);
    EXPECT_EQ(mHost.mCalls, (std::vector<std::string>{"refresh"}));
}
