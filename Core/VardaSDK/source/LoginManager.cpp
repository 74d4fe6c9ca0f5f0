#include "Core/VardaSDK/include/VardaSDK/LoginManager.h"

#include "Core/VardaSDK/include/VardaSDK/ApiSupport.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationComponent.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/DocumentDownload.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/LoginData.h"
#include "Core/VardaSDK/include/VardaSDK/QosMonitor.h"
#include "Core/VardaSDK/include/VardaSDK/SdkText.h"
#include "Core/VardaSDK/include/VardaSDK/TdfCopier.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Varda {

using namespace Authentication;

namespace {

constexpr uint32_t kPendingAccount = 0x2A0001;      // AUTH_ERR_PENDING
constexpr uint32_t kNoAccount = 0x110001;           // AUTH_ERR_NO_ACCOUNT
constexpr uint32_t kPersonaNotFound = 0x120001;     // AUTH_ERR_PERSONA_NOT_FOUND
constexpr uint32_t kInvalidMaster = 0x280001;       // AUTH_ERR_INV_MASTER
constexpr uint32_t kDeactivated = 0x290001;         // AUTH_ERR_DEACTIVATED
constexpr uint32_t kPcLoginToken = TokenTypeValues::PCLOGINTOKEN;

// The document texts are kept in fields of 127 characters: a longer one is not kept cut
// (a cut address names some other document).
bool DocumentTextsFit(const TdfString& path, const TdfString& privacyPath, const TdfString& base)
{
    constexpr uint32_t kLongest = sizeof(LoginData::tosPath) - 1;
    return path.length() <= kLongest && privacyPath.length() <= kLongest && base.length() <= kLongest;
}

} // namespace

LoginManager::LoginManager(VardaHub& hub, uint32_t userIndex)
    : mHub(hub), mUserIndex(userIndex), mSession(std::make_unique<SessionInfo>(kMemoryGroupSdk)),
      mPostAuth(std::make_unique<Util::PostAuthResponse>(kMemoryGroupSdk)),
      mPasswordRules(std::make_unique<PasswordRulesInfo>(kMemoryGroupSdk)),
      mDownload(std::make_unique<DocumentDownload>())
{
    getLoginData();
    if (UserState* state = hub.getUserState(userIndex))
        state->addSecondTierListener(this);
    if (hub.hasUserManager())
        hub.getUserManager().addListener(this);
    mCurrent = LoginStateInit;
}

LoginManager::~LoginManager()
{
    stopDownload();
    mHub.getScheduler().removeByAssociation(this);
    if (mHub.hasUserManager())
        mHub.getUserManager().removeListener(this);
    if (UserState* state = mHub.getUserState(mUserIndex))
        state->removeSecondTierListener(this);
    explicit_bzero(mToken.mToken, sizeof mToken.mToken);
}

LoginData& LoginManager::getLoginData()
{
    if (!mLoginData) {
        mLoginData = std::make_unique<LoginData>(kMemoryGroupSdk);
        mLoginData->settingA = mSettingA;
        mLoginData->settingB = mSettingB;
    }
    return *mLoginData;
}

void LoginManager::setSettingA(bool on)
{
    mSettingA = on;
    getLoginData().settingA = on;
}

void LoginManager::setSettingB(bool on)
{
    mSettingB = on;
    getLoginData().settingB = on;
}

uint32_t LoginManager::setHeldValue(uint32_t value)
{
    if (getState() >= AUTHENTICATE_TRANSITION)
        return SDK_ERR_INVALID_STATE;
    mHeldValue = value;
    return ERR_OK;
}

int64_t LoginManager::getUserId() const { return mSession->mUserId; }
const char* LoginManager::getPersonaDisplayName() const { return mSession->mPersonaDetails.mDisplayName.c_str(); }
int64_t LoginManager::getAccountId() const { return mSession->mAccountId; }
int64_t LoginManager::getPersonaId() const { return mSession->mPersonaDetails.mPersonaId; }
const char* LoginManager::getEmail() const { return mSession->mEmail.c_str(); }
uint32_t LoginManager::getLastLoginError() const { return mLoginData ? mLoginData->lastLoginError : 0; }
int64_t LoginManager::getCreateAccountId() const { return mLoginData ? mLoginData->storedCreateAccount.mAccountId : 0; }
const char* LoginManager::getExtraText() const { return mLoginData ? mLoginData->extraText : ""; }
bool LoginManager::getLoginBool1() const { return mLoginData && mLoginData->loginBool1; }
bool LoginManager::getAgeFlag3() const { return mLoginData && mLoginData->ageFlag3; }
uint32_t LoginManager::getPersonaUInt32() const { return mSession->mPersonaDetails.mLastAuthenticated; }
int64_t LoginManager::getSessionInt64() const { return mSession->mLastLoginDateTime; }
bool LoginManager::getSessionBool() const { return mSession->mIsFirstLogin; }
const char* LoginManager::getSessionText() const { return mSession->mSessionKey.c_str(); }
bool LoginManager::getNeedsLegalConfirm() const { return mLoginData && mLoginData->needsLegalConfirm; }
bool LoginManager::getAgeFlag2() const { return !mLoginData || mLoginData->ageFlag2; }
const Util::PssConfig& LoginManager::getPssConfig() const { return mPostAuth->mPssConfig; }
const Util::GetTelemetryServerResponse& LoginManager::getTelemetryServer() const { return mPostAuth->mTelemetryServer; }
const Util::GetTickerServerResponse& LoginManager::getTickerServer() const { return mPostAuth->mTickerServer; }
const Util::UserOptions& LoginManager::getUserOptions() const { return mPostAuth->mUserOptions; }
const UserDetailsList* LoginManager::getDeviceAccounts() const { return mLoginData ? &mLoginData->deviceAccounts : nullptr; }
bool LoginManager::isDownloading() const { return mDownload->isRunning(); }

void LoginManager::getAccountFlags(uint8_t& flagA, uint8_t& flagB) const
{
    flagA = mLoginData ? mLoginData->accountFlagA : 0;
    flagB = mLoginData ? mLoginData->accountFlagB : 0;
}

const char* LoginManager::getPrivacyPolicyText() const
{
    return mLoginData && !mLoginData->privacyDocument.empty() ? mLoginData->privacyDocument.data() : nullptr;
}

const SilentLoginToken* LoginManager::getSilentLoginToken() const { return mToken.mToken[0] ? &mToken : nullptr; }

AuthenticationComponent* LoginManager::authentication() const
{
    return FindComponent<AuthenticationComponent>(mHub, mUserIndex);
}

// ---- notices ----

void LoginManager::tellLater(void (LoginManager::*member)(uint32_t), uint32_t argument)
{
    // Not owned by a state: the notice survives a change of state.
    mHub.getScheduler().scheduleMethod(this, member, argument, nullptr, 0);
}

void LoginManager::tellSdkError(uint32_t error) { mListeners.dispatch(&LoginManagerListener::onSdkError, error); }
void LoginManager::tellLoginFailure(uint32_t error) { mListeners.dispatch(&LoginManagerListener::onLoginFailure, error); }
void LoginManager::tellDisablePersonaFailed(uint32_t error)
{
    mListeners.dispatch(&LoginManagerListener::onDisablePersonaFailed, error);
}

