// The UI root: its set-up and shutdown, the raw input it turns into framework messages, the
// input that reaches it and goes on to the modes, and the messages it answers.

#include "ui/windows/root/MainWin.h"
#include "ui/windows/root/StyleSheetFonts.h"
#include "ui/windows/root/TextInputFilter.h"
#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/NamedMessages.h"
#include "app/kernel/StringTableFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/shell/window/CanvasMessage.h"
#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/XInputLoader.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/shell/window/CanvasWindow.h"
#include "compat/xinput/XInputLayer.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextRun.h"
#include "text/unicode/BreakIterator.h"

#include "ui/windows/IUIDevTools.h"

#include <gtest/gtest.h>

namespace {

using namespace Zo::AxlWin;
using UIWindowsTesting::cRecordingInputHandler;

// A window that answers the control view.
class cControlWindow final : public Window
{
public:
    // The click tests add such a window as the target to be found by control id. Other interface
    // ids go on to Window.
    void* AsInterface(uint32_t id) override { return id == 0x8ED27E7A ? this : Window::AsInterface(id); }
};

// Each test gets a root of 640 x 480 that is created but not yet initialized, a message server
// installed as the global one, and a mode manager whose default handler records the calls that
// reach it. Options, databases and device managers are set before Start(), which brings the root
// up.
class MainWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server has to be in place before the root is initialized, because the root registers
        // its message handlers there.
        SetMessageManager(&mServer);
        mModes = new AppModeManager; // one reference, the test's
        mModes->SetDefaultInputHandler(&mDefault);
        mRoot = MainWin::Create();
        mRoot->AddRef();
        mRoot->SetScreenSize(640, 480);
    }
    void TearDown() override
    {
        // Tests that shut the root down themselves come through here again, so a second Shutdown()
        // has to do no harm. The mode manager goes after the root that was given it.
        mRoot->Shutdown();
        mRoot->Release();
        mModes->Release();
        SetMessageManager(nullptr);
        SetMovieManager(nullptr);
        // The scales are globals which some tests change; left alone they would carry over into
        // the next test.
        UIScaleX = UIScaleY = 1.0f;
    }
    void Start()
    {
        mRoot->Initialize();
        // The modes are joined on after the set-up. Without them the root has nowhere to pass
        // input on to.
        mRoot->SetModeManager(mModes);
    }
    void Send(uint32_t id, void* payload = nullptr)
    {
        // The message and its payload live on the caller's stack, so a handler has to take what it
        // needs before Send returns.
        CanvasMessage message(id, nullptr, payload);
        mServer.Send(id, &message);
    }

    Zo::AxlWin::Testing::VirtualTime mTime;
    Zo::Messaging::MessageServer mServer;
    AppModeManager* mModes = nullptr;
    // The name is put before each recorded call, as in "default.keyDown 65 0".
    cRecordingInputHandler mDefault{"default"};
    MainWin* mRoot = nullptr;
};

// The hide message comes while the UI is drawn, whose display lists still name the title
// screen's windows: the screen is hidden then and let go at the next update.
TEST_F(MainWinTest, TheTitleScreenGoesAtTheUpdateAfterItsHideMessage)
{
    // Option 1 asks for the title screen. It has to be set before the set-up, which creates the
    // screen.
    mRoot->SetOptions(1);
    Start();
    ASSERT_NE(mRoot->GetTitleScreen(), nullptr);
    Send(MainWin::kMsgHideTitleScreen);
    EXPECT_NE(mRoot->GetTitleScreen(), nullptr) << "still held while the frame is drawn";
    mRoot->Update(0);
    EXPECT_EQ(mRoot->GetTitleScreen(), nullptr);
    Send(MainWin::kMsgHideTitleScreen); // a second one finds nothing to hide
    mRoot->Update(0);
    EXPECT_EQ(mRoot->GetTitleScreen(), nullptr);
}

TEST_F(MainWinTest, SecondInitializeCreatesNothing)
{
    Start();
    WindowManager* manager = mRoot->GetUIWindowManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetMainWindow(), mRoot);
    EXPECT_EQ(::GetWindowManager(), manager);
    EXPECT_EQ(mRoot->GetControlID(), 0xFFFFFFF0u);
    ASSERT_NE(mRoot->GetSerializationService(), nullptr);
    EXPECT_NE(mRoot->GetSerializationService()->FindPlugin(0xAFC46457), nullptr);
    EXPECT_TRUE(mRoot->Initialize());
    EXPECT_EQ(mRoot->GetUIWindowManager(), manager);
    // Still one handler after two calls: a second registration would make the root answer each
    // such message twice.
    EXPECT_EQ(mServer.GetHandlerCount(0x1EE1001), 1u);
    EXPECT_EQ(FindNamedMessage(u"buttonclick"), 0x2703C9Bu);
    mRoot->Shutdown();
    EXPECT_EQ(::GetWindowManager(), nullptr);
    EXPECT_EQ(mServer.GetHandlerCount(0x1EE1001), 0u);
    // 0 is the answer for a name that is not registered, so the shutdown has taken the name back.
    EXPECT_EQ(FindNamedMessage(u"ButtonClick"), 0u);
}

