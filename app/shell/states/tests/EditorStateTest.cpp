// The editor state beside the creature editor: entry, the target taken by message or set by
// the editor's code, the start step after readiness or 3,000 frames, and the return to the
// game mode.

#include "app/shell/TrundleMode.h"
#include "app/shell/states/EditorState.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

#include <list>

namespace {

// Global because the handler is a plain function without access to the fixture. It outlives a
// test, so SetUp empties it. Each entry holds the message code and the raw pointer from slot 0,
// which is only compared and never followed.
std::vector<std::pair<uint32_t, void*>> gAnnounced;

bool Announced(uint32_t code, Zo::Messaging::IMessageRC* message, void*)
{
    auto* basic = static_cast<OV::MessageBasicRC*>(message);
    gAnnounced.push_back({code, basic ? basic->GetPointer(0) : nullptr});
    return false;
}

// Runs a real state machine and message server against fake neighbours. Every test starts in the
// spaceship state with an empty call log.
class EditorStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gAnnounced.clear();
        mServer.Init();
        // Installed before the machine starts, so that messages sent through mServer reach what
        // the states register. The previous server is kept for TearDown to put back.
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        for (uint32_t id : {kMsgEditorTargetTaken, kMsgEditorNewTarget})
            mServer.AddHandlerFunction(&Announced, nullptr, id, false, 0);
        mFakes.mClient.mpMachine = &mMachine;
        mMachine.Start();
        for (int32_t id : {kStateLogin, kStateSpaceship})
        {
            ASSERT_TRUE(mMachine.SetNextState(id));
            mMachine.ApplyPendingChange();
        }
        // The two state changes above have already logged calls. Clearing here lets Index and
        // Count speak only of what the test itself causes.
        mFakes.mLog.Clear();
        mFakes.mWeb.mRequests.clear(); // the spaceship's own requests
    }
    void TearDown() override
    {
        // The machine shuts down while the test's server is still installed, the reverse of the
        // order in SetUp.
        mMachine.Shutdown();
        Zo::Messaging::SetMessageServer(mPreviousServer);
    }
    void Enter()
    {
        ASSERT_TRUE(mMachine.SetNextState(kStateEditor));
        mMachine.ApplyPendingChange();
        ASSERT_EQ(mMachine.GetCurrentId(), kStateEditor);
    }
    // Returns the same state object whether or not it is current, so a test can still question it
    // after leaving the editor.
    cEditorState& State() { return *static_cast<cEditorState*>(mMachine.GetEditorState()); }
    void Send(uint32_t id, std::vector<uint32_t> values, IEditingTarget* target = nullptr)
    {
        // A target needs slot 0 even when no values are given, so {} with a target makes one slot.
        // {kTrundleModeId} also makes one, which is how a message without its old mode is built.
        // If both are given, the target replaces the first value.
        auto* message = new OV::MessageBasicRC(id, uint32_t(std::max<size_t>(values.size(), target ? 1 : 0)));
        // The test's own reference keeps the message alive through Send and is given back
        // afterwards.
        message->AddRef();
        for (size_t i = 0; i < values.size(); ++i)
            message->SetUInt32(uint32_t(i), values[i]);
        if (target)
            message->SetObjectParam(0, target);
        mServer.Send(id, message);
        message->Release();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // A change requested in Update or PostUpdate is applied at the start of the next
            // frame, so the old state stays current until then.
            mMachine.ApplyPendingChange();
            mMachine.Update();
            mMachine.PostUpdate();
        }
    }

    // Targets outlive the machine, which may hold one until it shuts down.
    cFakeEditingTarget& Target(uint64_t key) { return mTargets.emplace_back(key); }

    // A list keeps its elements in place as it grows, so a reference to target 9 stays valid when
    // target 10 is added. Members are destroyed in reverse order, so standing before mMachine
    // makes the targets go after it.
    std::list<cFakeEditingTarget> mTargets;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cFakeNeighbours mFakes;
    cStateMachine mMachine;
};

