#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/tests/support/KeldHttpTestServer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/LoginData.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "support/FakeNetworkModule.h"
#include "support/FakeRpcConnection.h"
#include "support/RpcTestServer.h"
#include "support/HubTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

using namespace Varda;
using namespace Varda::Authentication;
using namespace VardaTest;

namespace {

bool HasBytes(const void* block, size_t size, const char* text)
{
    return memmem(block, size, text, std::strlen(text)) != nullptr;
}

constexpr char kPassword[] = "hunter2-secret";

class LoginManagerTest : public ::testing::Test, public LoginManagerListener
{
protected:
    void SetUp() override { make(); }
    void TearDown() override { VardaHub::destroy(&mHub); }
    void make()
    {
        VardaHub::destroy(&mHub);
        mConnection.mSent.clear();
        mHeard.clear();
        ASSERT_EQ(VardaHub::initialize(&mHub, TestHubParameters(), nullptr, nullptr, nullptr), 0u);
        mHub->getComponentManager(0)->bind(&mConnection, 0);
        manager().addLoginListener(this);
        mHub->getUserState(0)->setState(CONNECTED, 0, 0);
    }
    LoginManager& manager() { return *mHub->getLoginManager(0); }
    uint32_t state() { return manager().getState(); }
    // Answers the last request of component/command; false when there was none.
    bool reply(uint16_t component, uint16_t command, uint32_t error, const Bytes& payload)
    {
        for (size_t i = mConnection.mSent.size(); i-- > 0;)
            if (mConnection.mSent[i].component == component && mConnection.mSent[i].command == command)
                return mConnection.reply(mConnection.mSent[i].messageId, error, payload);
        return false;
    }
    size_t count(uint16_t component, uint16_t command) const
    {
        size_t n = 0;
        for (const auto& sent : mConnection.mSent)
            n += sent.component == component && sent.command == command;
        return n;
    }
    void userAdded(int64_t id)
    {
        NotifyUserAdded added(kMemoryGroupSdk);
        added.mUserInfo.mBlazeId = id;
        added.mUserInfo.mName.set(id == 77 ? "Knight" : "Someone else");
        const Bytes payload = Encode(added);
        mHub->getComponentManager(0)->routeNotification(0x7802, 2, payload.data(), payload.size());
    }
    Bytes loginReply(bool terms = false, bool tosRequired = false, const std::string& base = "http://docs.example/",
                     const char* privacyPath = "")
    {
        LoginResponse response(kMemoryGroupSdk);
        response.mTosRequired = tosRequired;
        response.mLoginToken.set("tok-1");
        response.mAccountId = 900;
        PersonaDetails* persona = response.mPersonaDetailsList.pull();
        persona->mDisplayName.set("Knight");
        persona->mPersonaId = 5;
        if (terms) {
            response.mTosPath.set("tos.txt");
            response.mPrivacyPolicyPath.set(privacyPath);
            response.mDocumentBase.set(base.c_str());
        }
        return Encode(response);
    }
    Bytes sessionReply()
    {
        SessionInfo session(kMemoryGroupSdk);
        session.mUserId = 77;
        session.mAccountId = 900;
        session.mPersonaDetails.mDisplayName.set("Knight");
        session.mPersonaDetails.mPersonaId = 5;
        return Encode(session);
    }
    void toPersonaSelect(bool terms = false, bool tosRequired = false)
    {
        manager().startLogin();
        manager().login("a@b.c", kPassword, nullptr, 0);
        ASSERT_TRUE(reply(1, 40, 0, loginReply(terms, tosRequired)));
    }

    // From the start to the terms of an account creation, past an age check.
    void toAccountTerms(const char* country, int32_t dob1, int32_t dob2, int32_t dob3)
    {
        manager().startLogin();
        manager().startCreateAccount();
        manager().checkAgeRequirement(country, dob1, dob2, dob3);
        CheckAgeReqResponse ok(kMemoryGroupSdk);
        ASSERT_TRUE(reply(1, 51, 0, Encode(ok)));
    }