TEST_F(MainWinTest, ZeroClientWidthGivesScaleZeroThenOne)
{
    // No main window: a client area of 0 x 0.
    mRoot->ComputeUIScale();
    EXPECT_EQ(UIScaleX, 0.0f);
    Start();
    // The set-up puts 1 in place of a scale of 0. Positions are multiplied by the scale, so a 0
    // would move all input to the origin.
    EXPECT_EQ(UIScaleX, 1.0f);
    EXPECT_EQ(UIScaleY, 1.0f);
    EXPECT_EQ(mRoot->GetArea(), (WinRect{0, 0, 640, 480}));
}

TEST_F(MainWinTest, RawMoveIsScaledIntoUIUnits)
{
    Start();
    // Set after Start(), which works out the scales itself and would overwrite these.
    UIScaleX = 0.5f;
    UIScaleY = 2.0f;
    CanvasInputEvent move;
    move.kind = CanvasInputEvent::kKindMouseMove;
    move.move = {100, 50, 0, 0, 0};
    Send(kCanvasMsgInput, &move);
    mRoot->Update(16);
    float at[2];
    mRoot->GetUIWindowManager()->GetMousePosition(at);
    // 100 * 0.5 = 50 across and 50 * 2 = 100 down.
    EXPECT_EQ(at[0], 50.0f);
    EXPECT_EQ(at[1], 100.0f);
    // The root took it and offered it to the modes in UI units.
    ASSERT_FALSE(mDefault.mCalls.empty());
    EXPECT_EQ(mDefault.mCalls.back(), "default.move 50 100 0");
}

TEST_F(MainWinTest, KeyRepeatAndModifiers)
{
    struct Case
    {
        uint16_t repeat;
        uint8_t modifiers;
        // A repeat count above 1 adds 0x40. Modifiers 0x01 and 0x02 keep their values, while 0x08
        // and 0x10 both become 0x04: three repeats with 0x08 give 0x40 + 0x04 = 0x44.
        uint32_t expected;
    } cases[] = {{1, 0, 0}, {2, 0, 0x40}, {1, 0x01 | 0x02, 0x03}, {1, 0x10, 0x04}, {3, 0x08, 0x44}};
    for (const Case& c : cases) {
        CanvasInputEvent key;
        key.kind = CanvasInputEvent::kKindKey;
        key.key = {65, c.modifiers, 1, c.repeat};
        WinMessage message;
        ASSERT_TRUE(MainWin::Translate(key, message));
        EXPECT_EQ(message.mType, kMsgKeyDown);
        EXPECT_EQ(message.GetUInt(1), 65u);
        EXPECT_EQ(message.GetUInt(2), c.expected) << int(c.repeat) << " " << int(c.modifiers);
    }
}

TEST_F(MainWinTest, ControllerButtonsBecomeKeysOfTheirDeviceIndexPlusTwo)
{
    struct Case
    {
        uint32_t index;
        float value;
        uint32_t type;
    } cases[] = {{0, 1.0f, kMsgKeyDown}, {3, 0.51f, kMsgKeyDown}, {1, 0.5f, kMsgKeyUp}, {2, 0.0f, kMsgKeyUp}};
    for (const Case& c : cases) {
        CanvasInputEvent button;
        button.device = CanvasInputEvent::kDeviceController;
        button.index = c.index;
        button.kind = CanvasInputEvent::kKindControllerButton;
        button.controller = {2015, c.value, 1};
        WinMessage message;
        ASSERT_TRUE(MainWin::Translate(button, message));
        EXPECT_EQ(message.mType, c.type) << c.value;
        // Slot 0 carries the device and slot 1 the button code; a controller's key has no modifier
        // bits in slot 2.
        EXPECT_EQ(message.GetUInt(0), c.index + 2);
        EXPECT_EQ(message.GetUInt(1), 2015u);
        EXPECT_EQ(message.GetUInt(2), 0u);
    }
    CanvasInputEvent axis; // sticks have no framework form
    axis.kind = 4;
    WinMessage message;
    // False means that no message was made, so the caller has nothing to dispatch.
    EXPECT_FALSE(MainWin::Translate(axis, message));
}

