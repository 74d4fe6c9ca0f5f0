// The Loading and Trundle application modes under the real mode manager: the switch after
// start-up and the bootstrap reply, the framework clocks on every switch, the input dispatch
// to the three consumers, and the order of the game mode's frame.

#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraInput.h"
#include "app/script/modes/ICameraManager.h"
#include "app/shell/AppFramework.h"
#include "app/kernel/AppLog.h"
#include "app/shell/AppMessages.h"
#include "app/shell/LoadingMode.h"
#include "app/shell/ModeInputBridge.h"
#include "app/shell/TrundleMode.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/window/CanvasMessage.h"
#include "client/input/ITriggerSets.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "gameplay/SimClock.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A mode of the editor kind: nothing but the life-cycle.
class cPlainMode final : public IAppMode
{
public:
    // The optional flag outlives the mode and is set by its destructor, which lets a test see that
    // the last reference was dropped.
    explicit cPlainMode(bool* deleted = nullptr) : mpDeleted(deleted) {}
    ~cPlainMode() override
    {
        if (mpDeleted)
            *mpDeleted = true;
    }
    // The count starts at 0, so a new mode belongs to nobody until its first AddRef, and the
    // matching last Release deletes it.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        // The count is copied to a local because the member is gone once the object has deleted
        // itself.
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    bool Initialize() override { return true; }
    bool PostInitialize(AppModeManager*) override { return true; }
    bool Shutdown() override { return true; }
    bool Enter() override { return true; }
    void Exit() override {}

private:
    bool* mpDeleted;
    int32_t mRefCount = 0;
};

constexpr uint32_t kEditorModeId = 0xED170000;

// A framework whose frame reaches the given mode manager.
class cModeFramework final : public cAppFramework
{
public:
    void UseModes(AppModeManager* modes) { mModeManager = modes; }
    // The manager belongs to the fixture, which shuts it down and releases it in TearDown.
    // Clearing the pointer here means the base destructor, which runs next, finds none.
    ~cModeFramework() override { mModeManager = nullptr; }
};

// Writes messages into the same log as the fakes, so a test can check where a message falls among
// their calls.
class cMessageRecorder final : public Zo::Messaging::IHandler
{
public:
    explicit cMessageRecorder(cCallLog& log) : mLog(log) {}
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        // The text needs 17 bytes at most: the word and its space, eight hex digits and the
        // terminator.
        char text[32];
        std::snprintf(text, sizeof text, "message %08x", id);
        mLog.Add(text);
        // Reports the message as not handled, so that recording it does not claim it.
        return false;
    }

private:
    cCallLog& mLog;
};

// Runs the modes against a private message server and fake neighbours. A test first arranges its
// neighbours, then calls StartModes, and drives frames by hand.
class AppModesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The note of a bootstrap reply is static and would outlive a test; left set, it would let
        // the next test's Loading mode go on without a reply.
        cLoadingMode::ForgetBootstrapReply();
        mServer.Init();
        // The modes reach the server through the global pointer, so the fixture's own is put there
        // and the previous one kept for TearDown.
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        AppLogCapture(true);
    }
    void TearDown() override
    {
        // Null when a test never started the modes, or shut them down itself and cleared the
        // pointer. The modes go first, while the server and the fakes they use still exist.
        if (mModes)
        {
            mModes->Shutdown();
            mModes->Release();
        }
        AppLogCapture(false);
        Zo::Messaging::SetMessageServer(mPrevious);
        cLoadingMode::ForgetBootstrapReply();
    }
    // Not part of SetUp, because several tests must change the neighbours, the camera factory or
    // the reply note before the modes are created.
    void StartModes()
    {
        mModes = new AppModeManager();
        mModes->Init();
        // Registration order fixes the indices: Loading comes first, and so it is the mode that
        // index 0 selects at the end.
        RegisterLoadingMode(mModes);
        RegisterTrundleMode(mModes);
        mModes->AddMode(new cPlainMode(), kEditorModeId, "Editor");
        mModes->InitializeModes();
        mModes->PostInitializeModes();
        mModes->SetModeByIndex(0);
    }
    IGameAppMode* Current() { return dynamic_cast<IGameAppMode*>(mModes->GetCurrentMode()); }
    void Frame(float realSeconds = 0.016f)
    {
        if (IGameAppMode* mode = Current())
            mode->Update(realSeconds, realSeconds);
    }
    cTrundleMode* Trundle() { return dynamic_cast<cTrundleMode*>(mModes->GetModeById(kTrundleModeId)); }

    // Declared first and therefore destroyed last, after the message server.
    cFakeNeighbours mFakes;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    AppModeManager* mModes = nullptr;
};

} // namespace

