#pragma once
// The Authentication component's data classes: accounts, profiles, personas and sessions,
// the requests of every sign-in command and their replies, field-validation errors and the
// terms-of-service records. Each table row: tag, member type, name, default, size limit
// (strings count their NUL, 0 is no limit). Records that carry a password wipe it when
// they are destroyed.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"

namespace Varda {
namespace Authentication {

#define VARDA_AUTH_ACCOUNT_STATUS(M)                                                                               \
    M(UNKNOWN, 0) M(ACTIVE, 1) M(BANNED, 2) M(CHILD_APPROVED, 3) M(CHILD_PENDING, 4) M(DEACTIVATED, 5)             \
        M(DELETED, 6) M(DISABLED, 7) M(PENDING, 8) M(TENTATIVE, 9) M(VOLATILE, 10)
#define VARDA_AUTH_STATUS_REASON(M)                                                                                \
    M(UNKNOWN, 0) M(NONE, 1) M(REACTIVATED_CUSTOMER, 2) M(INVALID_EMAIL, 3) M(PRIVACY_POLICY, 4)                   \
        M(PARENTS_REQUEST, 5) M(PARENTAL_REQUEST, 6) M(SUSPENDED_MISCONDUCT_GENERAL, 7)                            \
            M(SUSPENDED_MISCONDUCT_HARASSMENT, 8) M(SUSPENDED_MISCONDUCT_MACROING, 9)                              \
                M(SUSPENDED_MISCONDUCT_EXPLOITATION, 10) M(CUSTOMER_OPT_OUT, 11) M(CUSTOMER_UNDER_AGE, 12)         \
                    M(EMAIL_CONFIRMATION_REQUIRED, 13) M(MISTYPED_ID, 14) M(ABUSED_ID, 15)                         \
                        M(DEACTIVATED_EMAIL_LINK, 16) M(DEACTIVATED_CS, 17) M(CLAIMED_BY_TRUE_OWNER, 18)           \
                            M(BANNED, 19)
#define VARDA_AUTH_ACCOUNT_TYPE(M) M(BAD, 0) M(UNKNOWN, 1) M(VERIFIED, 2) M(GUEST, 3) M(ANONYMOUS, 4)
#define VARDA_AUTH_PERSONA_STATUS(M)                                                                               \
    M(UNKNOWN, 0) M(PENDING, 1) M(ACTIVE, 2) M(DEACTIVATED, 3) M(DISABLED, 4) M(DELETED, 5) M(BANNED, 6)
#define VARDA_AUTH_EXTERNAL_REF_TYPE(M)                                                                            \
    M(VARDA_EXTERNAL_REF_TYPE_UNKNOWN, 0) M(VARDA_EXTERNAL_REF_TYPE_XBOX, 1) M(VARDA_EXTERNAL_REF_TYPE_PS3, 2)     \
        M(VARDA_EXTERNAL_REF_TYPE_WII, 3) M(VARDA_EXTERNAL_REF_TYPE_MOBILE, 4)                                     \
            M(VARDA_EXTERNAL_REF_TYPE_LEGACYPROFILEID, 5)
#define VARDA_AUTH_GENDER(M) M(UNKNOWN, 0) M(FEMALE, 1) M(MALE, 2)
#define VARDA_AUTH_TOKEN_TYPE(M) M(UNKNOWN, 0) M(AUTHTOKEN, 1) M(PCLOGINTOKEN, 2) M(HANDOFFTOKEN, 3)
#define VARDA_AUTH_CONTENT_TYPE(M) M(PLAIN, 0) M(HTML, 1)
#define VARDA_AUTH_VALIDATION_FIELD(M)                                                                             \
    M(UNKNOWN, 0) M(PASSWORD, 1) M(EMAIL, 2) M(PARENTAL_EMAIL, 3) M(DISPLAY_NAME, 4) M(STATUS, 5) M(DOB, 6)        \
        M(TOKEN, 7) M(EXPIRATION, 8)
#define VARDA_AUTH_VALIDATION_ERROR(M)                                                                             \
    M(UNKNOWN, 0) M(INVALID_VALUE, 1) M(ILLEGAL_VALUE, 2) M(MISSING_VALUE, 3) M(DUPLICATE_VALUE, 4)                \
        M(INVALID_EMAIL_DOMAIN, 5) M(SPACES_NOT_ALLOWED, 6) M(TOO_SHORT, 7) M(TOO_LONG, 8) M(TOO_YOUNG, 9)          \
            M(TOO_OLD, 10) M(ILLEGAL_FOR_COUNTRY, 11) M(BANNED_COUNTRY, 12) M(NOT_ALLOWED, 13)                     \
                M(TOKEN_EXPIRED, 14)

// Each enumeration has its own scope: several share value names.
namespace AccountStatusValues {
VARDA_TDF_ENUM(AccountStatus, VARDA_AUTH_ACCOUNT_STATUS);
}
namespace StatusReasonValues {
VARDA_TDF_ENUM(StatusReason, VARDA_AUTH_STATUS_REASON);
}
namespace AccountTypeValues {
VARDA_TDF_ENUM(AccountType, VARDA_AUTH_ACCOUNT_TYPE);
}
namespace PersonaStatusValues {
VARDA_TDF_ENUM(PersonaStatus, VARDA_AUTH_PERSONA_STATUS);
}
namespace ExternalRefTypeValues {
VARDA_TDF_ENUM(VardaExternalRefType, VARDA_AUTH_EXTERNAL_REF_TYPE);
}
namespace GenderValues {
VARDA_TDF_ENUM(Gender, VARDA_AUTH_GENDER);
}
namespace TokenTypeValues {
VARDA_TDF_ENUM(TokenType, VARDA_AUTH_TOKEN_TYPE);
}
namespace ContentTypeValues {
VARDA_TDF_ENUM(ContentType, VARDA_AUTH_CONTENT_TYPE);
}
namespace ValidationFieldValues {
VARDA_TDF_ENUM(ValidationField, VARDA_AUTH_VALIDATION_FIELD);
}
namespace ValidationErrorValues {
VARDA_TDF_ENUM(ValidationError, VARDA_AUTH_VALIDATION_ERROR);
}
using AccountStatusValues::AccountStatus;
using AccountTypeValues::AccountType;
using ContentTypeValues::ContentType;
using ExternalRefTypeValues::VardaExternalRefType;
using GenderValues::Gender;
using PersonaStatusValues::PersonaStatus;
using StatusReasonValues::StatusReason;
using TokenTypeValues::TokenType;
using ValidationErrorValues::ValidationError;
using ValidationFieldValues::ValidationField;

// Account, profile, persona and session records.
#define VARDA_AUTH_ACCOUNT_INFO(M)                                                                                 \
    M(0x873CA300, TdfString, mAuthenticationSource, 0, 65)                                                         \
    M(0x8EF00000, TdfString, mCountryOfOrigin, 0, 4)                                                               \
    M(0x92F88000, TdfString, mDateCreated, 0, 33)                                                                  \
    M(0x9348F200, TdfString, mDateOfBirth, 0, 33)                                                                  \
    M(0x9EFC3400, int8_t, mFlagA, -1, 0)                                                                           \
    M(0xB21D2800, TdfString, mLastAuthenticated, 0, 33)                                                            \
    M(0xB2E00000, TdfString, mLanguage, 0, 4)                                                                      \
    M(0xB61A6C00, TdfString, mEmail, 0, 257)                                                                       \
    M(0xC2DB0000, TdfString, mParentalEmail, 0, 257)                                                               \
    M(0xCA300000, StatusReason, mStatusReason, 0, 0)                                                               \
    M(0xCF487300, AccountStatus, mStatus, 0, 0)                                                                    \
    M(0xCF487400, AccountType, mAccountType, 0, 0)                                                                 \
    M(0xD2FCF600, TdfString, mTosVersion, 0, 9)                                                                    \
    M(0xD30BF400, int8_t, mFlagB, -1, 0)                                                                           \
    M(0xD6990000, int64_t, mAccountId, 0, 0)
#define VARDA_AUTH_USER_PROFILE_INFO(M)                                                                            \
    M(0x8E9D3900, TdfString, mCity, 0, 33)                                                                         \
    M(0x8F4CB900, TdfString, mCountry, 0, 33)                                                                      \
    M(0x9EE93200, Gender, mGender, 0, 0)                                                                           \
    M(0xCF487400, TdfString, mState, 0, 33)                                                                        \
    M(0xCF4CB400, TdfString, mStreet, 0, 65)                                                                       \
    M(0xEA9C0000, TdfString, mZipCode, 0, 17)
#define VARDA_AUTH_PERSONA_DETAILS(M)                                                                              \
    M(0x933BAD00, TdfString, mDisplayName, 0, 257)                                                                 \
    M(0xB21CF400, uint32_t, mLastAuthenticated, 0, 0)                                                              \
    M(0xC2990000, int64_t, mPersonaId, 0, 0)                                                                       \
    M(0xCF487300, PersonaStatus, mStatus, 0, 0)                                                                    \
    M(0xE3296600, uint64_t, mExternalId, 0, 0)                                                                     \
    M(0xE34E7000, VardaExternalRefType, mExternalRefType, 0, 0)

VARDA_TDF_CLASS(AccountInfo, "Varda::Authentication::AccountInfo", 0, VARDA_AUTH_ACCOUNT_INFO);
VARDA_TDF_CLASS(UserProfileInfo, "Varda::Authentication::UserProfileInfo", 0, VARDA_AUTH_USER_PROFILE_INFO);
VARDA_TDF_CLASS(PersonaDetails, "Varda::Authentication::PersonaDetails", 0, VARDA_AUTH_PERSONA_DETAILS);

using PersonaDetailsList = TdfStructVector<PersonaDetails>;

#define VARDA_AUTH_SESSION_INFO(M)                                                                                 \
    M(0x8B5A6400, int64_t, mUserId, 0, 0)                                                                          \
    M(0x9B2CF400, bool, mIsFirstLogin, false, 0)                                                                   \
    M(0xAE5E4000, TdfString, mSessionKey, 0, 65)                                                                   \
    M(0xB2CBE700, int64_t, mLastLoginDateTime, 0, 0)                                                               \
    M(0xB61A6C00, TdfString, mEmail, 0, 257)                                                                       \
    M(0xC24D2C00, PersonaDetails, mPersonaDetails, 0, 0)                                                           \
    M(0xD6990000, int64_t, mAccountId, 0, 0)
#define VARDA_AUTH_USER_DETAILS(M)                                                                                 \
    M(0xB61A6C00, TdfString, mEmail, 0, 257) M(0xC2CCF400, PersonaDetailsList, mPersonaDetailsList, 0, 0)

VARDA_TDF_CLASS(SessionInfo, "Varda::Authentication::SessionInfo", 0, VARDA_AUTH_SESSION_INFO);
VARDA_TDF_CLASS(UserDetails, "Varda::Authentication::UserDetails", 0, VARDA_AUTH_USER_DETAILS);

using UserDetailsList = TdfStructVector<UserDetails>;

// Account creation and update.
#define VARDA_AUTH_CREATE_ACCOUNT_PARAMETERS(M)                                                                    \
    M(0x8A487900, int32_t, mDobPart1, 0, 0)                                                                        \
    M(0x8ADBEE00, int32_t, mDobPart2, 0, 0)                                                                        \
    M(0x8B9C8000, int32_t, mDobPart3, 0, 0)                                                                        \
    M(0x8F4CB900, TdfString, mCountry, 0, 4)                                                                       \
    M(0x936A6400, uint64_t, mDeviceId, 0, 0)                                                                       \
    M(0x9E5CF400, bool, mGlobalOptIn, false, 0)                                                                    \
    M(0xB21BA700, TdfString, mLanguage, 0, 4)                                                                      \
    M(0xB61A6C00, TdfString, mEmail, 0, 257)                                                                       \
    M(0xBF0D1100, uint8_t, mOptInA, 0, 0)                                                                          \
    M(0xBF0D1300, uint8_t, mOptInB, 0, 0)                                                                          \
    M(0xC21CF300, TdfString, mPassword, 0, 65)                                                                     \
    M(0xC2E86D00, TdfString, mPersonaName, 0, 257)                                                                 \
    M(0xC32BB400, TdfString, mParentalEmail, 0, 257)                                                               \
    M(0xC32BE600, UserProfileInfo, mProfile, 0, 0)                                                                 \
    M(0xD2FCF600, TdfString, mTosPath, 0, 129)
#define VARDA_AUTH_CREATE_ACCOUNT_RESPONSE(M)                                                                      \
    M(0xC2E86D00, TdfString, mPersonaName, 0, 257) M(0xD6990000, int64_t, mAccountId, 0, 0)
#define VARDA_AUTH_UPDATE_ACCOUNT_REQUEST(M)                                                                       \
    M(0x8F0DE400, TdfString, mCurrentPassword, 0, 65)                                                              \
    M(0x8F4CB900, TdfString, mCountry, 0, 4)                                                                       \
    M(0x92F88000, TdfString, mDateOfBirth, 0, 33)                                                                  \
    M(0xB21BA700, TdfString, mLanguage, 0, 4)                                                                      \
    M(0xB61A6C00, TdfString, mEmail, 0, 257)                                                                       \
    M(0xBF0D1100, int8_t, mOptInA, -1, 0)                                                                          \
    M(0xBF0D1300, int8_t, mOptInB, -1, 0)                                                                          \
    M(0xC21CF300, TdfString, mPassword, 0, 65)                                                                     \
    M(0xC32BB400, TdfString, mParentalEmail, 0, 257)                                                               \
    M(0xD6990000, int64_t, mAccountId, 0, 0)
#define VARDA_AUTH_UPDATE_ACCOUNT_RESPONSE(M) M(0xC23D2B00, TdfString, mLoginToken, 0, 1025)
#define VARDA_AUTH_FIELD_VALIDATION_ERROR(M) M(0x972C8000, ValidationError, mError, 0, 0) M(0x9AC90000, ValidationField, mField, 0, 0)

VARDA_TDF_CLASS(CreateAccountParameters, "Varda::Authentication::CreateAccountParameters", 0,
                VARDA_AUTH_CREATE_ACCOUNT_PARAMETERS);
VARDA_TDF_CLASS(CreateAccountResponse, "Varda::Authentication::CreateAccountResponse", 0,
                VARDA_AUTH_CREATE_ACCOUNT_RESPONSE);
VARDA_TDF_CLASS(UpdateAccountRequest, "Varda::Authentication::UpdateAccountRequest", 0, VARDA_AUTH_UPDATE_ACCOUNT_REQUEST);
VARDA_TDF_CLASS(UpdateAccountResponse, "Varda::Authentication::UpdateAccountResponse", 0,
                VARDA_AUTH_UPDATE_ACCOUNT_RESPONSE);
VARDA_TDF_CLASS(FieldValidationError, "Varda::Authentication::FieldValidationError", 0, VARDA_AUTH_FIELD_VALIDATION_ERROR);

using FieldValidationErrorList = TdfStructVector<FieldValidationError>;
#define VARDA_AUTH_FIELD_VALIDATE_ERROR_LIST(M) M(0xB29CF400, FieldValidationErrorList, mList, 0, 0)
VARDA_TDF_CLASS(FieldValidateErrorList, "Varda::Authentication::FieldValidateErrorList", 0,
                VARDA_AUTH_FIELD_VALIDATE_ERROR_LIST);

// Logins.
#define VARDA_AUTH_LOGIN_REQUEST(M)                                                                                \
    M(0x936A6400, uint64_t, mDeviceId, 0, 0)                                                                       \
    M(0xB61A6C00, TdfString, mEmail, 0, 257)                                                                       \
    M(0xC21CF300, TdfString, mPassword, 0, 65)                                                                     \
    M(0xD2FAEE00, TdfString, mToken, 0, 1025)                                                                      \
    M(0xD39C2500, TokenType, mTokenType, 0, 0)
#define VARDA_AUTH_SILENT_LOGIN_REQUEST(M)                                                                         \
    M(0x875D2800, TdfString, mAuthToken, 0, 1025)                                                                  \
    M(0xC2990000, int64_t, mPersonaId, 0, 0)                                                                       \
    M(0xD39C2500, TokenType, mTokenType, 0, 0)
#define VARDA_AUTH_EXPRESS_LOGIN_REQUEST(M)                                                                        \
    M(0xB61A6C00, TdfString, mEmail, 0, 257)                                                                       \
    M(0xC21CF300, TdfString, mPassword, 0, 65)                                                                     \
    M(0xC2E86D00, TdfString, mPersonaName, 0, 257)
#define VARDA_AUTH_GET_AUTH_TOKEN_RESPONSE(M) M(0x875D2800, TdfString, mAuthToken, 0, 1025)
#define VARDA_AUTH_LOGIN_RESPONSE(M)                                                                               \
    M(0xBB4BF300, bool, mTosRequired, false, 0)                                                                    \
    M(0xC23D2B00, TdfString, mLoginToken, 0, 1025)                                                                 \
    M(0xC2CCF400, PersonaDetailsList, mPersonaDetailsList, 0, 0)                                                   \
    M(0xC32A7600, TdfString, mPrivacyPolicyPath, 0, 129)                                                           \
    M(0xCEB97900, TdfString, mSessionKey, 0, 65)                                                                   \
    M(0xCF086D00, bool, mIsOfLegalContactAge, false, 0)                                                            \
    M(0xD28CF400, TdfString, mDocumentBase, 0, 129)                                                                \
    M(0xD35CA900, TdfString, mTosPath, 0, 129)                                                                     \
    M(0xD6990000, int64_t, mAccountId, 0, 0)
#define VARDA_AUTH_FULL_LOGIN_RESPONSE(M)                                                                          \
    M(0x867D7000, bool, mIsAnonymous, false, 0)                                                                    \
    M(0xBB4BF300, bool, mTosRequired, false, 0)                                                                    \
    M(0xC23D2B00, TdfString, mLoginToken, 0, 1025)                                                                 \
    M(0xC32A7600, TdfString, mPrivacyPolicyPath, 0, 129)                                                           \
    M(0xCE5CF300, SessionInfo, mSessionInfo, 0, 0)                                                                 \
    M(0xCF086D00, bool, mIsOfLegalContactAge, false, 0)                                                            \
    M(0xD28CF400, TdfString, mDocumentBase, 0, 129)                                                                \
    M(0xD35CA900, TdfString, mTosPath, 0, 129)
#define VARDA_AUTH_CONSOLE_LOGIN_RESPONSE(M)                                                                       \
    M(0x867D7000, bool, mIsAnonymous, false, 0)                                                                    \
    M(0xBB4BF300, bool, mTosRequired, false, 0)                                                                    \
    M(0xC32A7600, TdfString, mPrivacyPolicyPath, 0, 129)                                                           \
    M(0xCE5CF300, SessionInfo, mSessionInfo, 0, 0)                                                                 \
    M(0xCF086D00, bool, mIsOfLegalContactAge, false, 0)                                                            \
    M(0xD28CF400, TdfString, mDocumentBase, 0, 129)                                                                \
    M(0xD35CA900, TdfString, mTosPath, 0, 129)

VARDA_TDF_CLASS(LoginRequest, "Varda::Authentication::LoginRequest", 0, VARDA_AUTH_LOGIN_REQUEST);
VARDA_TDF_CLASS(SilentLoginRequest, "Varda::Authentication::SilentLoginRequest", 0, VARDA_AUTH_SILENT_LOGIN_REQUEST);
VARDA_TDF_CLASS(ExpressLoginRequest, "Varda::Authentication::ExpressLoginRequest", 0, VARDA_AUTH_EXPRESS_LOGIN_REQUEST);
VARDA_TDF_CLASS(GetAuthTokenResponse, "Varda::Authentication::GetAuthTokenResponse", 0,
                VARDA_AUTH_GET_AUTH_TOKEN_RESPONSE);
VARDA_TDF_CLASS(LoginResponse, "Varda::Authentication::LoginResponse", 0, VARDA_AUTH_LOGIN_RESPONSE);
VARDA_TDF_CLASS(FullLoginResponse, "Varda::Authentication::FullLoginResponse", 0, VARDA_AUTH_FULL_LOGIN_RESPONSE);
VARDA_TDF_CLASS(ConsoleLoginResponse, "Varda::Authentication::ConsoleLoginResponse", 0,
                VARDA_AUTH_CONSOLE_LOGIN_RESPONSE);

// Personas and devices.
#define VARDA_AUTH_PERSONA_NAME_REQUEST(M) M(0xC2E86D00, TdfString, mPersonaName, 0, 257)
#define VARDA_AUTH_PERSONA_REQUEST(M) M(0xC2990000, int64_t, mPersonaId, 0, 0)
#define VARDA_AUTH_LIST_PERSONAS_RESPONSE(M) M(0xC29BA600, PersonaDetailsList, mList, 0, 0)
#define VARDA_AUTH_DEVICE_REQUEST(M) M(0x936A6400, uint64_t, mDeviceId, 0, 0)
#define VARDA_AUTH_LIST_DEVICE_ACCOUNTS_RESPONSE(M) M(0xD73CAC00, UserDetailsList, mUserList, 0, 0)
#define VARDA_AUTH_CONSOLE_CREATE_ACCOUNT_REQUEST(M)                                                               \
    M(0x8F297100, CreateAccountParameters, mCreateAccountParameters, 0, 0)                                         \
    M(0xC25CB300, TdfString, mPersonaNamespace, 0, 257)                                                            \
    M(0xD298EB00, TdfBlob, mTicket, 0, 0)                                                                          \
    M(0xD6990000, int64_t, mAccountId, 0, 0)                                                                       \
    M(0xE3296600, uint64_t, mExternalId, 0, 0)

VARDA_TDF_CLASS(CreatePersonaRequest, "Varda::Authentication::CreatePersonaRequest", 0, VARDA_AUTH_PERSONA_NAME_REQUEST);
VARDA_TDF_CLASS(LoginPersonaRequest, "Varda::Authentication::LoginPersonaRequest", 0, VARDA_AUTH_PERSONA_NAME_REQUEST);
VARDA_TDF_CLASS(PersonaRequest, "Varda::Authentication::PersonaRequest", 0, VARDA_AUTH_PERSONA_REQUEST);
VARDA_TDF_CLASS(ListPersonasResponse, "Varda::Authentication::ListPersonasResponse", 0,
                VARDA_AUTH_LIST_PERSONAS_RESPONSE);
VARDA_TDF_CLASS(DeviceLoginGuestRequest, "Varda::Authentication::DeviceLoginGuestRequest", 0, VARDA_AUTH_DEVICE_REQUEST);
VARDA_TDF_CLASS(ListDeviceAccountsRequest, "Varda::Authentication::ListDeviceAccountsRequest", 0,
                VARDA_AUTH_DEVICE_REQUEST);
VARDA_TDF_CLASS(ListDeviceAccountsResponse, "Varda::Authentication::ListDeviceAccountsResponse", 0,
                VARDA_AUTH_LIST_DEVICE_ACCOUNTS_RESPONSE);
VARDA_TDF_CLASS(ConsoleCreateAccountRequest, "Varda::Authentication::ConsoleCreateAccountRequest", 0,
                VARDA_AUTH_CONSOLE_CREATE_ACCOUNT_REQUEST);

// Terms of service, legal documents, age check and password rules.
#define VARDA_AUTH_ACCEPT_TOS_REQUEST(M) M(0xD35CA900, TdfString, mTosPath, 0, 129)
#define VARDA_AUTH_GET_TOS_INFO_REQUEST(M) M(0x8F4CB900, TdfString, mCountry, 0, 4) M(0xC349AD00, TdfString, mPlatform, 0, 21)
#define VARDA_AUTH_GET_TOS_INFO_RESPONSE(M)                                                                        \
    M(0x961B6300, uint32_t, mEulaVersion, 0, 0)                                                                    \
    M(0xC2D8C000, uint32_t, mPolicyVersion, 0, 0)                                                                  \
    M(0xC32A7600, TdfString, mPrivacyPolicyPath, 0, 129)                                                           \
    M(0xD28CF400, TdfString, mDocumentBase, 0, 129)                                                                \
    M(0xD35CA900, TdfString, mTosPath, 0, 129)
#define VARDA_AUTH_GET_LEGAL_DOC_CONTENT_REQUEST(M)                                                                \
    M(0x8F4CB900, TdfString, mCountry, 0, 4)                                                                       \
    M(0xB21BA700, TdfString, mLanguage, 0, 4)                                                                      \
    M(0xC349AD00, TdfString, mPlatform, 0, 21)                                                                     \
    M(0xD25E3400, ContentType, mContentType, 0, 0)
#define VARDA_AUTH_GET_LEGAL_DOC_CONTENT_RESPONSE(M)                                                               \
    M(0xB24DA300, TdfString, mLegalDocVersion, 0, 257)                                                             \
    M(0xD23BEC00, uint32_t, mContentSize, 0, 0)                                                                    \
    M(0xD23BF400, TdfString, mContent, 0, 0)
#define VARDA_AUTH_CHECK_AGE_REQ_REQUEST(M)                                                                        \
    M(0x8A487900, int32_t, mDobPart1, 0, 0)                                                                        \
    M(0x8ADBEE00, int32_t, mDobPart2, 0, 0)                                                                        \
    M(0x8B9C8000, int32_t, mDobPart3, 0, 0)                                                                        \
    M(0x8F4CB900, TdfString, mCountry, 0, 4)
#define VARDA_AUTH_CHECK_AGE_REQ_RESPONSE(M)                                                                       \
    M(0x86EBEE00, bool, mAnonymousAllowed, false, 0)                                                               \
    M(0xC25BA400, uint8_t, mParentalConsent, 0, 0)                                                                 \
    M(0xCF086D00, uint8_t, mIsOfLegalContactAge, 0, 0)
#define VARDA_AUTH_PASSWORD_RULES_INFO(M)                                                                          \
    M(0xB61E3300, uint16_t, mMaxLength, 0, 0)                                                                      \
    M(0xB69BB300, uint16_t, mMinLength, 0, 0)                                                                      \
    M(0xDA48E800, TdfString, mValidCharacters, 0, 257)
#define VARDA_AUTH_PASSWORD_FORGOT_REQUEST(M) M(0xB61A6C00, TdfString, mEmail, 0, 257)

VARDA_TDF_CLASS(AcceptTosRequest, "Varda::Authentication::AcceptTosRequest", 0, VARDA_AUTH_ACCEPT_TOS_REQUEST);
VARDA_TDF_CLASS(GetTosInfoRequest, "Varda::Authentication::GetTosInfoRequest", 0, VARDA_AUTH_GET_TOS_INFO_REQUEST);
VARDA_TDF_CLASS(GetTosInfoResponse, "Varda::Authentication::GetTosInfoResponse", 0, VARDA_AUTH_GET_TOS_INFO_RESPONSE);
VARDA_TDF_CLASS(GetLegalDocContentRequest, "Varda::Authentication::GetLegalDocContentRequest", 0,
                VARDA_AUTH_GET_LEGAL_DOC_CONTENT_REQUEST);
VARDA_TDF_CLASS(GetLegalDocContentResponse, "Varda::Authentication::GetLegalDocContentResponse", 0,
                VARDA_AUTH_GET_LEGAL_DOC_CONTENT_RESPONSE);
VARDA_TDF_CLASS(CheckAgeReqRequest, "Varda::Authentication::CheckAgeReqRequest", 0, VARDA_AUTH_CHECK_AGE_REQ_REQUEST);
VARDA_TDF_CLASS(CheckAgeReqResponse, "Varda::Authentication::CheckAgeReqResponse", 0, VARDA_AUTH_CHECK_AGE_REQ_RESPONSE);
VARDA_TDF_CLASS(PasswordRulesInfo, "Varda::Authentication::PasswordRulesInfo", 0, VARDA_AUTH_PASSWORD_RULES_INFO);
VARDA_TDF_CLASS(PasswordForgotRequest, "Varda::Authentication::PasswordForgotRequest", 0,
                VARDA_AUTH_PASSWORD_FORGOT_REQUEST);

} // namespace Authentication
} // namespace Varda