// A pad's button, read by the input devices from the controller layer, reaches the window
// that holds the focus of the pad's index (its port + 2), here the root, and from it the modes;
// nothing does after the root's shutdown.
TEST_F(MainWinTest, APadsButtonReachesTheModesThroughTheInputDevices)
{
    Zo::Time::cManualClock clock{10'000'000'000ull};
    Zo::Time::cScopedClock scoped{clock};
    XInputLayer::Reset();
    // The controller layer reads the same manual clock as the devices, so the times given to
    // Script() line up with the frames.
    XInputLayer::SetTickSource([] { return Zo::Time::GetTickCount(); });
    Zo::Input::UnloadXInput();
    ASSERT_TRUE(Zo::Input::LoadXInput());
    Zo::Input::InputSystem devices;
    devices.Init();
    CanvasWindow window;
    SetInputDeviceManager(&devices);
    SetMainWindow(&window);
    Start();
    // Port 1 + 2 = 3. Keys of a pad go to the window holding the focus of that index, not to the
    // one with the keyboard's.
    mRoot->GetUIWindowManager()->SetFocus(3, mRoot);
    // The devices are updated before the root, so a button read in a frame reaches the modes in
    // the same frame.
    auto frame = [&](uint32_t ms) {
        clock.AdvanceMilliseconds(ms);
        devices.Update();
        mRoot->Update(ms);
    };
    XInputLayer::SetConnected(1, true);
    // A new pad is not noticed at once: up to four frames of 250 ms give the devices one second to
    // find it.
    for (int i = 0; i < 4 && !devices.GetController(1).IsConnected(); ++i)
        frame(250);
    ASSERT_TRUE(devices.GetController(1).IsConnected());
    const uint32_t now = Zo::Time::GetTickCount();
    // Due at once, so the next frame, at now + 16, sees it. The release at now + 20 falls into the
    // frame at now + 32, and the last press at now + 40 into the step to now + 48.
    XInputLayer::Script(1, now, XINPUT_GAMEPAD{XINPUT_GAMEPAD_A, 0, 0, 20000, 0, 0, 0});
    mDefault.mCalls.clear();
    frame(16);
    // The stick's move is no key; the A button (2000 + 15) is.
    EXPECT_EQ(mDefault.mCalls, (std::vector<std::string>{"default.keyDown 2015 0"}));
    XInputLayer::Script(1, now + 20, XINPUT_GAMEPAD{});
    mDefault.mCalls.clear();
    frame(16);
    EXPECT_EQ(mDefault.mCalls, (std::vector<std::string>{"default.keyUp 2015 0"}));

    mRoot->Shutdown();
    // The devices still see this press, but the root has gone and nothing carries it to the modes.
    XInputLayer::Script(1, now + 40, XINPUT_GAMEPAD{XINPUT_GAMEPAD_A, 0, 0, 0, 0, 0, 0});
    mDefault.mCalls.clear();
    clock.AdvanceMilliseconds(16);
    devices.Update();
    EXPECT_TRUE(mDefault.mCalls.empty());
    // Both globals point at locals of this test and have to be cleared before those go out of
    // scope.
    SetMainWindow(nullptr);
    SetInputDeviceManager(nullptr);
    Zo::Input::UnloadXInput();
    XInputLayer::Reset();
}

TEST_F(MainWinTest, CaptureHeldUntilTheLastRelease)
{
    Start();
    // The handler answers that it took the press; the root then reports it as handled and holds
    // the capture.
    mDefault.mAnswer = true;
    WindowManager* manager = mRoot->GetUIWindowManager();
    EXPECT_TRUE(mRoot->OnMouseDown(10, 10, 1000, 0));
    EXPECT_TRUE(mRoot->OnMouseDown(10, 10, 1002, 0));
    EXPECT_EQ(manager->GetCapture(1), mRoot);
    mRoot->OnMouseUp(10, 10, 1000, 0);
    // Button 1002 is still down. Dropping the capture at the first release would lose the moves
    // and the release that belong to it.
    EXPECT_EQ(manager->GetCapture(1), mRoot);
    mRoot->OnMouseUp(10, 10, 1002, 0);
    EXPECT_EQ(manager->GetCapture(1), nullptr);
    // A code without a capture byte takes none.
    EXPECT_TRUE(mRoot->OnMouseDown(10, 10, 1007, 0));
    EXPECT_FALSE(mRoot->IsButtonCaptured(1007));
    EXPECT_EQ(manager->GetCapture(1), nullptr);
    mRoot->OnMouseUp(10, 10, 1007, 0);
}

TEST_F(MainWinTest, ButtonStatesFollowTheDecidedButtonCodes)
{
    Start();
    CanvasInputEvent press;
    press.kind = CanvasInputEvent::kKindMouseButton;
    press.button = {1001, 1, 5, 5, 0};
    Send(kCanvasMsgInput, &press);
    // Read before any Update(), so the state changes as the message arrives.
    EXPECT_TRUE(mRoot->IsButtonDown(1001));
    EXPECT_FALSE(mRoot->IsButtonDown(1002));
    // The same event object is used again before the update, so the root cannot have kept a
    // pointer to it.
    press.button = {1003, 1, 5, 5, 0};
    Send(kCanvasMsgInput, &press);
    mRoot->Update(16);
    // The middle button's held bit.
    ASSERT_FALSE(mDefault.mCalls.empty());
    EXPECT_EQ(mDefault.mCalls.back(), "default.mouseDown 1003 5 5 16");
}

TEST_F(MainWinTest, ScriptedButtonClick)
{
    Start();
    auto* control = NewAllocated<cControlWindow>("test", nullptr);
    control->SetControlID(16);
    control->SetCommandID(0x1234);
    mRoot->AddChild(control);
    struct Case
    {
        std::vector<std::string> arguments;
        int32_t reply;
    } cases[] = {{{"0x10"}, 0}, {{"16"}, 0}, {{"020"}, 0}, {{"17"}, 2}, {{"0x10", "1"}, 2}, {{}, 2}, {{"x"}, 2}};
    for (const Case& c : cases) {
        cNamedMessageCall call(c.arguments);
        // The id that the name "buttonclick" is registered for. The reply is read from the call
        // object straight after Send.
        mServer.Send(0x2703C9B, &call);
        EXPECT_EQ(call.GetReply(), c.reply) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

// Counts the messages of the ids it is registered for and keeps the last one's first two slots.
class cCounter final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        ++mCount;
        // Messages of other types are counted as well, but leave the slots at their last values.
        // The slots kept are 0 and 2.
        if (auto* basic = dynamic_cast<OV::MessageBasicRC*>(message)) {
            mParam0 = basic->GetUInt32(0);
            mParam2 = basic->GetUInt32(2);
        }
        // The counter merely watches. In the refresh test the root has to handle the same message
        // too, or it would not post the next one.
        return false;
    }
    int mCount = 0;
    uint32_t mParam0 = 0;
    uint32_t mParam2 = 0;
};

TEST_F(MainWinTest, ClickedCommandIsSentProgramWide)
{
    Start();
    auto* control = NewAllocated<cControlWindow>("test", nullptr);
    control->SetControlID(16);
    // The command id is itself the message id, which is why the counter listens for 0x1234.
    control->SetCommandID(0x1234);
    control->SetState(4);
    mRoot->AddChild(control);
    cCounter counter;
    mServer.AddHandler(static_cast<Zo::Messaging::IHandler*>(&counter), 0x1234);
    cNamedMessageCall call({"0x10"});
    mServer.Send(0x2703C9B, &call);
    EXPECT_EQ(call.GetReply(), 0);
    // The queue is run before the counter is read, so that a posted command has arrived by then.
    mServer.ProcessQueue();
    EXPECT_EQ(counter.mCount, 1);
    EXPECT_EQ(counter.mParam0, 16u);
    // Slot 0 names the control and slot 2 holds its state, the 4 set above.
    EXPECT_EQ(counter.mParam2, 4u);
    // The server outlives the counter, so the handler has to be taken off before this scope ends.
    mServer.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&counter), 0x1234, Zo::Messaging::kPriorityAny);
}