TEST_F(AppModesTest, BootstrapReplyBeforeStartupDoneSwitchesAfterBoth)
{
    StartModes();
    ASSERT_EQ(mModes->GetCurrentModeId(), kLoadingModeId);
    // The reply alone is not enough: two frames later the Loading mode is still waiting for
    // start-up to finish.
    mServer.Send(kMsgLauncherInfo, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(mModes->GetCurrentModeId(), kLoadingModeId);
    mServer.Send(kMsgAppInitDone, nullptr);
    Frame();
    auto* loading = dynamic_cast<cLoadingMode*>(Current());
    ASSERT_NE(loading, nullptr);
    // The switch takes two frames once both conditions hold: the first makes the mode ready, the
    // second asks for the game mode.
    EXPECT_EQ(loading->GetState(), cLoadingMode::kReady);
    Frame();
    EXPECT_EQ(mModes->GetCurrentModeId(), kTrundleModeId);
    EXPECT_EQ(mFakes.mLog.Count("module.start"), 1u);
}

TEST_F(AppModesTest, AReplyReceivedBeforeTheModeExistedCounts)
{
    // Noted before StartModes, so no mode exists yet to hear it, and no launcher message follows.
    // The static note must be enough.
    cLoadingMode::NoteBootstrapReply();
    StartModes();
    mServer.Send(kMsgAppInitDone, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(mModes->GetCurrentModeId(), kTrundleModeId);
}

TEST_F(AppModesTest, NoReplyWithinTheWaitGoesOnWithALogLine)
{
    StartModes();
    mServer.Send(kMsgAppInitDone, nullptr);
    // The wait adds up the frame times: 10 + 10 + 9.9 is 29.9 s, still inside the 30 s. The 0.2 s
    // frame passes the limit and the frame after it switches.
    Frame(10.0f);
    Frame(10.0f);
    Frame(9.9f);
    EXPECT_EQ(mModes->GetCurrentModeId(), kLoadingModeId);
    Frame(0.2f);
    Frame();
    EXPECT_EQ(mModes->GetCurrentModeId(), kTrundleModeId);
    size_t lines = 0;
    // The comparison adds 1 for a matching line and 0 otherwise; one match in total shows that the
    // message is not repeated on later frames.
    for (const std::string& line : AppLogLines())
        lines += line.find("no bootstrap reply after 30 s") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(AppModesTest, WithoutWebServicesOnlyStartupIsAwaited)
{
    // With no web services there is nobody to send a bootstrap reply. None is sent here, and the
    // few short frames come nowhere near the 30 s limit, so start-up alone must cause the switch.
    gNeighbourServices.mWebServices = nullptr;
    StartModes();
    Frame();
    Frame();
    EXPECT_EQ(mModes->GetCurrentModeId(), kLoadingModeId);
    mServer.Send(kMsgAppInitDone, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(mModes->GetCurrentModeId(), kTrundleModeId);
}

TEST_F(AppModesTest, TheFrameworkDrivesTheModeAndRestartsItsClocksOnEverySwitch)
{
    StartModes();
    cModeFramework framework;
    framework.UseModes(mModes);
    // The framework restarts its clocks from this message, so it has to be subscribed before the
    // first switch.
    mServer.AddHandlerFunction(&cAppFramework::OnModeChanging, &framework, kMsgAppModeChanging, false, 0);
    mServer.Send(kMsgAppInitDone, nullptr);
    cLoadingMode::NoteBootstrapReply();
    mServer.Send(kMsgLauncherInfo, nullptr);
    // This frame makes the Loading mode ready and lets the clock run, which shows that the zero
    // after the next frame is a restart and not a clock that never moved.
    framework.Update(20);
    EXPECT_GT(framework.GetRealClock(), 0.0f);
    EXPECT_EQ(mModes->GetCurrentModeId(), kLoadingModeId);
    framework.Update(20); // the Loading mode asks for the game mode
    EXPECT_EQ(mModes->GetCurrentModeId(), kTrundleModeId);
    // Read after the whole frame that switched: the 20 ms of that frame must not be left on the
    // new mode's clocks.
    EXPECT_EQ(framework.GetGameClock(), 0.0f);
    EXPECT_EQ(framework.GetRealClock(), 0.0f);

    // Both clocks are set to non-zero values before each switch, as a restart could not be seen
    // otherwise.
    framework.SetClocks(5.0f, 6.0f);
    ASSERT_TRUE(mModes->SetModeById(kEditorModeId));
    EXPECT_EQ(framework.GetRealClock(), 0.0f);
    framework.SetClocks(5.0f, 6.0f);
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));
    EXPECT_EQ(framework.GetGameClock(), 0.0f);
    EXPECT_EQ(framework.GetRealClock(), 0.0f);
    // The game mode was left once, for the editor. Entering it a second time must not add another
    // line.
    EXPECT_EQ(mFakes.mLog.Count("graphics.deactivate"), 1u);
    // The server holds a pointer to the local framework, so the handler goes before the framework
    // does.
    mServer.RemoveHandler(&cAppFramework::OnModeChanging, kMsgAppModeChanging, Zo::Messaging::kPriorityAny);
}

// The handlers are called on the game mode directly, without making it current. Script UI, Flash
// UI and trigger sets are asked in that order, and a letter stops at the first that takes it.
// Enter and Backspace go on to the Flash UI even when the script UI has taken them.
TEST_F(AppModesTest, InputGoesToTheConsumersInOrder)
{
    StartModes();
    cTrundleMode* trundle = Trundle();
    ASSERT_NE(trundle, nullptr);
    struct Case
    {
        const char* name;
        bool keyDown;
        uint32_t key;
        bool scriptTakes, flashTakes;
        bool handled;
        // The lines expected after the two client lines that start every case.
        std::vector<std::string> consumers;
    };
    const Case cases[] = {
        {"enter taken by the script UI", true, 13, true, false, true, {"scriptui.keydown 13", "flash.keydown 13"}},
        {"backspace up taken by the script UI", false, 8, true, false, true, {"scriptui.keyup 8", "flash.keyup 8"}},
        {"a letter taken by the script UI", true, 65, true, false, true, {"scriptui.keydown 65"}},
        {"a letter taken by the Flash UI", true, 65, false, true, true, {"scriptui.keydown 65", "flash.keydown 65"}},
        {"a letter nobody takes", true, 65, false, false, false,
         {"scriptui.keydown 65", "flash.keydown 65", "triggers.keydown 65"}},
    };
    for (const Case& c : cases)
    {
        // The fakes are shared by the cases, so the log and the handled keys of the last one are
        // cleared, and the Flash answer is set anew.
        mFakes.mLog.Clear();
        mFakes.mScriptUI.mHandledKeys.clear();
        if (c.scriptTakes)
            mFakes.mScriptUI.mHandledKeys.insert(c.key);
        mFakes.mUI.Flash().mHandles = c.flashTakes;
        const bool handled = c.keyDown ? trundle->OnKeyDown(c.key, 0) : trundle->OnKeyUp(c.key, 0);
        EXPECT_EQ(handled, c.handled) << c.name;
        // Activity is reported before any consumer is asked, whether or not one takes the key.
        std::vector<std::string> expected = {"client.activity", "client.idle"};
        expected.insert(expected.end(), c.consumers.begin(), c.consumers.end());
        EXPECT_EQ(mFakes.mLog.Lines(), expected) << c.name;
    }
}

TEST_F(AppModesTest, NotifyReachesAllAndMouseDownIsAnnounced)
{
    StartModes();
    cTrundleMode* trundle = Trundle();
    cMessageRecorder recorder(mFakes.mLog);
    mServer.AddHandler(&recorder, kMsgMouseButtonDown);
    // The fake uses one set for all kinds of input: 4 is the notification below and 1 the mouse
    // button.
    mFakes.mScriptUI.mHandledKeys = {4, 1};
    mFakes.mLog.Clear();
    trundle->OnInputNotify(4);
    // The script UI takes 4, yet the Flash UI and the trigger sets still see it: unlike a key
    // press, a notification is not stopped by a taker.
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"client.activity", "client.idle", "scriptui.notify 4",
                                                              "flash.notify 4", "triggers.notify 4"}));
    mFakes.mLog.Clear();
    EXPECT_TRUE(trundle->OnMouseDown(1, 10, 20, 0));
    // The announcement comes before the script UI is asked, so listeners hear of a press that a
    // consumer then takes. With button 1 taken, the later consumers are not asked.
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"client.activity", "client.idle", "message 35b7fc74",
                                                              "scriptui.mousedown 1"}));
    // The recorder is a local, so the server must let go of it before the test returns.
    mServer.RemoveHandler(&recorder, kMsgMouseButtonDown, Zo::Messaging::kPriorityAny);
}

