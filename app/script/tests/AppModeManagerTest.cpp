/*
 * Drives an AppModeManager through direct calls, messages and the "mode" console command, and
 * compares the outcome with a shared text log. Fake modes and a message handler append to that one
 * log, so the order of its entries shows how mode callbacks and change announcements interleave.
 * The fixture sets up the message server, cheat manager and camera factory before it initialises
 * the manager, then registers three modes that it owns itself. The later tests cover the lists the
 * manager also keeps: text input listeners, an object stack and input handlers.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/IAppMode.h"
#include "app/script/modes/ICameraManager.h"
#include "app/script/tests/support/ConsoleTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Shared by the modes and the message handler. Tests compare its whole contents, so it has to be
// cleared before a step whose events are checked alone.
std::vector<std::string> gLog;

// Counts references without ever deleting itself, because the instances are fixture members or
// locals and not heap objects. Tests read mRefCount to see that the manager has given its
// reference back.
class LoggedMode : public IAppMode
{
public:
    explicit LoggedMode(const char* name) : mName(name) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    bool Initialize() override { return Log("init"); }
    bool PostInitialize(AppModeManager*) override { return Log("post"); }
    bool Shutdown() override { return Log("shutdown"); }
    // Log stands on the left so that it runs before the result becomes false. The switching tests
    // still expect success, so a false result from Enter does not stop a mode change.
    bool Enter() override { return Log("enter") && false; }
    void Exit() override { Log("exit"); }
    int32_t mRefCount = 0;

private:
    // Returns true so that a callback can log and report success in one expression.
    bool Log(const char* what)
    {
        gLog.push_back(mName + " " + what);
        return true;
    }
    std::string mName;
};

// Logs the mode messages into the same log as the modes.
class ChangeLogger : public Zo::Messaging::IHandler
{
public:
    // Parameter 0 carries the id of the new mode and parameter 1 that of the old one, with 0 for
    // no mode: going from Beta to Alpha logs "changing 1,2". An id other than kMsgModeChanging is
    // logged as "changed", so register this handler for those two messages alone.
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        const char* kind = id == AppModeManager::kMsgModeChanging ? "changing" : "changed";
        gLog.push_back(std::string(kind) + " " + std::to_string(basic->GetUInt64(0)) + "," +
                       std::to_string(basic->GetUInt64(1)));
        return false;
    }
};

// Stands in for the real camera manager and records what it is given. Release just counts down,
// since the single instance is a global that the captureless factory lambda in SetUp can return.
class FakeCamera : public ICameraManager
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    bool Initialize(const char* name) override
    {
        mCommand = name;
        return true;
    }
    bool Shutdown() override
    {
        mbShutDown = true;
        return true;
    }
    void SetViewer(IViewer* viewer) override { mpViewer = viewer; }
    bool SelectCameraByHash(uint32_t) override { return true; }
    int32_t mRefCount = 0;
    std::string mCommand;
    bool mbShutDown = false;
    IViewer* mpViewer = nullptr;
};
FakeCamera gCamera;

struct Modes : ::testing::Test
{
    void SetUp() override
    {
        gLog.clear();
        // The handler is registered once per message id, so TearDown has to remove it once per id
        // as well.
        messages.Server().AddHandler(static_cast<Zo::Messaging::IHandler*>(&logger), AppModeManager::kMsgModeChanging);
        messages.Server().AddHandler(static_cast<Zo::Messaging::IHandler*>(&logger), AppModeManager::kMsgModeChanged);
        cheats = new CheatManager;
        cheats->Init();
        cheats->AddListener(&listener);
        // The mode manager is not handed the cheat manager or a camera directly, so both globals
        // are set before it is created and initialised.
        SetCheatManager(cheats);
        SetCameraManagerFactory([]() -> ICameraManager* { return &gCamera; });
        manager = new AppModeManager;
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(manager->Init());
        manager->AddMode(&a, 1, "Alpha");
        manager->AddMode(&b, 2, "Beta");
        // The empty name gives a mode that can be reached by id or index but not by name.
        manager->AddMode(&unnamed, 3, "");
        gLog.clear();
    }
    void TearDown() override
    {
        // The manager goes first, while the message server, the cheat manager and the modes it
        // refers to still exist.
        manager->Release();
        messages.Server().RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&logger), AppModeManager::kMsgModeChanging,
                                        Zo::Messaging::kPriorityAny);
        messages.Server().RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&logger), AppModeManager::kMsgModeChanged,
                                        Zo::Messaging::kPriorityAny);
        SetCameraManagerFactory(nullptr);
        SetCheatManager(nullptr);
        cheats->Release();
    }

    testsupport::ScopedMessageServer messages;
    ChangeLogger logger;
    testsupport::RecordingListener listener;
    CheatManager* cheats = nullptr;
    AppModeManager* manager = nullptr;
    LoggedMode a{"A"}, b{"B"}, unnamed{"U"};
};

using Log = std::vector<std::string>;

TEST_F(Modes, SwitchesAnnounceAroundEnterAndExit)
{
    EXPECT_TRUE(manager->SetModeById(2));
    EXPECT_EQ(gLog, (Log{"changing 2,0", "B enter", "changed 2,0"}));
    gLog.clear();
    // Selecting the mode that is already current succeeds without callbacks or announcements.
    EXPECT_TRUE(manager->SetModeById(2));
    EXPECT_TRUE(gLog.empty());
    // Index 0 is Alpha, id 1. The old mode exits before "changing" is sent, and the new one enters
    // between the two announcements.
    EXPECT_TRUE(manager->SetModeByIndex(0));
    EXPECT_EQ(gLog, (Log{"B exit", "changing 1,2", "A enter", "changed 1,2"}));
    gLog.clear();
    // Leaving without a successor is announced as a change to id 0. A second call finds no mode to
    // leave and returns false.
    EXPECT_TRUE(manager->ExitCurrentMode());
    EXPECT_EQ(gLog, (Log{"A exit", "changing 0,1", "changed 0,1"}));
    EXPECT_FALSE(manager->ExitCurrentMode());
    EXPECT_EQ(manager->GetCurrentModeId(), 0u);
    EXPECT_EQ(manager->GetCurrentMode(), nullptr);
}

TEST_F(Modes, LookupsAndBadRequests)
{
    struct Case
    {
        const char* name;
        bool found;
        uint32_t current;
    };
    // The cases build on each other: "alpha" leaves mode 1 current, and the two names after it
    // must fail without changing that. The empty name does not match the unnamed mode.
    const Case cases[] = {{"BETA", true, 2}, {"alpha", true, 1}, {"", false, 1}, {"gamma", false, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(manager->SetModeByName(c.name), c.found) << c.name;
        EXPECT_EQ(manager->GetCurrentModeId(), c.current) << c.name;
    }
    // Three modes give the indices 0 to 2, so 3 is the first one out of range. A bad index yields
    // id 0 or a null name.
    EXPECT_FALSE(manager->SetModeByIndex(3));
    EXPECT_FALSE(manager->SetModeByIndex(-1));
    EXPECT_FALSE(manager->SetModeById(99));
    EXPECT_EQ(manager->GetModeId(-1), 0u);
    EXPECT_EQ(manager->GetModeById(3), &unnamed);
    EXPECT_STREQ(manager->GetModeName(1), "Beta");
    EXPECT_EQ(manager->GetModeName(7), nullptr);
}

TEST_F(Modes, MessagesSelectModes)
{
    auto send = [&](uint32_t id, uintptr_t param, const char* text) {
        auto* message = new OV::MessageBasicRC(id);
        // Holds a reference across Send, so the message stays valid until the Release below.
        message->AddRef();
        message->SetUInt32(0, param);
        if (text)
            message->SetStringParam(0, text);
        messages.Server().Send(id, message);
        message->Release();
    };
    // Index 1 is Beta with id 2, while id 1 is Alpha; the same number therefore tells the two
    // messages apart.
    send(AppModeManager::kMsgModeSelectIndex, 1, nullptr);
    EXPECT_EQ(manager->GetCurrentModeId(), 2u);
    send(AppModeManager::kMsgModeSelectId, 1, nullptr);
    EXPECT_EQ(manager->GetCurrentModeId(), 1u);
    send(AppModeManager::kMsgStateMode, 0, "beta");
    EXPECT_EQ(manager->GetCurrentModeId(), 2u);
    // Without a string the message names no mode, and the current one stays.
    send(AppModeManager::kMsgStateMode, 0, nullptr);
    EXPECT_EQ(manager->GetCurrentModeId(), 2u);
    // A known id counts as handled even with a null message, while an unknown id is turned down.
    EXPECT_TRUE(manager->HandleMessage(AppModeManager::kMsgStateMode, nullptr));
    EXPECT_FALSE(manager->HandleMessage(0x1234, nullptr));
}

TEST_F(Modes, RemovingModesKeepsTheCurrentOne)
{
    manager->SetModeById(2);
    gLog.clear();
    // Removing an earlier mode: Beta stays current at its new index.
    EXPECT_TRUE(manager->RemoveMode(1));
    EXPECT_EQ(manager->GetCurrentModeId(), 2u);
    EXPECT_EQ(manager->GetCurrentIndex(), 0);
    EXPECT_EQ(a.mRefCount, 0);
    // Removing the current mode exits it first; no other mode's exit runs later.
    EXPECT_TRUE(manager->RemoveMode(2));
    // The log was not cleared between the two removals, so it starts with the shutdown of Alpha.
    // Beta leaves and is announced before its own shutdown.
    EXPECT_EQ(gLog, (Log{"A shutdown", "B exit", "changing 0,2", "changed 0,2", "B shutdown"}));
    EXPECT_EQ(manager->GetCurrentMode(), nullptr);
    EXPECT_FALSE(manager->RemoveMode(2));
    gLog.clear();
    manager->SetModeById(3);
    EXPECT_EQ(gLog, (Log{"changing 3,0", "U enter", "changed 3,0"}));
}

TEST_F(Modes, LifecycleInitialisesAndShutsDownModes)
{
    manager->InitializeModes();
    manager->PostInitializeModes();
    EXPECT_EQ(gLog, (Log{"A init", "B init", "U init", "A post", "B post", "U post"}));
    // A local mode, so the manager must let go of it before the test ends; the Shutdown below does
    // that, and the count of 0 proves it.
    LoggedMode late("L");
    manager->AddMode(&late, 4, "Late");
    // A mode added after InitializeModes is initialised at once.
    EXPECT_EQ(gLog.back(), "L init");
    manager->SetModeById(4);
    alignas(8) char storage[8] = {};
    auto* viewer = reinterpret_cast<IViewer*>(storage); // only its address is handed on
    manager->SetViewer(viewer);
    EXPECT_EQ(gCamera.mpViewer, viewer);
    EXPECT_EQ(gCamera.mCommand, "camera");
    gLog.clear();
    EXPECT_TRUE(manager->Shutdown());
    EXPECT_FALSE(manager->Shutdown());
    // The current mode exits first, then the modes shut down in the order they were added.
    EXPECT_EQ(gLog, (Log{"L exit", "changing 0,4", "changed 0,4", "A shutdown", "B shutdown", "U shutdown",
                         "L shutdown"}));
    EXPECT_EQ(late.mRefCount, 0);
    EXPECT_TRUE(gCamera.mbShutDown);
    EXPECT_EQ(gCamera.mRefCount, 0);
    EXPECT_EQ(cheats->FindCommand("mode"), nullptr);
}

TEST_F(Modes, ModeConsoleCommand)
{
    listener.mText.clear();
    cheats->ExecuteLine("mode");
    // With no current mode, id 0 is printed as eight hex digits.
    EXPECT_EQ(listener.mText, "Current mode: 0x00000000\n");
    cheats->ExecuteLine("mode beta");
    EXPECT_EQ(manager->GetCurrentModeId(), 2u);
    listener.mText.clear();
    cheats->ExecuteLine("mode");
    cheats->ExecuteLine("mode -list");
    // Holds the answers of both commands, as the listener was not cleared in between. The list
    // leaves out the unnamed mode.
    EXPECT_EQ(listener.mText, "Current mode: Beta\n  Alpha\n  Beta\n");
    manager->SetModeById(3);
    listener.mText.clear();
    cheats->ExecuteLine("mode");
    EXPECT_EQ(listener.mText, "Current mode: 0x00000003\n");
    cheats->ExecuteLine("mode nothing");
    EXPECT_EQ(manager->GetCurrentModeId(), 3u);
}

// Can remove itself from the manager while it is being served, which shortens the list in the
// middle of a dispatch.
struct cCharacters : ICharacterInput
{
    std::vector<uint32_t> mSeen;
    AppModeManager* mpLeaveFrom = nullptr;
    bool OnChar(uint32_t character) override
    {
        mSeen.push_back(character);
        if (mpLeaveFrom)
            mpLeaveFrom->RemoveListEntry(this);
        return true;
    }
};

TEST_F(Modes, CharactersReachEveryTextInputListener)
{
    cCharacters first, second;
    EXPECT_FALSE(manager->DispatchCharacter(u'a'));
    manager->AddListEntry(&first);
    manager->AddListEntry(&second);
    first.mpLeaveFrom = manager; // leaves while it is served
    // The first listener leaves during 'a', yet the second must still get that character. Then 'b'
    // reaches the second alone.
    EXPECT_TRUE(manager->DispatchCharacter(u'a'));
    EXPECT_TRUE(manager->DispatchCharacter(u'b'));
    EXPECT_EQ(first.mSeen, std::vector<uint32_t>{u'a'});
    EXPECT_EQ(second.mSeen, (std::vector<uint32_t>{u'a', u'b'}));
    manager->RemoveListEntry(&second);
}

TEST_F(Modes, ObjectStackAndList)
{
    int x = 0, y = 0;
    cCharacters xc, yc;
    manager->PushObject(&x);
    manager->PushObject(&y);
    manager->PushObject(&x);
    // Takes the topmost match: x, y, x becomes x, y. Removing y a second time, further down, has
    // no effect.
    manager->RemoveObject(&x);
    EXPECT_EQ(manager->GetTopObject(), &y);
    manager->RemoveObject(&y);
    EXPECT_EQ(manager->GetTopObject(), &x);
    manager->RemoveObject(&y);
    manager->AddListEntry(&xc);
    manager->AddListEntry(&yc);
    manager->AddListEntry(&xc);
    manager->RemoveListEntry(&xc);
    // Adding the same entry twice keeps both, and removal takes the later one: xc, yc, xc becomes
    // xc, yc.
    ASSERT_EQ(manager->GetListCount(), 2);
    EXPECT_EQ(manager->GetListData()[0], &xc);
    EXPECT_EQ(manager->GetListData()[1], &yc);
}

} // namespace

namespace {

// The result of OnChar is configurable, so a test can tell from the dispatch result who answered.
class TypingTarget : public ICharacterInput
{
public:
    explicit TypingTarget(bool use) : mUse(use) {}
    bool OnChar(uint32_t character) override
    {
        mTyped.push_back(character);
        return mUse;
    }
    bool mUse;
    std::vector<uint32_t> mTyped;
};

class NullHandler : public IModeInputHandler
{
public:
    bool OnInputNotify(uint32_t) override { return false; }
    bool OnKeyDown(uint32_t, uint32_t) override { return false; }
    bool OnKeyUp(uint32_t, uint32_t) override { return false; }
    bool OnMouseDown(uint32_t, int32_t, int32_t, uint32_t) override { return false; }
    bool OnMouseUp(uint32_t, int32_t, int32_t, uint32_t) override { return false; }
    bool OnMouseMove(int32_t, int32_t, uint32_t) override { return false; }
    bool OnMouseWheel(int32_t, int32_t, int32_t, uint32_t) override { return false; }
};

} // namespace

TEST_F(Modes, InputHandlerStackAndTextInputTarget)
{
    NullHandler first, second;
    manager->PushInputHandler(&first);
    manager->PushInputHandler(&second);
    manager->PushInputHandler(&first);
    manager->PushInputHandler(nullptr);
    // Two handlers in three pushes; the null push was ignored.
    ASSERT_EQ(manager->GetInputHandlerCount(), 3);
    // The last entry of a handler goes.
    EXPECT_TRUE(manager->RemoveInputHandler(&first));
    EXPECT_EQ(manager->GetInputHandler(0), &first);
    EXPECT_EQ(manager->GetInputHandler(1), &second);
    EXPECT_EQ(manager->GetInputHandler(2), nullptr);
    EXPECT_TRUE(manager->RemoveInputHandler(&first));
    EXPECT_FALSE(manager->RemoveInputHandler(&first));
    manager->RemoveInputHandler(&second);
    // A mode without input operations has no input handler.
    manager->SetModeById(1);
    EXPECT_EQ(manager->GetCurrentInputHandler(), nullptr);

    // The two give opposite results. While a target is set it receives the text alone, so 'b'
    // returns false and never reaches the listener.
    TypingTarget listener(true), target(false);
    manager->AddListEntry(&listener);
    EXPECT_TRUE(manager->DispatchTextInput('a'));
    manager->SetTextInputTarget(&target);
    EXPECT_FALSE(manager->DispatchTextInput('b'));
    EXPECT_EQ(target.mTyped, (std::vector<uint32_t>{'b'}));
    EXPECT_EQ(listener.mTyped, (std::vector<uint32_t>{'a'}));
    // Both objects are locals, so they are detached before they go out of scope.
    manager->SetTextInputTarget(nullptr);
    manager->RemoveListEntry(&listener);
}