TEST_F(MainWinTest, MouseOverRefreshRequestsCollapseIntoOne)
{
    Start();
    cCounter counter;
    mServer.AddHandler(static_cast<Zo::Messaging::IHandler*>(&counter), MainWin::kMsgRefreshMouseOver);
    // The queue is not run between the requests, so the second and third find one still waiting
    // and post nothing.
    for (int i = 0; i < 3; ++i)
        mRoot->RefreshMouseOver(true);
    mServer.ProcessQueue();
    EXPECT_EQ(counter.mCount, 1);
    // Handled: the next request posts again.
    mRoot->RefreshMouseOver(true);
    mServer.ProcessQueue();
    EXPECT_EQ(counter.mCount, 2);
    mServer.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&counter), MainWin::kMsgRefreshMouseOver,
                          Zo::Messaging::kPriorityAny);
}

TEST_F(MainWinTest, GapOfFourteenSecondsIsActiveFifteenIdle)
{
    Start();
    const WinMessage tick = MakeMessage(kMsgUpdate, mRoot);
    // The first tick sets the time that later gaps are measured from, so the count is read after
    // it.
    mRoot->OnWindowMessage(tick);
    const uint64_t active = mRoot->GetActiveSeconds();
    mTime.mClock.AdvanceMilliseconds(14000);
    mRoot->OnWindowMessage(tick);
    // A gap shorter than 15 seconds is added whole to the active time. From 15 seconds on, the
    // whole gap goes to the idle time and the active time stays as it was.
    EXPECT_EQ(mRoot->GetActiveSeconds(), active + 14);
    mTime.mClock.AdvanceMilliseconds(15000);
    mRoot->OnWindowMessage(tick);
    EXPECT_EQ(mRoot->GetActiveSeconds(), active + 14);
    EXPECT_EQ(mRoot->GetIdleSeconds(), 15u);
}