    void signIn()
    {
        toPersonaSelect();
        manager().loginPersona("Knight");
        userAdded(77);
        ASSERT_TRUE(reply(1, 110, 0, sessionReply()));
        Util::PostAuthResponse postAuth(kMemoryGroupSdk);
        ASSERT_TRUE(reply(9, 8, 0, Encode(postAuth)));
        ASSERT_EQ(state(), AUTHENTICATED);
    }

public:
    void onAccount(uint32_t error, JobId, const AccountInfo* info)
    {
        mHeard += "account " + std::to_string(error) + (info ? " info;" : " none;");
    }
    void onAccountUpdated(uint32_t error) override { mHeard += "accountUpdated " + std::to_string(error) + ";"; }
    void onLoginRequired() override { mHeard += "loginRequired;"; }
    void onSelectPersona(const PersonaList& list) override
    {
        mHeard += "selectPersona " + std::to_string(list.size()) + ";";
    }
    void onTosRequired(const char* terms, const char* privacy) override
    {
        // Long documents are told by their length.
        const auto shown = [](const char* text) {
            return !text ? std::string("(none)")
                         : std::strlen(text) > 32 ? "<" + std::to_string(std::strlen(text)) + ">" : std::string(text);
        };
        mHeard += "tosRequired " + shown(terms) + "/" + shown(privacy) + ";";
    }
    void onDocument(uint32_t error, const char* text, uint32_t size)
    {
        mHeard += "document " + std::to_string(int32_t(error)) + " " + (text ? std::string(text) : "(none)") + " " +
                  std::to_string(size) + ";";
    }
    void onOptions(uint32_t error) { mHeard += "options " + std::to_string(error) + ";"; }
    void onLoginFailure(uint32_t error) override { mHeard += "loginFailure " + std::to_string(error) + ";"; }
    void onDisablePersonaFailed(uint32_t error) override
    {
        mHeard += "disableFailed " + std::to_string(error) + ";";
    }
    void onSdkError(uint32_t error) override { mHeard += "sdkError " + std::to_string(error) + ";"; }
    void onLogoutDone(uint32_t error) { mHeard += "logoutDone " + std::to_string(error) + ";"; }

protected:
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    FakeNetworkModule mNetwork;
    FakeRpcConnection mConnection;
    VardaHub* mHub = nullptr;
    std::string mHeard;
};

TEST_F(LoginManagerTest, SignInCompletesWhenLoginPostAuthAndUserAddedHaveAllCome)
{
    enum When { kFirst, kBetween, kLast };
    for (When when : {kFirst, kBetween, kLast}) {
        make();
        manager().startLogin();
        EXPECT_EQ(manager().getCurrentStateId(), LoginStateCredentials);
        mHub->idle();
        EXPECT_EQ(mHeard, "loginRequired;");
        manager().login("a@b.c", kPassword, nullptr, 0);
        EXPECT_EQ(state(), AUTHENTICATE_TRANSITION);
        ASSERT_EQ(count(1, 40), 1u);
        ASSERT_TRUE(reply(1, 40, 0, loginReply()));
        EXPECT_EQ(manager().getCurrentStateId(), LoginStatePersonaSelect);
        mHub->idle();
        EXPECT_EQ(mHeard, "loginRequired;selectPersona 1;");
        ASSERT_NE(manager().getSilentLoginToken(), nullptr);
        EXPECT_STREQ(manager().getSilentLoginToken()->mToken, "tok-1");

        manager().loginPersona("Knight");
        ASSERT_EQ(count(1, 110), 1u);
        if (when == kFirst)
            userAdded(77);
        ASSERT_TRUE(reply(1, 110, 0, sessionReply()));
        ASSERT_EQ(count(9, 8), 1u); // postAuth follows the persona's session
        EXPECT_EQ(state(), AUTHENTICATE_TRANSITION) << when;
        if (when == kBetween)
            userAdded(77);
        EXPECT_EQ(state(), AUTHENTICATE_TRANSITION) << when;
        Util::PostAuthResponse postAuth(kMemoryGroupSdk);
        ASSERT_TRUE(reply(9, 8, 0, Encode(postAuth)));
        if (when == kLast) {
            EXPECT_EQ(state(), AUTHENTICATE_TRANSITION);
            userAdded(76); // another user: no effect
            EXPECT_EQ(state(), AUTHENTICATE_TRANSITION);
            userAdded(77);
        }
        EXPECT_EQ(state(), AUTHENTICATED) << when;
        EXPECT_EQ(mHub->getUserState(0)->getState(), AUTHENTICATED) << when;
        EXPECT_EQ(manager().getCurrentStateId(), LoginStateAuthenticated);
        EXPECT_EQ(manager().getUserId(), 77);
        EXPECT_STREQ(manager().getPersonaDisplayName(), "Knight");
        ASSERT_NE(mHub->getUserManager().getLocalUser(0), nullptr);
        EXPECT_EQ(mHub->getUserManager().getLocalUser(0)->getUser().getId(), 77);

        // The password was sent once and kept nowhere.
        const LoginData* data = manager().peekLoginData();
        ASSERT_NE(data, nullptr);
        EXPECT_FALSE(HasBytes(data, sizeof *data, kPassword));
        EXPECT_STREQ(data->email, "a@b.c");
    }
}

TEST_F(LoginManagerTest, OperationsOutOfTurnTellSdkErrorOnTheNextPass)
{
    manager().acceptTos();
    EXPECT_EQ(mHeard, "");
    mHub->idle();
    EXPECT_EQ(mHeard, "sdkError " + std::to_string(0x80070000) + ";");
    EXPECT_TRUE(mConnection.mSent.empty());

    // Not connected: the start is refused with SDK_ERR_NOT_CONNECTED.
    mHub->getUserState(0)->setState(INITIALIZED, 0, 0);
    mHeard.clear();
    manager().startLogin();
    mHub->idle();
    EXPECT_EQ(mHeard, "sdkError " + std::to_string(0x80060000) + ";");
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateInit);
}

TEST_F(LoginManagerTest, HeldValueOnlyChangesBeforeSignIn)
{
    EXPECT_EQ(manager().setHeldValue(7), 0u);
    signIn();
    EXPECT_EQ(manager().setHeldValue(9), 0x80010000u);
    EXPECT_EQ(manager().getHeldValue(), 7u);

    // Logout: AUTHENTICATE_TRANSITION until the reply, then CONNECTED in the initial state;
    // the state change reports it, not the callback.
    manager().logout(LoginManager::Completion::make(static_cast<LoginManagerTest*>(this), &LoginManagerTest::onLogoutDone));
    EXPECT_EQ(state(), AUTHENTICATE_TRANSITION);
    ASSERT_EQ(count(1, 70), 1u);
    mHeard.clear();
    ASSERT_TRUE(reply(1, 70, 0, {}));
    EXPECT_EQ(state(), CONNECTED);
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateInit);
    EXPECT_EQ(mHeard, "");
    EXPECT_EQ(mHub->getUserManager().getLocalUser(0), nullptr);
    EXPECT_STREQ(manager().peekLoginData()->email, "");
    ASSERT_NE(manager().getSilentLoginToken(), nullptr); // the token outlives the logout
}

