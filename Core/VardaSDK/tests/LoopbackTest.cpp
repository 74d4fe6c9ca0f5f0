// The hub on the online platform's path against loopback servers: the network-connection
// module keeps every address on 127.0.0.1, the redirector test server answers over SSL 3.0
// and the RPC test server plays the online-services server. The tick only moves when the
// test moves it; sleeps are real, since the servers and the socket layer run threads.

#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldUpnp.h"
#include "AxlNetwork/tests/support/KeldHeldTick.h"
#include "AxlNetwork/tests/support/KeldHttpTestServer.h"
#include "AxlNetwork/tests/support/KeldQosTestResponder.h"
#include "AxlNetwork/tests/support/KeldSsdpTestResponder.h"
#include "AxlNetwork/tests/support/KeldTestPki.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/INetworkModule.h"
#include "Core/VardaSDK/include/VardaSDK/KeldFrameStream.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorClient.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorTypes.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/LoginData.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VardaConnection.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsAPI.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/TdfCopier.h"
#include "support/HubTestSupport.h"
#include "support/RedirectorTestServer.h"
#include "support/RpcTestServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Varda;
using namespace VardaTest;

namespace {

// Hands out one fixed adapter address and reports success with 0. The network module asks this
// function instead of the real hardware, so the address in the preAuth request is the same on
// every machine: the bytes 00 1a 2b 3c 4d 5e come back as the text "00:1a:2b:3c:4d:5e" that the
// first sign-in test compares.
int KnownAdapter(uint8_t address[6])
{
    const uint8_t known[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    std::memcpy(address, known, 6);
    return 0;
}

// Uses a new decoder for each payload, so nothing carries over from one message to the next. The
// fields of out mean something only when this returns true, which is why the tests assert on it
// before they read them.
template <class T>
bool Decode(const Bytes& payload, T& out)
{
    Heat2Decoder decoder(false);
    return decoder.decode(payload.data(), payload.size(), out) == 0;
}

// Copies the matching requests in the order of the list passed in, so an index or back() on the
// result means "the second such request" or "the latest one". The tests count with it too: an
// empty result means that the command was not in the list.
std::vector<RpcRequestSeen> Only(const std::vector<RpcRequestSeen>& all, uint16_t component, uint16_t command)
{
    std::vector<RpcRequestSeen> out;
    for (const auto& r : all)
        if (r.component == component && r.command == command)
            out.push_back(r);
    return out;
}

// Fixture that holds one whole client and server world: a held clock, the network module, the
// redirector server, the RPC server and at most one hub at a time. A test scripts the servers,
// tells the redirector which address to answer, calls make and then drives the hub with
// connectAndWait, pumpUntil or holdUntil. The hub makes progress only inside those idle passes,
// while the servers run on threads of their own.
class LoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Certificates come first, because both servers and the trusted authority below are built
        // from them. GTEST_FAIL returns from here, so nothing is started when they could not be
        // made.
        if (!KeldTest::Pki().mReady)
            GTEST_FAIL() << KeldTest::Pki().mError;
        // Installed before the network start-up and taken out after the shutdown in TearDown, so
        // the module sees the fixed adapter for its whole life.
        KeldConnSetAdapterSourceForTest(KnownAdapter);
        ASSERT_EQ(KeldConnStartup(upnp() ? "" : "-noupnp"), 0);
        // Clears what an earlier test may have loaded, so the test authority added next is the
        // only one trusted.
        KeldCertAuthorityReset();
        ASSERT_EQ(KeldCertAuthorityLoad(KeldTest::Pki().mCa1Der.data(), int(KeldTest::Pki().mCa1Der.size())), 0);
        // One TLS script for both servers: the redirector gets it below, and the RPC server gets
        // it from startServer when a secure server is wanted.
        mTls.mChain = {KeldTest::Pki().mLocal};
        mTls.mKey = KeldTest::Pki().mLeaf;
        mRedirectorPort = mRedirector.Start(mTls);
        ASSERT_NE(mRedirectorPort, 0);
    }
    void TearDown() override
    {
        // mHub is null when a test never made a hub or stopped before make. The listener is a
        // member of this fixture, so it is unregistered while the manager still exists.
        if (mHub)
            mHub->getConnectionManager().removeListener(&mStates);
        // The hub goes first, while the servers it is connected to and the network module it uses
        // are still running.
        VardaHub::destroy(&mHub);
        mRedirector.Stop();
        mServer.Stop();
        // The mappings were set without a socket, so they belong to the socket layer and not to
        // one connection. Each is removed with the same entry that added it, before the shutdown,
        // or it would redirect addresses in later tests. The cast is there because the entries are
        // const in this loop and KeldSockSet takes a plain pointer.
        for (const auto& entry : mMaps)
            KeldSockSet(nullptr, KeldFourCC("-xam"), 0, const_cast<KeldSockAddressMapEntry*>(&entry), nullptr);
        KeldConnShutdown(0);
        KeldCertAuthorityReset();
        KeldConnSetAdapterSourceForTest(nullptr);
    }
    virtual bool upnp() const { return false; }

    VardaHub::InitParameters parameters() { return TestHubParameters(mRedirectorPort); }
    // Stores the new hub in mHub, so a hub made earlier in the same test has to be destroyed
    // first. The state log is attached after initialize and before any connect, so the first
    // change it records is the one that connect causes.
    void make(const VardaHub::InitParameters& p)
    {
        ASSERT_EQ(VardaHub::initialize(&mHub, p, nullptr, &LoopbackTest::Log, this), 0u);
        manager().addListener(&mStates);
    }
    // Static because the hub takes a plain function and a user pointer; make passes this as that
    // pointer, and it is cast back here.
    static void Log(const char* text, void* user) { static_cast<LoopbackTest*>(user)->mLog.push_back(text); }
    ConnectionManager& manager() { return mHub->getConnectionManager(); }

    // The main server, answering preAuth with the configuration and ping with server time.
    uint16_t startServer(bool secure, const std::vector<std::pair<const char*, const char*>>& config = {},
                         uint32_t serverTime = 1000)
    {
        Util::PreAuthResponse preAuth;
        // Adds the pairs one at a time through an array of length one. With two entries, such as
        // maxRetries and pingPeriod, the second call has to add to the first; the ping period test
        // reads both back.
        for (const auto& [key, value] : config) {
            const char* const pair[1][2] = {{key, value}};
            preAuth.mConfig.mConfig.fillFromPairs(pair, 1);
        }
        preAuth.mServerVersion.set("server 4.1");
        preAuth.mPersonaNamespace.set("quillmoor");
        Util::PingResponse ping;
        ping.mServerTime = serverTime;
        // Component 9 answers command 7 with the preAuth reply and command 2 with the ping reply.
        // Both are scripted before the server starts, so even the first request finds its answer.
        // A test that wants another answer scripts the command again after this method returns and
        // before it connects.
        mServer.Script(9, 7, {RpcAction::Reply(preAuth)});
        mServer.Script(9, 2, {RpcAction::Reply(ping)});
        return secure ? mServer.StartSecure(mTls) : mServer.StartPlain();
    }
    void mapAddress(uint32_t from, uint16_t fromPort, uint16_t toPort)
    {
        // Sends one exact address, as the mask has every bit set, to 127.0.0.1. A fromPort of 0
        // matches whatever port the client uses and a toPort of 0 keeps it, as the dotted address
        // test relies on.
        KeldSockAddressMapEntry entry{from, 0xFFFFFFFFu, 0x7F000001u, 0, fromPort, toPort};
        ASSERT_GE(KeldSockSet(nullptr, KeldFourCC("+xam"), 0, &entry, nullptr), 0);
        // Remembered so that TearDown can take the mapping out again.
        mMaps.push_back(entry);
    }