TEST_F(EditorStateTest, EntryPlaysTheEffectAndSetsTheEditorsSound)
{
    Enter();
    EXPECT_EQ(mFakes.mClient.mWatchModes.back(), 1);
    const cCallLog& log = mFakes.mLog;
    EXPECT_GE(log.Index("graphics.effect 3 on"), 0);
    // The log writes this id in decimal, so the line looked for is "editor.effect 1291135010 1".
    EXPECT_GE(log.Index("editor.effect " + std::to_string(0x4CF52822) + " 1"), 0);
    EXPECT_EQ(mFakes.mEditor.mEffect.mRefCount, 0); // no reference kept
    EXPECT_FALSE(State().IsEffectDone());
    EXPECT_GE(log.Index("sound.listener ad7f8693"), 0);
    EXPECT_GE(log.Index("client.mixOn 80504c15"), 0);
    EXPECT_TRUE(State().IsSetUp());

    Frames(1);
    EXPECT_GE(log.Index("client.chatTriggers"), 0);

    ASSERT_TRUE(mMachine.SetNextState(kStateSpaceship));
    mMachine.ApplyPendingChange();
    EXPECT_GE(log.Index("graphics.effect 3 off"), 0);
    EXPECT_GE(log.Index("client.mixOff 80504c15 0"), 0);
}

TEST_F(EditorStateTest, ThePartyPanelIsHiddenWhileTheCreatureIsEdited)
{
    // The spaceship's own screens go with the spaceship state; the party panel belongs to the
    // game UI and stays loaded, so the editor state hides it for the time it is current.
    Enter();
    // A reference and not a copy, so it also shows the calls logged later, and after Clear only
    // those.
    const cCallLog& log = mFakes.mLog;
    EXPECT_GE(log.Index("party.hide"), 0);
    // Index gives -1 for a line that is not in the log and 0 for the first line, so "below 0"
    // means absent.
    EXPECT_LT(log.Index("party.show"), 0);
    Frames(2);
    EXPECT_LT(log.Index("party.show"), 0);

    for (int32_t next : {kStateSpaceship, kStateLogin})
    {
        mFakes.mLog.Clear();
        ASSERT_TRUE(mMachine.SetNextState(next));
        mMachine.ApplyPendingChange();
        EXPECT_GE(log.Index("party.show"), 0) << "leaving for " << next;
        EXPECT_LT(log.Index("party.hide"), 0) << "leaving for " << next;
        // Only the first pass has to go back into the editor. The second ends at sign-in and
        // finishes the loop.
        if (next == kStateSpaceship)
            Enter();
    }
}

TEST_F(EditorStateTest, StartsEditingOnceEverythingIsReady)
{
    cFakeEditingTarget& target = Target(42);
    // Set through the static function and not by message, which is why the start opens this target
    // instead of announcing it.
    cEditorState::SetTarget(mMachine.GetEditorState(), &target);
    mFakes.mEditor.mPlays = false; // no effect: effect done at once
    Enter();
    EXPECT_TRUE(State().IsEffectDone());
    EXPECT_GE(mFakes.mLog.Index("editor.setup 42"), 0);
    EXPECT_EQ(mFakes.mWeb.mRequests, std::vector<std::string>{"api.inventory.getPartList"});

    // The effect is done but the editor has not reported ready, so these frames must not open
    // anything.
    Frames(5);
    EXPECT_EQ(mFakes.mLog.Index("editor.open 42"), -1);
    Send(kMsgEditorReady, {});
    Frames(1);
    EXPECT_EQ(mFakes.mLog.Count("editor.open 42"), 1u);
    EXPECT_TRUE(State().IsFinished());
    // The start happens once; further frames leave the count at 1.
    Frames(3);
    EXPECT_EQ(mFakes.mLog.Count("editor.open 42"), 1u);
}

TEST_F(EditorStateTest, WithoutTheReadyMessageTheStartWaits3000Frames)
{
    cFakeEditingTarget& target = Target(7);
    cEditorState::SetTarget(mMachine.GetEditorState(), &target);
    Enter();
    // Pins the limit exactly: after 3,000 frames nothing is open, and frame 3,001 opens the
    // target.
    Frames(3000);
    EXPECT_EQ(mFakes.mLog.Index("editor.open 7"), -1);
    Frames(1);
    EXPECT_EQ(mFakes.mLog.Count("editor.open 7"), 1u);
}