TEST_F(LoginManagerTest, DisablePersonaMatchesNamesWithCase)
{
    toPersonaSelect();
    mHub->idle();
    mHeard.clear();
    manager().disablePersona("knight");
    EXPECT_EQ(count(1, 141), 0u);
    mHub->idle();
    EXPECT_EQ(mHeard, "disableFailed " + std::to_string(0x120001) + ";");
    manager().disablePersona("Knight");
    ASSERT_EQ(count(1, 141), 1u);
    PersonaRequest expected(kMemoryGroupSdk);
    expected.mPersonaId = 5;
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(expected));
}

TEST_F(LoginManagerTest, RefusedTermsAcceptanceStaysWithTheTerms)
{
    toPersonaSelect(true);
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);
    EXPECT_STREQ(manager().peekLoginData()->tosPath, "tos.txt");
    manager().acceptTos();
    ASSERT_EQ(count(1, 41), 1u);
    AcceptTosRequest expected(kMemoryGroupSdk);
    expected.mTosPath.set("tos.txt");
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(expected));
    mHeard.clear();
    ASSERT_TRUE(reply(1, 41, 0x20001, {}));
    EXPECT_EQ(mHeard, "loginFailure " + std::to_string(0x20001) + ";");
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);
    manager().acceptTos();
    ASSERT_TRUE(reply(1, 41, 0, {}));
    EXPECT_EQ(manager().getCurrentStateId(), LoginStatePersonaSelect);
}

TEST_F(LoginManagerTest, TermsAsTextCopyNoMoreThanTheTextAndEndInNul)
{
    toPersonaSelect(false, true);
    mHub->idle();
    mHeard.clear();
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);
    EXPECT_STREQ(manager().peekLoginData()->tosPath, "");
    ASSERT_EQ(count(1, 42), 1u);
    GetTosInfoRequest info(kMemoryGroupSdk);
    info.mPlatform.set("pc");
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(info));
    GetTosInfoResponse noPaths(kMemoryGroupSdk);
    ASSERT_TRUE(reply(1, 42, 0, Encode(noPaths)));
    ASSERT_EQ(count(1, 46), 1u);
    GetLegalDocContentRequest asked(kMemoryGroupSdk);
    asked.mPlatform.set("pc");
    asked.mContentType = ContentTypeValues::HTML;
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(asked));

    // The size the server names may be more or less than the text it sends.
    GetLegalDocContentResponse terms(kMemoryGroupSdk);
    terms.mContent.set("Terms");
    terms.mContentSize = 1000;
    ASSERT_TRUE(reply(1, 46, 0, Encode(terms)));
    ASSERT_EQ(count(1, 47), 1u);
    GetLegalDocContentResponse privacy(kMemoryGroupSdk);
    privacy.mContent.set("Privacy");
    privacy.mContentSize = 3;
    ASSERT_TRUE(reply(1, 47, 0, Encode(privacy)));
    EXPECT_EQ(mHeard, "");
    mHub->idle();
    EXPECT_EQ(mHeard, "tosRequired Terms/Pri;");
    EXPECT_EQ(manager().peekLoginData()->tosDocument.size(), 6u);
    EXPECT_EQ(manager().peekLoginData()->privacyDocument.size(), 4u);
}

TEST_F(LoginManagerTest, UnavailableTermsLetTheSignInGoOn)
{
    toPersonaSelect(false, true);
    ASSERT_EQ(count(1, 42), 1u);
    ASSERT_TRUE(reply(1, 42, 0x40010000, {}));
    EXPECT_EQ(manager().getCurrentStateId(), LoginStatePersonaSelect);
}

TEST_F(LoginManagerTest, AgeCheckSendsTheDateInArgumentOrder)
{
    manager().startLogin();
    manager().startCreateAccount();
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateAgeCheck);
    manager().checkAgeRequirement("US", 1, 3, 1980);
    ASSERT_EQ(count(1, 51), 1u);
    CheckAgeReqRequest expected(kMemoryGroupSdk);
    expected.mCountry.set("US");
    expected.mDobPart1 = 1;
    expected.mDobPart2 = 3;
    expected.mDobPart3 = 1980;
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(expected));
    EXPECT_STREQ(manager().peekLoginData()->country, "US");
    CheckAgeReqResponse ok(kMemoryGroupSdk);
    ASSERT_TRUE(reply(1, 51, 0, Encode(ok)));
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);

    // Terms unavailable during account creation: SDK_ERR_TOS_UNAVAILABLE, and no account.
    mHub->idle();
    mHeard.clear();
    ASSERT_TRUE(reply(1, 42, 0x40010000, {}));
    mHub->idle();
    EXPECT_EQ(mHeard, "sdkError " + std::to_string(0x800B0000) + ";");
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);
}