namespace {

// A camera manager that records the window input it is handed; it takes the right button.
class cInputCameras final : public ICameraManager, public ICameraInput
{
public:
    explicit cInputCameras(cCallLog& log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    bool Initialize(const char*) override { return true; }
    bool Shutdown() override { return true; }
    void SetViewer(IViewer*) override {}
    bool SelectCameraByHash(uint32_t) override { return false; }

    bool OnCameraKeyDown(uint32_t key, uint32_t modifiers) override { return Add("keydown", key, modifiers); }
    bool OnCameraKeyUp(uint32_t key, uint32_t modifiers) override { return Add("keyup", key, modifiers); }
    bool OnCameraMouseDown(uint32_t button, float, float, uint32_t state) override
    {
        Add("mousedown", button, state);
        // Claiming this one button gives the test both outcomes of a mouse press.
        return button == 1002;
    }
    bool OnCameraMouseUp(uint32_t button, float, float, uint32_t state) override
    {
        return Add("mouseup", button, state);
    }
    bool OnCameraMouseMove(float x, float, uint32_t state) override { return Add("mousemove", uint32_t(x), state); }
    bool OnCameraMouseWheel(int32_t delta, float, float, uint32_t state) override
    {
        // The cast wraps a negative delta: -120 is logged as 4294967296 - 120 = 4294967176.
        return Add("wheel", uint32_t(delta), state);
    }

private:
    // Private, so that the object can end only through Release.
    ~cInputCameras() override = default;
    // Returns false so that the callers can log and report the input as not taken in one
    // statement.
    bool Add(const char* what, uint32_t code, uint32_t state)
    {
        mLog.Add(std::string("camera.") + what + " " + std::to_string(code) + " " + std::to_string(state));
        return false;
    }

    cCallLog& mLog;
    int32_t mRefCount = 0;
};

// The factory takes no arguments, so the log reaches it through this pointer, which must be set
// before the cameras are made.
cCallLog* gInputCamerasLog = nullptr;
ICameraManager* MakeInputCameras()
{
    return new cInputCameras(*gInputCamerasLog);
}

} // namespace

TEST_F(AppModesTest, InputNoConsumerTakesGoesToTheCurrentCamera)
{
    gInputCamerasLog = &mFakes.mLog;
    // The factory is needed only while StartModes creates the modes; the previous one goes back at
    // once so that later tests do not get this camera.
    const CameraManagerFactory previous = GetCameraManagerFactory();
    SetCameraManagerFactory(&MakeInputCameras);
    StartModes();
    SetCameraManagerFactory(previous);
    cTrundleMode* trundle = Trundle();
    ASSERT_NE(trundle, nullptr);
    mFakes.mScriptUI.mHandledKeys = {65};
    // Keeps the lines that begin with the camera prefix; the other consumers write to the same log
    // and are covered by another test.
    const auto cameraLines = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : mFakes.mLog.Lines())
            if (line.rfind("camera.", 0) == 0)
                lines.push_back(line);
        return lines;
    };
    mFakes.mLog.Clear();
    // The script UI takes this key, so no camera line for 65 appears in the expected list.
    EXPECT_TRUE(trundle->OnKeyDown(65, 0)) << "taken by the script UI";
    EXPECT_FALSE(trundle->OnKeyDown(37, 2));
    EXPECT_FALSE(trundle->OnKeyUp(37, 0));
    // Shift (1) and the Windows key (0x10, not a state bit) with the right button (32).
    EXPECT_TRUE(trundle->OnMouseDown(1002, 5, 6, 0x11));
    EXPECT_FALSE(trundle->OnMouseMove(40, 6, 0x11));
    // The right button is still down, so the state is 32 plus 8 for button 1000, which makes 40.
    EXPECT_FALSE(trundle->OnMouseDown(1000, 5, 6, 0));
    // The state handed on with a release still contains the released button, hence 40 again; the
    // move after it shows 8.
    EXPECT_FALSE(trundle->OnMouseUp(1002, 5, 6, 0));
    EXPECT_FALSE(trundle->OnMouseMove(41, 6, 0));
    // The held button's 8 joins the 4 passed in, which gives 12.
    EXPECT_FALSE(trundle->OnMouseWheel(-120, 5, 6, 4));
    EXPECT_EQ(cameraLines(), (std::vector<std::string>{
                                 "camera.keydown 37 2", "camera.keyup 37 0", "camera.mousedown 1002 33",
                                 "camera.mousemove 40 33", "camera.mousedown 1000 40", "camera.mouseup 1002 40",
                                 "camera.mousemove 41 8", "camera.wheel 4294967176 12"}));
    gInputCamerasLog = nullptr;
}

