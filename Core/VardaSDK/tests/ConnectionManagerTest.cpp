// The connection manager's network bring-up, with a scripted network module and no server.

#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorClient.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "support/FakeNetworkModule.h"
#include "support/HubTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

// Drives the hub by hand: time moves only when a test advances the manual clock, and work is done
// in idle passes. The hub is destroyed in TearDown, before the members go, so the clock, network
// module and recorder outlive it. mScope is declared after mClock because it refers to it.
class ConnectionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(VardaHub::initialize(&mHub, TestHubParameters(), nullptr, nullptr, nullptr), 0u);
        // Added once the hub exists, so the log starts with the changes the test itself causes.
        manager().addListener(&mRecorder);
    }
    void TearDown() override
    {
        // The listener has to go while the hub, which owns the connection manager, still exists.
        manager().removeListener(&mRecorder);
        VardaHub::destroy(&mHub);
    }
    ConnectionManager& manager() { return mHub->getConnectionManager(); }
    // One idle pass, elapsed ms after the previous one.
    void pass(uint32_t elapsed)
    {
        // Time moves before the idle call, so this pass already sees the new time.
        mClock.AdvanceMilliseconds(elapsed);
        mHub->idle();
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    FakeNetworkModule mNetwork;
    VardaHub* mHub = nullptr;
    StateLog mRecorder;
};

// The limit is inclusive: 0 + 4 * 1000 + 999 = 4999 ms still waits, and one more millisecond
// fails. The state then returns to INITIALIZED, with the reason carried by the recorded change.
TEST_F(ConnectionManagerTest, SilentWaitFailsWhenTheIntervalsReachExactly5000Ms)
{
    manager().connect({}, true);
    pass(0);
    for (int i = 0; i < 4; ++i)
        pass(1000);
    pass(999); // 4999 ms
    EXPECT_EQ(manager().getState(), NETWORK_INITIALIZE_TRANSITION);
    pass(1);
    EXPECT_EQ(manager().getState(), INITIALIZED);
    EXPECT_EQ(mRecorder.changes, (Changes{{NETWORK_INITIALIZE_TRANSITION, 0}, {INITIALIZED, SDK_ERR_CONN_FAILED}}));
}

TEST_F(ConnectionManagerTest, WithoutSilentTheWaitIsUnbounded)
{
    manager().connect({}, false);
    // 60 seconds, twelve times the limit of a silent connect, without a change of state.
    for (int i = 0; i < 60; ++i)
        pass(1000);
    EXPECT_EQ(manager().getState(), NETWORK_INITIALIZE_TRANSITION);
}

TEST_F(ConnectionManagerTest, ErrorStatusDuringTheWaitFails)
{
    manager().connect({}, false);
    // Set after connect, so the error is first met during the wait. A single pass of 10 ms ends
    // it, although this connect is not silent and has no time limit.
    mNetwork.statusValue = FourCC("-err");
    pass(10);
    EXPECT_EQ(mRecorder.changes, (Changes{{NETWORK_INITIALIZE_TRANSITION, 0}, {INITIALIZED, SDK_ERR_CONN_FAILED}}));
}

TEST_F(ConnectionManagerTest, OnlineNetworkIsNotConnectedAgainAndTheRedirectorIsAsked)
{
    mNetwork.statusValue = FourCC("+onl");
    // Drops whatever was logged while the hub was set up, so the list shows only calls caused by
    // connect.
    mNetwork.calls.clear();
    manager().connect({}, false);
    EXPECT_TRUE(mNetwork.calls.empty());
    pass(10);
    // One pass goes through two states, and the listener is told of both, in order.
    EXPECT_EQ(mRecorder.changes,
              (Changes{{NETWORK_INITIALIZE_TRANSITION, 0}, {NETWORK_INITIALIZED, 0}, {CONNECT_TRANSITION, 0}}));
    EXPECT_EQ(mHub->getUserState(0)->getState(), CONNECT_TRANSITION);
}

TEST_F(ConnectionManagerTest, SecondConnectAfterAFailureDisconnectsTheNetworkFirst)
{
    mNetwork.calls.clear();
    manager().connect({}, true);
    // 5 * 1000 ms reaches the silent limit, which produces the failure this test starts from.
    for (int i = 0; i < 5; ++i)
        pass(1000);
    ASSERT_EQ(manager().getState(), INITIALIZED);
    manager().connect({}, false);
    EXPECT_EQ(mNetwork.calls, (std::vector<std::string>{"connect 0x4D510001 silent=true peerport=3659  ", "disconnect",
                                                        "connect 0x4D510001 silent=false peerport=3659  "}));
}