TEST_F(MainWinTest, LockedInputIsHandledAndNotForwarded)
{
    Start();
    mRoot->SetInputLocked(true);
    // The default handler answers false unless told otherwise, so these true answers come from the
    // lock and not from the modes.
    EXPECT_TRUE(mRoot->OnKeyDown(65, 0));
    EXPECT_TRUE(mRoot->OnKeyUp(65, 0));
    EXPECT_TRUE(mRoot->OnMouseDown(1, 1, 1000, 0));
    EXPECT_TRUE(mRoot->OnMouseUp(1, 1, 1000, 0));
    EXPECT_TRUE(mRoot->OnMouseMove(1, 1, 0));
    EXPECT_TRUE(mRoot->OnMouseWheel(1, 1, 0, 120));
    EXPECT_TRUE(mDefault.mCalls.empty());
}

TEST_F(MainWinTest, KeysReachTheModesOnlyWhileActive)
{
    Start();
    cRecordingInputHandler stacked{"stacked"};
    std::vector<std::string> order;
    // Both handlers write to one list, which shows the order between them: the pushed one is asked
    // first, and the default one follows because the first did not take the key.
    stacked.mpShared = mDefault.mpShared = &order;
    mModes->PushInputHandler(&stacked);
    EXPECT_FALSE(mRoot->AcceptsKey(112, 0));
    EXPECT_TRUE(mRoot->AcceptsKey(65, 0));
    EXPECT_FALSE(mRoot->OnKeyDown(65, 0));
    EXPECT_EQ(order, (std::vector<std::string>{"stacked.keyDown 65 0", "default.keyDown 65 0"}));
    order.clear();
    Send(kCanvasMsgAppDeactivated);
    EXPECT_FALSE(mRoot->IsAppActive());
    EXPECT_FALSE(mRoot->OnKeyDown(65, 0));
    // Losing the focus is told to the default handler, and the key pressed while inactive leaves
    // no entry at all.
    EXPECT_EQ(order, (std::vector<std::string>{"default.focus 0"}));
    Send(kCanvasMsgAppActivated);
    mDefault.mAnswer = true;
    EXPECT_TRUE(mRoot->OnKeyDown(65, 0));
    // The handler is a local, so it has to leave the mode manager's stack before the test returns.
    mModes->RemoveInputHandler(&stacked);
}

TEST_F(MainWinTest, CtrlAltVStartsAndStopsMovieCapture)
{
    Start();
    UIWindowsTesting::cRecordingMovieManager movies;
    SetMovieManager(static_cast<IMovieManager*>(&movies));
    // 0x56 is V, and both modifier bits have to be set. The key counts as handled, although the
    // modes would have answered false.
    EXPECT_TRUE(mRoot->OnKeyDown(0x56, 2 | 4));
    EXPECT_TRUE(movies.mRecording);
    EXPECT_EQ(movies.mName, u"Movie");
    // Half the screen's 640 x 480.
    EXPECT_EQ(movies.mSettings.mWidth, 320);
    EXPECT_EQ(movies.mSettings.mHeight, 240);
    // Set together with the stock name "Movie", so that the name gets a date suffix; a name from
    // the movie record UI leaves it at 0.
    EXPECT_EQ(movies.mSettings.mFlags[3], 1);
    EXPECT_TRUE(mRoot->OnKeyDown(0x56, 2 | 4));
    EXPECT_FALSE(movies.mRecording);
    // The settings have to reach the manager before the capture starts; the second press stops it
    // without configuring again.
    EXPECT_EQ(movies.mLog, (std::vector<std::string>{"configure", "start", "stop"}));
    // Ctrl+V alone is no capture key.
    EXPECT_FALSE(mRoot->OnKeyDown(0x56, 2));
}

// The installed developer tools: each call in the order it came.
class cRecordingDevTools final : public IUIDevTools
{
public:
    void StartPropertyEditor() override { mCalls.push_back("start editor"); }
    void StartDebugConsole() override { mCalls.push_back("start console"); }
    void StartMovieRecordUI() override { mCalls.push_back("start overlay"); }
    void StopPropertyEditor() override { mCalls.push_back("stop editor"); }
    void StopDebugConsole() override { mCalls.push_back("stop console"); }
    void StopMovieRecordUI() override { mCalls.push_back("stop overlay"); }
    bool NameMovie(std::u16string& name) override
    {
        mCalls.push_back("name");
        // Returning true makes this name replace the stock one.
        name = u"Named 2011";
        return true;
    }
    std::vector<std::string> mCalls;
};