TEST_F(EditorStateTest, TheSameTargetTwiceTakesOneReferenceButRestartsTheCount)
{
    Enter();
    cFakeEditingTarget& target = Target(9);
    Send(kMsgEditorTarget, {}, &target);
    EXPECT_EQ(target.mRefCount, 2); // the test's and the state's
    ASSERT_EQ(gAnnounced.size(), 1u);
    EXPECT_EQ(gAnnounced[0].first, kMsgEditorTargetTaken);
    // The message carries an IEditingTarget pointer. The fake is converted to that base before
    // void*, since the base part may lie at another address than the whole object.
    EXPECT_EQ(gAnnounced[0].second, static_cast<void*>(static_cast<IEditingTarget*>(&target)));
    EXPECT_TRUE(State().HasNewTarget());

    Frames(2000);
    // Sending the target again repeats the announcement and the setup but adds no reference. Had
    // the count run on from 2,000, the start would come 1,001 frames later, inside the 3,000 run
    // below.
    Send(kMsgEditorTarget, {}, &target);
    EXPECT_EQ(target.mRefCount, 2);
    EXPECT_EQ(State().GetFrameCounter(), 0);
    EXPECT_EQ(mFakes.mLog.Count("editor.setup 9"), 2u);

    Frames(3000);
    EXPECT_EQ(gAnnounced.size(), 2u);
    Frames(1);
    // A target that arrived by message is announced instead of opened.
    ASSERT_EQ(gAnnounced.size(), 3u);
    EXPECT_EQ(gAnnounced[2].first, kMsgEditorNewTarget);
    EXPECT_EQ(mFakes.mLog.Index("editor.open 9"), -1);
    // The flag falls once the target has been announced.
    EXPECT_FALSE(State().HasNewTarget());

    // Another target: the old one is released.
    cFakeEditingTarget& other = Target(10);
    Send(kMsgEditorTarget, {}, &other);
    // Back to the test's own reference.
    EXPECT_EQ(target.mRefCount, 1);
    EXPECT_EQ(other.mRefCount, 2);
    cEditorState::SetTarget(mMachine.GetEditorState(), nullptr);
    EXPECT_EQ(other.mRefCount, 1);
}

TEST_F(EditorStateTest, ReturningToTheGameModeLeadsToTheSpaceshipOrToSignIn)
{
    struct Case
    {
        bool mConnected;
        int32_t mNext;
    };
    for (const Case& c : {Case{true, kStateSpaceship}, Case{false, kStateLogin}})
    {
        Enter();
        // Set after entry, so the connection has to be looked up later than that.
        mFakes.mPlatform.mConnected = c.mConnected;
        // The other direction and a message without its old mode change nothing.
        Send(kMsgAppModeChanged, {kEditorAppModeId, kTrundleModeId});
        Send(kMsgAppModeChanged, {kTrundleModeId});
        EXPECT_EQ(mMachine.GetPendingId(), kStateNone);
        // Slot 0 holds the new mode and slot 1 the old one. Only the change from the editor to the
        // game mode asks for a state.
        Send(kMsgAppModeChanged, {kTrundleModeId, kEditorAppModeId});
        EXPECT_EQ(mMachine.GetPendingId(), c.mNext);
        mMachine.ApplyPendingChange();
        // Both passes end at the spaceship, whichever way the message led, so that the cases can
        // be reordered or extended.
        if (c.mNext == kStateLogin)
        {
            ASSERT_TRUE(mMachine.SetNextState(kStateSpaceship));
            mMachine.ApplyPendingChange();
        }
    }
}

TEST_F(EditorStateTest, EffectDoneOutsideTheEditorModeAndMessagesAfterLeaving)
{
    Enter();
    // No mode manager: the current mode is not the editor's.
    Send(kMsgEditorEffectDone, {});
    EXPECT_TRUE(State().IsEffectDone());

    ASSERT_TRUE(mMachine.SetNextState(kStateSpaceship));
    mMachine.ApplyPendingChange();
    // The ready message was not sent while the state was current, so a true flag here could only
    // come from a message taken after leaving.
    Send(kMsgEditorReady, {});
    EXPECT_FALSE(State().IsEditorReady());
}

TEST_F(EditorStateTest, AccessorsTakeANullStateAndMissingParts)
{
    cFakeEditingTarget& target = Target(3);
    EXPECT_EQ(cEditorState::GetTarget(nullptr), nullptr);
    EXPECT_EQ(cEditorState::GetEditorComponent(static_cast<cState*>(nullptr)), nullptr);
    cEditorState::SetTarget(nullptr, &target);
    // Without a state to hold the target no reference may be taken, or it would never be released.
    EXPECT_EQ(target.mRefCount, 1);

    cState* state = mMachine.GetEditorState();
    cEditorState::SetTarget(state, &target);
    EXPECT_EQ(cEditorState::GetTarget(state), &target);
    EXPECT_EQ(cEditorState::GetEditorComponent(state), &target.mComponent);
    target.mWithComponent = false;
    EXPECT_EQ(cEditorState::GetEditorComponent(state), nullptr);
    target.mWithContainer = false;
    EXPECT_EQ(cEditorState::GetEditorComponent(state), nullptr);
    cEditorState::SetTarget(state, nullptr);
}

} // namespace
