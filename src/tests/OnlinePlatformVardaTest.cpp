/*
 * Drives the platform's sign-in through a hub whose connection is a fake: the test sets the user
 * state by hand, looks up the request the platform sent and answers it with an encoded reply or an
 * error code. The hub's work is moved on by idle and posted messages are delivered by
 * ProcessQueue, so the checks come after those calls. The full path runs from the prompt through
 * login, persona login and post-authentication to a logged-in user. One test does without the
 * fixture and gives the platform no hub.
 */
#include "src/online/OnlinePlatformVarda.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/tests/support/FakeNetworkModule.h"
#include "Core/VardaSDK/tests/support/FakeRpcConnection.h"
#include "Core/VardaSDK/tests/support/HubTestSupport.h"
#include "Core/VardaSDK/tests/support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Varda;
using namespace Varda::Authentication;
using namespace VardaTest;
using nOrvelNet::cOnlinePlatformVarda;

namespace {

constexpr char kPassword[] = "quill-test-secret";
constexpr int64_t kUserId = 77;

// Searches by length, because an encoded payload is not a C string and may contain NUL bytes. The
// text is matched without its own terminator.
bool HasBytes(const std::vector<uint8_t>& block, const char* text)
{
    return memmem(block.data(), block.size(), text, std::strlen(text)) != nullptr;
}

// The sign-in screen: records what the login service tells it.
class cRecordingLoginUI final : public nOrvelNet::ILoginUI
{
public:
    // Keeps the service so that a test can act as the player at the screen; the count tells a
    // first prompt from a repeated one.
    void OnLoginServiceReady(nOrvelNet::ILoginService* service) override
    {
        mService = service;
        ++mReadyCount;
    }
    void ShowTermsOfService(int32_t, int32_t) override { ++mTermsCount; }
    void OpenCreateAccountPage() override {}
    void ShowPersonaPage(const std::string&) override {}
    void ShowFinishPage(const std::string&) override {}
    void ShowLoginError(const std::u16string& text) override { mErrors.push_back(text); }
    const char* GetMovieName() const override { return "LoginScreen"; }

    nOrvelNet::ILoginService* mService = nullptr;
    int mReadyCount = 0;
    int mTermsCount = 0;
    std::vector<std::u16string> mErrors;
};

class cReadyCounter final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*) override
    {
        // The comparison adds 1 for the expected id and 0 for another.
        mCount += messageId == 0x0A407CD6;
        return true;
    }
    int mCount = 0;
};

class OnlinePlatformVardaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler is added before the platform exists, so a message posted as early as its
        // construction would be counted too.
        mServer.Init();
        mServer.AddHandler(&mReady, 0x0A407CD6);
        ASSERT_EQ(VardaHub::initialize(&mHub, TestHubParameters(), nullptr, nullptr, nullptr), 0u);
        // The fake connection is bound before the platform is built, so requests made from then on
        // are recorded and can be answered.
        mHub->getComponentManager(0)->bind(&mConnection, 0);
        mPlatform = std::make_unique<cOnlinePlatformVarda>(mHub, &mServer);
    }
    void TearDown() override
    {
        // The platform was built on this hub, so it has to go before the hub is destroyed.
        mPlatform.reset();
        VardaHub::destroy(&mHub);
    }
    void SetState(uint32_t state) { mHub->getUserState(0)->setState(state, 0, 0); }
    // Answers the latest request of that component and command by its message id. The result is
    // false when no such request was sent, so asserting on it also checks that the platform asked.
    bool Reply(uint16_t component, uint16_t command, uint32_t error, const Bytes& payload)
    {
        const FakeRpcConnection::Sent* sent = mConnection.last(component, command);
        return sent && mConnection.reply(sent->messageId, error, payload);
    }
    size_t Count(uint16_t component, uint16_t command) const
    {
        size_t n = 0;
        for (const auto& sent : mConnection.mSent)
            n += sent.component == component && sent.command == command;
        return n;
    }
    // Connected, the login started and the prompt announced to the screen.
    void ToPrompt()
    {
        SetState(CONNECTED);
        mPlatform->StartLogin(&mScreen);
        mHub->idle();
        // A failed ASSERT leaves only this helper, not the test, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(mScreen.mReadyCount, 1);
        ASSERT_EQ(mScreen.mService, static_cast<nOrvelNet::ILoginService*>(mPlatform.get()));
    }
    // Lists a single persona, whose name the persona login is then expected to send.
    static Bytes LoginReply()
    {
        LoginResponse response(kMemoryGroupSdk);
        response.mAccountId = 900;
        PersonaDetails* persona = response.mPersonaDetailsList.pull();
        persona->mDisplayName.set("Knight");
        persona->mPersonaId = 5;
        return Encode(response);
    }
    // The user is 77, the account 900 and the persona 5: three different numbers, so a check can
    // tell which of them an accessor returned.
    static Bytes SessionReply()
    {
        SessionInfo session(kMemoryGroupSdk);
        session.mUserId = kUserId;
        session.mAccountId = 900;
        session.mSessionKey.set("sk-77");
        session.mPersonaDetails.mDisplayName.set("Knight");
        session.mPersonaDetails.mPersonaId = 5;
        return Encode(session);
    }
    // This is a notice the server sends unasked, so it has no request to answer and is routed
    // straight to the component manager.
    void UserAdded()
    {
        NotifyUserAdded added(kMemoryGroupSdk);
        added.mUserInfo.mBlazeId = kUserId;
        added.mUserInfo.mName.set("Knight");
        const Bytes payload = Encode(added);
        mHub->getComponentManager(0)->routeNotification(0x7802, 2, payload.data(), payload.size());
    }

    // Declared first, the clock is in place before the hub and platform are built and is destroyed
    // after the other members. mScope refers to mClock and so must stay below it.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    Zo::Messaging::MessageServer mServer;
    cReadyCounter mReady;
    FakeNetworkModule mNetwork;
    FakeRpcConnection mConnection;
    VardaHub* mHub = nullptr;
    std::unique_ptr<cOnlinePlatformVarda> mPlatform;
    cRecordingLoginUI mScreen;
};