void LoginManager::tellConfirm(uint32_t stateId)
{
    LoginData& data = getLoginData();
    switch (stateId) {
    case LoginStateCredentials:
        mListeners.dispatch(&LoginManagerListener::onLoginRequired);
        break;
    case LoginStatePendingAccount:
        mListeners.dispatch(&LoginManagerListener::onAccountPending);
        break;
    case LoginStateAgeCheck:
        mListeners.dispatch(&LoginManagerListener::onAgeCheckRequired);
        break;
    case LoginStateTermsOfService:
        mListeners.dispatch(&LoginManagerListener::onTosRequired,
                            data.tosDocument.empty() ? nullptr : data.tosDocument.data(),
                            data.privacyDocument.empty() ? nullptr : data.privacyDocument.data());
        break;
    case LoginStateCreateAccount:
        mListeners.dispatch(&LoginManagerListener::onCreateAccountRequired,
                            std::as_const(data.storedCreateAccount.mCreateAccountParameters));
        break;
    case LoginStatePersonaSelect:
        mListeners.dispatch(&LoginManagerListener::onSelectPersona, std::as_const(data.personas));
        break;
    default:
        break;
    }
}

// ---- the machine ----

bool LoginManager::accepts(Op op)
{
    bool ok = false;
    switch (mCurrent) {
    case LoginStateInit:
        ok = op == Op::StartLogin || op == Op::StartDeviceLogin || op == Op::StartSilentLogin;
        break;
    case LoginStateCredentials:
        ok = op == Op::Login || op == Op::ExpressLoginPersona || op == Op::LoginWithEmail ||
             op == Op::DeviceLoginGuest || op == Op::ConfirmState || op == Op::StartCreateAccount ||
             op == Op::PasswordForgot;
        break;
    case LoginStatePendingAccount:
        ok = op == Op::ConfirmState || op == Op::Cancel || op == Op::UpdateParentalEmail;
        break;
    case LoginStateAgeCheck:
        ok = op == Op::ConfirmState || op == Op::Cancel || op == Op::StartCreateAccount ||
             op == Op::CheckAgeRequirement;
        break;
    case LoginStateCreateAccount:
        ok = op == Op::ConfirmState || op == Op::Cancel || op == Op::CreateAccount;
        break;
    case LoginStateTermsOfService:
        ok = op == Op::ConfirmState || op == Op::Cancel || op == Op::DeclineTos || op == Op::AcceptTos;
        break;
    case LoginStatePersonaSelect:
        ok = op == Op::ConfirmState || op == Op::Cancel || op == Op::LoginPersona || op == Op::CreatePersona ||
             op == Op::DisablePersona || op == Op::DeviceLoginGuest || op == Op::UpdateAccountFlags;
        break;
    case LoginStateAuthenticated:
        ok = op == Op::LogoutPersona || op == Op::PasswordForgot || op == Op::UpdateAccountFlags ||
             op == Op::UpdateAccount || op == Op::GetAccount || op == Op::UpdateParentalEmail ||
             op == Op::GetTermsContent || op == Op::GetPrivacyContent || op == Op::ReleaseTerms ||
             op == Op::ReleasePrivacy || op == Op::SetUserOptions;
        break;
    default:
        break;
    }
    if (!ok)
        tellLater(&LoginManager::tellSdkError, SDK_ERR_INVALID_LOGIN_ACTION);
    return ok;
}

const void* LoginManager::stateOwner() const { return mCurrent >= 0 ? &mStateOwners[mCurrent] : nullptr; }

void LoginManager::ownByState(JobId id)
{
    if (id != 0 && mCurrent >= 0)
        mHub.getScheduler().associateJob(id, stateOwner());
}

void LoginManager::changeState(LoginStateId id, LoginStateId next)
{
    // What the state left was doing ends with it; the sign-in's own requests (login replies,
    // postAuth) go on, their handlers look at the state they find.
    stopDownload();
    if (const void* owner = stateOwner())
        mHub.getScheduler().removeByAssociation(owner);
    mPrevious = mCurrent;
    mCurrent = id;
    mNext = next;
    entered();
}

void LoginManager::entered()
{
    LoginData& data = getLoginData();
    switch (mCurrent) {
    case LoginStateCredentials:
        if (mPrevious != LoginStatePersonaSelect && data.loginType == 3 && data.autoLogin &&
            data.deviceAccounts.size() == 1) {
            loginWithEmail(data.deviceAccounts[0].mEmail.c_str());
            return;
        }
        tellLater(&LoginManager::tellConfirm, mCurrent);
        break;
    case LoginStateTermsOfService:
        mPrivacyPass = false;
        fetchTerms(data.tosPath);
        break;
    case LoginStateCreateAccount:
        if (AuthenticationComponent* auth = authentication())
            ownByState(auth->getPasswordRules(
                RpcJob<PasswordRulesInfo>::Callback::make(this, &LoginManager::onPasswordRules), kRpcTimeoutMs));
        if (data.guestLogin) {
            CreateAccountParameters automatic(kMemoryGroupTemporaryRequest);
            automatic.mCountry.set(data.country);
            automatic.mLanguage.set("en");
            createAccount(automatic);
        } else
            tellLater(&LoginManager::tellConfirm, mCurrent);
        break;
    case LoginStatePendingAccount:
    case LoginStateAgeCheck:
    case LoginStatePersonaSelect:
        tellLater(&LoginManager::tellConfirm, mCurrent);
        break;
    case LoginStateAuthenticated:
        setState(AUTHENTICATED, mUserIndex, ERR_OK);
        data.tosDocument.clear();
        data.privacyDocument.clear();
        data.tosPath[0] = data.privacyPath[0] = data.documentBase[0] = 0;
        releaseDocuments();
        break;
    default:
        break;
    }
}

void LoginManager::reset()
{
    getLoginData().reset();
    mSession = std::make_unique<SessionInfo>(kMemoryGroupSdk);
    mUserAdded = false;
    mPostAuthDone = false;
    mContextValue2 = 0;
    mEarlyNotices.clear();
}

bool LoginManager::inAuthenticateTransition() const { return getState() == AUTHENTICATE_TRANSITION; }

void LoginManager::onStateChange(StateObject&, uint32_t, uint32_t oldState, uint32_t newState, uint32_t)
{
    setState(newState, mUserIndex, ERR_OK);
    if (oldState >= CONNECTED && newState <= CONNECT_TRANSITION) {
        reset();
        changeState(LoginStateInit);
    }
}

// ---- starting ----

bool LoginManager::startAllowed()
{
    SdkCopy(getLoginData().platform, sizeof getLoginData().platform, "pc");
    if (getState() < CONNECTED) {
        tellLater(&LoginManager::tellSdkError, SDK_ERR_NOT_CONNECTED);
        return false;
    }
    return true;
}

void LoginManager::startLogin()
{
    if (!accepts(Op::StartLogin) || !startAllowed())
        return;
    getLoginData().loginType = 1;
    changeState(LoginStateCredentials);
}