TEST_F(LoginManagerTest, DeviceGuestWithoutAccountIsWalkedToAnAccount)
{
    manager().startDeviceLogin(false, 0x1234);
    ASSERT_TRUE(reply(1, 143, 0x110001, {})); // no account yet
    manager().deviceLoginGuest();
    ASSERT_EQ(count(1, 300), 1u);
    ASSERT_TRUE(reply(1, 300, 0x120001, {}));
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateAgeCheck);
    manager().checkAgeRequirement("US", 1, 3, 1980);
    CheckAgeReqResponse ok(kMemoryGroupSdk);
    ok.mIsOfLegalContactAge = 1;
    ASSERT_TRUE(reply(1, 51, 0, Encode(ok)));
    GetTosInfoResponse noPaths(kMemoryGroupSdk);
    ASSERT_TRUE(reply(1, 42, 0, Encode(noPaths)));
    GetLegalDocContentResponse text(kMemoryGroupSdk);
    text.mContent.set("T");
    text.mContentSize = 1;
    ASSERT_TRUE(reply(1, 46, 0, Encode(text)));
    ASSERT_TRUE(reply(1, 47, 0, Encode(text)));
    manager().acceptTos();
    ASSERT_TRUE(reply(1, 41, 0, {}));
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateCreateAccount);
    ASSERT_EQ(count(1, 38), 1u); // the password rules
    ASSERT_EQ(count(1, 10), 1u); // created at once for the guest
    CreateAccountParameters sent(kMemoryGroupSdk);
    Heat2Decoder decoder;
    ASSERT_EQ(decoder.decode(mConnection.mSent.back().payload.data(), mConnection.mSent.back().payload.size(), sent), 0u);
    EXPECT_STREQ(sent.mCountry.c_str(), "US");
    EXPECT_STREQ(sent.mLanguage.c_str(), "en");
    EXPECT_EQ(sent.mDobPart3, 1980);
    EXPECT_EQ(sent.mDeviceId, 0x1234u);
    EXPECT_TRUE(sent.mGlobalOptIn);
    CreateAccountResponse created(kMemoryGroupSdk);
    created.mAccountId = 321;
    ASSERT_TRUE(reply(1, 10, 0, Encode(created)));
    EXPECT_EQ(count(1, 300), 2u); // the guest login again, which now finds the account
    EXPECT_EQ(state(), AUTHENTICATE_TRANSITION);
}

TEST_F(LoginManagerTest, CreatedAccountSignsInByEmailOrExpressLogin)
{
    for (bool withEmail : {true, false}) {
        make();
        toAccountTerms("GB", 2, 4, 1990);
        GetTosInfoResponse noPaths(kMemoryGroupSdk);
        ASSERT_TRUE(reply(1, 42, 0, Encode(noPaths)));
        GetLegalDocContentResponse text(kMemoryGroupSdk);
        ASSERT_TRUE(reply(1, 46, 0, Encode(text)));
        ASSERT_TRUE(reply(1, 47, 0, Encode(text)));
        manager().acceptTos();
        ASSERT_TRUE(reply(1, 41, 0, {}));
        ASSERT_EQ(manager().getCurrentStateId(), LoginStateCreateAccount);

        CreateAccountParameters parameters(kMemoryGroupSdk);
        if (withEmail)
            parameters.mEmail.set("new@example.com");
        parameters.mPersonaName.set("Squire");
        parameters.mPassword.set(kPassword);
        parameters.mOptInB = 1; // cleared: no legal-contact confirmation was needed
        manager().createAccount(parameters);
        ASSERT_EQ(count(1, 10), 1u);
        CreateAccountParameters sent(kMemoryGroupSdk);
        Heat2Decoder decoder;
        ASSERT_EQ(decoder.decode(mConnection.mSent.back().payload.data(), mConnection.mSent.back().payload.size(), sent),
                  0u);
        EXPECT_EQ(sent.mOptInB, 0u);
        EXPECT_STREQ(sent.mCountry.c_str(), "GB");
        CreateAccountResponse created(kMemoryGroupSdk);
        created.mAccountId = 99;
        ASSERT_TRUE(reply(1, 10, 0, Encode(created)));
        if (withEmail) {
            EXPECT_EQ(manager().getCurrentStateId(), LoginStatePersonaSelect);
            EXPECT_EQ(count(1, 60), 0u);
        } else {
            ASSERT_EQ(count(1, 60), 1u);
            ExpressLoginRequest express(kMemoryGroupSdk);
            express.mPassword.set(kPassword);
            express.mPersonaName.set("Squire");
            EXPECT_EQ(mConnection.mSent.back().payload, Encode(express));
        }
        const LoginData* data = manager().peekLoginData();
        EXPECT_FALSE(HasBytes(data, sizeof *data, kPassword)) << withEmail;
        EXPECT_STREQ(data->storedCreateAccount.mCreateAccountParameters.mPassword.c_str(), "");
    }
}

TEST_F(LoginManagerTest, SignedInUserMaintainsTheAccount)
{
    signIn();
    mHub->idle();
    mHeard.clear();
    const JobId update = manager().updateAccount("new@b.c", kPassword, nullptr,
                                                 LoginManager::Completion::make(static_cast<LoginManagerTest*>(this),
                                                                                &LoginManagerTest::onLogoutDone));
    EXPECT_NE(update, 0u);
    ASSERT_EQ(count(1, 20), 1u);
    UpdateAccountRequest expected(kMemoryGroupSdk);
    expected.mAccountId = 900;
    expected.mEmail.set("new@b.c");
    expected.mPassword.set(kPassword);
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(expected)); // no current password
    UpdateAccountResponse updated(kMemoryGroupSdk);
    updated.mLoginToken.set("tok-2");
    ASSERT_TRUE(reply(1, 20, 0, Encode(updated)));
    EXPECT_EQ(mHeard, "accountUpdated 0;logoutDone 0;");
    EXPECT_STREQ(manager().getSilentLoginToken()->mToken, "tok-2");

    mHeard.clear();
    EXPECT_NE(manager().getAccount(LoginManager::AccountCallback::make(static_cast<LoginManagerTest*>(this),
                                                                       &LoginManagerTest::onAccount)),
              0u);
    AccountInfo account(kMemoryGroupSdk);
    account.mFlagA = 1;
    ASSERT_TRUE(reply(1, 30, 0, Encode(account)));
    EXPECT_EQ(mHeard, "account 0 info;");
    EXPECT_EQ(manager().peekLoginData()->accountFlagA, 1u);
    EXPECT_EQ(manager().peekLoginData()->accountFlagB, 0u); // -1: not set

    // Out of turn: no request, job id 0, onSdkError later.
    mHeard.clear();
    manager().createAccount(CreateAccountParameters(kMemoryGroupSdk));
    mHub->idle();
    EXPECT_EQ(mHeard, "sdkError " + std::to_string(0x80070000) + ";");
}