TEST_F(MainWinTest, TheSetUpStartsTheDeveloperToolsAndTheShutdownStopsThem)
{
    struct Case
    {
        uint32_t mOptions;
        std::vector<std::string> mCalls;
    } cases[] = {
        {2, {"start editor", "start console", "start overlay", "stop editor", "stop console", "stop overlay"}},
        {0, {"start editor", "start console", "stop editor", "stop console"}},
    };
    for (const Case& c : cases) {
        cRecordingDevTools tools;
        IUIDevTools* before = SetUIDevTools(&tools);
        // A root of its own for each case; the fixture's root stays uninitialized, so the calls
        // recorded come from this one.
        MainWin* root = MainWin::Create();
        root->AddRef();
        root->SetScreenSize(640, 480);
        root->SetOptions(c.mOptions);
        root->Initialize();
        root->Shutdown();
        root->Release();
        // The tools are a local, so the old ones go back after the root's shutdown has made its
        // last calls.
        SetUIDevTools(before);
        EXPECT_EQ(tools.mCalls, c.mCalls) << c.mOptions;
    }
}

TEST_F(MainWinTest, TheMovieRecordUINamesACaptureWithoutTheDateSuffix)
{
    cRecordingDevTools tools;
    IUIDevTools* before = SetUIDevTools(&tools);
    mRoot->SetOptions(2);
    Start();
    UIWindowsTesting::cRecordingMovieManager movies;
    SetMovieManager(static_cast<IMovieManager*>(&movies));
    EXPECT_TRUE(mRoot->OnKeyDown(0x56, 2 | 4));
    EXPECT_EQ(movies.mName, u"Named 2011");
    EXPECT_EQ(movies.mSettings.mFlags[3], 0);
    // Shut down while the tools are still installed and alive, as the shutdown calls their stop
    // methods.
    mRoot->Shutdown();
    SetUIDevTools(before);
}

TEST_F(MainWinTest, ShutdownSavesTheActiveSeconds)
{
    UIWindowsTesting::cMemoryDatabase cache;
    RegisterAppDatabase(kAppDatabaseCache, &cache, nullptr);
    Start();
    const WinMessage tick = MakeMessage(kMsgUpdate, mRoot);
    mRoot->OnWindowMessage(tick);
    for (int i = 0; i < 3; ++i) {
        // Three gaps of 10 seconds, each short enough to count as active, make 30.
        mTime.mClock.AdvanceMilliseconds(10000);
        mRoot->OnWindowMessage(tick);
    }
    EXPECT_TRUE(mRoot->Shutdown());
    EXPECT_TRUE(mRoot->WasActiveTimeSaved());
    const std::vector<uint8_t>* bytes = cache.Find({1, 0x02C23DF7, 0x02C23DF7});
    ASSERT_NE(bytes, nullptr);
    // The seconds are stored as 64 bits with the lowest byte first, so 30 stands in the first of
    // eight bytes.
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{30, 0, 0, 0, 0, 0, 0, 0}));
    // The database is a local and has to be unregistered before it goes out of scope.
    RegisterAppDatabase(kAppDatabaseCache, nullptr, nullptr);
}

TEST_F(MainWinTest, SetUpLoadsTheUIStyleSheetIntoTheTextStyleManager)
{
    // The "UITextStyles" sheet (FNV-1 of "uitextstyles" 0x0319C890, worked out apart).
    UIWindowsTesting::cMemoryDatabase database;
    const std::string sheet = "RootSheet(0x0E110001) { font-size: 33; }";
    database.Add({0x0319C890, 0x0248F226, 0x0248E873}, {sheet.begin(), sheet.end()});
    auto* resources = new ResourceManager;
    resources->RegisterDatabase(true, &database, 100);
    ResourceManager* before = GetResourceManager();
    // The set-up reads the sheet through the global resource manager, so the one holding the sheet
    // has to be installed before Start().
    SetResourceManager(resources);
    Start();
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    const ZoText::TextStyle* style = styles->GetStyle(0x0E110001, nullptr);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->mSize, 33.0f);
    // The style manager is shared and outlives this test; a style left in it would be seen by
    // later ones.
    styles->RemoveStyle(0x0E110001);
    // The root goes down while the test's resource manager is still the global one, and the old
    // one is put back after that.
    mRoot->Shutdown();
    SetResourceManager(before);
    resources->RegisterDatabase(false, &database, 100);
    resources->Release();
}