namespace {

// Logs the calls and runs no states, so the test sees just when the frame reaches the machine.
class cOrderMachine final : public cStateMachine
{
public:
    explicit cOrderMachine(cCallLog& log) : mLog(log) {}
    void Update() override { mLog.Add("machine.update"); }
    void PostUpdate() override { mLog.Add("machine.post"); }
    void Shutdown() override { mLog.Add("machine.shutdown"); }

private:
    cCallLog& mLog;
};

} // namespace

TEST_F(AppModesTest, TheGameFrameInOrder)
{
    cOrderMachine machine(mFakes.mLog);
    mFakes.mClient.mpMachine = &machine;
    StartModes();
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));
    // The log has not been cleared since the fixture was built, so the exact match also shows that
    // starting the modes logs nothing.
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"client.resetWatch", "module.start", "camera.mode 2",
                                                              "graphics.event a6ca81cd"}));
    mFakes.mLog.Clear();
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scopedClock(clock);
    // Must follow the clock swap, so that wall time counts from the manual clock and not from the
    // real one.
    Gameplay::ResetWallTime();
    // The two times differ so that they can be told apart: the first reaches navigation as 16 ms,
    // the second reaches the client feedback as 50 ms.
    Trundle()->Update(0.016f, 0.05f);
    EXPECT_EQ(mFakes.mLog.Lines(),
              (std::vector<std::string>{"nav.update 16", "machine.update", "graphics.preframe", "machine.post",
                                        "graphics.frame 1", "client.late", "ui.update", "client.feedback 50",
                                        "triggers.update"}));
    // The game mode steps no camera: the game client updates it through the camera manager.
    clock.AdvanceMilliseconds(20);
    Trundle()->Update(0.016f, 0.02f);
    // The 20 ms come from the manual clock and not from the frame arguments, whose second values
    // would add up to 50 + 20 = 70.
    EXPECT_EQ(Gameplay::GetWallTimeMs(), 20u); // the global clock ticks with the frame
    mFakes.mLog.Clear();
    // Shut down here rather than in TearDown, because the shutdown calls are checked and the
    // machine they reach is a local. The null afterwards keeps TearDown from doing it again.
    mModes->Shutdown();
    mModes->Release();
    mModes = nullptr;
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"graphics.deactivate", "machine.shutdown", "module.teardown"}));
}