    // Idle passes, the tick moving by step each time, until done (false when it never is).
    bool pumpUntil(const std::function<bool()>& done, uint32_t step = 1, int passes = 5000)
    {
        // The tick moves before each idle pass, so the hub sees the new time in that same pass.
        // With the defaults the tick moves at most 5000 ms, well short of the 15000 ms keep-alive
        // period, so waiting here does not by itself set off a keep-alive from a fresh connection.
        for (int i = 0; i < passes; ++i) {
            mClock.AdvanceMilliseconds(step);
            mHub->idle();
            if (done())
                return true;
            // Real time for the server threads and the socket layer, which do not follow the held
            // tick.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more look after the last sleep, since something may have arrived during it.
        return done();
    }
    // Idle passes at a fixed tick until done.
    bool holdUntil(const std::function<bool()>& done, int passes = 4000)
    {
        // No time-out measured in ticks can run out here, however slow the machine is, so this
        // suits waits that stand just before a time limit. With a condition that is always false
        // it simply lets a number of passes go by, to show that something does not happen.
        for (int i = 0; i < passes; ++i) {
            mHub->idle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The hub over a plain main connection to the RPC test server at port, connected.
    bool connectPlain(uint16_t port)
    {
        // Port 0 means that the server did not start. Giving up here lets callers pass the result
        // of a start straight in.
        if (port == 0)
            return false;
        // The redirector has to know the port before connect, because its answer is where the hub
        // learns the main server's address.
        mRedirector.AnswerServer("127.0.0.1", 0, port, false);
        VardaHub::InitParameters p = parameters();
        p.secure = false;
        make(p);
        return connectAndWait();
    }
    // True when the manager reaches the wanted state, false when the attempt falls back to
    // INITIALIZED or the passes run out. INITIALIZED alone does not prove a failure, since the
    // manager may not have left it yet; more than one recorded change does. The rounds that expect
    // a failure therefore clear mStates.changes first.
    bool connectAndWait(uint32_t until = CONNECTED)
    {
        manager().connect(ConnectionManager::ConnectCallback::make(this, &LoopbackTest::onMessages), false);
        // The wait also ends on failure, so its true result is not enough and the state is
        // compared once more.
        return pumpUntil([&] {
            return manager().getState() == until ||
                   (manager().getState() == INITIALIZED && mStates.changes.size() > 1);
        }) && manager().getState() == until;
    }
    // Writes a call as one line: the error, the messages in order and the state during the call.
    // Error 0 with "welcome" and "second" in state 8 becomes "0 welcome second @8". The state at
    // the end shows that the messages arrive before the attempt has settled.
    void onMessages(uint32_t error, const ConnectionManager::MessageList& list)
    {
        std::string text = std::to_string(error);
        for (const char* m : list)
            text += std::string(" ") + m;
        mMessages.push_back(text + " @" + std::to_string(manager().getState()));
    }

    // Declared before mScope, which refers to it: members are destroyed in reverse order, so the
    // scope gives up the clock while the clock still exists.
    KeldTest::cHeldTick mClock;
    Zo::Time::cScopedClock mScope{mClock};
    KeldTest::tSsl3Script mTls;
    RedirectorTestServer mRedirector;
    RpcTestServer mServer;
    // parameters() reads this on each call, so a test that restarts the redirector has to store
    // the new port here before it makes the next hub.
    uint16_t mRedirectorPort = 0;
    // Owned by the fixture through VardaHub::initialize and VardaHub::destroy.
    VardaHub* mHub = nullptr;
    StateLog mStates;
    std::vector<std::string> mLog;
    std::vector<std::string> mMessages;
    std::vector<KeldSockAddressMapEntry> mMaps;
};

// Follows a full secure connect from the hub's side and from both servers' sides: first the state
// changes, then what the redirector was asked, then what the main server received.
TEST_F(LoopbackTest, SignsInThroughTheRedirectorOverSecureConnections)
{
    const uint16_t port = startServer(true);
    ASSERT_NE(port, 0);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    make(parameters());
    ASSERT_TRUE(connectAndWait());
    // Compares the entire list, so an extra, missing or repeated change fails as well as a wrong
    // one.
    EXPECT_EQ(mStates.changes, (Changes{{NETWORK_INITIALIZE_TRANSITION, 0},
                                        {NETWORK_INITIALIZED, 0},
                                        {CONNECT_TRANSITION, 0},
                                        {CONNECTED, 0}}));
    EXPECT_EQ(mHub->getUserState(0)->getState(), CONNECTED);
    manager().connect({}, true); // connected already: nothing changes
    EXPECT_EQ(mStates.changes.size(), 4u);
    EXPECT_TRUE(manager().getMainConnection().isSecure());
    EXPECT_STREQ(manager().getServerHost(), "127.0.0.1");
    EXPECT_TRUE(mMessages.empty()); // no messages: connectCallback is not called
    EXPECT_TRUE(mLog.empty());

    const auto redirected = mRedirector.Rpc().Requests();
    // One connect makes one redirector request. The assertion also guards the index used below.
    ASSERT_EQ(redirected.size(), 1u);
    EXPECT_EQ(redirected[0].component, 5);
    EXPECT_EQ(redirected[0].command, 1);
    Redirector::ServerInstanceRequest asked;
    ASSERT_TRUE(Decode(redirected[0].payload, asked));
    EXPECT_STREQ(asked.mName.c_str(), "quillmoor-pc");
    EXPECT_STREQ(asked.mEnvironment.c_str(), "prod");
    EXPECT_STREQ(asked.mPlatform.c_str(), "Windows");
    EXPECT_STREQ(asked.mConnectionProfile.c_str(), "standardSecure_v3");
    EXPECT_STREQ(asked.mClientName.c_str(), "quillmoor");
    EXPECT_STREQ(asked.mClientVersion.c_str(), "1.0.7");
    EXPECT_STREQ(asked.mClientSkuId.c_str(), "qm-pc");
    EXPECT_EQ(asked.mClientLocale, 0x656E5553u);
    EXPECT_STREQ(asked.mSdkVersion.c_str(), "3.9.2.0");
    // Two seconds later than the build stamp expected in the preAuth request further down. They
    // are two separate values and must not be made alike.
    EXPECT_STREQ(asked.mSdkBuildDate.c_str(), "Jan 19 2011 11:53:51");
    EXPECT_STREQ(asked.mNetworkLibraryVersion.c_str(), "8.8.2.0");

    const auto requests = mServer.Requests();
    // At least two, because the hub may have sent more by the time the list is read; only the
    // first two have a fixed order here.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, 7); // preAuth, then the first ping
    EXPECT_EQ(requests[1].command, 2);
    Util::PreAuthRequest preAuth;
    ASSERT_TRUE(Decode(requests[0].payload, preAuth));
    EXPECT_STREQ(preAuth.mClientInfo.mEnvironment.c_str(), "prod");
    EXPECT_STREQ(preAuth.mClientInfo.mPlatform.c_str(), "Windows");
    EXPECT_STREQ(preAuth.mClientInfo.mMacAddress.c_str(), "00:1a:2b:3c:4d:5e");
    EXPECT_STREQ(preAuth.mClientInfo.mSdkBuildDate.c_str(), "Jan 19 2011 11:53:49");
    EXPECT_STREQ(preAuth.mClientInfo.mNetworkLibraryVersion.c_str(), "8.8.2.0");
    EXPECT_STREQ(preAuth.mClientInfo.mClientVersion.c_str(), "1.0.7");
    EXPECT_STREQ(preAuth.mClientData.mServiceName.c_str(), "quillmoor-pc");
    EXPECT_EQ(preAuth.mClientData.mLocale, 0x656E5553u);
    EXPECT_STREQ(preAuth.mFetchClientConfig.mConfigSection.c_str(), "VardaSDK");
    EXPECT_STREQ(manager().getServerText1(), "server 4.1");
    EXPECT_STREQ(manager().getServerText4(), "quillmoor");

    // The redirector connection is dropped after its reply.
    EXPECT_TRUE(pumpUntil([&] {
        return mHub->getRedirectorClient().getConnection().getState() == VardaConnection::STATE_DISCONNECTED;
    }));
}

// The hub's own secure setting wins over an answer that says plain. The connection still succeeds,
// and exactly one log line tells that the answer disagreed.
TEST_F(LoopbackTest, PlainAnswerFromTheRedirectorStillGivesASecureMainConnection)
{
    const uint16_t port = startServer(true); // a plain client would fail its handshake
    mRedirector.AnswerServer("127.0.0.1", 0, port, false);
    make(parameters());
    ASSERT_TRUE(connectAndWait());
    EXPECT_TRUE(manager().getMainConnection().isSecure());
    EXPECT_FALSE(mServer.SecureFailed());
    ASSERT_EQ(mLog.size(), 1u);
    EXPECT_NE(mLog[0].find("plain connection"), std::string::npos);
}

TEST_F(LoopbackTest, EmptyHostNameConnectsToTheDottedAddress)
{
    const uint16_t port = startServer(false);
    mapAddress(0x0A000102, 0, 0); // 10.0.1.2 stays on this machine
    mRedirector.AnswerServer("", 0x0A000102, port, false);
    VardaHub::InitParameters p = parameters();
    // Applies to the main connection. It also changes the profile name sent to the redirector,
    // from "standardSecure_v3" to "standardInsecure_v3", although the redirector itself is still
    // reached over SSL.
    p.secure = 0;
    make(p);
    ASSERT_TRUE(connectAndWait());
    EXPECT_STREQ(manager().getServerHost(), "10.0.1.2");
    EXPECT_FALSE(manager().getMainConnection().isSecure());
    Redirector::ServerInstanceRequest asked;
    ASSERT_TRUE(Decode(mRedirector.Rpc().Requests().at(0).payload, asked));
    EXPECT_STREQ(asked.mConnectionProfile.c_str(), "standardInsecure_v3");
}

TEST_F(LoopbackTest, OverridePortZeroMeansTheRedirectorPort)
{
    mapAddress(0x7F000001, 42127, mRedirectorPort);
    const uint16_t port = startServer(true);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    VardaHub::InitParameters p = parameters();
    p.redirectorPort = 0;
    make(p);
    ASSERT_TRUE(connectAndWait());
    EXPECT_EQ(mRedirector.Rpc().RequestCount(), 1u);
}

TEST_F(LoopbackTest, AnswersWithoutAnAddressEndInConnFailed)
{
    struct Case
    {
        // The fillers capture nothing, so the lambdas in the table convert to this plain function
        // pointer type.
        const char* name;
        void (*fill)(Redirector::ServerInstanceInfo&);
    };
    const Case cases[] = {
        {"a member other than the IP address",
         [](Redirector::ServerInstanceInfo& info) {
             // Member 1 is the Xbox address. Its port is filled in, so the answer is not simply
             // empty; it just has no IP address for this client.
             info.mAddress.switchActiveMember(1);
             info.mAddress.getXboxServerAddress()->mPort = 4000;
         }},
        {"empty host and address 0",
         [](Redirector::ServerInstanceInfo& info) {
             // Member 0 is the IP address. It gets a port but neither a host name nor a number, so
             // there is still nowhere to connect to.
             info.mAddress.switchActiveMember(0);
             info.mAddress.getIpAddress()->mPort = 4000;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new answer for each case, so the member chosen by one does not reach the next.
        Redirector::ServerInstanceInfo info;
        c.fill(info);
        info.mSecure = true;
        mRedirector.Answer(info);
        // Both connectAndWait and the look at the last change below must see this round alone.
        mStates.changes.clear();
        make(parameters());
        ASSERT_FALSE(connectAndWait());
        EXPECT_EQ(mRedirector.Rpc().RequestCount(), 1u); // the answer came, and named nothing
        // The casts give the pair the same plain integer types as the recorded changes; without
        // them make_pair would keep the enum types.
        EXPECT_EQ(mStates.changes.back(), std::make_pair(uint32_t(INITIALIZED), uint32_t(SDK_ERR_CONN_FAILED)));
        EXPECT_EQ(manager().getMainConnection().getState(), VardaConnection::STATE_DISCONNECTED);
        // Every round ends in this order: listener off, hub gone, redirector restarted. The test
        // redirector takes a single connection, so the next hub needs a fresh start and the port
        // that comes with it.
        manager().removeListener(&mStates);
        VardaHub::destroy(&mHub);
        mRedirector.Stop();
        mRedirectorPort = mRedirector.Start(mTls);
    }
}

TEST_F(LoopbackTest, RedirectorErrorShowsItsMessagesThenEndsInInitialized)
{
    Redirector::ServerInstanceError error;
    error.mMessages.push_back().set("down for maintenance");
    // The reply is an error that still carries a body, and the message text comes from that body.
    mRedirector.AnswerError(0x00060005, &error);
    make(parameters());
    ASSERT_FALSE(connectAndWait());
    // The error is written in decimal, so 0x00060005 appears as 393221. The state after the @ is
    // the one during the callback; the change to INITIALIZED with the same error is checked on the
    // next line.
    EXPECT_EQ(mMessages, (std::vector<std::string>{std::to_string(0x00060005) + " down for maintenance @8"}));
    EXPECT_EQ(mStates.changes.back(), std::make_pair(uint32_t(INITIALIZED), 0x00060005u));
    EXPECT_STREQ(mHub->getErrorName(0x00060005, 0), "REDIRECTOR_CLIENT_UNKNOWN");
}

// Messages are passed on even when the answer is good: the callback gets error 0 and both texts in
// the order they were added, and the connect then completes as usual.
TEST_F(LoopbackTest, MessagesOfASuccessfulAnswerReachConnectCallback)
{
    const uint16_t port = startServer(true);
    Redirector::ServerInstanceInfo info;
    info.mAddress.switchActiveMember(0);
    info.mAddress.getIpAddress()->mHostname.set("127.0.0.1");
    info.mAddress.getIpAddress()->mPort = port;
    info.mSecure = true;
    info.mMessages.push_back().set("welcome");
    info.mMessages.push_back().set("second");
    mRedirector.Answer(info);
    make(parameters());
    ASSERT_TRUE(connectAndWait());
    EXPECT_EQ(mMessages, (std::vector<std::string>{"0 welcome second @8"}));
}

TEST_F(LoopbackTest, TwoRequestsOfOneFrameShareOneRedirectorConnection)
{
    mRedirector.AnswerServer("server.example", 0, 4000, true);
    make(parameters());
    // This test never calls connect, which would normally bring the user there, so the state is
    // set by hand before the redirector client is used directly.
    mHub->getUserState(0)->setState(NETWORK_INITIALIZED, 0, 0);
    std::vector<std::string> answers;
    struct Sink
    {
        // Points at the test's own list. The sink and the list both live on the stack until the
        // test ends, after the two callbacks have come.
        std::vector<std::string>* answers;
        void done(uint32_t error, const char* service, const Redirector::ServerInstanceInfo* info,
                  const Redirector::ServerInstanceError*)
        {
            // info is a pointer and may be null, in which case "-" takes the place of the host
            // name.
            answers->push_back(std::to_string(error) + " " + service + " " +
                               (info ? info->mAddress.getIpAddress()->mHostname.c_str() : "-"));
        }
    } sink{&answers};
    RedirectorClient& client = mHub->getRedirectorClient();
    // Both requests are made before any idle pass, so the second is already waiting when the first
    // is worked on. That is what lets them share a connection.
    client.getServerInstance("first", RedirectorClient::Callback::make(&sink, &Sink::done));
    client.getServerInstance("second", RedirectorClient::Callback::make(&sink, &Sink::done));
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"0 first server.example", "0 second server.example"}));
    const auto requests = mRedirector.Rpc().Requests();
    ASSERT_EQ(requests.size(), 2u); // the test server takes one connection only
    Redirector::ServerInstanceRequest second;
    ASSERT_TRUE(Decode(requests[1].payload, second));
    EXPECT_STREQ(second.mName.c_str(), "second");
    // The connection is closed only after both answers, and no request is left waiting behind it.
    EXPECT_TRUE(pumpUntil([&] { return client.getConnection().getState() == VardaConnection::STATE_DISCONNECTED; }));
    EXPECT_EQ(client.getPendingCount(), 0u);
}

// Either error ends the attempt, but the reported code differs. An error on preAuth is passed on
// as the server sent it, 0x00640009, while the same error on the first ping is reported as
// SDK_ERR_SERVER_DISCONNECT.
TEST_F(LoopbackTest, PreAuthenticationAndFirstPingErrors)
{
    struct Case
    {
        const char* name;
        uint16_t command;
        uint32_t expected;
    };
    const Case cases[] = {
        {"preAuth error", 7, 0x00640009},
        {"first ping error", 2, SDK_ERR_SERVER_DISCONNECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t port = startServer(true);
        // Must come after startServer, which scripts good replies for both commands; this replaces
        // the one under test and leaves the other.
        mServer.Script(9, c.command, {RpcAction::Error(0x00640009)});
        mRedirector.AnswerServer("127.0.0.1", 0, port, true);
        mStates.changes.clear();
        make(parameters());
        ASSERT_FALSE(connectAndWait());
        EXPECT_EQ(mStates.changes.back(), std::make_pair(uint32_t(INITIALIZED), c.expected));
        EXPECT_EQ(manager().getMainConnection().getState(), VardaConnection::STATE_DISCONNECTED);
        manager().removeListener(&mStates);
        VardaHub::destroy(&mHub);
        // Stopped here because startServer starts the same server object again in the next round.
        mServer.Stop();
        mRedirector.Stop();
        mRedirectorPort = mRedirector.Start(mTls);
    }
}

TEST_F(LoopbackTest, PingPeriodComesFromTheConfiguration)
{
    struct Case
    {
        const char* value;
        uint32_t expected;
    };
    // The result is in milliseconds. "1s" gives 1000 and "1m:30s" gives 60000 + 30000 = 90000.
    // "999ms", "20" and a missing value all give the 15000 default, so one second is the shortest
    // period accepted here.
    const Case cases[] = {{"1s", 1000}, {"999ms", 15000}, {"20", 15000}, {"1m:30s", 90000}, {nullptr, 15000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "missing");
        std::vector<std::pair<const char*, const char*>> config = {{"maxRetries", "-12x"}};
        if (c.value)
            config.push_back({"pingPeriod", c.value});
        const uint16_t port = startServer(true, config);
        mRedirector.AnswerServer("127.0.0.1", 0, port, true);
        make(parameters());
        ASSERT_TRUE(connectAndWait());
        EXPECT_EQ(manager().getPingPeriodMs(), c.expected);
        const char* text = nullptr;
        // The key was sent as pingPeriod and is asked for in capitals, so the lookup must ignore
        // case. When the server sent no such key the call returns false.
        EXPECT_EQ(manager().getConfigString("PINGPERIOD", text), c.value != nullptr);
        if (c.value) {
            EXPECT_STREQ(text, c.value);
        }
        int32_t number = 0;
        // Parsing stops at the first character that is not part of a number, so "-12x" is read as
        // -12 and still counts as found. A key that is absent returns false instead.
        EXPECT_TRUE(manager().getConfigInt("MAXRETRIES", number));
        EXPECT_EQ(number, -12);
        EXPECT_FALSE(manager().getConfigInt("absent", number));
        manager().removeListener(&mStates);
        VardaHub::destroy(&mHub);
        mServer.Stop();
        mRedirector.Stop();
        mRedirectorPort = mRedirector.Start(mTls);
    }
}

TEST_F(LoopbackTest, KeepAlivePingsOnlyAfterAWholeQuietPeriod)
{
    const uint16_t port = startServer(true, {}, 1000);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    make(parameters());
    ASSERT_TRUE(connectAndWait());
    // The idle tick of the pass that reached CONNECTED, the pass that took in the first ping
    // reply. Server time counts on from there in whole seconds: 1999 ms later 1000 has become
    // 1001, and 2500 ms later 1002.
    const uint32_t reply = mHub->getIdleTick();
    mClock.SetTickCount(reply + 1999);
    EXPECT_EQ(manager().getServerTime(), 1001u);
    mClock.SetTickCount(reply + 2500);
    EXPECT_EQ(manager().getServerTime(), 1002u);

    // A request at S restarts the quiet period.
    const uint32_t s = reply + 5000;
    mClock.SetTickCount(s);
    mHub->idle();
    // Component 9 is the util component that also sends the hub's own pings, so this ping looks to
    // the server just like a keep-alive and is counted together with them.
    auto* util = static_cast<UtilComponent*>(mHub->getComponentManager(0)->getComponent(9));
    ASSERT_NE(util, nullptr);
    int replies = 0;
    struct Counter
    {
        int* count;
        void done(const Util::PingResponse*, uint32_t, JobId) { ++*count; }
    } counter{&replies};
    util->ping(RpcJob<Util::PingResponse>::Callback::make(&counter, &Counter::done), 10000);
    // The clock is held at s, so the send time checked next must be exactly s.
    ASSERT_TRUE(holdUntil([&] { return replies == 1; }));
    EXPECT_EQ(manager().getMainConnection().getLastSendTime(), s);
    const size_t pings = Only(mServer.Requests(), 9, 2).size(); // the first ping and ours
    EXPECT_EQ(pings, 2u);

    mClock.SetTickCount(s + 15000); // quiet for exactly one period: no ping
    // Forty passes with a condition that never holds: enough real time for an unwanted ping to
    // reach the server.
    holdUntil([] { return false; }, 40);
    EXPECT_EQ(Only(mServer.Requests(), 9, 2).size(), pings);
    // One millisecond past the period. The ping goes out only when the quiet time is greater than
    // 15000, not when it equals it.
    mClock.SetTickCount(s + 15001);
    EXPECT_TRUE(holdUntil([&] { return Only(mServer.Requests(), 9, 2).size() == pings + 1; }));
    EXPECT_EQ(manager().getState(), CONNECTED);
    EXPECT_TRUE(Only(mServer.Requests(), 9, 22).empty()); // no router here: no device name
}

// Uses the stream directly, without a hub; mHub stays null, which TearDown allows for.
TEST_F(LoopbackTest, FrameStreamConnectionsAreMadeInTheSdkMemoryGroup)
{
    KeldFrameStream stream;
    EXPECT_EQ(stream.connect(false, "127.0.0.1", 0, mRedirectorPort), 0);
    stream.disconnect();
}

// disconnect only starts the work. Right after the call the log holds CONNECT_TRANSITION with
// error 0; INITIALIZED follows in a later idle pass and carries the error given to disconnect.
TEST_F(LoopbackTest, DisconnectPassesThroughConnectTransition)
{
    const uint16_t port = startServer(true);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    make(parameters());
    ASSERT_TRUE(connectAndWait());
    mStates.changes.clear();
    manager().disconnect(ERR_DISCONNECTED);
    EXPECT_EQ(mStates.changes, (Changes{{CONNECT_TRANSITION, 0}}));
    ASSERT_TRUE(pumpUntil([&] { return manager().getState() == INITIALIZED; }));
    EXPECT_EQ(mStates.changes, (Changes{{CONNECT_TRANSITION, 0}, {INITIALIZED, ERR_DISCONNECTED}}));
    EXPECT_EQ(manager().getMainConnection().getState(), VardaConnection::STATE_DISCONNECTED);
}

// Here the server ends the connection, so the hub has no reason of its own to pass on and reports
// SDK_ERR_SERVER_DISCONNECT.
TEST_F(LoopbackTest, DroppedServerConnectionEndsInInitialized)
{
    const uint16_t port = startServer(true);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    make(parameters());
    ASSERT_TRUE(connectAndWait());
    mServer.Drop();
    ASSERT_TRUE(pumpUntil([&] { return manager().getState() == INITIALIZED; }));
    EXPECT_EQ(mStates.changes.back(), std::make_pair(uint32_t(INITIALIZED), uint32_t(SDK_ERR_SERVER_DISCONNECT)));
}

// The network library's module with a status the test may force.
class ForcedStatusModule final : public INetworkModule
{
public:
    // The order matters: mReal is set from the module installed at that moment, and only then does
    // this object take its place. The other way round mReal would refer to this object, and each
    // call would call itself without end.
    ForcedStatusModule() : mReal(GetNetworkModule()) { SetNetworkModule(this); }
    // Installing nullptr drops this object, so the next one built finds the network library's
    // module again. The hub has to be destroyed before this runs, since it reaches the network
    // through the installed module.
    ~ForcedStatusModule() override { SetNetworkModule(nullptr); }
    int32_t version() override { return mReal.version(); }
    bool isOpen() override { return mReal.isOpen(); }
    void setSocketControl(int32_t value) override { mReal.setSocketControl(value); }
    // A forced value of 0 means "nothing forced" and lets the real status through, so the hub can
    // connect normally before a test sets an error.
    uint32_t status() override { return forced ? forced : mReal.status(); }
    void connect(const char* options) override { mReal.connect(options); }
    void disconnect() override { mReal.disconnect(); }
    void pump() override { mReal.pump(); }
    const char* machineId() override { return mReal.machineId(); }
    uint32_t forced = 0;

private:
    INetworkModule& mReal;
};

TEST_F(LoopbackTest, NetworkErrorOnceConnectedTearsDown)
{
    // Each network status has an error of its own: "-dup" ends in ERR_DUPLICATE_LOGIN and "-dsc"
    // in ERR_DISCONNECTED.
    const std::pair<uint32_t, uint32_t> cases[] = {{KeldFourCC("-dup"), ERR_DUPLICATE_LOGIN},
                                                   {KeldFourCC("-dsc"), ERR_DISCONNECTED}};
    for (const auto& [status, error] : cases) {
        SCOPED_TRACE(status);
        // Built before the hub and destroyed at the end of the round, after the hub is gone.
        ForcedStatusModule network;
        const uint16_t port = startServer(true);
        mRedirector.AnswerServer("127.0.0.1", 0, port, true);
        make(parameters());
        ASSERT_TRUE(connectAndWait());
        // Set only once connected, so the teardown is that of a running connection and not of a
        // failed attempt.
        network.forced = status;
        ASSERT_TRUE(pumpUntil([&] { return manager().getState() == INITIALIZED; }));
        EXPECT_EQ(mStates.changes.back(), std::make_pair(uint32_t(INITIALIZED), error));
        EXPECT_EQ(manager().getMainConnection().getState(), VardaConnection::STATE_DISCONNECTED);
        manager().removeListener(&mStates);
        VardaHub::destroy(&mHub);
        mServer.Stop();
        mRedirector.Stop();
        mRedirectorPort = mRedirector.Start(mTls);
    }
}

TEST_F(LoopbackTest, ServerConnectThatNeverCompletesTimesOut)
{
    const uint16_t port = startServer(false); // a secure client gets no handshake from it
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    VardaHub::InitParameters p = parameters();
    p.connectionTimeoutMs = 3000;
    make(p);
    manager().connect({}, false);
    // Held clock while the socket connects: however long a loaded machine takes, the time-out
    // sees exactly the 2990 ms below.
    ASSERT_TRUE(holdUntil([&] { return mServer.Connections() > 0; }));
    // The clock has not moved since connect, so this is the whole time elapsed: 2990 of the 3000
    // ms allowed, and the state must still be CONNECT_TRANSITION.
    mClock.AdvanceMilliseconds(2990);
    mHub->idle();
    EXPECT_EQ(manager().getState(), CONNECT_TRANSITION);
    // Twenty passes of 1 ms reach 3010 ms, so the time-out has to come within about 10 ms of its
    // limit for this to succeed.
    ASSERT_TRUE(pumpUntil([&] { return manager().getState() == INITIALIZED; }, 1, 20));
    EXPECT_EQ(mStates.changes.back(), std::make_pair(uint32_t(INITIALIZED), uint32_t(SDK_ERR_CONN_FAILED)));
}

// With the router stand-in answering the search and serving its description.
// The whole sign-in: login, persona, post-authentication and the UserAdded notice, the
// notice coming first, between the two replies or last, over a plain and a secure connection.
TEST_F(LoopbackTest, SignsInWhenLoginPostAuthAndUserAddedHaveAllCome)
{
    static const char kSecret[] = "hunter2-over-the-wire";
    // When the UserAdded notice arrives, relative to the replies to the persona login and to
    // postAuth.
    enum When { kFirst, kBetween, kLast };
    for (bool secure : {false, true})
        for (When when : {kFirst, kBetween, kLast}) {
            SCOPED_TRACE(std::string(secure ? "secure " : "plain ") + std::to_string(int(when)));
            // Clearing up happens at the start of each of the six rounds, so the last one is left
            // to TearDown. In the first round there is no hub yet, hence the check.
            if (mHub)
                mHub->getConnectionManager().removeListener(&mStates);
            VardaHub::destroy(&mHub);
            mServer.Stop();
            mRedirector.Stop();
            mRedirectorPort = mRedirector.Start(mTls);
            mLog.clear();
            mStates.changes.clear();

            // The login reply offers one persona, "Knight" with id 5. The test later picks it by
            // that name, and the session reply repeats it.
            Authentication::LoginResponse loginReply;
            Authentication::PersonaDetails* persona = loginReply.mPersonaDetailsList.pull();
            persona->mDisplayName.set("Knight");
            persona->mPersonaId = 5;
            loginReply.mLoginToken.set("tok-e2e");
            Authentication::SessionInfo session;
            session.mUserId = 77;
            session.mPersonaDetails.mDisplayName.set("Knight");
            session.mPersonaDetails.mPersonaId = 5;
            Util::PostAuthResponse postAuth;
            mServer.Script(1, 40, {RpcAction::Reply(loginReply)});
            // A held reply stays on the server until ReleaseHeld. Holding this one lets the notice
            // come before both replies; holding the postAuth reply on the next line lets it come
            // between them. For the last order neither is held.
            mServer.Script(1, 110, {when == kFirst ? RpcAction::Hold(&session) : RpcAction::Reply(session)});
            mServer.Script(9, 8, {when == kBetween ? RpcAction::Hold(&postAuth) : RpcAction::Reply(postAuth)});
            mServer.Script(0x7802, 20, {RpcAction::Raw({})});
            const uint16_t port = startServer(secure);
            ASSERT_NE(port, 0);
            mRedirector.AnswerServer("127.0.0.1", 0, port, secure);
            VardaHub::InitParameters p = parameters();
            p.secure = secure;
            make(p);
            ASSERT_TRUE(connectAndWait());

            LoginManager& login = *mHub->getLoginManager(0);
            login.startLogin();
            login.login("a@b.c", kSecret, nullptr, 0);
            // The persona can be chosen only after the login reply has brought the manager to the
            // persona selection.
            ASSERT_TRUE(pumpUntil([&] { return login.getCurrentStateId() == LoginStatePersonaSelect; }));
            login.loginPersona("Knight");

            NotifyUserAdded added;
            added.mUserInfo.mBlazeId = 77;
            added.mUserInfo.mName.set("Knight");
            // Sends the notice and waits until the user manager knows user 77. That proves the hub
            // has handled it, not merely that the server sent it.
            const auto noticeArrives = [&] {
                mServer.PushNotification(0x7802, 2, Encode(added));
                return pumpUntil([&] { return mHub->getUserManager().findUserById(77) != nullptr; });
            };
            if (when == kFirst) {
                // The server must have received the persona request, or there would be no held
                // reply to release further down.
                ASSERT_TRUE(pumpUntil([&] { return !Only(mServer.Requests(), 1, 110).empty(); }));
                ASSERT_TRUE(noticeArrives());
                // The notice alone must not complete the sign-in: both replies are still missing.
                EXPECT_EQ(login.getState(), AUTHENTICATE_TRANSITION);
                mServer.ReleaseHeld();
            } else if (when == kBetween) {
                ASSERT_TRUE(pumpUntil([&] { return !Only(mServer.Requests(), 9, 8).empty(); }));
                ASSERT_TRUE(noticeArrives());
                // The persona reply and the notice are in, but the postAuth reply is still held,
                // so the manager has to wait.
                EXPECT_EQ(login.getState(), AUTHENTICATE_TRANSITION);
                mServer.ReleaseHeld();
            } else {
                ASSERT_TRUE(pumpUntil([&] { return !Only(mServer.Requests(), 9, 8).empty(); }));
                holdUntil([] { return false; }, 100); // the postAuth reply comes in
                // Both replies are in and only the notice is missing, which again is not enough.
                EXPECT_EQ(login.getState(), AUTHENTICATE_TRANSITION);
                ASSERT_TRUE(noticeArrives());
            }
            ASSERT_TRUE(pumpUntil([&] { return login.getState() == AUTHENTICATED; }));
            EXPECT_EQ(mHub->getUserState(0)->getState(), AUTHENTICATED);
            // The id from the session reply, the same one that the notice carries.
            EXPECT_EQ(login.getUserId(), 77);

            // The session's network information follows the sign-in.
            ASSERT_TRUE(pumpUntil([&] { return !Only(mServer.Requests(), 0x7802, 20).empty(); }));
            NetworkInfo info;
            // Takes the latest report, as more than one may have been sent. The address is a
            // choice of several kinds, and a non-null pointer means that the IP pair is the one in
            // use.
            ASSERT_TRUE(Decode(Only(mServer.Requests(), 0x7802, 20).back().payload, info));
            EXPECT_NE(info.mAddress.getIpPairAddress(), nullptr);

            // The password went out in the login request and is kept nowhere else.
            const auto logins = Only(mServer.Requests(), 1, 40);
            ASSERT_EQ(logins.size(), 1u);
            Authentication::LoginRequest sent;
            ASSERT_TRUE(Decode(logins[0].payload, sent));
            EXPECT_STREQ(sent.mPassword.c_str(), kSecret);
            const LoginData* data = login.peekLoginData();
            ASSERT_NE(data, nullptr);
            // Searches the raw bytes of the login data object. The length leaves out the closing
            // zero of the literal, so the password would also be found in the middle of a longer
            // text.
            EXPECT_EQ(memmem(data, sizeof *data, kSecret, sizeof kSecret - 1), nullptr);
            for (const std::string& line : mLog)
                EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        }
}

// What a test hears from the login manager.
struct LoginHeard final : LoginManagerListener
{
    // Keeps the length and a copy of the text rather than the pointers, so the later checks do not
    // depend on how long the documents stay in memory. A null document is recorded as length 0 or
    // an empty text.
    void onTosRequired(const char* terms, const char* privacy) override
    {
        termsLength = terms ? std::strlen(terms) : 0;
        privacyText = privacy ? privacy : "";
        ++tosRequired;
    }
    void onLoginFailure(uint32_t error) override { failures.push_back(error); }
    int tosRequired = 0;
    size_t termsLength = 0;
    std::string privacyText;
    std::vector<uint32_t> failures;
};

// A silent login whose reply names its legal documents: they come from the document server,
// and the postAuth reply that arrives while they are shown still completes the sign-in.
TEST_F(LoopbackTest, SilentLoginWithDownloadedTermsSignsInOnceAccepted)
{
    KeldTest::cHttpTestServer docs;
    ASSERT_NE(docs.Start(), 0);
    // The path is the document base plus the name in the login reply: "/legal/" and "tos.txt" are
    // requested as "/legal/tos.txt". The terms are 120000 characters long, so a cut or truncated
    // download would show in the length.
    docs.Route("GET", "/legal/tos.txt", KeldTest::Answer(KeldTest::HttpResponse(200, "OK", std::string(120000, 't'))));
    docs.Route("GET", "/legal/pp.txt", KeldTest::Answer(KeldTest::HttpResponse(200, "OK", "Privacy")));
    Authentication::FullLoginResponse silent;
    silent.mTosPath.set("tos.txt");
    silent.mPrivacyPolicyPath.set("pp.txt");
    silent.mDocumentBase.set((docs.Base() + "/legal/").c_str());
    // Differs from the "tok-1" that the login is started with, so the check at the end can tell
    // that the token from the reply has replaced it.
    silent.mLoginToken.set("tok-2");
    // Must match the id in the UserAdded notice sent below, as the sign-in waits for that user.
    silent.mSessionInfo.mUserId = 78;
    Util::PostAuthResponse postAuth;
    mServer.Script(1, 50, {RpcAction::Reply(silent)});
    mServer.Script(9, 8, {RpcAction::Reply(postAuth)});
    mServer.Script(1, 41, {RpcAction::Raw({})});
    // The argument is worked out first, so the server is running and its port known before the
    // redirector is told to answer with it.
    ASSERT_TRUE(connectPlain(startServer(false)));

    LoginManager& login = *mHub->getLoginManager(0);
    LoginHeard heard;
    login.addLoginListener(&heard);
    SilentLoginToken token;
    std::strcpy(token.mToken, "tok-1");
    token.mTokenType = 2;
    login.startSilentLogin(token);
    ASSERT_TRUE(pumpUntil([&] { return heard.tosRequired > 0; }));
    EXPECT_EQ(login.getCurrentStateId(), LoginStateTermsOfService);
    EXPECT_EQ(heard.termsLength, 120000u);
    EXPECT_EQ(heard.privacyText, "Privacy");
    // One more than the 120000 characters, for the closing zero.
    EXPECT_EQ(login.peekLoginData()->tosDocument.size(), 120001u);
    const auto seen = docs.Requests();
    // Two requests in a fixed order, the terms and then the privacy policy, each fetched once.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].mPath, "/legal/tos.txt");
    EXPECT_EQ(seen[1].mPath, "/legal/pp.txt");
    // The postAuth request has already gone out while the terms are on display.
    ASSERT_EQ(Only(mServer.Requests(), 9, 8).size(), 1u);

    NotifyUserAdded added;
    added.mUserInfo.mBlazeId = 78;
    mServer.PushNotification(0x7802, 2, Encode(added));
    // By now the notice is in as well, so accepting the terms is the last thing the sign-in waits
    // for.
    ASSERT_TRUE(pumpUntil([&] { return mHub->getUserManager().findUserById(78) != nullptr; }));
    login.acceptTos();
    ASSERT_TRUE(pumpUntil([&] { return login.getState() == AUTHENTICATED; }));
    EXPECT_EQ(login.getCurrentStateId(), LoginStateAuthenticated);
    EXPECT_TRUE(heard.failures.empty());
    EXPECT_STREQ(login.getSilentLoginToken()->mToken, "tok-2");
    // The listener is a local of this test, while the hub lives on until TearDown, so it has to be
    // removed before it goes out of scope.
    login.removeLoginListener(&heard);
    docs.Stop();
}

// The QoS test server as ping site and NAT server: once signed in, the server hears the
// measured latency, the NAT type and both addresses.
TEST_F(LoopbackTest, NetworkInformationCarriesTheMeasuredQualityOfService)
{
    KeldTest::cQosTestResponder udp;
    const uint16_t udpPort = udp.Start("hello");
    ASSERT_NE(udpPort, 0);
    // The tick only moves between idle passes: a late answer makes the latency measurable.
    udp.DelayLatencyReplies(20);
    KeldTest::cHttpTestServer qos;
    const uint16_t qosPort = qos.Start();
    ASSERT_NE(qosPort, 0);
    // Wraps a body as a 200 answer with an XML header and content type, in the form the routes
    // below take.
    const auto xml = [](const std::string& body) {
        return KeldTest::Answer(
            KeldTest::HttpResponse(200, "OK", "<?xml version=\"1.0\"?>" + body, "Content-Type: text/xml\r\n"));
    };
    const std::string probePort = std::to_string(udpPort);
    // Tells the client to send two probes to the UDP responder's port. The star lets the route
    // match whatever query the client adds.
    qos.Route("GET", "/qos/qos?*",
              xml("<qos><numprobes>2</numprobes><probesize>100</probesize><qosport>" + probePort +
                  "</qosport><requestid>9</requestid><reqsecret>11</reqsecret></qos>"));
    qos.Route("GET", "/qos/firewall?*",
              xml("<firewall><numinterfaces>2</numinterfaces><ips><ips>127.0.0.1</ips><ips>127.0.0.1</ips></ips>"
                  "<ports><ports>" + probePort + "</ports><ports>" + probePort +
                  "</ports></ports><requestid>5</requestid><reqsecret>6</reqsecret></firewall>"));
    KeldTest::tHttpRoute type = xml("<firetype><firetype>3</firetype></firetype>");
    type.mDelayMs = 50; // firewall probes go out while the answer is awaited
    qos.Route("GET", "/qos/firetype?*", type);

    // Scripted here instead of through startServer, because this preAuth reply also has to carry
    // the quality of service settings. The ping reply has to be scripted by hand for the same
    // reason.
    Util::PreAuthResponse preAuth;
    QosConfigInfo& config = preAuth.mQosSettings;
    config.mNumLatencyProbes = 2;
    config.mBandwidthPingSiteInfo.mAddress.set("127.0.0.1");
    config.mBandwidthPingSiteInfo.mPort = qosPort;
    config.mBandwidthPingSiteInfo.mSiteName.set("loop");
    TdfString key;
    key.set("loop");
    // "loop" is the alias under which the site is entered, and the measured latency comes back
    // under the same key.
    QosPingSiteInfo* site = config.mPingSiteInfoByAliasMap.findOrInsert(key);
    site->mAddress.set("127.0.0.1");
    site->mPort = qosPort;
    site->mSiteName.set("loop");
    Util::PingResponse ping;
    ping.mServerTime = 1000;
    Authentication::LoginResponse loginReply;
    Authentication::SessionInfo session;
    session.mUserId = 79;
    Util::PostAuthResponse postAuth;
    mServer.Script(9, 7, {RpcAction::Reply(preAuth)});
    mServer.Script(9, 2, {RpcAction::Reply(ping)});
    mServer.Script(1, 40, {RpcAction::Reply(loginReply)});
    mServer.Script(1, 110, {RpcAction::Reply(session)});
    mServer.Script(9, 8, {RpcAction::Reply(postAuth)});
    ASSERT_TRUE(connectPlain(mServer.StartPlain()));

    LoginManager& login = *mHub->getLoginManager(0);
    login.startLogin();
    login.login("a@b.c", "pw", nullptr, 0);
    ASSERT_TRUE(pumpUntil([&] { return login.getCurrentStateId() == LoginStatePersonaSelect; }));
    login.loginPersona("Knight");
    NotifyUserAdded added;
    added.mUserInfo.mBlazeId = 79;
    // Sent without waiting for the persona reply; the sign-in completes whichever comes first.
    mServer.PushNotification(0x7802, 2, Encode(added));
    ASSERT_TRUE(pumpUntil([&] { return login.getState() == AUTHENTICATED; }));

    // The report that follows the measurement: a latency for the site and a NAT type.
    NetworkInfo info;
    const auto measured = [&] {
        // Several reports may be sent, the early ones before the measurement is done. This looks
        // through all of them on each pass and takes the first with both a latency other than
        // 0x0FFF0FFF and a known NAT type.
        for (const auto& sent : Only(mServer.Requests(), 0x7802, 20)) {
            NetworkInfo candidate;
            if (!Decode(sent.payload, candidate))
                continue;
            const int32_t* latency = candidate.mPingSiteLatencyByAliasMap.find(key);
            if (latency && *latency != 0x0FFF0FFF && candidate.mQosData.mNatType != NAT_TYPE_UNKNOWN) {
                // candidate ends with this round of the loop, so its contents are copied into the
                // variable that the checks below read.
                CopyTdf(info, candidate);
                return true;
            }
        }
        return false;
    };
    // The tick moves 5 ms a pass while the pass sleeps about 1 ms, so the answer delayed by 20 ms
    // spans several ticks and the measured latency is above 0.
    ASSERT_TRUE(pumpUntil(measured, 5));
    const int32_t* latency = info.mPingSiteLatencyByAliasMap.find(key);
    ASSERT_NE(latency, nullptr);
    EXPECT_GT(*latency, 0);
    EXPECT_LT(*latency, 0x0FFF0FFF);
    EXPECT_EQ(info.mQosData.mNatType, NAT_TYPE_STRICT_SEQUENTIAL); // firewall type 3
    const IpPairAddress* pair = info.mAddress.getIpPairAddress();
    ASSERT_NE(pair, nullptr);
    EXPECT_NE(pair->mInternalAddress.mIp, 0u);
    EXPECT_NE(pair->mInternalAddress.mPort, 0u);
    EXPECT_EQ(pair->mExternalAddress.mIp, 0x7F000001u); // as the QoS server saw it
    EXPECT_NE(pair->mExternalAddress.mPort, 0u);
    // Shows that the numbers came from real probes and not from a default.
    EXPECT_GT(udp.LatencyProbes(), 0);
    EXPECT_GT(udp.FirewallProbes(), 0);
    qos.Stop();
    udp.Stop();
}

// The rooms API's six commands go out on the main connection and their replies come back
// through the jobs of their kinds.
struct RoomsReplies
{
    // The two handlers write different words, so the list shows the order of the replies and also
    // which kind of job each came through.
    void onGame(uint32_t error, JobId) { mHeard.push_back("game " + std::to_string(error)); }
    void onPlain(uint32_t error, JobId) { mHeard.push_back("plain " + std::to_string(error)); }
    std::vector<std::string> mHeard;
};

TEST_F(LoopbackTest, RoomsRequestsReachTheServerAndTheirRepliesComeBack)
{
    Rooms::LeaveRoomResponse left;
    left.mRoomId = 77;
    left.mCategoryId = 3;
    Rooms::SelectCategoryUpdatesResponse selected;
    selected.mViewId = 5;
    // These four commands are answered with an empty payload. The other two, 11 and 21, get a
    // reply of their own type.
    for (uint16_t command : {10, 20, 150, 160})
        mServer.Script(21, command, {RpcAction::Raw({})});
    mServer.Script(21, 11, {RpcAction::Reply(selected)});
    mServer.Script(21, 21, {RpcAction::Reply(left)});
    const uint16_t port = startServer(true);
    ASSERT_NE(port, 0);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    make(parameters());
    ASSERT_TRUE(connectAndWait());

    Rooms::RoomsAPI* api = Rooms::RoomsAPI::createAPI(*mHub, {});
    ASSERT_NE(api, nullptr);
    RoomsReplies replies;
    const auto game = Rooms::RoomsCallback::make(&replies, &RoomsReplies::onGame);
    Rooms::RoomViewData view;
    view.mViewId = 5;
    // The view has to be known to the API before updates are selected: it is looked up as view 5
    // and expected to be the current one afterwards.
    api->addView(api->makeView(view));
    api->selectViewUpdates(game);
    api->selectCategoryUpdates(5, game);
    Rooms::JoinRoomRequest join;
    join.mRoomId = 77;
    api->joinRoom(join, game);
    api->leaveRoom(77, game);
    api->turnJoinedRoomNotificationsOn(game);
    Rooms::SelectPseudoRoomUpdatesRequest pseudo;
    pseudo.mCategoryId = 3;
    // Goes to the component itself instead of through the API, with a plain callback, which is why
    // its reply is the single "plain 0" among the others.
    api->getComponent()->selectPseudoRoomUpdates(
        pseudo, Rooms::PlainJob::Callback::make(&replies, &RoomsReplies::onPlain), 0, 10000);
    ASSERT_TRUE(pumpUntil([&] { return replies.mHeard.size() == 6; }));
    EXPECT_EQ(replies.mHeard,
              (std::vector<std::string>{"game 0", "game 0", "game 0", "game 0", "plain 0", "game 0"}));
    EXPECT_EQ(api->getCurrentView(), api->getViews().find(5));

    std::vector<uint16_t> commands;
    for (const auto& request : mServer.Requests())
        if (request.component == 21)
            commands.push_back(request.command);
    // Seven commands for six calls. The last 11 is not asked for by the test: the API sends it for
    // the added view 5 after the other six have gone out, and its reply is the last one heard.
    EXPECT_EQ(commands, (std::vector<uint16_t>{10, 11, 20, 21, 150, 160, 11}));
    Rooms::SelectViewUpdatesRequest asked;
    ASSERT_TRUE(Decode(Only(mServer.Requests(), 21, 10)[0].payload, asked));
    EXPECT_EQ(asked.mUpdates, 1u);
    Rooms::SelectCategoryUpdatesRequest second;
    // Index 1 is that second, follow-up request; index 0 is the one the test made itself.
    ASSERT_TRUE(Decode(Only(mServer.Requests(), 21, 11)[1].payload, second));
    EXPECT_EQ(second.mViewId, 5u);
}

class LoopbackRouterTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        ASSERT_NE(mResponder.Start(), 0);
        ASSERT_TRUE(mResponder.MapSearchAddress());
        ASSERT_NE(mDescription.Start(), 0);
        mDescription.Route("GET", "/desc.xml", KeldTest::Answer(KeldTest::HttpResponse(200, "OK", Description()), true));
        // Set last, since the address in the answer contains the port that the description server
        // got when it started.
        mResponder.Answers({KeldTest::SsdpAnswer("urn:schemas-upnp-org:device:WANConnectionDevice:1",
                                                 mDescription.Base() + "/desc.xml")});
    }
    void TearDown() override
    {
        LoopbackTest::TearDown();
        mResponder.Stop();
        mDescription.Stop();
    }
    bool upnp() const override { return true; }
    static std::string Description()
    {
        // Three nested devices. The innermost has the device type named in the search answer and
        // carries the maker, model and number that become the reported name "Maker Model 7".
        return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
               "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
               "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
               "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
               "<manufacturer>Maker</manufacturer><modelName>Model</modelName><modelNumber>7</modelNumber>"
               "<UDN>uuid:wan-conn</UDN>"
               "<serviceList><service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
               "<controlURL>/ctl</controlURL><SCPDURL>/scpd.xml</SCPDURL></service></serviceList>"
               "</device></deviceList></device></deviceList></device></root>";
    }
    static std::string DeviceName()
    {
        // Takes a reference to the UPnP module, asks it for the device name and lets the reference
        // go again. The buffer starts as zeros, so the result is an empty string as long as no
        // name has been written; the test polls until that changes.
        KeldUpnp* upnp = KeldUpnpNew();
        char name[128] = {};
        KeldUpnpQuery(upnp, KeldFourCC("dnam"), name, sizeof name);
        KeldUpnpFree(upnp);
        return name;
    }

    KeldTest::cSsdpTestResponder mResponder;
    KeldTest::cHttpTestServer mDescription;
};

TEST_F(LoopbackRouterTest, FirstKeepAliveReportsTheRoutersDeviceName)
{
    const uint16_t port = startServer(true);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    make(parameters());
    ASSERT_TRUE(connectAndWait());
    const uint32_t connected = mHub->getIdleTick(); // the keep-alive timer starts here
    // At most 5000 ticks pass here, less than the 15000 ms period, so the name is known before the
    // first keep-alive and nothing has been reported yet.
    ASSERT_TRUE(pumpUntil([] { return !DeviceName().empty(); }));
    EXPECT_TRUE(Only(mServer.Requests(), 9, 22).empty());

    // One millisecond past a whole quiet period, which makes the first keep-alive due.
    const uint32_t first = connected + 15001;
    mClock.SetTickCount(first);
    // Two pings: the one made while connecting and this keep-alive.
    ASSERT_TRUE(holdUntil([&] { return Only(mServer.Requests(), 9, 2).size() == 2; }));
    const auto metrics = Only(mServer.Requests(), 9, 22);
    ASSERT_EQ(metrics.size(), 1u);
    ClientMetrics sent;
    ASSERT_TRUE(Decode(metrics[0].payload, sent));
    EXPECT_STREQ(sent.mDeviceInfo.c_str(), "Maker Model 7");
    EXPECT_EQ(sent.mStatus, UPNP_ENABLED);

    // Reported once: the next keep-alive only pings.
    mClock.SetTickCount(first + 15001);
    ASSERT_TRUE(holdUntil([&] { return Only(mServer.Requests(), 9, 2).size() == 3; }));
    EXPECT_EQ(Only(mServer.Requests(), 9, 22).size(), 1u);
}

// The program's own start-up: the SSL client trusts nobody until the network start-up reads
// the deployment authority from the data folder (KeldConnLoadAuthority, as the App calls it).
class DeploymentAuthorityTest : public LoopbackTest
{
protected:
    // Runs the normal set-up and then takes the trusted authority away again, so the servers still
    // present certificates but the client has no reason to accept them until startUp(true) has
    // loaded the file.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        KeldCertAuthorityReset(); // what a fresh program has
    }
    int startUp(bool withFile)
    {
        if (withFile) {
            const std::vector<uint8_t>& der = KeldTest::Pki().mCa1Der;
            // The stream is a temporary, destroyed at the end of this statement. The file is
            // therefore written out and closed before the load below reads it.
            std::ofstream(mData.Path() + "/" + kKeldAuthorityFileName, std::ios::binary)
                .write(reinterpret_cast<const char*>(der.data()), std::streamsize(der.size()));
        }
        char used[512];
        // Returns the loader's own result: 0 when the file was read, -41 when the folder holds
        // none.
        return KeldConnLoadAuthority(mData.Path().c_str(), nullptr, used, int(sizeof used));
    }
    Zo::Test::ScratchDirectory mData;
};