void LoginManager::startDeviceLogin(bool autoLogin, uint64_t deviceId)
{
    if (!accepts(Op::StartDeviceLogin))
        return;
    getLoginData().deviceId = deviceId;
    if (!startAllowed())
        return;
    LoginData& data = getLoginData();
    data.loginType = 3;
    data.autoLogin = autoLogin;
    ListDeviceAccountsRequest request(kMemoryGroupTemporaryRequest);
    request.mDeviceId = deviceId;
    if (AuthenticationComponent* auth = authentication())
        auth->listDeviceAccounts(
            request, RpcJob<ListDeviceAccountsResponse>::Callback::make(this, &LoginManager::onListDeviceAccounts),
            kRpcTimeoutMs);
}

void LoginManager::onListDeviceAccounts(const ListDeviceAccountsResponse* reply, uint32_t error, JobId)
{
    if (error == ERR_OK && reply)
        reply->mUserList.deepCopyTo(getLoginData().deviceAccounts);
    else if (error != kNoAccount) {
        tellLoginFailure(error);
        return;
    }
    changeState(LoginStateCredentials);
}

void LoginManager::startSilentLogin(const SilentLoginToken& token)
{
    if (!accepts(Op::StartSilentLogin) || !startAllowed())
        return;
    getLoginData().loginType = 2;
    if (&token != &mToken) {
        if (token.mToken[0] || token.mTokenType != kPcLoginToken) {
            SdkCopy(mToken.mToken, sizeof mToken.mToken, token.mToken);
            mToken.mTokenType = token.mTokenType;
        }
        mToken.mPersonaId = token.mPersonaId;
    }
    setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    SilentLoginRequest request(kMemoryGroupTemporaryRequest);
    request.mAuthToken.set(mToken.mToken);
    request.mPersonaId = mToken.mPersonaId;
    request.mTokenType = TokenType(mToken.mTokenType);
    if (AuthenticationComponent* auth = authentication())
        auth->silentLogin(request, RpcJob<FullLoginResponse>::Callback::make(this, &LoginManager::onFullLogin),
                          kRpcTimeoutMs);
    request.mAuthToken.wipe();
}

// ---- credentials ----

void LoginManager::login(const char* email, const char* password, const char* token, uint32_t tokenType)
{
    if (!accepts(Op::Login))
        return;
    LoginData& data = getLoginData();
    data.personaName[0] = 0;
    SdkCopy(data.email, sizeof data.email, email);
    SdkCopy(data.password, sizeof data.password, password);
    if (token)
        SdkCopy(data.loginToken, sizeof data.loginToken, token);
    data.loginTokenType = tokenType;
    setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    LoginRequest request(kMemoryGroupTemporaryRequest);
    request.mEmail.set(data.email);
    request.mPassword.set(data.password);
    request.mDeviceId = data.deviceId;
    request.mToken.set(data.loginToken);
    request.mTokenType = TokenType(data.loginTokenType);
    // The request is encoded as it is sent; the password is not kept past that.
    data.wipePassword();
    if (AuthenticationComponent* auth = authentication())
        auth->login(request,
                    RpcErrorJob<LoginResponse, CreateAccountResponse>::Callback::make(this, &LoginManager::onLogin),
                    kRpcTimeoutMs);
}

void LoginManager::loginWithEmail(const char* email)
{
    if (mCurrent != LoginStateCredentials) {
        accepts(Op::LoginWithEmail);
        return;
    }
    LoginData& data = getLoginData();
    SdkCopy(data.email, sizeof data.email, email);
    setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    LoginRequest request(kMemoryGroupTemporaryRequest);
    request.mEmail.set(data.email);
    request.mDeviceId = data.deviceId;
    if (AuthenticationComponent* auth = authentication())
        auth->login(request,
                    RpcErrorJob<LoginResponse, CreateAccountResponse>::Callback::make(this, &LoginManager::onLogin),
                    kRpcTimeoutMs);
}

void LoginManager::expressLoginPersona(const char* personaName, const char* password)
{
    if (!accepts(Op::ExpressLoginPersona))
        return;
    LoginData& data = getLoginData();
    SdkCopy(data.personaName, sizeof data.personaName, personaName);
    sendExpressLogin(password);
}

void LoginManager::sendExpressLogin(const char* password)
{
    LoginData& data = getLoginData();
    setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    ExpressLoginRequest request(kMemoryGroupTemporaryRequest);
    request.mPassword.set(password);
    request.mPersonaName.set(data.personaName);
    if (AuthenticationComponent* auth = authentication())
        auth->expressLogin(request, RpcJob<FullLoginResponse>::Callback::make(this, &LoginManager::onFullLogin),
                           kRpcTimeoutMs);
}

void LoginManager::deviceLoginGuest()
{
    if (accepts(Op::DeviceLoginGuest))
        sendDeviceLoginGuest();
}

void LoginManager::sendDeviceLoginGuest()
{
    LoginData& data = getLoginData();
    data.guestLogin = 1;
    setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    DeviceLoginGuestRequest request(kMemoryGroupTemporaryRequest);
    request.mDeviceId = data.deviceId;
    if (AuthenticationComponent* auth = authentication())
        auth->deviceLoginGuest(request,
                               RpcErrorJob<ConsoleLoginResponse, ConsoleCreateAccountRequest>::Callback::make(
                                   this, &LoginManager::onGuestLogin),
                               kRpcTimeoutMs);
}

bool LoginManager::acceptLoginReply(uint32_t error)
{
    if (mFailFast && error != ERR_OK) {
        tellLoginFailure(error);
        if (getState() > CONNECTED)
            setState(CONNECTED, mUserIndex, error);
        return false;
    }
    if (!inAuthenticateTransition())
        return false;
    getLoginData().lastLoginError = error;
    return true;
}

void LoginManager::requireTerms(bool tosRequired, const TdfString& tosPath, const TdfString& privacyPath,
                                const TdfString& documentBase, LoginStateId next)
{
    LoginData& data = getLoginData();
    data.tosRequired = tosRequired;
    if (!tosPath.empty() && !documentBase.empty() && DocumentTextsFit(tosPath, privacyPath, documentBase)) {
        SdkCopy(data.documentBase, sizeof data.documentBase, documentBase.c_str());
        SdkCopy(data.privacyPath, sizeof data.privacyPath, privacyPath.c_str());
        SdkCopy(data.tosPath, sizeof data.tosPath, tosPath.c_str());
    }
    changeState(LoginStateTermsOfService, next);
}