// The spaceship scene is stepped by the game frame: a camera move started by Show plays on the
// frames and arrives. The camera of the move is two frames long: the first frame starts it, the
// next two play it, so the third frame reports the arrival, once. A hidden scene is not stepped.
TEST_F(AppModesTest, TheGameFrameStepsTheShownSpaceshipScene)
{
    cSpaceshipTuningFolder tuning;
    // Gives all the list cameras the same length, so the frame count below does not depend on
    // which one the move uses.
    for (int list = 1; list <= 13; ++list)
        mFakes.mSimulator.mCameraFrames[cSpaceshipTuningFolder::ListCamera(list)] = 2;
    cSpaceshipScene& scene = GetSpaceshipScene();
    // The scene is a shared object that outlives the test, so it is reset both before use and at
    // the end.
    scene = cSpaceshipScene();
    StartModes();
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));

    // Nothing has been shown yet, so this frame must not start the move's camera.
    Trundle()->Update(0.016f, 0.016f);
    EXPECT_EQ(mFakes.mLog.Count("spline.start " + cFakeGameClient::Hex(cSpaceshipTuningFolder::ListCamera(2))), 0u);

    ASSERT_TRUE(scene.Show(false, cSpaceshipScene::kRoomMap, 0));
    std::vector<int> arrivals;
    // Runs three frames past the expected arrival; a flag that stayed set would put 4, 5 and 6 in
    // the list as well.
    for (int frame = 1; frame <= 6; ++frame)
    {
        Trundle()->Update(0.016f, 0.016f);
        if (scene.HasArrived(cSpaceshipScene::kRoomMap))
            arrivals.push_back(frame);
    }
    EXPECT_EQ(arrivals, std::vector<int>{3});
    EXPECT_FALSE(scene.IsMoving());
    scene = cSpaceshipScene();
}