TEST_F(LoginManagerTest, DeviceWithOneAccountSignsInByEmail)
{
    for (size_t accounts : {size_t(1), size_t(2)}) {
        make();
        manager().startDeviceLogin(true, 0xABCDEF);
        ASSERT_EQ(count(1, 143), 1u);
        ListDeviceAccountsResponse response(kMemoryGroupSdk);
        for (size_t i = 0; i < accounts; ++i)
            response.mUserList.pull()->mEmail.set(("user" + std::to_string(i) + "@example.com").c_str());
        ASSERT_TRUE(reply(1, 143, 0, Encode(response)));
        mHub->idle();
        if (accounts == 1) {
            EXPECT_EQ(mHeard, "") << accounts;
            ASSERT_EQ(count(1, 40), 1u);
            LoginRequest expected(kMemoryGroupSdk);
            expected.mEmail.set("user0@example.com");
            expected.mDeviceId = 0xABCDEF;
            EXPECT_EQ(mConnection.mSent.back().payload, Encode(expected));
        } else {
            EXPECT_EQ(mHeard, "loginRequired;") << accounts;
            EXPECT_EQ(count(1, 40), 0u);
        }
    }
}

TEST_F(LoginManagerTest, ConnectionDropEmptiesTheSignIn)
{
    toPersonaSelect();
    EXPECT_STREQ(manager().peekLoginData()->email, "a@b.c");
    mHub->getUserState(0)->setState(INITIALIZED, 0, 0);
    EXPECT_EQ(state(), INITIALIZED);
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateInit);
    EXPECT_STREQ(manager().peekLoginData()->email, "");
    EXPECT_EQ(manager().peekLoginData()->personas.size(), 0u);
}

TEST_F(LoginManagerTest, ConfirmThenCancelStillDeliversThePersonaList)
{
    toPersonaSelect();
    mHub->idle();
    mHeard.clear();
    manager().confirmState();
    manager().cancel(); // a logout: the state's own jobs end, the notice does not
    ASSERT_EQ(count(1, 70), 1u);
    mHub->idle();
    EXPECT_EQ(mHeard, "selectPersona 1;");
}

TEST_F(LoginManagerTest, SilentLoginWithAnEmptyTokenRepeatsTheStoredOne)
{
    signIn();
    manager().logout({});
    ASSERT_TRUE(reply(1, 70, 0, {}));
    ASSERT_EQ(manager().getCurrentStateId(), LoginStateInit);
    SilentLoginToken empty;
    empty.mTokenType = 2;
    empty.mPersonaId = 42;
    manager().startSilentLogin(empty);
    ASSERT_EQ(count(1, 50), 1u);
    SilentLoginRequest expected(kMemoryGroupSdk);
    expected.mAuthToken.set("tok-1");
    expected.mPersonaId = 42;
    expected.mTokenType = TokenTypeValues::PCLOGINTOKEN;
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(expected));
    EXPECT_STREQ(manager().getSilentLoginToken()->mToken, "tok-1");
    EXPECT_EQ(manager().getSilentLoginToken()->mPersonaId, 42);
}

// A silent login whose reply asks for the terms: the postAuth reply that comes while the
// terms are shown still counts, so accepting them completes the sign-in.
TEST_F(LoginManagerTest, PostAuthSentBeforeTheTermsStillCompletesTheSignIn)
{
    manager().startSilentLogin(SilentLoginToken{});
    FullLoginResponse response(kMemoryGroupSdk);
    response.mTosRequired = true;
    response.mSessionInfo.mUserId = 77;
    ASSERT_TRUE(reply(1, 50, 0, Encode(response)));
    ASSERT_EQ(count(9, 8), 1u);
    ASSERT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);
    Util::PostAuthResponse postAuth(kMemoryGroupSdk);
    postAuth.mPssConfig.mProjectId.set("pss-7");
    ASSERT_TRUE(reply(9, 8, 0, Encode(postAuth)));
    EXPECT_STREQ(manager().getPssConfig().mProjectId.c_str(), "pss-7");
    userAdded(77);
    ASSERT_TRUE(reply(1, 42, 0x40010000, {})); // no terms to be had: taken as accepted
    EXPECT_EQ(state(), AUTHENTICATED);
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateAuthenticated);
}

TEST_F(LoginManagerTest, LeavingAStateDropsItsRequests)
{
    manager().startLogin();
    manager().startCreateAccount();
    manager().checkAgeRequirement("US", 1, 3, 1980);
    manager().cancel();
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateCredentials);
    CheckAgeReqResponse ok(kMemoryGroupSdk);
    reply(1, 51, 0, Encode(ok)); // its job is gone, or its answer comes to a state that did not ask
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateCredentials);
    EXPECT_EQ(count(1, 42), 0u);
}

