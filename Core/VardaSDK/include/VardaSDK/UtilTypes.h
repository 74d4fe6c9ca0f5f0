#pragma once
// The Util component's data classes: pre-authentication (client description, configuration
// section) and its reply, post-authentication's service set-ups, the keep-alive reply, user
// options, the profanity filter and the telemetry server. Each table row: tag, member type,
// name, default, size limit (strings count their NUL).

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"

namespace Varda {
namespace Util {

#define VARDA_UTIL_TELEMETRY_OPT(M) M(TELEMETRY_OPT_OUT, 0) M(TELEMETRY_OPT_IN, 1)
#define VARDA_UTIL_FILTER_RESULT(M)                                                                                \
    M(FILTER_RESULT_PASSED, 0)                                                                                     \
    M(FILTER_RESULT_OFFENSIVE, 1)                                                                                  \
    M(FILTER_RESULT_UNPROCESSED, 2)                                                                                \
    M(FILTER_RESULT_STRING_TOO_LONG, 3)                                                                            \
    M(FILTER_RESULT_OTHER, 4)
VARDA_TDF_ENUM(TelemetryOpt, VARDA_UTIL_TELEMETRY_OPT);
VARDA_TDF_ENUM(FilterResult, VARDA_UTIL_FILTER_RESULT);

#define VARDA_UTIL_CLIENT_DATA(M)                                                                                  \
    M(0xA69D2F00, bool, mIgnoreInactivityTimeout, false, 0)                                                        \
    M(0xB21BA700, uint32_t, mLocale, 0, 0)                                                                         \
    M(0xCF68EE00, TdfString, mServiceName, 0, 65)                                                                  \
    M(0xD39C2500, ClientType, mClientType, 0, 0)
#define VARDA_UTIL_FETCH_CLIENT_CONFIG_REQUEST(M) M(0x8E6A6400, TdfString, mConfigSection, 0, 65)
#define VARDA_UTIL_USER_TEXT(M) M(0xD74E3400, TdfString, mText, 0, 1025)
#define VARDA_UTIL_FILTERED_USER_TEXT(M) M(0x929CB400, FilterResult, mResult, 0, 0) M(0xD74E3400, TdfString, mText, 0, 513)

VARDA_TDF_CLASS(ClientData, "Varda::Util::ClientData", 0, VARDA_UTIL_CLIENT_DATA);
VARDA_TDF_CLASS(FetchClientConfigRequest, "Varda::Util::FetchClientConfigRequest", 0,
                VARDA_UTIL_FETCH_CLIENT_CONFIG_REQUEST);
VARDA_TDF_CLASS(UserText, "Varda::Util::UserText", 0, VARDA_UTIL_USER_TEXT);
VARDA_TDF_CLASS(FilteredUserText, "Varda::Util::FilteredUserText", 0, VARDA_UTIL_FILTERED_USER_TEXT);

using UserTextList = TdfStructVector<UserText>;
using FilteredUserTextList = TdfStructVector<FilteredUserText>;
// Configuration keys compare without regard to ASCII case.
using ConfigMap = TdfPrimitiveMap<TdfString, TdfString, true>;
using StringList = TdfPrimitiveVector<TdfString>;
using Uint16List = TdfPrimitiveVector<uint16_t>;

#define VARDA_UTIL_USER_STRING_LIST(M) M(0xD74E3400, UserTextList, mTextList, 0, 0)
#define VARDA_UTIL_FILTER_USER_TEXT_RESPONSE(M) M(0xD2CCF400, FilteredUserTextList, mFilteredTextList, 0, 0)
#define VARDA_UTIL_FETCH_CONFIG_RESPONSE(M) M(0x8EFBA600, ConfigMap, mConfig, 0, 0)
#define VARDA_UTIL_PING_RESPONSE(M) M(0xCF4A6D00, uint32_t, mServerTime, 0, 0)
#define VARDA_UTIL_USER_OPTIONS(M) M(0xD2DBF000, TelemetryOpt, mTelemetryOpt, 0, 0)
#define VARDA_UTIL_GET_TELEMETRY_SERVER_REQUEST(M) M(0x8ED86300, TdfString, mMachineId, 0, 33)

VARDA_TDF_CLASS(UserStringList, "Varda::Util::UserStringList", 0, VARDA_UTIL_USER_STRING_LIST);
VARDA_TDF_CLASS(FilterUserTextResponse, "Varda::Util::FilterUserTextResponse", 0, VARDA_UTIL_FILTER_USER_TEXT_RESPONSE);
VARDA_TDF_CLASS(FetchConfigResponse, "Varda::Util::FetchConfigResponse", 0, VARDA_UTIL_FETCH_CONFIG_RESPONSE);
VARDA_TDF_CLASS(PingResponse, "Varda::Util::PingResponse", 0, VARDA_UTIL_PING_RESPONSE);
VARDA_TDF_CLASS(UserOptions, "Varda::Util::UserOptions", 0, VARDA_UTIL_USER_OPTIONS);
VARDA_TDF_CLASS(GetTelemetryServerRequest, "Varda::Util::GetTelemetryServerRequest", 0,
                VARDA_UTIL_GET_TELEMETRY_SERVER_REQUEST);

#define VARDA_UTIL_GET_TELEMETRY_SERVER_RESPONSE(M)                                                                \
    M(0x864CB300, TdfString, mAddress, 0, 65)                                                                      \
    M(0x86EBEE00, bool, mIsAnonymous, false, 0)                                                                    \
    M(0x929CE100, TdfString, mDisable, 0, 1025)                                                                    \
    M(0x9A9B3400, TdfString, mFilter, 0, 1025)                                                                     \
    M(0xB2F8C000, uint32_t, mLocale, 0, 0)                                                                         \
    M(0xBAFBEB00, TdfString, mNoToggleOk, 0, 1025)                                                                 \
    M(0xC2FCB400, uint32_t, mPort, 0, 0)                                                                           \
    M(0xCE4B3900, uint32_t, mSendDelay, 0, 0)                                                                      \
    M(0xCE5CF300, TdfString, mSessionId, 0, 33)                                                                    \
    M(0xCEB97900, TdfString, mKey, 0, 513)                                                                         \
    M(0xCF08F400, uint32_t, mSendPercentage, 0, 0)
#define VARDA_UTIL_GET_TICKER_SERVER_RESPONSE(M)                                                                   \
    M(0x864CB300, TdfString, mAddress, 0, 65) M(0xC2FCB400, uint32_t, mPort, 0, 0) M(0xCEB97900, TdfString, mKey, 0, 513)
#define VARDA_UTIL_PSS_CONFIG(M)                                                                                   \
    M(0x864CB300, TdfString, mAddress, 0, 65)                                                                      \
    M(0x8F3A6700, TdfBlob, mCsr, 0, 0)                                                                             \
    M(0xBE993300, StringList, mOids, 0, 0)                                                                         \
    M(0xC2AA6400, TdfString, mProjectId, 0, 65)                                                                    \
    M(0xC2FCB400, uint32_t, mPort, 0, 0)                                                                           \
    M(0xCB0CB400, TdfBitfield, mPolicy, 0, 0)                                                                      \
    M(0xD29A6400, uint32_t, mTitleId, 0, 0)

VARDA_TDF_CLASS(GetTelemetryServerResponse, "Varda::Util::GetTelemetryServerResponse", 0,
                VARDA_UTIL_GET_TELEMETRY_SERVER_RESPONSE);
VARDA_TDF_CLASS(GetTickerServerResponse, "Varda::Util::GetTickerServerResponse", 0, VARDA_UTIL_GET_TICKER_SERVER_RESPONSE);
VARDA_TDF_CLASS(PssConfig, "Varda::Util::PssConfig", 0, VARDA_UTIL_PSS_CONFIG);

#define VARDA_UTIL_POST_AUTH_RESPONSE(M)                                                                           \
    M(0xC33CC000, PssConfig, mPssConfig, 0, 0)                                                                     \
    M(0xD25B2500, GetTelemetryServerResponse, mTelemetryServer, 0, 0)                                              \
    M(0xD298EB00, GetTickerServerResponse, mTickerServer, 0, 0)                                                    \
    M(0xD72BF000, UserOptions, mUserOptions, 0, 0)
#define VARDA_UTIL_PRE_AUTH_REQUEST(M)                                                                             \
    M(0x8E487400, ClientData, mClientData, 0, 0)                                                                   \
    M(0x8E9BA600, ClientInfo, mClientInfo, 0, 0)                                                                   \
    M(0x9A38F200, FetchClientConfigRequest, mFetchClientConfig, 0, 0)
#define VARDA_UTIL_PRE_AUTH_RESPONSE(M)                                                                            \
    M(0x873CA300, TdfString, mAuthenticationSource, 0, 65)                                                         \
    M(0x8E993300, Uint16List, mComponentIds, 0, 0)                                                                 \
    M(0x8EFBA600, FetchConfigResponse, mConfig, 0, 0)                                                              \
    M(0xA6ECF400, TdfString, mInstanceName, 0, 257)                                                                \
    M(0xBA1CF000, TdfString, mPersonaNamespace, 0, 33)                                                             \
    M(0xC29B2400, TdfString, mLegalDocGameIdentifier, 0, 65)                                                       \
    M(0xC2C87400, TdfString, mPlatform, 0, 257)                                                                    \
    M(0xC6FCF300, QosConfigInfo, mQosSettings, 0, 0)                                                               \
    M(0xCB3CA300, TdfString, mRegistrationSource, 0, 65)                                                           \
    M(0xCF697200, TdfString, mServerVersion, 0, 257)

VARDA_TDF_CLASS(PostAuthResponse, "Varda::Util::PostAuthResponse", 0, VARDA_UTIL_POST_AUTH_RESPONSE);
VARDA_TDF_CLASS(PreAuthRequest, "Varda::Util::PreAuthRequest", 0, VARDA_UTIL_PRE_AUTH_REQUEST);
VARDA_TDF_CLASS(PreAuthResponse, "Varda::Util::PreAuthResponse", 0, VARDA_UTIL_PRE_AUTH_RESPONSE);

} // namespace Util
} // namespace Varda