TEST_F(AppModesTest, TheRecordMessageIsHandedToTheGameClient)
{
    StartModes();
    auto* message = new OV::MessageBasicRC(kMsgTrundleRecordLookup);
    // The test takes its own reference, so the message stays valid through Send and is let go by
    // the Release after it.
    message->AddRef();
    message->SetUInt32(0, 1);
    message->SetUInt32(1, 2);
    message->SetUInt32(2, 3);
    mServer.Send(kMsgTrundleRecordLookup, message);
    message->Release();
    EXPECT_EQ(mFakes.mLog.Count("client.record 00000001 00000002 00000003"), 1u);
}

TEST_F(AppModesTest, TheGameModeRunsWithoutNeighbours)
{
    // Empties the whole set of services, so the mode has to cope with null for each neighbour at
    // start, on a switch, in a frame and on input.
    gNeighbourServices = cNeighbourServices();
    StartModes();
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));
    ASSERT_TRUE(mModes->SetModeById(kEditorModeId));
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));
    Trundle()->Update(0.016f, 0.016f);
    EXPECT_FALSE(Trundle()->OnKeyDown(13, 0));
    EXPECT_FALSE(Trundle()->OnMouseDown(0, 1, 1, 0));
    size_t lines = 0;
    for (const std::string& line : AppLogLines())
        lines += line.find("game module absent") != std::string::npos;
    // The game mode was entered twice, but the absence is logged once.
    EXPECT_EQ(lines, 1u);
}