TEST_F(LoginManagerTest, OperationsNoStepTakesAreRejectedEverywhere)
{
    const auto tryAll = [&] {
        manager().reservedOperation1();
        manager().reservedOperation2(1, 2);
        manager().reservedOperation3();
        manager().reservedOperation4(1, 2, 3, 4);
        manager().reservedOperation5();
        Util::UserOptions options(kMemoryGroupSdk);
        EXPECT_EQ(manager().setUserOptions(options, {}), 0u);
        EXPECT_EQ(manager().getTermsAndConditionsContent({}), 0u);
    };
    const std::string rejected = "sdkError " + std::to_string(0x80070000) + ";";
    tryAll();
    mHub->idle();
    EXPECT_EQ(mHeard, rejected + rejected + rejected + rejected + rejected + rejected + rejected);
    signIn();
    mHub->idle();
    mHeard.clear();
    manager().reservedOperation1();
    manager().reservedOperation4(1, 2, 3, 4);
    mHub->idle();
    EXPECT_EQ(mHeard, rejected + rejected);
}

TEST_F(LoginManagerTest, UserOptionsAreKeptOnlyWhenTheServerTakesThem)
{
    signIn();
    mHub->idle();
    mHeard.clear();
    const auto callback = LoginManager::Completion::make(static_cast<LoginManagerTest*>(this), &LoginManagerTest::onOptions);
    Util::UserOptions options(kMemoryGroupSdk);
    options.mTelemetryOpt = Util::TelemetryOpt(1);
    EXPECT_NE(manager().setUserOptions(options, callback), 0u);
    ASSERT_EQ(count(9, 26), 1u);
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(options));
    ASSERT_TRUE(reply(9, 26, 0x40010000, {}));
    EXPECT_EQ(mHeard, "options " + std::to_string(0x40010000) + ";");
    EXPECT_EQ(int(manager().getUserOptions().mTelemetryOpt), 0);
    mHeard.clear();
    EXPECT_NE(manager().setUserOptions(options, callback), 0u);
    ASSERT_TRUE(reply(9, 26, 0, {}));
    EXPECT_EQ(mHeard, "options 0;");
    EXPECT_EQ(int(manager().getUserOptions().mTelemetryOpt), 1);
}

TEST_F(LoginManagerTest, AccessorsReadTheSessionAndTheSignInData)
{
    EXPECT_EQ(manager().getContextValue1(), 0);
    EXPECT_EQ(manager().getContextValue2(), 0u);
    EXPECT_EQ(manager().getPrivacyPolicyText(), nullptr);
    EXPECT_TRUE(manager().getAgeFlag2()); // 1 after a reset
    EXPECT_TRUE(manager().isLegalConfirmClear());
    manager().startLogin();
    manager().login("a@b.c", kPassword, nullptr, 0);
    LoginResponse response(kMemoryGroupSdk);
    response.mIsOfLegalContactAge = true;
    ASSERT_TRUE(reply(1, 40, 0, Encode(response)));
    EXPECT_TRUE(manager().getNeedsLegalConfirm());
    EXPECT_FALSE(manager().isLegalConfirmClear());
    manager().loginPersona("Knight");
    SessionInfo session(kMemoryGroupSdk);
    session.mUserId = 77;
    session.mSessionKey.set("key-1");
    session.mIsFirstLogin = true;
    session.mLastLoginDateTime = 1700000000;
    session.mPersonaDetails.mLastAuthenticated = 31;
    ASSERT_TRUE(reply(1, 110, 0, Encode(session)));
    EXPECT_STREQ(manager().getSessionText(), "key-1");
    EXPECT_TRUE(manager().getSessionBool());
    EXPECT_EQ(manager().getSessionInt64(), 1700000000);
    EXPECT_EQ(manager().getPersonaUInt32(), 31u);
    ASSERT_NE(manager().getDeviceAccounts(), nullptr);
    EXPECT_EQ(manager().getDeviceAccounts()->size(), 0u);
}

// Terms named by address come from the document server; a signed-in user asks for them
// again through the account's country.
class LoginDocumentsTest : public LoginManagerTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(KeldSockStartup(0), 0);
        ASSERT_NE(mDocs.Start(), 0);
        LoginManagerTest::SetUp();
    }
    void TearDown() override
    {
        LoginManagerTest::TearDown();
        mDocs.Stop();
        EXPECT_EQ(KeldSockShutdown(0), 0);
    }
    std::string base() const { return mDocs.Base() + "/legal/"; }
    // Idle passes (with real pauses: the server runs on its own thread) until done.
    bool idleUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 5000 && !done(); ++i) {
            mHub->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    LoginManager::DocumentCallback documentCallback()
    {
        return LoginManager::DocumentCallback::make(static_cast<LoginManagerTest*>(this), &LoginManagerTest::onDocument);
    }
    bool heard(const std::string& text) const { return mHeard.find(text) != std::string::npos; }

    KeldTest::cHttpTestServer mDocs;
    // The network library's time-outs run on real time here.
    Zo::Time::cScopedClock mRealTime{Zo::Time::SystemClock()};
};