// The typed account signs in with its first persona: login, persona login, postAuth and the
// user's session notice; only then is the user logged in, with the session's id and name.
std::vector<std::string> gSignedIn;

// The hook is a plain function pointer and can't carry a capture, hence the global list. A null
// key is written as "(null)", since a std::string must not be built from a null pointer.
void RecordSignedIn(const char* sessionKey, const char* persona, int64_t accountId)
{
    gSignedIn.push_back(std::string(sessionKey ? sessionKey : "(null)") + " " + persona + " " + std::to_string(accountId));
}

TEST_F(OnlinePlatformVardaTest, TypedAccountSignsInThroughTheScreen)
{
    // The list is global, so entries from an earlier sign-in would otherwise still be in it.
    gSignedIn.clear();
    mPlatform->SetSignedInHook(&RecordSignedIn);
    EXPECT_TRUE(mPlatform->Init());
    EXPECT_TRUE(mPlatform->HasHub());
    ASSERT_NO_FATAL_FAILURE(ToPrompt());
    EXPECT_TRUE(mPlatform->IsLoginInProgress());
    mScreen.mService->Login("a@b.c", kPassword);
    const FakeRpcConnection::Sent* login = mConnection.last(1, 40);
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(HasBytes(login->payload, "a@b.c"));
    EXPECT_TRUE(HasBytes(login->payload, kPassword));
    ASSERT_TRUE(Reply(1, 40, 0, LoginReply()));
    mHub->idle();
    // The persona login is looked for only after the login reply and an idle, since the name it
    // sends comes from that reply.
    const FakeRpcConnection::Sent* persona = mConnection.last(1, 110);
    ASSERT_NE(persona, nullptr);
    EXPECT_TRUE(HasBytes(persona->payload, "Knight"));
    UserAdded();
    ASSERT_TRUE(Reply(1, 110, 0, SessionReply()));
    // The persona login has succeeded and the user is known, but post-authentication is still
    // unanswered, so the accessors must answer as if nobody were signed in.
    EXPECT_FALSE(mPlatform->IsLoggedIn());
    EXPECT_EQ(mPlatform->GetLocalUserId(), 0u);
    EXPECT_EQ(mPlatform->GetSessionKey(), nullptr);
    EXPECT_TRUE(gSignedIn.empty());
    // A default response is enough: the sign-in completes because the answer arrives, whatever its
    // fields hold.
    Util::PostAuthResponse postAuth(kMemoryGroupSdk);
    ASSERT_TRUE(Reply(9, 8, 0, Encode(postAuth)));
    mHub->idle();
    EXPECT_TRUE(mPlatform->IsLoggedIn());
    EXPECT_FALSE(mPlatform->IsLoginInProgress());
    EXPECT_EQ(mPlatform->GetLocalUserId(), uint64_t(kUserId));
    // Signed in, the hook hears the session's key, the persona and the account, once.
    EXPECT_STREQ(mPlatform->GetSessionKey(), "sk-77");
    EXPECT_EQ(gSignedIn, std::vector<std::string>{"sk-77 Knight 900"});
    EXPECT_STREQ(mPlatform->GetUserName(kUserId), "Knight");
    EXPECT_STREQ(mPlatform->GetPersonaName(kUserId), "Knight");
    // The lookup ignores case: "knight" finds the user named "Knight".
    EXPECT_EQ(mPlatform->FindUserIdByName("knight"), uint64_t(kUserId));
    // 5 is the persona's id and not a user's, so both lookups miss. One answers null and the other
    // an empty string, a difference callers have to respect.
    EXPECT_EQ(mPlatform->GetUserName(5), nullptr);
    EXPECT_STREQ(mPlatform->GetPersonaName(5), "");
    EXPECT_TRUE(mScreen.mErrors.empty());

    mPlatform->EndLogin();
    // Signing off clears the user id and the session key but doesn't call the hook again, so the
    // list still has one entry.
    mPlatform->SignOff();
    EXPECT_FALSE(mPlatform->IsLoggedIn());
    EXPECT_EQ(mPlatform->GetLocalUserId(), 0u);
    EXPECT_EQ(mPlatform->GetSessionKey(), nullptr);
    EXPECT_EQ(gSignedIn.size(), 1u);
}