void LoginManager::onLogin(const LoginResponse* reply, const CreateAccountResponse* failure, uint32_t error, JobId)
{
    if (!acceptLoginReply(error))
        return;
    LoginData& data = getLoginData();
    if (error == kPendingAccount) {
        if (failure)
            mSession->mAccountId = failure->mAccountId;
        changeState(LoginStatePendingAccount);
        return;
    }
    if (error != ERR_OK || !reply) {
        tellLoginFailure(error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    data.needsLegalConfirm = reply->mIsOfLegalContactAge;
    reply->mPersonaDetailsList.deepCopyTo(data.personas);
    if (!reply->mLoginToken.empty()) {
        SdkCopy(mToken.mToken, sizeof mToken.mToken, reply->mLoginToken.c_str());
        mToken.mTokenType = kPcLoginToken;
    }
    mToken.mPersonaId = 0;
    mSession->mAccountId = reply->mAccountId;
    if (mFailFast && mSkipTos) {
        changeState(LoginStatePersonaSelect);
        return;
    }
    if ((!reply->mTosPath.empty() && !reply->mDocumentBase.empty()) || reply->mTosRequired) {
        requireTerms(reply->mTosRequired, reply->mTosPath, reply->mPrivacyPolicyPath,
                     reply->mDocumentBase, LoginStatePersonaSelect);
        return;
    }
    changeState(LoginStatePersonaSelect);
}

void LoginManager::onFullLogin(const FullLoginResponse* reply, uint32_t error, JobId)
{
    if (!acceptLoginReply(error))
        return;
    LoginData& data = getLoginData();
    if (error != ERR_OK || !reply) {
        tellLoginFailure(error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    if (!reply->mLoginToken.empty()) {
        SdkCopy(mToken.mToken, sizeof mToken.mToken, reply->mLoginToken.c_str());
        mToken.mTokenType = kPcLoginToken;
    }
    mToken.mPersonaId = reply->mSessionInfo.mPersonaDetails.mPersonaId;
    data.loginBool1 = reply->mIsAnonymous;
    data.needsLegalConfirm = reply->mIsOfLegalContactAge;
    sendPostAuth();
    CopyTdf(*mSession, reply->mSessionInfo);
    sessionKnown();
    afterSessionLogin(reply->mTosRequired, reply->mTosPath, reply->mPrivacyPolicyPath,
                      reply->mDocumentBase);
}

void LoginManager::onGuestLogin(const ConsoleLoginResponse* reply, const ConsoleCreateAccountRequest*,
                                uint32_t error, JobId)
{
    if (!acceptLoginReply(error))
        return;
    LoginData& data = getLoginData();
    if (error == kPersonaNotFound || error == kInvalidMaster || error == kDeactivated) {
        if (data.country[0])
            changeState(LoginStateTermsOfService, LoginStateCreateAccount);
        else
            changeState(LoginStateAgeCheck);
        return;
    }
    if (error != ERR_OK || !reply) {
        tellLater(&LoginManager::tellLoginFailure, error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    CopyTdf(*mSession, reply->mSessionInfo);
    sessionKnown();
    data.loginBool1 = reply->mIsAnonymous;
    data.needsLegalConfirm = reply->mIsOfLegalContactAge;
    sendPostAuth();
    afterSessionLogin(reply->mTosRequired, reply->mTosPath, reply->mPrivacyPolicyPath,
                      reply->mDocumentBase);
}

void LoginManager::afterSessionLogin(bool tosRequired, const TdfString& tosPath, const TdfString& privacyPath,
                                     const TdfString& documentBase)
{
    if ((!tosPath.empty() && !documentBase.empty()) || tosRequired) {
        requireTerms(tosRequired, tosPath, privacyPath, documentBase, LoginStateAuthenticated);
        mHub.getConnectionManager().getQosMonitor().enableNetworkInfoReport();
        return;
    }
    mLoginReplyDone = true;
    completeIfReady();
}

// ---- completion ----

UtilComponent* LoginManager::util() const { return FindComponent<UtilComponent>(mHub); }

void LoginManager::sendPostAuth()
{
    if (UtilComponent* utilComponent = util())
        utilComponent->postAuth(RpcJob<Util::PostAuthResponse>::Callback::make(this, &LoginManager::onPostAuth),
                                kRpcTimeoutMs);
}

void LoginManager::onPostAuth(const Util::PostAuthResponse* reply, uint32_t error, JobId)
{
    if (error != ERR_OK || !reply) {
        tellLoginFailure(error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    CopyTdf(*mPostAuth, *reply);
    mPostAuthDone = true;
    completeIfReady();
}

void LoginManager::onUserDataChanged(int64_t userId)
{
    if (userId == 0)
        return;
    if (mSession->mUserId == 0) {
        // The notice may come before the reply that names the session's user.
        if (getState() == AUTHENTICATE_TRANSITION && mEarlyNotices.size() < 16)
            mEarlyNotices.push_back(userId);
        return;
    }
    if (userId != mSession->mUserId)
        return;
    mUserAdded = true;
    completeIfReady();
}

void LoginManager::sessionKnown()
{
    for (int64_t id : mEarlyNotices)
        if (id != 0 && id == mSession->mUserId)
            mUserAdded = true;
    mEarlyNotices.clear();
}

void LoginManager::completeIfReady()
{
    if (!(mLoginReplyDone && mUserAdded && mPostAuthDone) || mCurrent == LoginStateAuthenticated)
        return;
    mLoginReplyDone = false;
    changeState(LoginStateAuthenticated);
    mHub.getConnectionManager().getQosMonitor().enableNetworkInfoReport();
}

// ---- personas ----

void LoginManager::loginPersona(const char* personaName)
{
    if (!accepts(Op::LoginPersona))
        return;
    setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    LoginPersonaRequest request(kMemoryGroupTemporaryRequest);
    request.mPersonaName.set(personaName);
    if (AuthenticationComponent* auth = authentication())
        auth->loginPersona(request, RpcJob<SessionInfo>::Callback::make(this, &LoginManager::onLoginPersona),
                           kRpcTimeoutMs);
}

void LoginManager::onLoginPersona(const SessionInfo* reply, uint32_t error, JobId)
{
    if (!inAuthenticateTransition())
        return;
    if (error != ERR_OK || !reply) {
        mListeners.dispatch(&LoginManagerListener::onLoginPersonaFailed, error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    mToken.mPersonaId = reply->mPersonaDetails.mPersonaId;
    CopyTdf(*mSession, *reply);
    sessionKnown();
    sendPostAuth();
    mLoginReplyDone = true;
    completeIfReady();
}

void LoginManager::createPersona(const char* personaName)
{
    if (!accepts(Op::CreatePersona))
        return;
    CreatePersonaRequest request(kMemoryGroupTemporaryRequest);
    request.mPersonaName.set(personaName);
    if (AuthenticationComponent* auth = authentication())
        auth->createPersona(request,
                            RpcErrorJob<PersonaDetails, FieldValidateErrorList>::Callback::make(
                                this, &LoginManager::onCreatePersona),
                            kRpcTimeoutMs);
}

void LoginManager::onCreatePersona(const PersonaDetails* reply, const FieldValidateErrorList*, uint32_t error, JobId)
{
    if (!inAuthenticateTransition())
        return;
    if (error != ERR_OK || !reply) {
        mListeners.dispatch(&LoginManagerListener::onCreatePersonaFailed, error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    if (PersonaDetails* added = getLoginData().personas.pull())
        CopyTdf(*added, *reply);
    confirmState();
}

void LoginManager::disablePersona(const char* personaName)
{
    if (!accepts(Op::DisablePersona))
        return;
    const PersonaDetailsList& personas = getLoginData().personas;
    const PersonaDetails* match = nullptr;
    for (size_t i = 0; i < personas.size(); ++i)
        if (personaName && std::strcmp(personas[i].mDisplayName.c_str(), personaName) == 0)
            match = &personas[i];
    if (!match) {
        tellLater(&LoginManager::tellDisablePersonaFailed, kPersonaNotFound);
        return;
    }
    mDisablingPersonaId = match->mPersonaId;
    PersonaRequest request(kMemoryGroupTemporaryRequest);
    request.mPersonaId = match->mPersonaId;
    if (AuthenticationComponent* auth = authentication())
        auth->disablePersona(request, RpcJob<void>::Callback::make(this, &LoginManager::onDisablePersona), kRpcTimeoutMs);
}

void LoginManager::onDisablePersona(uint32_t error, JobId)
{
    if (!inAuthenticateTransition())
        return;
    if (error != ERR_OK) {
        tellDisablePersonaFailed(error);
        return;
    }
    PersonaDetailsList& personas = getLoginData().personas;
    PersonaDetailsList kept(kMemoryGroupSdk);
    for (size_t i = 0; i < personas.size(); ++i)
        if (personas[i].mPersonaId != mDisablingPersonaId)
            if (PersonaDetails* copy = kept.pull())
                CopyTdf(*copy, personas[i]);
    kept.deepCopyTo(personas);
    confirmState();
}

void LoginManager::logoutPersona()
{
    if (!accepts(Op::LogoutPersona))
        return;
    setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    if (AuthenticationComponent* auth = authentication())
        auth->logoutPersona(RpcJob<void>::Callback::make(this, &LoginManager::onLogoutPersona), kRpcTimeoutMs);
}

void LoginManager::onLogoutPersona(uint32_t, JobId)
{
    if (!inAuthenticateTransition())
        return;
    if (AuthenticationComponent* auth = authentication())
        auth->listPersonas(RpcJob<ListPersonasResponse>::Callback::make(this, &LoginManager::onListPersonas),
                           kRpcTimeoutMs);
}

void LoginManager::onListPersonas(const ListPersonasResponse* reply, uint32_t, JobId)
{
    if (!inAuthenticateTransition())
        return;
    if (reply)
        reply->mList.deepCopyTo(getLoginData().personas);
    changeState(LoginStatePersonaSelect);
}

// ---- account creation ----

void LoginManager::startCreateAccount()
{
    if (!accepts(Op::StartCreateAccount))
        return;
    if (mCurrent == LoginStateCredentials)
        changeState(LoginStateAgeCheck);
}

void LoginManager::checkAgeRequirement(const char* country, int32_t dobPart1, int32_t dobPart2, int32_t dobPart3)
{
    if (!accepts(Op::CheckAgeRequirement))
        return;
    LoginData& data = getLoginData();
    SdkCopy(data.country, sizeof data.country, country);
    data.dobPart1 = dobPart1;
    data.dobPart2 = dobPart2;
    data.dobPart3 = dobPart3;
    CheckAgeReqRequest request(kMemoryGroupTemporaryRequest);
    request.mCountry.set(data.country);
    request.mDobPart1 = dobPart1;
    request.mDobPart2 = dobPart2;
    request.mDobPart3 = dobPart3;
    if (AuthenticationComponent* auth = authentication())
        ownByState(auth->checkAgeReq(request,
                                     RpcErrorJob<CheckAgeReqResponse, FieldValidateErrorList>::Callback::make(
                                         this, &LoginManager::onCheckAge),
                                     kRpcTimeoutMs));
}

void LoginManager::onCheckAge(const CheckAgeReqResponse* reply, const FieldValidateErrorList*, uint32_t error, JobId)
{
    if (mCurrent != LoginStateAgeCheck)
        return;
    if (error != ERR_OK || !reply) {
        mListeners.dispatch(&LoginManagerListener::onCreateAccountPreparationFailed,
                            error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    LoginData& data = getLoginData();
    data.needsLegalConfirm = reply->mIsOfLegalContactAge;
    data.ageFlag2 = reply->mParentalConsent;
    data.ageFlag3 = reply->mAnonymousAllowed;
    changeState(LoginStateTermsOfService, LoginStateCreateAccount);
}

void LoginManager::onPasswordRules(const PasswordRulesInfo* reply, uint32_t error, JobId)
{
    if (mCurrent != LoginStateCreateAccount)
        return;
    if (error != ERR_OK || !reply) {
        mListeners.dispatch(&LoginManagerListener::onCreateAccountPreparationFailed,
                            error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    CopyTdf(*mPasswordRules, *reply);
}

void LoginManager::createAccount(const CreateAccountParameters& parameters)
{
    if (!accepts(Op::CreateAccount))
        return;
    LoginData& data = getLoginData();
    SdkCopy(data.email, sizeof data.email, parameters.mEmail.c_str());
    SdkCopy(data.personaName, sizeof data.personaName, parameters.mPersonaName.c_str());
    // Kept only for the express login that may follow the creation.
    SdkCopy(data.password, sizeof data.password, parameters.mPassword.c_str());
    CreateAccountParameters& sent = data.storedCreateAccount.mCreateAccountParameters;
    CopyTdf(sent, parameters);
    sent.mTosPath.set(data.tosPath);
    sent.mCountry.set(data.country);
    sent.mDobPart1 = data.dobPart1;
    sent.mDobPart2 = data.dobPart2;
    sent.mDobPart3 = data.dobPart3;
    if (!data.needsLegalConfirm)
        sent.mOptInB = 0;
    sent.mGlobalOptIn = data.guestLogin;
    sent.mDeviceId = data.deviceId;
    if (AuthenticationComponent* auth = authentication())
        ownByState(auth->createAccount(sent,
                                       RpcErrorJob<CreateAccountResponse, FieldValidateErrorList>::Callback::make(
                                           this, &LoginManager::onCreateAccount),
                                       kRpcTimeoutMs));
    // The stored record keeps no password once it is encoded.
    sent.mPassword.wipe();
}

void LoginManager::onCreateAccount(const CreateAccountResponse* reply, const FieldValidateErrorList* errors,
                                   uint32_t error, JobId)
{
    if (getState() < CONNECTED || mCurrent != LoginStateCreateAccount)
        return;
    LoginData& data = getLoginData();
    if (reply && !reply->mPersonaName.empty())
        SdkCopy(data.personaName, sizeof data.personaName, reply->mPersonaName.c_str());
    if (error == kPendingAccount) {
        data.wipePassword();
        mHub.getConnectionManager().disconnect(error);
        return;
    }
    if (error != ERR_OK || !reply) {
        data.wipePassword();
        mListeners.dispatch(&LoginManagerListener::onCreateAccountFailed, error != ERR_OK ? error : uint32_t(ERR_SYSTEM),
                            errors);
        return;
    }
    mSession->mAccountId = reply->mAccountId;
    setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    if (data.guestLogin) {
        data.wipePassword();
        sendDeviceLoginGuest();
    } else if (data.email[0]) {
        data.wipePassword();
        changeState(LoginStatePersonaSelect);
    } else {
        char password[sizeof data.password];
        SdkCopy(password, sizeof password, data.password);
        data.wipePassword();
        sendExpressLogin(password);
        explicit_bzero(password, sizeof password);
    }
}

void LoginManager::updateParentalEmail(const char* parentalEmail)
{
    if (!accepts(Op::UpdateParentalEmail))
        return;
    UpdateAccountRequest request(kMemoryGroupTemporaryRequest);
    request.mAccountId = mSession->mAccountId;
    request.mParentalEmail.set(parentalEmail);
    if (AuthenticationComponent* auth = authentication())
        auth->updateParentalEmail(request, RpcJob<void>::Callback::make(this, &LoginManager::onParentalEmail),
                                  kRpcTimeoutMs);
}

void LoginManager::onParentalEmail(uint32_t error, JobId)
{
    if (error != ERR_OK) {
        mListeners.dispatch(&LoginManagerListener::onCreateAccountPreparationFailed, error);
        return;
    }
    if (mCurrent == LoginStateAuthenticated)
        return;
    // The account stays pending until the parent acts.
    mHub.getConnectionManager().disconnect(kPendingAccount);
}

// ---- account maintenance ----

JobId LoginManager::passwordForgot(const char* email, Completion callback)
{
    if (!accepts(Op::PasswordForgot))
        return 0;
    PasswordForgotRequest request(kMemoryGroupTemporaryRequest);
    request.mEmail.set(email);
    AuthenticationComponent* auth = authentication();
    if (!auth)
        return 0;
    mPasswordForgotCallback = callback;
    return auth->passwordForgot(request, RpcJob<void>::Callback::make(this, &LoginManager::onPasswordForgot),
                                kRpcTimeoutMs);
}

void LoginManager::onPasswordForgot(uint32_t error, JobId)
{
    mListeners.dispatch(&LoginManagerListener::onPasswordForgotDone, error);
    const Completion callback = mPasswordForgotCallback;
    mPasswordForgotCallback = {};
    callback(error);
}

JobId LoginManager::updateAccountFlags(int8_t flagA, uint8_t flagB, Completion callback)
{
    if (!accepts(Op::UpdateAccountFlags))
        return 0;
    UpdateAccountRequest request(kMemoryGroupTemporaryRequest);
    request.mAccountId = mSession->mAccountId;
    request.mOptInA = flagA;
    request.mOptInB = int8_t(flagB);
    AuthenticationComponent* auth = authentication();
    if (!auth)
        return 0;
    mPendingFlagA = flagA;
    mPendingFlagB = flagB;
    mFlagsCallback = callback;
    return auth->updateAccount(request, RpcJob<UpdateAccountResponse>::Callback::make(this, &LoginManager::onAccountFlags),
                               kRpcTimeoutMs);
}

void LoginManager::onAccountFlags(const UpdateAccountResponse*, uint32_t error, JobId)
{
    mListeners.dispatch(&LoginManagerListener::onAccountFlagsUpdated, error);
    if (error == ERR_OK) {
        getLoginData().accountFlagA = uint8_t(mPendingFlagA);
        getLoginData().accountFlagB = mPendingFlagB;
    }
    const Completion callback = mFlagsCallback;
    mFlagsCallback = {};
    callback(error);
}

JobId LoginManager::updateAccount(const char* email, const char* password, const char* currentPassword,
                                  Completion callback)
{
    if (!accepts(Op::UpdateAccount))
        return 0;
    UpdateAccountRequest request(kMemoryGroupTemporaryRequest);
    request.mAccountId = mSession->mAccountId;
    request.mEmail.set(email);
    request.mPassword.set(password);
    if (currentPassword)
        request.mCurrentPassword.set(currentPassword);
    AuthenticationComponent* auth = authentication();
    if (!auth)
        return 0;
    mUpdateCallback = callback;
    return auth->updateAccount(request,
                               RpcJob<UpdateAccountResponse>::Callback::make(this, &LoginManager::onUpdateAccount),
                               kRpcTimeoutMs);
}

void LoginManager::onUpdateAccount(const UpdateAccountResponse* reply, uint32_t error, JobId)
{
    if (error == ERR_OK && reply && !reply->mLoginToken.empty()) {
        SdkCopy(mToken.mToken, sizeof mToken.mToken, reply->mLoginToken.c_str());
        mToken.mTokenType = kPcLoginToken;
    }
    mListeners.dispatch(&LoginManagerListener::onAccountUpdated, error);
    const Completion callback = mUpdateCallback;
    mUpdateCallback = {};
    callback(error);
}

JobId LoginManager::getAccount(AccountCallback callback)
{
    if (!accepts(Op::GetAccount))
        return 0;
    AuthenticationComponent* auth = authentication();
    if (!auth)
        return 0;
    mAccountCallback = callback;
    return auth->getAccount(RpcJob<AccountInfo>::Callback::make(this, &LoginManager::onGetAccount), kRpcTimeoutMs);
}

void LoginManager::onGetAccount(const AccountInfo* reply, uint32_t error, JobId id)
{
    const AccountCallback callback = mAccountCallback;
    mAccountCallback = {};
    if (error != ERR_OK || !reply) {
        callback(error != ERR_OK ? error : uint32_t(ERR_SYSTEM), id, nullptr);
        return;
    }
    getLoginData().accountFlagA = reply->mFlagA == 1;
    getLoginData().accountFlagB = reply->mFlagB == 1;
    callback(ERR_OK, id, reply);
}

// ---- confirm, cancel, terms, logout ----

void LoginManager::confirmState()
{
    if (accepts(Op::ConfirmState))
        tellLater(&LoginManager::tellConfirm, mCurrent);
}

void LoginManager::cancel()
{
    if (!accepts(Op::Cancel))
        return;
    switch (mCurrent) {
    case LoginStatePendingAccount:
    case LoginStateTermsOfService:
        mHub.getConnectionManager().disconnect(ERR_OK);
        break;
    case LoginStateAgeCheck:
    case LoginStateCreateAccount:
        changeState(LoginStateCredentials);
        break;
    case LoginStatePersonaSelect:
        logout({});
        break;
    default:
        break;
    }
}

void LoginManager::declineTos()
{
    if (accepts(Op::DeclineTos))
        mHub.getConnectionManager().disconnect(ERR_OK);
}

void LoginManager::acceptTos()
{
    if (!accepts(Op::AcceptTos))
        return;
    AcceptTosRequest request(kMemoryGroupTemporaryRequest);
    request.mTosPath.set(getLoginData().tosPath);
    if (AuthenticationComponent* auth = authentication())
        ownByState(
            auth->acceptTos(request, RpcJob<void>::Callback::make(this, &LoginManager::onAcceptTos), kRpcTimeoutMs));
}

// ---- terms of service ----

void LoginManager::fetchTerms(const char* path)
{
    const LoginData& data = getLoginData();
    if (path[0] && data.documentBase[0]) {
        // A one-character name is no address: the documents held are shown as they are.
        if (!path[1] || !data.documentBase[1])
            tellLater(&LoginManager::tellConfirm, LoginStateTermsOfService);
        else if (!startDownload(path, data.documentBase))
            termsUnavailable();
        return;
    }
    GetTosInfoRequest request(kMemoryGroupTemporaryRequest);
    request.mCountry.set(data.country);
    request.mPlatform.set(data.platform);
    if (AuthenticationComponent* auth = authentication())
        ownByState(auth->getTosInfo(
            request, RpcJob<GetTosInfoResponse>::Callback::make(this, &LoginManager::onTosInfo), kRpcTimeoutMs));
}

void LoginManager::termsUnavailable()
{
    LoginData& data = getLoginData();
    data.tosDocument.clear();
    data.privacyDocument.clear();
    mPrivacyPass = false;
    if (mNext == LoginStateCreateAccount)
        tellLater(&LoginManager::tellSdkError, SDK_ERR_TOS_UNAVAILABLE);
    else
        continueAfterTerms();
}

void LoginManager::sendLegalDocRequest(bool privacy)
{
    const LoginData& data = getLoginData();
    GetLegalDocContentRequest request(kMemoryGroupTemporaryRequest);
    request.mCountry.set(data.country);
    request.mPlatform.set(data.platform);
    request.mContentType =
        mHub.getInitParameters().plainTextLegalDocuments ? ContentTypeValues::PLAIN : ContentTypeValues::HTML;
    AuthenticationComponent* auth = authentication();
    if (!auth)
        return;
    const auto callback = RpcJob<GetLegalDocContentResponse>::Callback::make(
        this, mCurrent == LoginStateAuthenticated ? &LoginManager::onDocumentContent : &LoginManager::onLegalDoc);
    ownByState(privacy ? auth->getPrivacyPolicyContent(request, callback, kRpcTimeoutMs)
                       : auth->getTermsAndConditionsContent(request, callback, kRpcTimeoutMs));
}

void LoginManager::onTosInfo(const GetTosInfoResponse* reply, uint32_t error, JobId)
{
    if (mCurrent != LoginStateTermsOfService)
        return;
    if (error != ERR_OK || !reply) {
        termsUnavailable();
        return;
    }
    LoginData& data = getLoginData();
    data.storedCreateAccount.mCreateAccountParameters.mOptInA = uint8_t(reply->mEulaVersion);
    data.storedCreateAccount.mCreateAccountParameters.mOptInB = uint8_t(reply->mPolicyVersion);
    if (!reply->mTosPath.empty() && !reply->mDocumentBase.empty()) {
        if (!DocumentTextsFit(reply->mTosPath, reply->mPrivacyPolicyPath, reply->mDocumentBase)) {
            termsUnavailable();
            return;
        }
        SdkCopy(data.documentBase, sizeof data.documentBase, reply->mDocumentBase.c_str());
        SdkCopy(data.privacyPath, sizeof data.privacyPath, reply->mPrivacyPolicyPath.c_str());
        SdkCopy(data.tosPath, sizeof data.tosPath, reply->mTosPath.c_str());
        mPrivacyPass = false;
        fetchTerms(data.tosPath);
        return;
    }
    sendLegalDocRequest(false);
}

void LoginManager::onLegalDoc(const GetLegalDocContentResponse* reply, uint32_t error, JobId)
{
    if (mCurrent != LoginStateTermsOfService)
        return;
    if (error != ERR_OK || !reply) {
        termsUnavailable();
        return;
    }
    // The content size is the server's word; at most the text received is copied, and the
    // document always ends in a NUL.
    const size_t size = std::min<size_t>(reply->mContentSize, reply->mContent.length());
    LoginData& data = getLoginData();
    std::vector<char>& document = mPrivacyPass ? data.privacyDocument : data.tosDocument;
    document.assign(reply->mContent.c_str(), reply->mContent.c_str() + size);
    document.push_back(0);
    if (mPrivacyPass) {
        SdkCopy(data.privacyPath, sizeof data.privacyPath, reply->mLegalDocVersion.c_str());
        mPrivacyPass = false;
        tellLater(&LoginManager::tellConfirm, LoginStateTermsOfService);
        return;
    }
    SdkCopy(data.tosPath, sizeof data.tosPath, reply->mLegalDocVersion.c_str());
    mPrivacyPass = true;
    sendLegalDocRequest(true);
}

void LoginManager::continueAfterTerms()
{
    LoginData& data = getLoginData();
    data.tosDocument.clear();
    data.privacyDocument.clear();
    if (mNext == LoginStateAuthenticated) {
        mLoginReplyDone = true;
        completeIfReady();
        return;
    }
    if (mNext != LoginStateNone) {
        changeState(mNext);
        return;
    }
    if (mPrevious == LoginStateInit) {
        changeState(LoginStateInit);
        startSilentLogin(mToken);
    }
}

void LoginManager::onAcceptTos(uint32_t error, JobId)
{
    if (mCurrent != LoginStateTermsOfService)
        return;
    // A refused acceptance does not go on signing in: the user stays with the terms.
    if (error != ERR_OK) {
        tellLoginFailure(error);
        return;
    }
    continueAfterTerms();
}

void LoginManager::logout(Completion callback)
{
    stopDownload();
    if (mCurrent == LoginStateAuthenticated)
        releaseDocuments();
    mHub.getScheduler().removeByAssociation(this);
    if (getState() > AUTHENTICATE_TRANSITION)
        setState(AUTHENTICATE_TRANSITION, mUserIndex, ERR_OK);
    mLogoutCallback = callback;
    if (AuthenticationComponent* auth = authentication())
        auth->logout(RpcJob<void>::Callback::make(this, &LoginManager::onLogout), kRpcTimeoutMs);
}

void LoginManager::onLogout(uint32_t error, JobId)
{
    reset();
    changeState(LoginStateInit);
    const Completion callback = mLogoutCallback;
    mLogoutCallback = {};
    if (getState() <= CONNECTED)
        callback(error);
    if (getState() > CONNECTED)
        setState(CONNECTED, mUserIndex, error);
}

// ---- document downloads ----

bool LoginManager::startDownload(const char* path, const char* base)
{
    mHub.removeIdler(this);
    if (mDownload->start(path, base, mHub.getInitParameters().plainTextLegalDocuments) != 1)
        return false;
    mHub.addIdler(this);
    return true;
}

void LoginManager::stopDownload()
{
    mHub.removeIdler(this);
    mDownload->fail();
}

void LoginManager::failDownload()
{
    stopDownload();
    if (mCurrent == LoginStateTermsOfService)
        termsUnavailable();
    else if (mCurrent == LoginStateAuthenticated)
        // Going on after the terms is no step of a signed-in user.
        tellLater(&LoginManager::tellSdkError, SDK_ERR_INVALID_LOGIN_ACTION);
}

void LoginManager::idle(uint32_t, uint32_t)
{
    if (!mDownload->isRunning()) {
        mHub.removeIdler(this);
        return;
    }
    switch (mDownload->step()) {
    case DocumentDownload::kPending:
        return;
    case DocumentDownload::kFailed: {
        const int status = mDownload->getFailureStatus();
        failDownload();
        if (mCurrent == LoginStateAuthenticated)
            finishDocument(uint32_t(status));
        return;
    }
    case DocumentDownload::kComplete:
        mHub.removeIdler(this);
        if (mCurrent == LoginStateTermsOfService)
            termsDownloaded();
        else if (mCurrent == LoginStateAuthenticated)
            deliverDocument(mDownload->takeDocument());
        return;
    }
}

void LoginManager::termsDownloaded()
{
    LoginData& data = getLoginData();
    if (mPrivacyPass) {
        data.privacyDocument = mDownload->takeDocument();
        mPrivacyPass = false;
    } else {
        data.tosDocument = mDownload->takeDocument();
        if (data.privacyPath[0]) {
            mPrivacyPass = true;
            fetchTerms(data.privacyPath);
        }
    }
    if (!mPrivacyPass)
        tellLater(&LoginManager::tellConfirm, LoginStateTermsOfService);
}

// ---- documents of a signed-in user ----

void LoginManager::releaseDocuments()
{
    mTermsCache = {};
    mPrivacyCache = {};
    mFetchingTerms = mFetchingPrivacy = false;
    mDocumentCallback = {};
}

void LoginManager::releaseTermsAndConditions()
{
    if (accepts(Op::ReleaseTerms))
        mTermsCache = {};
}

void LoginManager::releasePrivacyPolicy()
{
    if (accepts(Op::ReleasePrivacy))
        mPrivacyCache = {};
}

JobId LoginManager::getTermsAndConditionsContent(DocumentCallback callback) { return requestDocument(false, callback); }
JobId LoginManager::getPrivacyPolicyContent(DocumentCallback callback) { return requestDocument(true, callback); }

JobId LoginManager::requestDocument(bool privacy, DocumentCallback callback)
{
    if (!accepts(privacy ? Op::GetPrivacyContent : Op::GetTermsContent))
        return 0;
    const std::vector<char>& cache = privacy ? mPrivacyCache : mTermsCache;
    if (!cache.empty()) {
        callback(ERR_OK, cache.data(), uint32_t(cache.size()));
        return 0;
    }
    if (privacy ? mFetchingTerms : mFetchingPrivacy) {
        callback(privacy ? kDocumentBusyPrivacy : kDocumentBusyTerms, nullptr, 0);
        return 0;
    }
    AuthenticationComponent* auth = authentication();
    if (!auth)
        return 0;
    (privacy ? mFetchingPrivacy : mFetchingTerms) = true;
    mDocumentCallback = callback;
    const JobId id =
        auth->getAccount(RpcJob<AccountInfo>::Callback::make(this, &LoginManager::onDocumentAccount), kRpcTimeoutMs);
    ownByState(id);
    return id;
}

void LoginManager::finishDocument(uint32_t error)
{
    const DocumentCallback callback = mDocumentCallback;
    mDocumentCallback = {};
    mFetchingTerms = mFetchingPrivacy = false;
    callback(error, nullptr, 0);
}

void LoginManager::onDocumentAccount(const AccountInfo* reply, uint32_t error, JobId)
{
    if (mCurrent != LoginStateAuthenticated)
        return;
    if (error != ERR_OK || !reply) {
        finishDocument(error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    LoginData& data = getLoginData();
    SdkCopy(data.country, sizeof data.country, reply->mCountryOfOrigin.c_str());
    GetTosInfoRequest request(kMemoryGroupTemporaryRequest);
    request.mCountry.set(data.country);
    request.mPlatform.set("pc");
    if (AuthenticationComponent* auth = authentication())
        ownByState(auth->getTosInfo(
            request, RpcJob<GetTosInfoResponse>::Callback::make(this, &LoginManager::onDocumentTosInfo), kRpcTimeoutMs));
}

void LoginManager::onDocumentTosInfo(const GetTosInfoResponse* reply, uint32_t error, JobId)
{
    if (mCurrent != LoginStateAuthenticated)
        return;
    if (error != ERR_OK || !reply) {
        finishDocument(error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    if (reply->mTosPath.empty() || reply->mDocumentBase.empty()) {
        SdkCopy(getLoginData().platform, sizeof getLoginData().platform, "pc");
        sendLegalDocRequest(mFetchingPrivacy);
        return;
    }
    const TdfString& path = mFetchingPrivacy ? reply->mPrivacyPolicyPath : reply->mTosPath;
    if (path.empty()) {
        failDownload();
        finishDocument(ERR_SYSTEM);
        return;
    }
    if (!startDownload(path.c_str(), reply->mDocumentBase.c_str())) {
        const int status = mDownload->getFailureStatus();
        failDownload();
        finishDocument(uint32_t(status));
    }
}

void LoginManager::onDocumentContent(const GetLegalDocContentResponse* reply, uint32_t error, JobId)
{
    if (mCurrent != LoginStateAuthenticated)
        return;
    if (error != ERR_OK || !reply) {
        finishDocument(error != ERR_OK ? error : uint32_t(ERR_SYSTEM));
        return;
    }
    // As with the terms state: at most the text received, always terminated.
    const size_t size = std::min<size_t>(reply->mContentSize, reply->mContent.length());
    std::vector<char> document(reply->mContent.c_str(), reply->mContent.c_str() + size);
    document.push_back(0);
    deliverDocument(std::move(document));
}

void LoginManager::deliverDocument(std::vector<char> document)
{
    std::vector<char>& cache = mFetchingPrivacy ? mPrivacyCache : mTermsCache;
    cache = std::move(document);
    const DocumentCallback callback = mDocumentCallback;
    mDocumentCallback = {};
    mFetchingTerms = mFetchingPrivacy = false;
    callback(ERR_OK, cache.data(), uint32_t(cache.size()));
}

// ---- user options ----

JobId LoginManager::setUserOptions(const Util::UserOptions& options, Completion callback)
{
    if (!accepts(Op::SetUserOptions))
        return 0;
    UtilComponent* utilComponent = util();
    if (!utilComponent)
        return 0;
    mPendingUserOptions = std::make_unique<Util::UserOptions>(kMemoryGroupSdk);
    CopyTdf(*mPendingUserOptions, options);
    mUserOptionsCallback = callback;
    return utilComponent->setUserOptions(options, RpcJob<void>::Callback::make(this, &LoginManager::onUserOptions),
                                         kRpcTimeoutMs);
}

void LoginManager::onUserOptions(uint32_t error, JobId)
{
    if (error == ERR_OK && mPendingUserOptions)
        CopyTdf(mPostAuth->mUserOptions, *mPendingUserOptions);
    mPendingUserOptions.reset();
    const Completion callback = mUserOptionsCallback;
    mUserOptionsCallback = {};
    callback(error);
}

void LoginManager::reservedOperation1() { accepts(Op::Reserved); }
void LoginManager::reservedOperation2(uint32_t, uint32_t) { accepts(Op::Reserved); }
void LoginManager::reservedOperation3() { accepts(Op::Reserved); }
void LoginManager::reservedOperation4(uint32_t, uint32_t, uint32_t, uint32_t) { accepts(Op::Reserved); }
void LoginManager::reservedOperation5() { accepts(Op::Reserved); }

} // namespace Varda