TEST_F(LoginDocumentsTest, TermsAndPrivacyAreDownloadedAndJoinedAsNamed)
{
    mDocs.Route("GET", "/legal/tos.txt", KeldTest::Answer(KeldTest::HttpResponse(200, "OK", std::string(120000, 't'))));
    mDocs.Route("GET", "/legal/privacy.txt", KeldTest::Answer(KeldTest::HttpResponse(200, "OK", "Privacy")));
    manager().startLogin();
    manager().login("a@b.c", kPassword, nullptr, 0);
    mHub->idle();
    ASSERT_TRUE(reply(1, 40, 0, loginReply(true, false, base(), "privacy.txt")));
    ASSERT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);
    EXPECT_TRUE(manager().isDownloading());
    mHeard.clear();
    ASSERT_TRUE(idleUntil([&] { return heard("tosRequired"); }));
    EXPECT_EQ(mHeard, "tosRequired <120000>/Privacy;");
    const LoginData* data = manager().peekLoginData();
    EXPECT_EQ(data->tosDocument.size(), 120001u);
    EXPECT_EQ(data->tosDocument.back(), 0);
    EXPECT_STREQ(manager().getPrivacyPolicyText(), "Privacy");
    const auto seen = mDocs.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].mPath, "/legal/tos.txt");
    EXPECT_EQ(seen[1].mPath, "/legal/privacy.txt");
    EXPECT_EQ(count(1, 42), 0u); // no text requests
    manager().acceptTos();
    ASSERT_TRUE(reply(1, 41, 0, {}));
    EXPECT_EQ(manager().getCurrentStateId(), LoginStatePersonaSelect);
    EXPECT_TRUE(manager().peekLoginData()->tosDocument.empty());
}

TEST_F(LoginDocumentsTest, MissingTermsLetASignInGoOnButStopAnAccountCreation)
{
    mDocs.Route("GET", "/legal/tos.txt", KeldTest::Answer(KeldTest::HttpResponse(404, "Not Found", "gone for good")));
    manager().startLogin();
    manager().login("a@b.c", kPassword, nullptr, 0);
    ASSERT_TRUE(reply(1, 40, 0, loginReply(true, false, base())));
    ASSERT_TRUE(idleUntil([&] { return manager().getCurrentStateId() == LoginStatePersonaSelect; }));
    EXPECT_FALSE(manager().isDownloading());

    make();
    toAccountTerms("US", 1, 3, 1980);
    GetTosInfoResponse paths(kMemoryGroupSdk);
    paths.mTosPath.set("tos.txt");
    paths.mDocumentBase.set(base().c_str());
    ASSERT_TRUE(reply(1, 42, 0, Encode(paths)));
    EXPECT_STREQ(manager().peekLoginData()->documentBase, base().c_str());
    mHub->idle();
    mHeard.clear();
    ASSERT_TRUE(idleUntil([&] { return heard("sdkError"); }));
    EXPECT_EQ(mHeard, "sdkError " + std::to_string(0x800B0000) + ";");
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);
}

TEST_F(LoginDocumentsTest, OneCharacterNamesShowWhatIsHeld)
{
    manager().startLogin();
    manager().login("a@b.c", kPassword, nullptr, 0);
    mHub->idle();
    mHeard.clear();
    ASSERT_TRUE(reply(1, 40, 0, loginReply(true, false, "/")));
    EXPECT_FALSE(manager().isDownloading());
    mHub->idle();
    EXPECT_EQ(mHeard, "tosRequired (none)/(none);");
}

TEST_F(LoginDocumentsTest, SignedInUserGetsTheDocumentsOnceThenFromTheCache)
{
    mDocs.Route("GET", "/legal/tos.txt", KeldTest::Answer(KeldTest::HttpResponse(200, "OK", "Terms")));
    mDocs.Route("GET", "/legal/pp.txt", KeldTest::Answer(KeldTest::HttpResponse(404, "Not Found", "gone for good")));
    signIn();
    mHub->idle();
    mHeard.clear();
    const JobId id = manager().getTermsAndConditionsContent(documentCallback());
    EXPECT_NE(id, 0u);
    ASSERT_EQ(count(1, 30), 1u);
    // Asked for while the terms are fetched: busy at once.
    EXPECT_EQ(manager().getPrivacyPolicyContent(documentCallback()), 0u);
    EXPECT_EQ(mHeard, "document -5 (none) 0;");
    mHeard.clear();
    AccountInfo account(kMemoryGroupSdk);
    account.mCountryOfOrigin.set("US");
    ASSERT_TRUE(reply(1, 30, 0, Encode(account)));
    ASSERT_EQ(count(1, 42), 1u);
    GetTosInfoRequest asked(kMemoryGroupSdk);
    asked.mCountry.set("US");
    asked.mPlatform.set("pc");
    EXPECT_EQ(mConnection.mSent.back().payload, Encode(asked));
    GetTosInfoResponse paths(kMemoryGroupSdk);
    paths.mTosPath.set("tos.txt");
    paths.mPrivacyPolicyPath.set("pp.txt");
    paths.mDocumentBase.set(base().c_str());
    ASSERT_TRUE(reply(1, 42, 0, Encode(paths)));
    ASSERT_TRUE(idleUntil([&] { return heard("document"); }));
    EXPECT_EQ(mHeard, "document 0 Terms 6;");
    mHeard.clear();
    EXPECT_EQ(manager().getTermsAndConditionsContent(documentCallback()), 0u);
    EXPECT_EQ(mHeard, "document 0 Terms 6;");
    EXPECT_EQ(count(1, 30), 1u);

    // A failed download gives the status code; the terms cache stays.
    mHeard.clear();
    EXPECT_NE(manager().getPrivacyPolicyContent(documentCallback()), 0u);
    ASSERT_TRUE(reply(1, 30, 0, Encode(account)));
    ASSERT_TRUE(reply(1, 42, 0, Encode(paths)));
    ASSERT_TRUE(idleUntil([&] { return heard("document"); }));
    mHub->idle();
    EXPECT_EQ(mHeard, "document 404 (none) 0;sdkError " + std::to_string(0x80070000) + ";");

    // Without addresses the texts come from the Authentication component.
    mHeard.clear();
    EXPECT_NE(manager().getPrivacyPolicyContent(documentCallback()), 0u);
    ASSERT_TRUE(reply(1, 30, 0, Encode(account)));
    GetTosInfoResponse noPaths(kMemoryGroupSdk);
    ASSERT_TRUE(reply(1, 42, 0, Encode(noPaths)));
    ASSERT_EQ(count(1, 47), 1u);
    GetLegalDocContentResponse text(kMemoryGroupSdk);
    text.mContent.set("Private");
    text.mContentSize = 100;
    ASSERT_TRUE(reply(1, 47, 0, Encode(text)));
    EXPECT_EQ(mHeard, "document 0 Private 8;");

    manager().releaseTermsAndConditions();
    mHeard.clear();
    EXPECT_NE(manager().getTermsAndConditionsContent(documentCallback()), 0u);
    EXPECT_EQ(mHeard, "");
}