// A refused login reaches the screen as "code : name"; restarting brings the prompt back.
TEST_F(OnlinePlatformVardaTest, RefusedLoginShowsCodeAndNameThenThePromptReturns)
{
    ASSERT_NO_FATAL_FAILURE(ToPrompt());
    mScreen.mService->Login("a@b.c", "wrong");
    // The code is shown as eight hex digits, so 0xC0001 becomes 000C0001 in front of its name.
    ASSERT_TRUE(Reply(1, 40, 0xC0001, {}));
    mHub->idle();
    ASSERT_EQ(mScreen.mErrors.size(), 1u);
    EXPECT_EQ(mScreen.mErrors[0], u"000C0001 : AUTH_ERR_INVALID_PASSWORD");
    EXPECT_FALSE(mPlatform->IsLoggedIn());
    // Restarting announces the service a second time, taking the count from 1 to 2, and the same
    // screen can log in again without another StartLogin.
    mScreen.mService->RestartLogin();
    mHub->idle();
    EXPECT_EQ(mScreen.mReadyCount, 2);
    // A persona the service refuses is told the same way.
    mScreen.mService->Login("a@b.c", kPassword);
    ASSERT_TRUE(Reply(1, 40, 0, LoginReply()));
    mHub->idle();
    ASSERT_TRUE(Reply(1, 110, 0x120001, {}));
    mHub->idle();
    // Errors pile up in the list: the refused password stays at index 0 and the refused persona is
    // added at index 1.
    ASSERT_EQ(mScreen.mErrors.size(), 2u);
    EXPECT_EQ(mScreen.mErrors[1], u"00120001 : AUTH_ERR_PERSONA_NOT_FOUND");
}

// Connected means past the connecting state; the connection's readiness is posted once it
// stands and again when a login starts, for a listener that came later.
TEST_F(OnlinePlatformVardaTest, ConnectedPastTheConnectingStateAndReadinessPosted)
{
    const struct
    {
        uint32_t state;
        bool connected;
    } cases[] = {{NETWORK_INITIALIZED, false}, {CONNECT_TRANSITION, false}, {CONNECTED, true},
                 {AUTHENTICATE_TRANSITION, true}, {AUTHENTICATED, true}};
    for (const auto& c : cases)
    {
        SetState(c.state);
        EXPECT_EQ(mPlatform->IsConnected(), c.connected) << c.state;
        // Logged in needs the login completed, not only the state.
        EXPECT_FALSE(mPlatform->IsLoggedIn()) << c.state;
    }
    // Three of the five states count as connected, but readiness was posted only once, not once
    // for each of them.
    mServer.ProcessQueue();
    EXPECT_EQ(mReady.mCount, 1);
    // Falling back posts nothing and connecting again posts once more, so the count goes 1, 1, 2.
    SetState(INITIALIZED);
    mServer.ProcessQueue();
    EXPECT_EQ(mReady.mCount, 1);
    SetState(CONNECTED);
    mServer.ProcessQueue();
    EXPECT_EQ(mReady.mCount, 2);
    // The state doesn't change here; the third message comes from starting the login while already
    // connected.
    mPlatform->StartLogin(&mScreen);
    mServer.ProcessQueue();
    EXPECT_EQ(mReady.mCount, 3);
    mPlatform->CancelLogin();
    EXPECT_FALSE(mPlatform->IsLoginInProgress());
}

// Without a hub the platform is offline: nothing connects, nothing signs in.
TEST(OnlinePlatformVardaOffline, AnswersNoneWithoutAHub)
{
    Zo::Messaging::MessageServer server;
    server.Init();
    // A null hub is a supported setup: the calls below must return normally, each with its "none"
    // answer.
    cOnlinePlatformVarda platform(nullptr, &server);
    cRecordingLoginUI screen;
    EXPECT_FALSE(platform.Init());
    EXPECT_FALSE(platform.HasHub());
    platform.Connect();
    EXPECT_FALSE(platform.IsConnected());
    platform.StartLogin(&screen);
    EXPECT_FALSE(platform.IsLoginInProgress());
    EXPECT_FALSE(platform.IsLoggedIn());
    EXPECT_EQ(platform.GetLocalUserId(), 0u);
    EXPECT_EQ(platform.GetUserName(1), nullptr);
    EXPECT_EQ(platform.FindUserIdByName("x"), 0u);
    EXPECT_FALSE(platform.JoinGame(3));
    // The capacity is still 4 here, unlike the zero, null and false answers around it.
    EXPECT_EQ(platform.GetPlaygroupCapacity(0), 4);
    // The screen was handed to StartLogin, yet without a hub it is never told that a service is
    // ready.
    EXPECT_EQ(screen.mReadyCount, 0);
}

} // namespace
