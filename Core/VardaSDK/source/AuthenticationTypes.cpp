#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"

namespace Varda {
namespace Authentication {

namespace AccountStatusValues {
VARDA_TDF_ENUM_DEFINE(AccountStatus, VARDA_AUTH_ACCOUNT_STATUS)
}
namespace StatusReasonValues {
VARDA_TDF_ENUM_DEFINE(StatusReason, VARDA_AUTH_STATUS_REASON)
}
namespace AccountTypeValues {
VARDA_TDF_ENUM_DEFINE(AccountType, VARDA_AUTH_ACCOUNT_TYPE)
}
namespace PersonaStatusValues {
VARDA_TDF_ENUM_DEFINE(PersonaStatus, VARDA_AUTH_PERSONA_STATUS)
}
namespace ExternalRefTypeValues {
VARDA_TDF_ENUM_DEFINE(VardaExternalRefType, VARDA_AUTH_EXTERNAL_REF_TYPE)
}
namespace GenderValues {
VARDA_TDF_ENUM_DEFINE(Gender, VARDA_AUTH_GENDER)
}
namespace TokenTypeValues {
VARDA_TDF_ENUM_DEFINE(TokenType, VARDA_AUTH_TOKEN_TYPE)
}
namespace ContentTypeValues {
VARDA_TDF_ENUM_DEFINE(ContentType, VARDA_AUTH_CONTENT_TYPE)
}
namespace ValidationFieldValues {
VARDA_TDF_ENUM_DEFINE(ValidationField, VARDA_AUTH_VALIDATION_FIELD)
}
namespace ValidationErrorValues {
VARDA_TDF_ENUM_DEFINE(ValidationError, VARDA_AUTH_VALIDATION_ERROR)
}

VARDA_TDF_DEFINE(AccountInfo, VARDA_AUTH_ACCOUNT_INFO)
VARDA_TDF_DEFINE(UserProfileInfo, VARDA_AUTH_USER_PROFILE_INFO)
VARDA_TDF_DEFINE(PersonaDetails, VARDA_AUTH_PERSONA_DETAILS)
VARDA_TDF_DEFINE(UserDetails, VARDA_AUTH_USER_DETAILS)
VARDA_TDF_DEFINE(CreateAccountResponse, VARDA_AUTH_CREATE_ACCOUNT_RESPONSE)
VARDA_TDF_DEFINE(FieldValidationError, VARDA_AUTH_FIELD_VALIDATION_ERROR)
VARDA_TDF_DEFINE(FieldValidateErrorList, VARDA_AUTH_FIELD_VALIDATE_ERROR_LIST)
VARDA_TDF_DEFINE(ConsoleLoginResponse, VARDA_AUTH_CONSOLE_LOGIN_RESPONSE)
VARDA_TDF_DEFINE(CreatePersonaRequest, VARDA_AUTH_PERSONA_NAME_REQUEST)
VARDA_TDF_DEFINE(LoginPersonaRequest, VARDA_AUTH_PERSONA_NAME_REQUEST)
VARDA_TDF_DEFINE(PersonaRequest, VARDA_AUTH_PERSONA_REQUEST)
VARDA_TDF_DEFINE(ListPersonasResponse, VARDA_AUTH_LIST_PERSONAS_RESPONSE)
VARDA_TDF_DEFINE(DeviceLoginGuestRequest, VARDA_AUTH_DEVICE_REQUEST)
VARDA_TDF_DEFINE(ListDeviceAccountsRequest, VARDA_AUTH_DEVICE_REQUEST)
VARDA_TDF_DEFINE(ListDeviceAccountsResponse, VARDA_AUTH_LIST_DEVICE_ACCOUNTS_RESPONSE)
VARDA_TDF_DEFINE(ConsoleCreateAccountRequest, VARDA_AUTH_CONSOLE_CREATE_ACCOUNT_REQUEST)
VARDA_TDF_DEFINE(AcceptTosRequest, VARDA_AUTH_ACCEPT_TOS_REQUEST)
VARDA_TDF_DEFINE(GetTosInfoRequest, VARDA_AUTH_GET_TOS_INFO_REQUEST)
VARDA_TDF_DEFINE(GetTosInfoResponse, VARDA_AUTH_GET_TOS_INFO_RESPONSE)
VARDA_TDF_DEFINE(GetLegalDocContentRequest, VARDA_AUTH_GET_LEGAL_DOC_CONTENT_REQUEST)
VARDA_TDF_DEFINE(GetLegalDocContentResponse, VARDA_AUTH_GET_LEGAL_DOC_CONTENT_RESPONSE)
VARDA_TDF_DEFINE(CheckAgeReqRequest, VARDA_AUTH_CHECK_AGE_REQ_REQUEST)
VARDA_TDF_DEFINE(CheckAgeReqResponse, VARDA_AUTH_CHECK_AGE_REQ_RESPONSE)
VARDA_TDF_DEFINE(PasswordRulesInfo, VARDA_AUTH_PASSWORD_RULES_INFO)
VARDA_TDF_DEFINE(PasswordForgotRequest, VARDA_AUTH_PASSWORD_FORGOT_REQUEST)

// Records that carry a password, a session key or a token overwrite it when they go.
SessionInfo::~SessionInfo() { mSessionKey.wipe(); }
VARDA_TDF_DEFINE_BODY(SessionInfo, VARDA_AUTH_SESSION_INFO)
UpdateAccountResponse::~UpdateAccountResponse() { mLoginToken.wipe(); }
VARDA_TDF_DEFINE_BODY(UpdateAccountResponse, VARDA_AUTH_UPDATE_ACCOUNT_RESPONSE)
GetAuthTokenResponse::~GetAuthTokenResponse() { mAuthToken.wipe(); }
VARDA_TDF_DEFINE_BODY(GetAuthTokenResponse, VARDA_AUTH_GET_AUTH_TOKEN_RESPONSE)
LoginResponse::~LoginResponse()
{
    mSessionKey.wipe();
    mLoginToken.wipe();
}
VARDA_TDF_DEFINE_BODY(LoginResponse, VARDA_AUTH_LOGIN_RESPONSE)
FullLoginResponse::~FullLoginResponse() { mLoginToken.wipe(); }
VARDA_TDF_DEFINE_BODY(FullLoginResponse, VARDA_AUTH_FULL_LOGIN_RESPONSE)
SilentLoginRequest::~SilentLoginRequest() { mAuthToken.wipe(); }
VARDA_TDF_DEFINE_BODY(SilentLoginRequest, VARDA_AUTH_SILENT_LOGIN_REQUEST)
CreateAccountParameters::~CreateAccountParameters() { mPassword.wipe(); }
VARDA_TDF_DEFINE_BODY(CreateAccountParameters, VARDA_AUTH_CREATE_ACCOUNT_PARAMETERS)
UpdateAccountRequest::~UpdateAccountRequest()
{
    mPassword.wipe();
    mCurrentPassword.wipe();
}
VARDA_TDF_DEFINE_BODY(UpdateAccountRequest, VARDA_AUTH_UPDATE_ACCOUNT_REQUEST)
LoginRequest::~LoginRequest()
{
    mPassword.wipe();
    mToken.wipe();
}
VARDA_TDF_DEFINE_BODY(LoginRequest, VARDA_AUTH_LOGIN_REQUEST)
ExpressLoginRequest::~ExpressLoginRequest() { mPassword.wipe(); }
VARDA_TDF_DEFINE_BODY(ExpressLoginRequest, VARDA_AUTH_EXPRESS_LOGIN_REQUEST)

} // namespace Authentication
} // namespace Varda