TEST_F(ConnectionManagerTest, DisconnectBelowConnectedDoesNothing)
{
    // Tried in two states: here before any connect, and below during the network wait. Neither
    // call may add a change, so the log holds just the one from connect.
    manager().disconnect(ERR_DISCONNECTED);
    manager().connect({}, false);
    pass(10);
    manager().disconnect(ERR_DISCONNECTED);
    pass(10);
    EXPECT_EQ(manager().getState(), NETWORK_INITIALIZE_TRANSITION);
    EXPECT_EQ(mRecorder.changes, (Changes{{NETWORK_INITIALIZE_TRANSITION, 0}}));
}

// Redirector requests that end before any connection is made: each in exactly one callback.
class RedirectorRequestTest : public ::testing::Test
{
protected:
    struct Answer
    {
        uint32_t error;
        std::string service;
    };
    void make(uint32_t environment, uint32_t timeoutMs, bool networkUp)
    {
        VardaHub::InitParameters p = TestHubParameters();
        // With the host name emptied, the environment number decides whether there is a redirector
        // host: in the cases below 7 and 9 have none.
        p.redirectorHost[0] = '\0';
        p.environment = environment;
        p.connectionTimeoutMs = timeoutMs;
        ASSERT_EQ(VardaHub::initialize(&mHub, p, nullptr, nullptr, nullptr), 0u);
        if (networkUp)
            mHub->getUserState(0)->setState(NETWORK_INITIALIZED, 0, 0);
    }
    // Also cleans up when a fatal check leaves a test before it has destroyed its own hub. After a
    // full run of the cases it is called on a hub pointer that was already passed to destroy.
    void TearDown() override { VardaHub::destroy(&mHub); }
    void done(uint32_t error, const char* service, const Redirector::ServerInstanceInfo*,
              const Redirector::ServerInstanceError*)
    {
        // The name may be null; it is stored as "(none)" because a std::string can't be built from
        // a null pointer.
        answers.push_back({error, service ? service : "(none)"});
    }
    // Sends one request and then runs the given number of idle passes, each step ms apart. With 0
    // passes it only sends, leaving any later answer to the caller's own passes.
    void run(const char* service, uint32_t passes, uint32_t step)
    {
        mHub->getRedirectorClient().getServerInstance(service,
                                                      RedirectorClient::Callback::make(this, &RedirectorRequestTest::done));
        for (uint32_t i = 0; i < passes; ++i) {
            mClock.AdvanceMilliseconds(step);
            mHub->idle();
        }
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    FakeNetworkModule mNetwork;
    VardaHub* mHub = nullptr;
    std::vector<Answer> answers;
};

TEST_F(RedirectorRequestTest, EndsAtOnceInExactlyOneCallback)
{
    struct Case
    {
        const char* name;
        uint32_t environment, timeoutMs;
        bool networkUp;
        const char* service;
        uint32_t error;
        const char* reported;
    };
    const Case cases[] = {
        {"no redirector host, no time-out", 7, 0, true, "quillmoor-pc", SDK_ERR_CONN_FAILED, "quillmoor-pc"},
        {"no redirector host, with time-out", 9, 20000, true, "quillmoor-pc", SDK_ERR_CONN_FAILED, "quillmoor-pc"},
        {"empty service name", 3, 20000, true, "", SDK_ERR_NO_SERVICE_NAME_PROVIDED, "(none)"},
        {"network not up", 3, 20000, false, "quillmoor-pc", SDK_ERR_INVALID_STATE, "quillmoor-pc"},
    };
    // Each case gets a hub of its own with different parameters, while the answers vector is
    // shared and so must be emptied first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        make(c.environment, c.timeoutMs, c.networkUp);
        run(c.service, 2, 1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].error, c.error);
        EXPECT_EQ(answers[0].service, c.reported);
        // A second request, without a name, shows that the client still answers after the first
        // one ended.
        run(nullptr, 0, 0);
        // 40 * 1000 ms is twice the longest time-out in the table, so a late second callback for
        // the first request would raise the count above 2.
        for (int i = 0; i < 40; ++i) { // and nothing more, long after any time-out
            mClock.AdvanceMilliseconds(1000);
            mHub->idle();
        }
        EXPECT_EQ(answers.size(), 2u); // the second (nameless) request's own answer
        EXPECT_EQ(mHub->getRedirectorClient().getPendingCount(), 0u);
        VardaHub::destroy(&mHub);
    }
}

} // namespace