TEST_F(AppModesTest, WithoutAGameUITheCurrentTriggerSetsTakeInputAndTheFrame)
{
    gNeighbourServices = cNeighbourServices();
    // With no game UI to supply trigger sets, the mode falls back on this global pointer.
    gCurrentTriggerSets = &mFakes.mUI.Triggers();
    StartModes();
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));
    mFakes.mLog.Clear();
    Trundle()->OnKeyDown(65, 0);
    Trundle()->Update(0.016f, 0.016f);
    // No client lines come first here, as there is no game client to tell about the activity.
    EXPECT_EQ(mFakes.mLog.Lines(), (std::vector<std::string>{"triggers.keydown 65", "triggers.update"}));
    // The pointer leads into this fixture's fakes and must not outlast them.
    gCurrentTriggerSets = nullptr;
}

TEST_F(AppModesTest, ModesOfAManagerThatNeverStartedAreReleased)
{
    // A start-up that fails before the mode manager starts still lets go of the modes.
    bool deleted = false;
    // Kept out of mModes, and neither initialised nor shut down: the single Release has to drop
    // the reference to the mode, whose destructor then sets the flag.
    auto* modes = new AppModeManager();
    RegisterLoadingMode(modes);
    modes->AddMode(new cPlainMode(&deleted), kEditorModeId, "Editor");
    modes->Release();
    EXPECT_TRUE(deleted);
}

TEST_F(AppModesTest, TheTwoAccessorsAskTheGameClient)
{
    cStateMachine machine;
    machine.Start();
    mFakes.mClient.mLocalIndex = 3;
    EXPECT_EQ(GetLocalTeamIndex(), 3);
    EXPECT_FALSE(IsEditorStateCurrent()); // no machine yet
    mFakes.mClient.mpMachine = &machine;
    // A machine is now present, but its current state is not the editor.
    EXPECT_FALSE(IsEditorStateCurrent());
    // The machine goes to the login state and from there to the editor; each change is applied
    // before the next is asked for.
    ASSERT_TRUE(machine.SetNextState(kStateLogin));
    machine.ApplyPendingChange();
    ASSERT_TRUE(machine.SetNextState(kStateEditor));
    machine.ApplyPendingChange();
    EXPECT_TRUE(IsEditorStateCurrent());
    machine.Shutdown();
    // Without a game client the index falls back from 3 to 0, and the editor check to false.
    gNeighbourServices.mGameClient = nullptr;
    EXPECT_EQ(GetLocalTeamIndex(), 0);
    EXPECT_FALSE(IsEditorStateCurrent());
}