TEST_F(MainWinTest, TheSetUpFillsTheNoBreakWordsFromTheLocalesDictionary)
{
    // "ภาษาไทยเป็น" breaks first after "ภาษา" (4); with "ภาษาไ" a word of the dictionary
    // (string table "dnt_no_word_break_dictionary", FNV-1 0x862824BB worked out apart), the
    // first opportunity is after those five characters.
    const std::u16string thai = u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E1B\u0E47\u0E19";
    // Builds a new iterator for each call, so that it works with the words known at that moment. A
    // break at position 4 itself counts as the next one from 4.
    const auto firstBreak = [&] {
        const ZoText::TextRun run{thai.data(), uint32_t(thai.size())};
        ZoText::BreakIterator breaks;
        breaks.Init(&run, 1);
        return breaks.NextLineBreak(4);
    };
    UIWindowsTesting::cMemoryDatabase database;
    // One line of a string table: an id, then the word in UTF-8, five characters of three bytes
    // each.
    const std::string table = "0x00000000 \xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\n";
    database.Add({0x862824BB, 0x02FAC0B6, 0x02FABF01}, {table.begin(), table.end()});
    auto* resources = new ResourceManager;
    auto* factory = new cStringTableFactory;
    factory->AddRef();
    // The factory turns the stored bytes into a string table; the database alone delivers raw
    // data.
    resources->RegisterFactory(true, factory, 0);
    resources->RegisterDatabase(true, &database, 100);
    ResourceManager* before = GetResourceManager();
    SetResourceManager(resources);
    // Taken before the set-up, to show that the later 5 comes from the dictionary and not from the
    // iterator's own rules.
    EXPECT_EQ(firstBreak(), 4u);
    Start();
    EXPECT_EQ(firstBreak(), 5u);
    mRoot->Shutdown();
    // The words are shared by all iterators, so the shutdown has to take them out again.
    EXPECT_EQ(firstBreak(), 4u);
    SetResourceManager(before);
    resources->RegisterDatabase(false, &database, 100);
    resources->RegisterFactory(false, factory, 0);
    factory->Release();
    resources->Release();
}

TEST_F(MainWinTest, LocalizedTextUnmarkedWithoutTheSwitch)
{
    Start();
    EXPECT_FALSE(mRoot->IsLocalizedTextMarked());
}

TEST(TextInputFilter, ChineseLocaleReplacesIdeographs)
{
    struct Case
    {
        // The pairs sit on the edges of the replaced ranges: 0x4E00 and 0x9FBF become a question
        // mark, while 0x4DC0 and 0x9FC0 stay. The same holds for 0xFE4F against 0xFE50.
        char16_t in;
        char16_t chinese;
    } cases[] = {{0x4E00, u'?'}, {0x4DC0, 0x4DC0}, {0x9FC0, 0x9FC0}, {0x9FBF, u'?'}, {0x2F00, u'?'},
                 {0x2FE5, 0x2FE5}, {0x3041, u'?'}, {u'a', u'a'}, {0xFE4F, u'?'}, {0xFE50, 0xFE50}};
    for (const Case& c : cases) {
        SetCjkFilterForLocale(u"zh-CN");
        char16_t ch = c.in;
        // True in both cases: a filtered character is replaced in place and not dropped, so the
        // text keeps its length.
        EXPECT_TRUE(FilterTextInputChar(ch));
        EXPECT_EQ(ch, c.chinese) << std::hex << int(c.in);
        SetCjkFilterForLocale(u"en-us");
        // The first pass may have changed the character, so it is set again for the other locale.
        ch = c.in;
        EXPECT_TRUE(FilterTextInputChar(ch));
        EXPECT_EQ(ch, c.in);
    }
    // The locale choice is global and is cleared for the tests that follow.
    SetCjkFilterForLocale(nullptr);
}

TEST(StyleSheetFonts, ValueWithoutExtensionNamesTheWholeValue)
{
    // FNV-1 of "palatino", worked out apart.
    const Zo::ResourceKey plain = StyleSheetFonts::FontKey(u"Palatino", StyleSheetFonts::kFontType);
    EXPECT_EQ(plain.mInstance, 0x737D1C09u);
    EXPECT_EQ(plain.mType, 0x027C5CEFu);
    EXPECT_EQ(plain.mGroup, 0x0248E873u);
    // The extension and the letter case do not enter the hash, so both spellings lead to the same
    // font resource.
    EXPECT_EQ(StyleSheetFonts::FontKey(u"Palatino.ttf", StyleSheetFonts::kFontType).mInstance, 0x737D1C09u);
    EXPECT_FALSE(StyleSheetFonts::OnStyleSheetFont(1, u"font", u"Palatino", false));
    EXPECT_FALSE(StyleSheetFonts::OnStyleSheetFont(2, u"color", u"Palatino", false));
}

} // namespace