TEST_F(LoginDocumentsTest, LongAddressesAreFetchedWholeAndOverlongOnesRefused)
{
    signIn();
    mHub->idle();
    mHeard.clear();
    EXPECT_NE(manager().getTermsAndConditionsContent(documentCallback()), 0u);
    AccountInfo account(kMemoryGroupSdk);
    ASSERT_TRUE(reply(1, 30, 0, Encode(account)));
    GetTosInfoResponse paths(kMemoryGroupSdk);
    paths.mDocumentBase.set((mDocs.Base() + "/" + std::string(128 - mDocs.Base().size() - 1, 'b')).c_str());
    paths.mTosPath.set(std::string(128, 't').c_str()); // 256 characters together: allowed
    paths.mPrivacyPolicyPath.set("p");
    ASSERT_TRUE(reply(1, 42, 0, Encode(paths)));
    ASSERT_TRUE(idleUntil([&] { return heard("document"); }));
    EXPECT_EQ(mHeard, "document 404 (none) 0;");
    ASSERT_EQ(mDocs.Requests().size(), 1u);
    EXPECT_EQ(mDocs.Requests()[0].mPath.size(), 256u - mDocs.Base().size());

    // Longer texts than the record allows (the server's mistake) give an address over 299
    // characters: refused at once, no request.
    mHub->idle();
    mHeard.clear();
    EXPECT_NE(manager().getTermsAndConditionsContent(documentCallback()), 0u);
    ASSERT_TRUE(reply(1, 30, 0, Encode(account)));
    paths.mTosPath.set(std::string(200, 't').c_str());
    paths.mDocumentBase.set((mDocs.Base() + "/" + std::string(120, 'b')).c_str());
    ASSERT_TRUE(reply(1, 42, 0, Encode(paths)));
    EXPECT_EQ(mHeard, "document -1 (none) 0;");
    EXPECT_FALSE(manager().isDownloading());
    EXPECT_EQ(mDocs.Requests().size(), 1u);

    // The request that failed leaves nothing busy: the other document can be asked for.
    mHub->idle();
    mHeard.clear();
    EXPECT_NE(manager().getPrivacyPolicyContent(documentCallback()), 0u);
    EXPECT_EQ(mHeard, "");
}

TEST_F(LoginManagerTest, DocumentNamesTooLongToKeepAreNotFetchedCut)
{
    manager().startLogin();
    manager().login("a@b.c", kPassword, nullptr, 0);
    LoginResponse response(kMemoryGroupSdk);
    const std::string longPath(150, 'p');
    response.mTosPath.set(longPath.c_str());
    response.mDocumentBase.set("http://docs.example/");
    ASSERT_TRUE(reply(1, 40, 0, Encode(response)));
    ASSERT_EQ(manager().getCurrentStateId(), LoginStateTermsOfService);
    EXPECT_STREQ(manager().peekLoginData()->tosPath, "");
    EXPECT_FALSE(manager().isDownloading());
    ASSERT_EQ(count(1, 42), 1u); // asked for by country instead
    GetTosInfoResponse info(kMemoryGroupSdk);
    info.mTosPath.set(longPath.c_str());
    info.mDocumentBase.set("http://docs.example/");
    ASSERT_TRUE(reply(1, 42, 0, Encode(info)));
    EXPECT_FALSE(manager().isDownloading());
    EXPECT_EQ(manager().getCurrentStateId(), LoginStatePersonaSelect); // as if the terms were unavailable
}

TEST_F(LoginManagerTest, LogoutWithCallbackBeforeSignInCallsTheCallback)
{
    manager().logoutWithCallback(
        LoginManager::Completion::make(static_cast<LoginManagerTest*>(this), &LoginManagerTest::onLogoutDone));
    ASSERT_EQ(count(1, 70), 1u);
    ASSERT_TRUE(reply(1, 70, 0x20001, {}));
    EXPECT_EQ(mHeard, "logoutDone " + std::to_string(0x20001) + ";");
    EXPECT_EQ(state(), CONNECTED);
    EXPECT_EQ(manager().getCurrentStateId(), LoginStateInit);
}

} // namespace