TEST_F(AppModesTest, TheWindowsInputReachesTheGameMode)
{
    StartModes();
    cModeInputBridge bridge(mModes);
    bridge.Attach(&mServer);
    auto send = [&](const CanvasInputEvent& event) {
        // The message takes a non-const pointer, so a copy is sent. Copy and message live on the
        // stack, and the test relies on Send delivering before it returns.
        CanvasInputEvent copy = event;
        CanvasMessage message(kCanvasMsgInput, nullptr, &copy);
        mServer.Send(kCanvasMsgInput, &message);
    };
    CanvasInputEvent key;
    key.kind = CanvasInputEvent::kKindKey;
    key.key.virtualKey = 13;
    key.key.pressed = 1;
    mFakes.mLog.Clear();
    send(key); // the Loading mode takes no input
    EXPECT_TRUE(mFakes.mLog.Lines().empty());
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));

    CanvasInputEvent button;
    button.kind = CanvasInputEvent::kKindMouseButton;
    // The second value is the pressed flag; 0 makes this a release, which is why a mouse-up is
    // expected below.
    button.button = {1000, 0, 5, 6, 0};
    CanvasInputEvent wheel;
    wheel.kind = CanvasInputEvent::kKindWheel;
    wheel.wheel = {120, 1.0f, 5, 6, 0};
    CanvasInputEvent move;
    move.kind = CanvasInputEvent::kKindMouseMove;
    move.move = {5, 6, 1, 1, 0};
    CanvasInputEvent character;
    character.kind = CanvasInputEvent::kKindCharacter;
    // Character events are not passed on to the game mode, so the table has null for this one.
    character.character = {u'a', 0, 1};
    CanvasInputEvent keyUp = key;
    keyUp.key.pressed = 0;
    const struct
    {
        CanvasInputEvent event;
        const char* first; // what the script UI layer sees first, or null for nothing
    } cases[] = {{key, "scriptui.keydown 13"},    {keyUp, "scriptui.keyup 13"}, {button, "scriptui.mouseup 1000"},
                 {wheel, "scriptui.wheel 0"},     {move, "scriptui.mousemove 0"}, {character, nullptr}};
    for (const auto& c : cases)
    {
        mFakes.mLog.Clear();
        send(c.event);
        if (!c.first)
        {
            EXPECT_TRUE(mFakes.mLog.Lines().empty());
            continue;
        }
        // The first two lines are the client's activity and idle calls, so the script UI's line is
        // the third. The size is asserted first to keep the index in range.
        ASSERT_GE(mFakes.mLog.Lines().size(), 3u) << c.first;
        EXPECT_EQ(mFakes.mLog.Lines()[2], c.first);
    }
    bridge.Detach();
    mFakes.mLog.Clear();
    // The same key reached the script UI before; after Detach the server no longer has the bridge
    // to deliver to.
    send(key);
    EXPECT_TRUE(mFakes.mLog.Lines().empty());
}

namespace {

// The starter's functions are lambdas without captures, so they count in these globals, which each
// test using them sets back to zero.
int gStarts = 0;
int gStops = 0;

TEST_F(AppModesTest, WithoutAGameModuleTheGameModeStartsAndStopsTheGameClient)
{
    gNeighbourServices = cNeighbourServices();
    gStarts = gStops = 0;
    // The start function counts the call and reports success, as the count is above 0 after the
    // increment.
    static const cGameClientStarter kStarter = {[] { return ++gStarts > 0; }, [] { ++gStops; }};
    SetGameClientStarter(&kStarter);
    StartModes();
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));
    ASSERT_TRUE(mModes->SetModeById(kEditorModeId));
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));
    // Leaving for the editor does not stop the client and coming back does not start it again; the
    // stop comes when the manager shuts down.
    EXPECT_EQ(gStarts, 1);
    EXPECT_EQ(gStops, 0);
    mModes->Shutdown();
    mModes->Release();
    mModes = nullptr;
    EXPECT_EQ(gStops, 1);
    // Removed after the shutdown, which still needs the starter to stop the client.
    SetGameClientStarter(nullptr);
    size_t lines = 0;
    for (const std::string& line : AppLogLines())
        lines += line.find("the game client starts without an online object") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(AppModesTest, APublishedGameModuleKeepsTheGameClientToItself)
{
    gNeighbourServices = cNeighbourServices();
    // The module is the one service put back, so its presence alone decides that the starter is
    // left unused.
    gNeighbourServices.mGameModule = &mFakes.mModule;
    gStarts = gStops = 0;
    static const cGameClientStarter kStarter = {[] { return ++gStarts > 0; }, [] { ++gStops; }};
    SetGameClientStarter(&kStarter);
    StartModes();
    ASSERT_TRUE(mModes->SetModeById(kTrundleModeId));
    mModes->Shutdown();
    mModes->Release();
    mModes = nullptr;
    SetGameClientStarter(nullptr);
    // The starter was installed throughout, so zero calls show that the mode left it alone on
    // entry and at shutdown.
    EXPECT_EQ(gStarts, 0);
    EXPECT_EQ(gStops, 0);
}

} // namespace
