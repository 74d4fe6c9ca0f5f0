#pragma once
// AuthenticationComponent (id 1): sign-in and sign-out (password, token, device guest and
// persona logins), the account and its personas, the terms of service, the privacy policy
// and the password rules. It has no notifications. A few commands decode their error reply
// into a record of their own (login: CreateAccountResponse; deviceLoginGuest:
// ConsoleCreateAccountRequest; createAccount, checkAgeReq, createPersona:
// FieldValidateErrorList); those callbacks receive it beside the response.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {

namespace Authentication {
class AcceptTosRequest;
class AccountInfo;
class CheckAgeReqRequest;
class CheckAgeReqResponse;
class ConsoleCreateAccountRequest;
class ConsoleLoginResponse;
class CreateAccountParameters;
class CreateAccountResponse;
class CreatePersonaRequest;
class DeviceLoginGuestRequest;
class ExpressLoginRequest;
class FieldValidateErrorList;
class FullLoginResponse;
class GetAuthTokenResponse;
class GetLegalDocContentRequest;
class GetLegalDocContentResponse;
class GetTosInfoRequest;
class GetTosInfoResponse;
class ListDeviceAccountsRequest;
class ListDeviceAccountsResponse;
class ListPersonasResponse;
class LoginPersonaRequest;
class LoginRequest;
class LoginResponse;
class PasswordForgotRequest;
class PasswordRulesInfo;
class PersonaDetails;
class PersonaRequest;
class SessionInfo;
class SilentLoginRequest;
class UpdateAccountRequest;
class UpdateAccountResponse;
} // namespace Authentication

// The job of a command whose error reply carries a record: the callback gets the response
// (success) or the error record (failure, when the reply carried one).
template <class R, class E>
class RpcErrorJob final : public RpcJobBase
{
public:
    using Callback = Functor<const R*, const E*, uint32_t, JobId>;

    RpcErrorJob(uint16_t component, uint16_t command, Callback callback, ComponentManager* manager)
        : RpcJobBase(component, command, nullptr, manager), mCallback(callback)
    {}
    void deliver(Tdf* response, Tdf* errorResponse, uint32_t error) override
    {
        mCallback(static_cast<const R*>(response), static_cast<const E*>(errorResponse), error, getId());
    }
    Tdf* makeReply(MemoryGroupId group) override { return NewTdf<R>(group); }
    Tdf* makeErrorReply(MemoryGroupId group) override { return NewTdf<E>(group); }
    const void* getCallbackObject() const override { return mCallback.getObject(); }

private:
    Callback mCallback;
};

class AuthenticationComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 1;
    enum Command : uint16_t {
        CMD_CREATE_ACCOUNT = 10,
        CMD_UPDATE_ACCOUNT = 20,
        CMD_UPDATE_PARENTAL_EMAIL = 28,
        CMD_GET_ACCOUNT = 30,
        CMD_GET_AUTH_TOKEN = 36,
        CMD_GET_HANDOFF_TOKEN = 37,
        CMD_GET_PASSWORD_RULES = 38,
        CMD_LOGIN = 40,
        CMD_ACCEPT_TOS = 41,
        CMD_GET_TOS_INFO = 42,
        CMD_PASSWORD_FORGOT = 45,
        CMD_GET_TERMS_AND_CONDITIONS_CONTENT = 46,
        CMD_GET_PRIVACY_POLICY_CONTENT = 47,
        CMD_SILENT_LOGIN = 50,
        CMD_CHECK_AGE_REQ = 51,
        CMD_EXPRESS_LOGIN = 60,
        CMD_LOGOUT = 70,
        CMD_CREATE_PERSONA = 80,
        CMD_GET_PERSONA = 90,
        CMD_LIST_PERSONAS = 100,
        CMD_LOGIN_PERSONA = 110,
        CMD_LOGOUT_PERSONA = 120,
        CMD_DELETE_PERSONA = 140,
        CMD_DISABLE_PERSONA = 141,
        CMD_LIST_DEVICE_ACCOUNTS = 143,
        CMD_XBOX_CREATE_ACCOUNT = 150,
        CMD_XBOX_ASSOCIATE_ACCOUNT = 160,
        CMD_XBOX_LOGIN = 170,
        CMD_PS3_CREATE_ACCOUNT = 180,
        CMD_PS3_ASSOCIATE_ACCOUNT = 190,
        CMD_PS3_LOGIN = 200,
        CMD_VALIDATE_SESSION_KEY = 210,
        CMD_CREATE_WAL_USER_SESSION = 230,
        CMD_DEVICE_LOGIN_GUEST = 300,
    };

    template <class R>
    using Callback = typename RpcJob<R>::Callback;
    template <class R, class E>
    using ErrorCallback = typename RpcErrorJob<R, E>::Callback;
    using FieldErrors = Authentication::FieldValidateErrorList;

    explicit AuthenticationComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "AuthenticationComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getErrorName(uint32_t code) const override;

    // Each returns the job id of the request.
    JobId createAccount(const Authentication::CreateAccountParameters& request,
                        ErrorCallback<Authentication::CreateAccountResponse, FieldErrors> callback, uint32_t timeoutMs);
    JobId updateAccount(const Authentication::UpdateAccountRequest& request,
                        Callback<Authentication::UpdateAccountResponse> callback, uint32_t timeoutMs);
    JobId updateParentalEmail(const Authentication::UpdateAccountRequest& request, Callback<void> callback,
                              uint32_t timeoutMs);
    JobId getAccount(Callback<Authentication::AccountInfo> callback, uint32_t timeoutMs);
    JobId getAuthToken(Callback<Authentication::GetAuthTokenResponse> callback, uint32_t timeoutMs);
    JobId getPasswordRules(Callback<Authentication::PasswordRulesInfo> callback, uint32_t timeoutMs);
    JobId login(const Authentication::LoginRequest& request,
                ErrorCallback<Authentication::LoginResponse, Authentication::CreateAccountResponse> callback,
                uint32_t timeoutMs);
    JobId acceptTos(const Authentication::AcceptTosRequest& request, Callback<void> callback, uint32_t timeoutMs);
    JobId getTosInfo(const Authentication::GetTosInfoRequest& request,
                     Callback<Authentication::GetTosInfoResponse> callback, uint32_t timeoutMs);
    JobId passwordForgot(const Authentication::PasswordForgotRequest& request, Callback<void> callback,
                         uint32_t timeoutMs);
    JobId getTermsAndConditionsContent(const Authentication::GetLegalDocContentRequest& request,
                                       Callback<Authentication::GetLegalDocContentResponse> callback,
                                       uint32_t timeoutMs);
    JobId getPrivacyPolicyContent(const Authentication::GetLegalDocContentRequest& request,
                                  Callback<Authentication::GetLegalDocContentResponse> callback, uint32_t timeoutMs);
    JobId silentLogin(const Authentication::SilentLoginRequest& request,
                      Callback<Authentication::FullLoginResponse> callback, uint32_t timeoutMs);
    JobId checkAgeReq(const Authentication::CheckAgeReqRequest& request,
                      ErrorCallback<Authentication::CheckAgeReqResponse, FieldErrors> callback, uint32_t timeoutMs);
    JobId expressLogin(const Authentication::ExpressLoginRequest& request,
                       Callback<Authentication::FullLoginResponse> callback, uint32_t timeoutMs);
    JobId logout(Callback<void> callback, uint32_t timeoutMs);
    JobId createPersona(const Authentication::CreatePersonaRequest& request,
                        ErrorCallback<Authentication::PersonaDetails, FieldErrors> callback, uint32_t timeoutMs);
    JobId listPersonas(Callback<Authentication::ListPersonasResponse> callback, uint32_t timeoutMs);
    JobId loginPersona(const Authentication::LoginPersonaRequest& request,
                       Callback<Authentication::SessionInfo> callback, uint32_t timeoutMs);
    JobId logoutPersona(Callback<void> callback, uint32_t timeoutMs);
    JobId disablePersona(const Authentication::PersonaRequest& request, Callback<void> callback, uint32_t timeoutMs);
    JobId listDeviceAccounts(const Authentication::ListDeviceAccountsRequest& request,
                             Callback<Authentication::ListDeviceAccountsResponse> callback, uint32_t timeoutMs);
    JobId createWalUserSession(Callback<Authentication::SessionInfo> callback, uint32_t timeoutMs);
    JobId deviceLoginGuest(
        const Authentication::DeviceLoginGuestRequest& request,
        ErrorCallback<Authentication::ConsoleLoginResponse, Authentication::ConsoleCreateAccountRequest> callback,
        uint32_t timeoutMs);

private:
    template <class R>
    JobId send(uint16_t command, const Tdf* request, Callback<R> callback, uint32_t timeoutMs);
    template <class R, class E>
    JobId sendWithError(uint16_t command, const Tdf* request, ErrorCallback<R, E> callback, uint32_t timeoutMs);
};

} // namespace Varda