TEST_F(DeploymentAuthorityTest, SignsInOverSecureConnectionsWithTheAuthorityOfTheDataFolder)
{
    ASSERT_EQ(startUp(true), 0);
    Authentication::LoginResponse loginReply;
    Authentication::PersonaDetails* persona = loginReply.mPersonaDetailsList.pull();
    persona->mDisplayName.set("Knight");
    persona->mPersonaId = 5;
    // Every secret of the sign-in has a text of its own, from the tokens and keys here to the
    // password. The search at the end uses only the first part of each, so a log line with a
    // shortened secret is found too.
    loginReply.mLoginToken.set("token-from-the-login-reply");
    loginReply.mSessionKey.set("key-from-the-login-reply");
    Authentication::SessionInfo session;
    session.mUserId = 77;
    session.mSessionKey.set("key-from-the-persona-reply");
    session.mPersonaDetails.mDisplayName.set("Knight");
    session.mPersonaDetails.mPersonaId = 5;
    Util::PostAuthResponse postAuth;
    postAuth.mTickerServer.mKey.set("key-of-the-ticker");
    mServer.Script(1, 40, {RpcAction::Reply(loginReply)});
    mServer.Script(1, 110, {RpcAction::Reply(session)});
    mServer.Script(9, 8, {RpcAction::Reply(postAuth)});
    mServer.Script(0x7802, 20, {RpcAction::Raw({})});
    const uint16_t port = startServer(true);
    ASSERT_NE(port, 0);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    make(parameters()); // secure, as the shipped program connects
    ASSERT_TRUE(connectAndWait());
    // Both links are secure, and the only authority trusted is the one just read from the folder.
    EXPECT_TRUE(manager().getMainConnection().isSecure());

    LoginManager& login = *mHub->getLoginManager(0);
    login.startLogin();
    login.login("a@b.c", "a-password", nullptr, 0);
    ASSERT_TRUE(pumpUntil([&] { return login.getCurrentStateId() == LoginStatePersonaSelect; }));
    login.loginPersona("Knight");
    NotifyUserAdded added;
    added.mUserInfo.mBlazeId = 77;
    added.mUserInfo.mName.set("Knight");
    mServer.PushNotification(0x7802, 2, Encode(added));
    ASSERT_TRUE(pumpUntil([&] { return login.getState() == AUTHENTICATED; }));
    EXPECT_EQ(mHub->getUserState(0)->getState(), AUTHENTICATED);
    // Nothing the SDK logged on the way holds a secret of the sign-in.
    for (const std::string& line : mLog)
        for (const char* secret : {"token-from", "key-from", "key-of-the", "a-password"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(DeploymentAuthorityTest, WithoutTheAuthorityFileTheSecureConnectionFailsClearly)
{
    // The folder exists but is empty. The load reports this and the test goes on, to see what a
    // connect does without any trusted authority.
    EXPECT_EQ(startUp(false), -41);
    const uint16_t port = startServer(true);
    ASSERT_NE(port, 0);
    mRedirector.AnswerServer("127.0.0.1", 0, port, true);
    make(parameters());
    EXPECT_FALSE(connectAndWait());
    EXPECT_EQ(manager().getState(), INITIALIZED);
    EXPECT_EQ(mStates.changes.back(), std::make_pair(uint32_t(INITIALIZED), uint32_t(SDK_ERR_CONN_FAILED)));
    // The port in the message is the redirector's: that link is the first to be opened, so the
    // failure happens there and the main server is never reached.
    const std::string expected = "VardaSDK: the secure connection to 127.0.0.1:" + std::to_string(mRedirectorPort) +
                                 " failed: the server's certificate is not signed by a trusted authority";
    // rfind with position 0 matches only at the start of a line, so the log line may go on after
    // the expected text.
    EXPECT_TRUE(std::any_of(mLog.begin(), mLog.end(),
                            [&](const std::string& line) { return line.rfind(expected, 0) == 0; }))
        << (mLog.empty() ? std::string("nothing logged") : mLog.back());
    EXPECT_EQ(mRedirector.Rpc().RequestCount(), 0u); // nothing went over the untrusted link
    EXPECT_EQ(mServer.Requests().size(), 0u);
}

} // namespace
