// The game state machine: the transition table, one change per frame, the state-changed
// message between the old state's exit and the new state's entry, and shutdown.

#include "app/shell/states/State.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/CallLog.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

// Records what a state machine does to its states as lines of text. The machine below creates one
// of these for each id, and the listener adds the state-changed messages to the same log, so a
// single comparison of lines checks the order of exit, message and entry. The fixture starts the
// machine, which enters state 0 at once; a request then waits as the pending id until
// ApplyPendingChange carries it out. The log is held by reference and must outlive the states, the
// machine and the listener.
class cRecordingState final : public cState
{
public:
    explicit cRecordingState(cCallLog& log) : mLog(log) {}
    void OnEnter(int32_t previousId, int32_t thisId) override
    {
        cState::OnEnter(previousId, thisId);
        mLog.Add("enter " + std::to_string(previousId) + " " + std::to_string(thisId));
    }
    void OnExit(int32_t thisId, int32_t nextId) override
    {
        mLog.Add("exit " + std::to_string(thisId) + " " + std::to_string(nextId));
    }
private:
    cCallLog& mLog;
};

class cRecordingMachine final : public cStateMachine
{
public:
    explicit cRecordingMachine(cCallLog& log) : mLog(log) {}

protected:
    cState* CreateState(int32_t) override { return new cRecordingState(mLog); }

private:
    cCallLog& mLog;
};

class cStateChangedListener final : public Zo::Messaging::IHandler
{
public:
    explicit cStateChangedListener(cCallLog& log) : mLog(log) {}
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        // The cast gives null for a null message or one of another type, and such a message is not
        // logged. Field 0 is the new state and field 1 the old one, so going from 0 to 1 reads
        // "changed 1 0", the reverse of the order in the entry lines.
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        if (id == kMsgStateChanged && basic)
            mLog.Add("changed " + std::to_string(basic->GetInt32(0)) + " " + std::to_string(basic->GetInt32(1)));
        return false;
    }

private:
    cCallLog& mLog;
};

class StateMachineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServer.Init();
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        // The listener is in place before Start, so a state-changed message sent for the very
        // first entry would show up in the log.
        mServer.AddHandler(&mListener, kMsgStateChanged);
        mMachine.Start();
    }
    void TearDown() override
    {
        mMachine.Shutdown();
        mServer.RemoveHandler(&mListener, kMsgStateChanged, Zo::Messaging::kPriorityAny);
        Zo::Messaging::SetMessageServer(mPrevious);
    }
    // From boot through sign-in (which may go anywhere) to the state.
    void Reach(int32_t id)
    {
        // Boot is where Start leaves the machine, so there is nothing to do, and the log keeps its
        // "enter -1 0" line.
        if (id == kStateBoot)
            return;
        // A failed ASSERT in a helper ends the helper and not the test that called it.
        ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
        mMachine.ApplyPendingChange();
        if (id != kStateLogin)
        {
            ASSERT_TRUE(mMachine.SetNextState(id));
            mMachine.ApplyPendingChange();
        }
        ASSERT_EQ(mMachine.GetCurrentId(), id);
        mLog.Clear();
    }

    cCallLog mLog;
    cStateChangedListener mListener{mLog};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    cRecordingMachine mMachine{mLog};
};

// The states each state may also change to, besides 1 (always) and 2 (from all but 2).
std::set<int32_t> AlsoAllowed(int32_t from)
{
    // Ids 0 to 19, the state's own id among them, which is why 6 may change to 6 while 9 may not
    // change to 9.
    std::set<int32_t> all;
    for (int32_t id = 0; id < 20; ++id)
        all.insert(id);
    switch (from)
    {
    case 1: case 6: case 7: case 8: return all;
    case 2: return {3, 4, 5, 9, 10, 14, 16, 18};
    case 4: return {5};
    case 5: return {6, 9};
    case 9: return {5};
    case 10: return {5, 11};
    case 14: return {5};
    case 15: return {14};
    case 16: return {5};
    case 18: return {5};
    default: return {};
    }
}

} // namespace

TEST_F(StateMachineTest, TransitionTableAsAFullTable)
{
    // Both loops run past the table: a target of -1 or 20 is refused from everywhere, while the
    // source 20, which is no state, may still change to 1 and 2. For 2 to 2 the general rule fails
    // and the set for 2 does not hold 2, so it is refused.
    for (int32_t from = 0; from <= 20; ++from)
        for (int32_t to = -1; to <= 20; ++to)
        {
            bool expected = false;
            if (to >= 0 && to <= 19)
                expected = to == 1 || (to == 2 && from != 2) || AlsoAllowed(from).count(to) != 0;
            EXPECT_EQ(mMachine.IsTransitionAllowed(from, to), expected) << from << " -> " << to;
        }
}

TEST_F(StateMachineTest, StartEntersBootFromMinusOne)
{
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"enter -1 0"}));
    EXPECT_EQ(mMachine.GetCurrentId(), 0);
    EXPECT_EQ(mMachine.GetPendingId(), -1);
    mMachine.ApplyPendingChange();
    EXPECT_EQ(mMachine.GetCurrentId(), 0);
    EXPECT_EQ(mLog.Lines().size(), 1u);
}

