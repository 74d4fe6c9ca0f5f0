/*
 * Drives the telemetry API of a real hub against a fake RPC connection and a local telemetry test
 * server. Each test signs user 0 in by answering the login requests in order; the last reply
 * carries the telemetry set-up. From there the tests check when the module is halted or running,
 * when the API sends its own request (component 9, command 5), and which answers remove the
 * module. The hub's log is captured so that two tests can search it for the telemetry key.
 */
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldTelemetry.h"
#include "AxlNetwork/tests/support/KeldHeldTick.h"
#include "AxlNetwork/tests/support/KeldTelemetryTestServer.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/TelemetryAPI.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "support/FakeNetworkModule.h"
#include "support/FakeRpcConnection.h"
#include "support/HubTestSupport.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace Varda;
using namespace VardaTest;

namespace {

constexpr char kKey[] = "tlm-key-8f2a";
// Four ASCII characters packed high byte first, so the low two bytes are the country: 0x46 0x52 is
// "FR". The two locales differ in country so that a test can tell which one the module took.
constexpr uint32_t kFrFr = 0x66724652;
constexpr uint32_t kEnUs = 0x656E5553;

class TelemetryApiTest : public ::testing::Test
{
protected:
    // The order matters: sockets come up before the server listens, the hub exists before its
    // component manager is bound, and the API exists before the state change to CONNECTED. The
    // ASSERTs stop at the first step that fails.
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        ASSERT_NE(mServer.Start(), 0);
        ASSERT_EQ(VardaHub::initialize(&mHub, TestHubParameters(), nullptr, &TelemetryApiTest::Log, this), 0u);
        mHub->getComponentManager(0)->bind(&mConnection, 0);
        TelemetryAPI::createAPI(*mHub, TelemetryAPI::Settings(), nullptr);
        mHub->getUserState(0)->setState(CONNECTED, 0, 0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so the hub goes while the server and the socket layer are still
        // up.
        VardaHub::destroy(&mHub);
        mServer.Stop();
        KeldSockShutdown(0);
    }
    static void Log(const char* text, void* user) { static_cast<TelemetryApiTest*>(user)->mLog.push_back(text); }
    TelemetryAPI& api() { return *TelemetryAPI::getAPI(*mHub); }
    KeldTelemetry* module() { return api().getTelemetryModule(); }
    // The reference to char[5] accepts only four-character literals plus the terminator; any other
    // length does not compile. With a null buffer of size 0, only the returned integer is of
    // interest.
    int query(const char (&selector)[5]) { return KeldTelemetryQuery(module(), KeldFourCC(selector), nullptr, 0); }
    bool reply(uint16_t component, uint16_t command, uint32_t error, const Bytes& payload)
    {
        return mConnection.replyLast(component, command, error, payload);
    }
    size_t count(uint16_t component, uint16_t command) const { return mConnection.count(component, command); }
    // Fills every set-up field the tests use; only the key varies, so a difference in outcome
    // comes from the key alone. The locale is en-US on purpose, unlike the account locale given in
    // signIn.
    void fill(Util::GetTelemetryServerResponse& setup, const char* key)
    {
        setup.mAddress.set("127.0.0.1");
        setup.mPort = mServer.Port();
        setup.mLocale = kEnUs;
        setup.mKey.set(key);
        setup.mSendDelay = 2000;
        setup.mSendPercentage = 50;
        setup.mDisable.set("DE,AT");
        setup.mFilter.set("-GAME/LVL1");
        setup.mSessionId.set("session-1");
    }
    // Signs user 0 in; postAuth brings the set-up.
    void signIn(const Util::GetTelemetryServerResponse& setup)
    {
        // Each reply answers the latest request for its component and command, so the sequence is
        // fixed: login (1, 40), persona login (1, 110), then post-auth (9, 8). A reply without a
        // matching request fails its ASSERT_TRUE. Being void, this method can use ASSERTs, but a
        // failure here returns only from signIn and not from the calling test.
        LoginManager& login = *mHub->getLoginManager(0);
        login.startLogin();
        login.login("a@b.c", "pw", nullptr, 0);
        Authentication::LoginResponse loginReply;
        Authentication::PersonaDetails* persona = loginReply.mPersonaDetailsList.pull();
        persona->mDisplayName.set("Knight");
        persona->mPersonaId = 5;
        ASSERT_TRUE(reply(1, 40, 0, Encode(loginReply)));
        login.loginPersona("Knight");
        NotifyUserAdded added;
        added.mUserInfo.mBlazeId = 77;
        added.mUserInfo.mName.set("Knight");
        added.mUserInfo.mAccountLocale = kFrFr;
        const Bytes notice = Encode(added);
        // The user-added notice arrives before the session reply and carries blaze id 77, the same
        // id as the session. It is also what supplies the fr-FR account locale that the first test
        // reads back as "FR".
        mHub->getComponentManager(0)->routeNotification(0x7802, 2, notice.data(), notice.size());
        Authentication::SessionInfo session;
        session.mUserId = 77;
        session.mPersonaDetails.mDisplayName.set("Knight");
        ASSERT_TRUE(reply(1, 110, 0, Encode(session)));
        Util::PostAuthResponse postAuth;
        CopyTdf(postAuth.mTelemetryServer, setup);
        ASSERT_TRUE(reply(9, 8, 0, Encode(postAuth)));
        ASSERT_EQ(mHub->getUserState(0)->getState(), AUTHENTICATED);
    }
    // Adds an event and pumps the module until the server has count messages.
    bool sendEvent(const char* value, size_t count)
    {
        KeldTelemetryEvent event;
        KeldTelemetryEventInit(&event, KeldFourCC("GAME"), KeldFourCC("LVL2"), KeldFourCC("STRT"));
        KeldTelemetryEventAttr(&event, "v", value);
        // A result of zero or less means the event was not queued, so there is no point in
        // pumping.
        if (KeldTelemetryAddEvent(module(), &event) <= 0)
            return false;
        // Waits at most 2000 rounds of at least 1 ms, so a lost message fails the test instead of
        // hanging it. count is the total since the server started, not the number of new messages:
        // a second event in the same test has to wait for 2.
        for (int i = 0; i < 2000 && mServer.Messages().size() < count; ++i) {
            KeldTelemetryPump(module());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return mServer.Messages().size() >= count;
    }

    // Must stay declared before mScope, which refers to it: members are built in this order and
    // destroyed in reverse.
    KeldTest::cHeldTick mClock;
    Zo::Time::cScopedClock mScope{mClock};
    KeldTest::cTelemetryTestServer mServer;
    FakeNetworkModule mNetwork;
    FakeRpcConnection mConnection;
    VardaHub* mHub = nullptr;
    std::vector<std::string> mLog;
};

TEST_F(TelemetryApiTest, PostAuthSetUpConfiguresAtOnceAndTheKeyReachesOnlyTheServer)
{
    ASSERT_NE(module(), nullptr);
    EXPECT_EQ(query("halt"), 1); // made halted
    EXPECT_EQ(query("isv3"), 1);
    Util::GetTelemetryServerResponse setup;
    fill(setup, kKey);
    signIn(setup);
    // The post-auth set-up already held a key, so the API had no reason to ask for one.
    EXPECT_EQ(count(9, 5), 0u);
    EXPECT_EQ(query("halt"), 0);
    EXPECT_EQ(query("time"), 2000);
    EXPECT_EQ(query("nflt"), 1);
    char country[4] = "";
    EXPECT_EQ(KeldTelemetryQuery(module(), KeldFourCC("locl"), country, sizeof country), 0);
    EXPECT_STREQ(country, "FR"); // the signed-in user's locale, not the set-up's
    ASSERT_TRUE(sendEvent("1", 1));
    const auto messages = mServer.Messages();
    EXPECT_EQ(messages[0].mFields.at("AUTH"), kKey);
    ASSERT_EQ(messages[0].mEvents.size(), 1u);
    EXPECT_NE(messages[0].mEvents[0].find("/GAME/LVL2/STRT/v=1"), std::string::npos);
    // Without this check the loop below would pass on an empty log and prove nothing.
    ASSERT_FALSE(mLog.empty());
    for (const std::string& line : mLog)
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

TEST_F(TelemetryApiTest, EmptyKeyAsksTheServerAndAnEmptyAnswerEndsTelemetry)
{
    Util::GetTelemetryServerResponse none;
    // A default-built set-up has an empty key, which is what makes the API send request 9/5 by
    // itself.
    signIn(none);
    ASSERT_EQ(count(9, 5), 1u);
    Util::GetTelemetryServerRequest request;
    Heat2Decoder decoder(false);
    // Decoding the payload as the request type shows that the body is well formed, not merely that
    // something was sent.
    ASSERT_EQ(decoder.decode(mConnection.mSent.back().payload.data(), mConnection.mSent.back().payload.size(), request),
              0u);
    EXPECT_EQ(mConnection.mSent.back().timeoutMs, 10000u);
    Util::GetTelemetryServerResponse empty;
    // Address, port and the other fields are all present, so the empty key alone is what ends
    // telemetry.
    fill(empty, "");
    ASSERT_TRUE(reply(9, 5, 0, Encode(empty)));
    // The module is gone altogether, not just halted, so query must not be used after this point.
    EXPECT_EQ(module(), nullptr);
    // Telemetry stays off for good: signing in again asks nothing more.
    mHub->getUserState(0)->setState(CONNECTED, 0, 0);
    mHub->getUserState(0)->setState(AUTHENTICATED, 0, 0);
    EXPECT_EQ(count(9, 5), 1u);
}

TEST_F(TelemetryApiTest, ServerAnswerConfiguresTheModule)
{
    Util::GetTelemetryServerResponse none;
    signIn(none);
    Util::GetTelemetryServerResponse setup;
    fill(setup, kKey);
    // Same set-up as in the first test, but arriving as the answer to 9/5 instead of inside
    // post-auth; the module must end up running either way.
    ASSERT_TRUE(reply(9, 5, 0, Encode(setup)));
    ASSERT_NE(module(), nullptr);
    EXPECT_EQ(query("halt"), 0);
    ASSERT_TRUE(sendEvent("2", 1));
    for (const std::string& line : mLog)
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

TEST_F(TelemetryApiTest, ErrorFromTheServerEndsTelemetry)
{
    Util::GetTelemetryServerResponse none;
    signIn(none);
    // A nonzero error with an empty payload: the module is dropped just as it is for an empty key.
    ASSERT_TRUE(reply(9, 5, 0x00960009, {}));
    EXPECT_EQ(module(), nullptr);
}

TEST_F(TelemetryApiTest, SigningOutHaltsAndSigningInAgainReconnectsTheSameModule)
{
    Util::GetTelemetryServerResponse setup;
    fill(setup, kKey);
    signIn(setup);
    // Kept to compare later: signing out must halt this object, not replace it.
    KeldTelemetry* first = module();
    ASSERT_TRUE(sendEvent("1", 1));
    mHub->getUserState(0)->setState(CONNECTED, 0, 0);
    EXPECT_EQ(query("halt"), 1);
    EXPECT_EQ(query("nabl"), 0);
    // Only the state changes here; no new set-up is delivered, so the module has to restart from
    // the one it already had.
    mHub->getUserState(0)->setState(AUTHENTICATED, 0, 0);
    EXPECT_EQ(module(), first);
    EXPECT_EQ(query("halt"), 0);
    ASSERT_TRUE(sendEvent("2", 2));
    const auto messages = mServer.Messages();
    // The server's list still holds the first message at index 0. The second came over connection
    // 2 and carries AUTH again, so the key is sent once more after reconnecting.
    EXPECT_EQ(messages[1].mConnection, 2);
    EXPECT_EQ(messages[1].mFields.count("AUTH"), 1u);
}

} // namespace