namespace {

TEST_F(MainWinTest, FarPositionsReachTheModesHeldInRange)
{
    Start();
    mDefault.mAnswer = true;
    // The root holds the capture, so a move far outside the screen still reaches it.
    CanvasInputEvent press;
    press.kind = CanvasInputEvent::kKindMouseButton;
    press.button = {1000, 1, 10, 10, 0};
    Send(kCanvasMsgInput, &press);
    mRoot->Update(16);
    ASSERT_EQ(mRoot->GetUIWindowManager()->GetCapture(1), mRoot);
    // Changed after the press, so that button's position was still scaled by 1.
    UIScaleX = 4.0f;
    CanvasInputEvent move;
    move.kind = CanvasInputEvent::kKindMouseMove;
    // Across, INT32_MAX * 4 is past the range of an int32 and has to be held at 2147483647, since
    // converting such a float to an int is undefined. Down, the scale is 1 and INT32_MIN just
    // fits.
    move.move = {INT32_MAX, INT32_MIN, 0, 0, 0};
    Send(kCanvasMsgInput, &move);
    mRoot->Update(16);
    ASSERT_FALSE(mDefault.mCalls.empty());
    // The move itself carries no flags; the 8 is the held bit of button 1000.
    EXPECT_EQ(mDefault.mCalls.back(), "default.move 2147483647 -2147483648 8");
}

} // namespace

namespace {

// The title screen on a 638 x 458 screen: the 1024 x 768 picture scales by 458 / 768 (the
// tighter of the two ratios) to 610.67 x 458 and is centred at x = floor(13.67); its windows
// scale with it, so that the play button and the badge lie on the picture, on screen; the
// whole subtree is on UI layer 1.
TEST(MainWinTitleScreen, ThePictureAndItsWindowsAreLaidOutForTheScreenOnLayer1)
{
    using Zo::AxlWin::Window;
    Window* screen = Window::Create(nullptr);
    Window* picture = Window::Create(nullptr);
    Window* play = Window::Create(nullptr);
    Window* badge = Window::Create(nullptr);
    Window* badgeText = Window::Create(nullptr);
    // The test holds a reference to each window, so they outlive their removal from the tree
    // below.
    for (Window* w : {screen, picture, play, badge, badgeText})
        w->AddRef();
    // The id is how the layout finds the picture among the screen's children.
    picture->SetControlID(MainWin::kTitleScreenPicture);
    picture->SetArea({0, 0, 1024, 768});
    play->SetArea({412, 600, 612, 650});
    badge->SetArea({824, 40, 984, 100});
    badgeText->SetArea({0, 0, 160, 60});
    ASSERT_TRUE(screen->AddChild(picture));
    ASSERT_TRUE(picture->AddChild(play));
    ASSERT_TRUE(picture->AddChild(badge));
    ASSERT_TRUE(badge->AddChild(badgeText));

    MainWin::LayOutTitleScreen(screen, {0, 0, 638, 458});

    struct
    {
        Window* mWindow;
        Zo::AxlWin::WinRect mArea;
    } const kExpected[] = {
        {screen, {0, 0, 638, 458}},
        {picture, {13, 0, 623.667f, 458}},
        {play, {245.698f, 357.812f, 364.969f, 387.630f}},
        {badge, {491.396f, 23.854f, 586.812f, 59.635f}},
        {badgeText, {0, 0, 95.417f, 35.781f}},
    };
    for (const auto& e : kExpected) {
        const Zo::AxlWin::WinRect& a = e.mWindow->GetArea();
        // The expected values are rounded to three decimals, so they are compared with a
        // tolerance.
        EXPECT_NEAR(a.mLeft, e.mArea.mLeft, 0.01f);
        EXPECT_NEAR(a.mTop, e.mArea.mTop, 0.01f);
        EXPECT_NEAR(a.mRight, e.mArea.mRight, 0.01f);
        EXPECT_NEAR(a.mBottom, e.mArea.mBottom, 0.01f);
        // Checked on the screen window as well as on its descendants, since a window left on
        // another layer would not be drawn together with the rest.
        EXPECT_EQ(OV::UI::OwnUIMaterial(e.mWindow)->GetLayer(), 1);
    }
    // Taken apart from the innermost window outwards, so that no window is released while it still
    // has a parent or children.
    badge->RemoveChild(badgeText);
    picture->RemoveChild(badge);
    picture->RemoveChild(play);
    screen->RemoveChild(picture);
    for (Window* w : {screen, picture, play, badge, badgeText})
        w->Release();
}

} // namespace