TEST_F(StateMachineTest, RequestsFromTheTable)
{
    struct Case
    {
        int32_t from, to;
        bool accepted;
    };
    const Case cases[] = {{0, 5, false}, {0, 1, true}, {2, 2, false}, {2, 14, true}, {2, 16, true},
                          {2, 18, true}, {9, 9, false}, {6, 6, true}, {15, 14, true}, {3, 2, true}};
    for (const Case& c : cases)
    {
        // Reach does nothing for boot, so without a restart the rows that begin at 0 would run
        // from wherever the row before them ended.
        mMachine.Shutdown();
        mMachine.Start();
        Reach(c.from);
        EXPECT_EQ(mMachine.SetNextState(c.to), c.accepted) << c.from << " -> " << c.to;
        EXPECT_EQ(mMachine.GetPendingId(), c.accepted ? c.to : -1) << c.from << " -> " << c.to;
        mMachine.ApplyPendingChange();
        EXPECT_EQ(mMachine.GetCurrentId(), c.accepted ? c.to : c.from);
    }
}

TEST_F(StateMachineTest, ReenteringSixExitsAndEntersWithBothIds)
{
    Reach(6);
    ASSERT_TRUE(mMachine.SetNextState(6));
    mMachine.ApplyPendingChange();
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"exit 6 6", "changed 6 6", "enter 6 6"}));
}

TEST_F(StateMachineTest, OneChangedMessageBetweenExitAndEnter)
{
    ASSERT_TRUE(mMachine.SetNextState(1));
    mMachine.ApplyPendingChange();
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"enter -1 0", "exit 0 1", "changed 1 0", "enter 0 1"}));
    mMachine.ApplyPendingChange(); // nothing pending: no second change
    EXPECT_EQ(mLog.Count("changed 1 0"), 1u);
}

TEST_F(StateMachineTest, TheLastOfTwoRequestsWins)
{
    Reach(1);
    ASSERT_TRUE(mMachine.SetNextState(2));
    // A request is checked against the current state and not the pending one: 1 may change to 6,
    // but 2 may not. State 2 is never entered, as the log below shows.
    ASSERT_TRUE(mMachine.SetNextState(6));
    mMachine.ApplyPendingChange();
    EXPECT_EQ(mMachine.GetCurrentId(), 6);
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"exit 1 6", "changed 6 1", "enter 1 6"}));
}

TEST_F(StateMachineTest, ARefusedRequestLeavesTheEarlierOne)
{
    Reach(2);
    ASSERT_TRUE(mMachine.SetNextState(5));
    EXPECT_FALSE(mMachine.SetNextState(11));
    EXPECT_EQ(mMachine.GetPendingId(), 5);
}

TEST_F(StateMachineTest, IdsOutsideTheTableAreRefused)
{
    // The game server's reconnect message carries the state id it wants; 25 during sign-in
    // changes nothing.
    Reach(1);
    // State 1 may change to any state in the table, so these ids can only be refused for lying
    // outside 0 to 19.
    for (int32_t id : {25, 20, -1, -7, INT_MAX, INT_MIN})
    {
        EXPECT_FALSE(mMachine.SetNextState(id)) << id;
        EXPECT_EQ(mMachine.GetPendingId(), -1) << id;
    }
    mMachine.ApplyPendingChange();
    EXPECT_EQ(mMachine.GetCurrentId(), 1);
    EXPECT_TRUE(mLog.Lines().empty());
}

TEST_F(StateMachineTest, ShutdownLeavesTowardsThirteenOnce)
{
    Reach(6);
    ASSERT_TRUE(mMachine.SetNextState(2));
    mMachine.Shutdown();
    // Shutdown drops the pending change to 2, gives 13 as the next id and sends no state-changed
    // message.
    EXPECT_EQ(mLog.Lines(), (std::vector<std::string>{"exit 6 13"}));
    EXPECT_TRUE(mMachine.IsShutDown());
    EXPECT_EQ(mMachine.GetPendingId(), -1);
    EXPECT_EQ(mMachine.GetState(6), nullptr);
    mMachine.Shutdown();
    EXPECT_EQ(mLog.Lines().size(), 1u);
}

TEST_F(StateMachineTest, WithoutAMessageServerTheChangeStillHappens)
{
    // Only the global pointer is cleared. TearDown removes the listener through the fixture's own
    // server, so that still works.
    Zo::Messaging::SetMessageServer(nullptr);
    ASSERT_TRUE(mMachine.SetNextState(1));
    mMachine.ApplyPendingChange();
    EXPECT_EQ(mMachine.GetCurrentId(), 1);
    EXPECT_EQ(mLog.Count("changed 1 0"), 0u);
    EXPECT_EQ(mLog.Count("enter 0 1"), 1u);
}

TEST(StateMachineStates, TheTwentyStatesOfTheProgram)
{
    // The plain machine is used here, with its own CreateState, so this checks the real states and
    // not the recording ones.
    cStateMachine machine;
    machine.Start();
    for (int32_t id = 0; id < 20; ++id)
    {
        ASSERT_NE(machine.GetState(id), nullptr) << id;
        EXPECT_EQ(machine.GetState(id)->GetMachine(), &machine);
    }
    EXPECT_EQ(machine.GetState(20), nullptr);
    EXPECT_EQ(machine.GetEditorState(), machine.GetState(3));
    machine.Shutdown();
}
