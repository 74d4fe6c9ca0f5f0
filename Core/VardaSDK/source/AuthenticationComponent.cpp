#include "Core/VardaSDK/include/VardaSDK/AuthenticationComponent.h"

#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"

namespace Varda {

using namespace Authentication;

namespace {

const NumberName kCommands[] = {
    {10, "createAccount"},
    {20, "updateAccount"},
    {28, "updateParentalEmail"},
    {30, "getAccount"},
    {36, "getAuthToken"},
    {37, "getHandoffToken"},
    {38, "getPasswordRules"},
    {40, "login"},
    {41, "acceptTos"},
    {42, "getTosInfo"},
    {45, "passwordForgot"},
    {46, "getTermsAndConditionsContent"},
    {47, "getPrivacyPolicyContent"},
    {50, "silentLogin"},
    {51, "checkAgeReq"},
    {60, "expressLogin"},
    {70, "logout"},
    {80, "createPersona"},
    {90, "getPersona"},
    {100, "listPersonas"},
    {110, "loginPersona"},
    {120, "logoutPersona"},
    {140, "deletePersona"},
    {141, "disablePersona"},
    {143, "listDeviceAccounts"},
    {150, "xboxCreateAccount"},
    {160, "xboxAssociateAccount"},
    {170, "xboxLogin"},
    {180, "ps3CreateAccount"},
    {190, "ps3AssociateAccount"},
    {200, "ps3Login"},
    {210, "validateSessionKey"},
    {230, "createWalUserSession"},
    {300, "deviceLoginGuest"},
};

const NumberName kErrors[] = {
    {0x20001u, "AUTH_ERR_TOS_REQUIRED"},
    {0xA0001u, "AUTH_ERR_INVALID_COUNTRY"},
    {0xB0001u, "AUTH_ERR_INVALID_USER"},
    {0xC0001u, "AUTH_ERR_INVALID_PASSWORD"},
    {0xD0001u, "AUTH_ERR_INVALID_TOKEN"},
    {0xE0001u, "AUTH_ERR_EXPIRED_TOKEN"},
    {0xF0001u, "AUTH_ERR_EXISTS"},
    {0x100001u, "AUTH_ERR_TOO_YOUNG"},
    {0x110001u, "AUTH_ERR_NO_ACCOUNT"},
    {0x120001u, "AUTH_ERR_PERSONA_NOT_FOUND"},
    {0x130001u, "AUTH_ERR_PERSONA_INACTIVE"},
    {0x140001u, "AUTH_ERR_INVALID_PMAIL"},
    {0x150001u, "AUTH_ERR_INVALID_FIELD"},
    {0x160001u, "AUTH_ERR_INVALID_EMAIL"},
    {0x170001u, "AUTH_ERR_INVALID_STATUS"},
    {0x1F0001u, "AUTH_ERR_INVALID_SESSION_KEY"},
    {0x200001u, "AUTH_ERR_PERSONA_BANNED"},
    {0x210001u, "AUTH_ERR_INVALID_PERSONA"},
    {0x220001u, "AUTH_ERR_CURRENT_PASSWORD_REQUIRED"},
    {0x280001u, "AUTH_ERR_INV_MASTER"},
    {0x290001u, "AUTH_ERR_DEACTIVATED"},
    {0x2A0001u, "AUTH_ERR_PENDING"},
    {0x2B0001u, "AUTH_ERR_BANNED"},
    {0x2C0001u, "AUTH_ERR_DISABLED"},
    {0x390001u, "AUTH_ERR_MISSING_PERSONAID"},
    {0x3A0001u, "AUTH_ERR_USER_DOES_NOT_MATCH_PERSONA"},
    {0x3B0001u, "AUTH_ERR_WHITELIST"},
    {0x3C0001u, "AUTH_ERR_LINK_PERSONA"},
    {0x410001u, "AUTH_ERR_DEVICE_ID_ALREADY_USED"},
    {0x650001u, "AUTH_ERR_USER_INACTIVE"},
    {0x660001u, "AUTH_ERR_UNEXPECTED_ACTIVATION"},
    {0x670001u, "AUTH_ERR_NAME_MISMATCH"},
    {0x680001u, "AUTH_ERR_INVALID_PS3_TICKET"},
    {0x690001u, "AUTH_ERR_INVALID_NAMESPACE"},
    {0x6A0001u, "AUTH_ERR_EXPIRED_PS3_TICKET"},
    {0xC90001u, "AUTH_ERR_FIELD_INVALID_CHARS"},
    {0xCA0001u, "AUTH_ERR_FIELD_TOO_SHORT"},
    {0xCB0001u, "AUTH_ERR_FIELD_TOO_LONG"},
    {0xCC0001u, "AUTH_ERR_FIELD_MUST_BEGIN_WITH_LETTER"},
    {0xCD0001u, "AUTH_ERR_FIELD_MISSING"},
    {0xCE0001u, "AUTH_ERR_FIELD_INVALID"},
    {0xCF0001u, "AUTH_ERR_FIELD_NOT_ALLOWED"},
    {0xD00001u, "AUTH_ERR_FIELD_NEEDS_SPECIAL_CHARS"},
    {0xD10001u, "AUTH_ERR_FIELD_ALREADY_EXISTS"},
    {0xD20001u, "AUTH_ERR_FIELD_NEEDS_CONSENT"},
    {0xD30001u, "AUTH_ERR_FIELD_TOO_YOUNG"},
    {0x12C0001u, "AUTH_ERR_TOO_MANY_PERSONA_FOR_NAMESPACE"},
};

} // namespace

const char* AuthenticationComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

// Error values are looked up whole: a code of another component names as "".
const char* AuthenticationComponent::getErrorName(uint32_t code) const { return FindName(kErrors, code); }

template <class R>
JobId AuthenticationComponent::send(uint16_t command, const Tdf* request, Callback<R> callback, uint32_t timeoutMs)
{
    return ComponentProxy(getComponentManager(), kComponentId).sendRequest<R>(command, request, callback, nullptr, timeoutMs);
}

template <class R, class E>
JobId AuthenticationComponent::sendWithError(uint16_t command, const Tdf* request, ErrorCallback<R, E> callback,
                                             uint32_t timeoutMs)
{
    ComponentManager& manager = getComponentManager();
    auto* job = NewJob<RpcErrorJob<R, E>>(kComponentId, command, callback, &manager);
    return manager.sendRequest(kComponentId, command, request, job, 0, timeoutMs);
}

JobId AuthenticationComponent::createAccount(const CreateAccountParameters& request, ErrorCallback<CreateAccountResponse, FieldErrors> callback, uint32_t timeoutMs)
{
    return sendWithError<CreateAccountResponse, FieldErrors>(CMD_CREATE_ACCOUNT, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::updateAccount(const UpdateAccountRequest& request, Callback<UpdateAccountResponse> callback, uint32_t timeoutMs)
{
    return send<UpdateAccountResponse>(CMD_UPDATE_ACCOUNT, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::updateParentalEmail(const UpdateAccountRequest& request, Callback<void> callback, uint32_t timeoutMs)
{
    return send<void>(CMD_UPDATE_PARENTAL_EMAIL, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::getAccount(Callback<AccountInfo> callback, uint32_t timeoutMs)
{
    return send<AccountInfo>(CMD_GET_ACCOUNT, nullptr, callback, timeoutMs);
}

JobId AuthenticationComponent::getAuthToken(Callback<GetAuthTokenResponse> callback, uint32_t timeoutMs)
{
    return send<GetAuthTokenResponse>(CMD_GET_AUTH_TOKEN, nullptr, callback, timeoutMs);
}

JobId AuthenticationComponent::getPasswordRules(Callback<PasswordRulesInfo> callback, uint32_t timeoutMs)
{
    return send<PasswordRulesInfo>(CMD_GET_PASSWORD_RULES, nullptr, callback, timeoutMs);
}

JobId AuthenticationComponent::login(const LoginRequest& request, ErrorCallback<LoginResponse, CreateAccountResponse> callback, uint32_t timeoutMs)
{
    return sendWithError<LoginResponse, CreateAccountResponse>(CMD_LOGIN, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::acceptTos(const AcceptTosRequest& request, Callback<void> callback, uint32_t timeoutMs)
{
    return send<void>(CMD_ACCEPT_TOS, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::getTosInfo(const GetTosInfoRequest& request, Callback<GetTosInfoResponse> callback, uint32_t timeoutMs)
{
    return send<GetTosInfoResponse>(CMD_GET_TOS_INFO, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::passwordForgot(const PasswordForgotRequest& request, Callback<void> callback, uint32_t timeoutMs)
{
    return send<void>(CMD_PASSWORD_FORGOT, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::getTermsAndConditionsContent(const GetLegalDocContentRequest& request, Callback<GetLegalDocContentResponse> callback, uint32_t timeoutMs)
{
    return send<GetLegalDocContentResponse>(CMD_GET_TERMS_AND_CONDITIONS_CONTENT, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::getPrivacyPolicyContent(const GetLegalDocContentRequest& request, Callback<GetLegalDocContentResponse> callback, uint32_t timeoutMs)
{
    return send<GetLegalDocContentResponse>(CMD_GET_PRIVACY_POLICY_CONTENT, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::silentLogin(const SilentLoginRequest& request, Callback<FullLoginResponse> callback, uint32_t timeoutMs)
{
    return send<FullLoginResponse>(CMD_SILENT_LOGIN, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::checkAgeReq(const CheckAgeReqRequest& request, ErrorCallback<CheckAgeReqResponse, FieldErrors> callback, uint32_t timeoutMs)
{
    return sendWithError<CheckAgeReqResponse, FieldErrors>(CMD_CHECK_AGE_REQ, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::expressLogin(const ExpressLoginRequest& request, Callback<FullLoginResponse> callback, uint32_t timeoutMs)
{
    return send<FullLoginResponse>(CMD_EXPRESS_LOGIN, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::logout(Callback<void> callback, uint32_t timeoutMs)
{
    return send<void>(CMD_LOGOUT, nullptr, callback, timeoutMs);
}

JobId AuthenticationComponent::createPersona(const CreatePersonaRequest& request, ErrorCallback<PersonaDetails, FieldErrors> callback, uint32_t timeoutMs)
{
    return sendWithError<PersonaDetails, FieldErrors>(CMD_CREATE_PERSONA, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::listPersonas(Callback<ListPersonasResponse> callback, uint32_t timeoutMs)
{
    return send<ListPersonasResponse>(CMD_LIST_PERSONAS, nullptr, callback, timeoutMs);
}

JobId AuthenticationComponent::loginPersona(const LoginPersonaRequest& request, Callback<SessionInfo> callback, uint32_t timeoutMs)
{
    return send<SessionInfo>(CMD_LOGIN_PERSONA, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::logoutPersona(Callback<void> callback, uint32_t timeoutMs)
{
    return send<void>(CMD_LOGOUT_PERSONA, nullptr, callback, timeoutMs);
}

JobId AuthenticationComponent::disablePersona(const PersonaRequest& request, Callback<void> callback, uint32_t timeoutMs)
{
    return send<void>(CMD_DISABLE_PERSONA, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::listDeviceAccounts(const ListDeviceAccountsRequest& request, Callback<ListDeviceAccountsResponse> callback, uint32_t timeoutMs)
{
    return send<ListDeviceAccountsResponse>(CMD_LIST_DEVICE_ACCOUNTS, &request, callback, timeoutMs);
}

JobId AuthenticationComponent::createWalUserSession(Callback<SessionInfo> callback, uint32_t timeoutMs)
{
    return send<SessionInfo>(CMD_CREATE_WAL_USER_SESSION, nullptr, callback, timeoutMs);
}

JobId AuthenticationComponent::deviceLoginGuest(const DeviceLoginGuestRequest& request, ErrorCallback<ConsoleLoginResponse, ConsoleCreateAccountRequest> callback, uint32_t timeoutMs)
{
    return sendWithError<ConsoleLoginResponse, ConsoleCreateAccountRequest>(CMD_DEVICE_LOGIN_GUEST, &request, callback, timeoutMs);
}

} // namespace Varda
