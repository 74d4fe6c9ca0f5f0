#pragma once
// LoginManager: one user's sign-in. Once the connection is up it walks the user through what
// the service asks (credentials, terms of service, persona choice), keeps the session and
// signs the user out again. Every request operation goes to the current login state, which
// acts or rejects it; rejections reach onSdkError with SDK_ERR_INVALID_LOGIN_ACTION on a
// later scheduler pass. A sign-in completes when the login reply, the postAuth reply and the
// user manager's notice for the session's user have all come, in any order.

#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Idler.h"
#include "Core/VardaSDK/include/VardaSDK/ILoginIdentity.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"
#include "Core/VardaSDK/include/VardaSDK/LoginManagerListener.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"

#include <memory>
#include <vector>

namespace Varda {

class AuthenticationComponent;
class DocumentDownload;
class TdfString;
class UtilComponent;
struct LoginData;
class VardaHub;
namespace Authentication {
class AccountInfo;
class CheckAgeReqResponse;
class ConsoleCreateAccountRequest;
class ConsoleLoginResponse;
class CreateAccountResponse;
class FullLoginResponse;
class GetLegalDocContentResponse;
class GetTosInfoResponse;
class ListDeviceAccountsResponse;
class ListPersonasResponse;
class LoginResponse;
class PasswordRulesInfo;
class SessionInfo;
class UpdateAccountResponse;
class UserDetails;
} // namespace Authentication
namespace Util {
class GetTelemetryServerResponse;
class GetTickerServerResponse;
class PostAuthResponse;
class PssConfig;
class UserOptions;
} // namespace Util
template <class T>
class TdfStructVector;

// The states of the sign-in, by id.
enum LoginStateId : int32_t {
    LoginStateNone = -1,
    LoginStateInit = 0,
    LoginStateCredentials = 1,
    LoginStatePendingAccount = 2,
    LoginStateAgeCheck = 3,
    LoginStateTermsOfService = 4,
    LoginStateCreateAccount = 5,
    LoginStatePersonaSelect = 6,
    LoginStateAuthenticated = 7,
};

// The token of the last sign-in, which a silent login repeats. Never logged.
struct SilentLoginToken
{
    char mToken[1024] = "";
    uint32_t mTokenType = 0;
    int64_t mPersonaId = 0;
};

class LoginManager final : public StateObject,
                           public ILoginIdentity,
                           private VardaStateEventHandler,
                           private UserManagerListener,
                           private Idler
{
public:
    using Completion = Functor<uint32_t>;
    using AccountCallback = Functor<uint32_t, JobId, const Authentication::AccountInfo*>;
    // (error, document, size with its NUL): error 0 with the text; a negative download status
    // or an HTTP status code when the download failed; kDocumentBusyTerms or
    // kDocumentBusyPrivacy while the other document is being fetched.
    using DocumentCallback = Functor<uint32_t, const char*, uint32_t>;
    static constexpr uint32_t kDocumentBusyTerms = uint32_t(-4);
    static constexpr uint32_t kDocumentBusyPrivacy = uint32_t(-5);

    LoginManager(VardaHub& hub, uint32_t userIndex);
    ~LoginManager() override;

    void addLoginListener(LoginManagerListener* listener) { mListeners.add(listener); }
    void removeLoginListener(LoginManagerListener* listener) { mListeners.remove(listener); }

    void startLogin();
    void startDeviceLogin(bool autoLogin, uint64_t deviceId);
    void startSilentLogin(const SilentLoginToken& token);
    // token may be null.
    void login(const char* email, const char* password, const char* token, uint32_t tokenType);
    void loginPersona(const char* personaName);
    void expressLoginPersona(const char* personaName, const char* password);
    void loginWithEmail(const char* email);
    void deviceLoginGuest();
    void logout(Completion callback);
    void logoutWithCallback(Completion callback) { logout(callback); }
    const SilentLoginToken* getSilentLoginToken() const;
    void confirmState();
    void cancel();
    void acceptTos();
    void declineTos();
    void createPersona(const char* personaName);
    void startCreateAccount();
    void checkAgeRequirement(const char* country, int32_t dobPart1, int32_t dobPart2, int32_t dobPart3);
    void createAccount(const Authentication::CreateAccountParameters& parameters);
    void updateParentalEmail(const char* parentalEmail);
    // Each returns the job id of its request, 0 when rejected.
    JobId passwordForgot(const char* email, Completion callback);
    JobId updateAccountFlags(int8_t flagA, uint8_t flagB, Completion callback);
    // currentPassword may be null.
    JobId updateAccount(const char* email, const char* password, const char* currentPassword, Completion callback);
    JobId getAccount(AccountCallback callback);
    void logoutPersona();
    void disablePersona(const char* personaName);
    // Signed in: the legal documents, from the cache when held. Each returns the job id of
    // its request, 0 when answered at once or rejected.
    JobId getTermsAndConditionsContent(DocumentCallback callback);
    JobId getPrivacyPolicyContent(DocumentCallback callback);
    void releaseTermsAndConditions();
    void releasePrivacyPolicy();
    JobId setUserOptions(const Util::UserOptions& options, Completion callback);
    // Operations no sign-in step takes: each is rejected.
    void reservedOperation1();
    void reservedOperation2(uint32_t, uint32_t);
    void reservedOperation3();
    void reservedOperation4(uint32_t, uint32_t, uint32_t, uint32_t);
    void reservedOperation5();

    uint32_t getHeldValue() const { return mHeldValue; }
    // 0, or SDK_ERR_INVALID_STATE from AUTHENTICATE_TRANSITION on (the value stays).
    uint32_t setHeldValue(uint32_t value);
    void setFailFast(bool on) { mFailFast = on; }
    void setSkipTos(bool on) { mSkipTos = on; }
    void setSettingA(bool on);
    void setSettingB(bool on);
    bool getSettingB() const { return mSettingB; }

    int64_t getUserId() const override;
    const char* getPersonaDisplayName() const override;
    int64_t getAccountId() const;
    int64_t getPersonaId() const;
    const char* getEmail() const;
    uint32_t getLastLoginError() const;
    const Authentication::SessionInfo& getSession() const { return *mSession; }
    int64_t getCreateAccountId() const;
    const char* getExtraText() const;
    int32_t getContextValue1() const { return mContextValue1; }
    uint8_t getContextValue2() const { return mContextValue2; }
    bool getLoginBool1() const;
    bool getAgeFlag3() const;
    uint32_t getPersonaUInt32() const;
    int64_t getSessionInt64() const;
    bool getSessionBool() const;
    const char* getSessionText() const;
    bool getNeedsLegalConfirm() const;
    bool isLegalConfirmClear() const { return !getNeedsLegalConfirm(); }
    bool getAgeFlag2() const;
    void getAccountFlags(uint8_t& flagA, uint8_t& flagB) const;
    const Util::PssConfig& getPssConfig() const;
    const Util::GetTelemetryServerResponse& getTelemetryServer() const;
    const Util::GetTickerServerResponse& getTickerServer() const;
    const Util::UserOptions& getUserOptions() const;
    const TdfStructVector<Authentication::UserDetails>* getDeviceAccounts() const;
    // Null when none is held.
    const char* getPrivacyPolicyText() const;
    bool isDownloading() const;

    LoginStateId getCurrentStateId() const { return mCurrent; }
    LoginStateId getPreviousStateId() const { return mPrevious; }
    // Creates it on first use.
    LoginData& getLoginData();
    const LoginData* peekLoginData() const { return mLoginData.get(); }
    uint32_t getUserIndex() const { return mUserIndex; }

private:
    enum class Op {
        StartLogin, StartDeviceLogin, StartSilentLogin, Login, LoginPersona, ExpressLoginPersona, LoginWithEmail,
        DeviceLoginGuest, ConfirmState, Cancel, AcceptTos, DeclineTos, CreatePersona, LogoutPersona, DisablePersona,
        StartCreateAccount, CheckAgeRequirement, CreateAccount, UpdateParentalEmail, PasswordForgot,
        UpdateAccountFlags, UpdateAccount, GetAccount, GetTermsContent, GetPrivacyContent, ReleaseTerms,
        ReleasePrivacy, SetUserOptions, Reserved,
    };
    bool accepts(Op op);
    void changeState(LoginStateId id, LoginStateId next = LoginStateNone);
    void entered();
    void reset();
    void tellLater(void (LoginManager::*member)(uint32_t), uint32_t argument);
    void tellSdkError(uint32_t error);
    void tellLoginFailure(uint32_t error);
    void tellDisablePersonaFailed(uint32_t error);
    void tellConfirm(uint32_t stateId);
    bool inAuthenticateTransition() const;
    bool startAllowed();
    // False (after the fail-fast notice) when a login reply is not to be handled further.
    bool acceptLoginReply(uint32_t error);
    void afterSessionLogin(bool tosRequired, const TdfString& tosPath, const TdfString& privacyPath,
                           const TdfString& documentBase);
    AuthenticationComponent* authentication() const;
    void sendPostAuth();
    void completeIfReady();
    void sessionKnown();
    void requireTerms(bool tosRequired, const TdfString& tosPath, const TdfString& privacyPath,
                      const TdfString& documentBase, LoginStateId next);

    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;
    void onUserDataChanged(int64_t userId) override;

    void onListDeviceAccounts(const Authentication::ListDeviceAccountsResponse* reply, uint32_t error, JobId);
    void onLogin(const Authentication::LoginResponse* reply, const Authentication::CreateAccountResponse* failure,
                 uint32_t error, JobId);
    void onFullLogin(const Authentication::FullLoginResponse* reply, uint32_t error, JobId);
    void onGuestLogin(const Authentication::ConsoleLoginResponse* reply,
                      const Authentication::ConsoleCreateAccountRequest* failure, uint32_t error, JobId);
    void onPostAuth(const Util::PostAuthResponse* reply, uint32_t error, JobId);
    void onLoginPersona(const Authentication::SessionInfo* reply, uint32_t error, JobId);
    void onCreatePersona(const Authentication::PersonaDetails* reply, const Authentication::FieldValidateErrorList*,
                         uint32_t error, JobId);
    void onDisablePersona(uint32_t error, JobId);
    void onLogoutPersona(uint32_t error, JobId);
    void onListPersonas(const Authentication::ListPersonasResponse* reply, uint32_t error, JobId);
    void onLogout(uint32_t error, JobId);
    void onAcceptTos(uint32_t error, JobId);
    void onCheckAge(const Authentication::CheckAgeReqResponse* reply, const Authentication::FieldValidateErrorList*,
                    uint32_t error, JobId);
    void onPasswordRules(const Authentication::PasswordRulesInfo* reply, uint32_t error, JobId);
    void onCreateAccount(const Authentication::CreateAccountResponse* reply,
                         const Authentication::FieldValidateErrorList* errors, uint32_t error, JobId);
    void onParentalEmail(uint32_t error, JobId);
    void sendExpressLogin(const char* password);
    void sendDeviceLoginGuest();
    void onPasswordForgot(uint32_t error, JobId);
    void onAccountFlags(const Authentication::UpdateAccountResponse* reply, uint32_t error, JobId);
    void onUpdateAccount(const Authentication::UpdateAccountResponse* reply, uint32_t error, JobId);
    void onGetAccount(const Authentication::AccountInfo* reply, uint32_t error, JobId id);
    void fetchTerms(const char* path);
    void termsUnavailable();
    void continueAfterTerms();
    void sendLegalDocRequest(bool privacy);
    void onTosInfo(const Authentication::GetTosInfoResponse* reply, uint32_t error, JobId);
    void onLegalDoc(const Authentication::GetLegalDocContentResponse* reply, uint32_t error, JobId);
    // Jobs owned by the current state are cancelled when it is left.
    const void* stateOwner() const;
    void ownByState(JobId id);
    UtilComponent* util() const;
    bool startDownload(const char* path, const char* base);
    void stopDownload();
    void failDownload();
    void idle(uint32_t now, uint32_t elapsed) override;
    void termsDownloaded();
    void releaseDocuments();
    JobId requestDocument(bool privacy, DocumentCallback callback);
    void onDocumentAccount(const Authentication::AccountInfo* reply, uint32_t error, JobId);
    void onDocumentTosInfo(const Authentication::GetTosInfoResponse* reply, uint32_t error, JobId);
    void onDocumentContent(const Authentication::GetLegalDocContentResponse* reply, uint32_t error, JobId);
    // Keeps the finished document (text and NUL) in its cache and hands it to the caller.
    void deliverDocument(std::vector<char> document);
    void finishDocument(uint32_t error);
    void onUserOptions(uint32_t error, JobId);

    VardaHub& mHub;
    uint32_t mUserIndex;
    Dispatcher<LoginManagerListener> mListeners;
    std::unique_ptr<LoginData> mLoginData;
    std::unique_ptr<Authentication::SessionInfo> mSession;
    std::unique_ptr<Util::PostAuthResponse> mPostAuth;
    std::unique_ptr<Authentication::PasswordRulesInfo> mPasswordRules;
    SilentLoginToken mToken;
    Completion mLogoutCallback;
    Completion mPasswordForgotCallback;
    Completion mFlagsCallback;
    Completion mUpdateCallback;
    AccountCallback mAccountCallback;
    int8_t mPendingFlagA = 0;
    uint8_t mPendingFlagB = 0;
    LoginStateId mCurrent = LoginStateNone;
    LoginStateId mPrevious = LoginStateNone;
    LoginStateId mNext = LoginStateNone;
    int64_t mDisablingPersonaId = 0;
    std::vector<int64_t> mEarlyNotices; // user ids noticed before the session named its user
    uint32_t mHeldValue = 0;
    int32_t mContextValue1 = 0;
    uint8_t mContextValue2 = 0;
    std::unique_ptr<DocumentDownload> mDownload;
    std::vector<char> mTermsCache;
    std::vector<char> mPrivacyCache;
    DocumentCallback mDocumentCallback;
    bool mFetchingTerms = false;
    bool mFetchingPrivacy = false;
    std::unique_ptr<Util::UserOptions> mPendingUserOptions;
    Completion mUserOptionsCallback;
    char mStateOwners[8] = {};
    bool mPrivacyPass = false;
    bool mLoginReplyDone = false;
    bool mUserAdded = false;
    bool mPostAuthDone = false;
    bool mSettingA = true;
    bool mSettingB = false;
    bool mFailFast = false;
    bool mSkipTos = false;
};

} // namespace Varda
