/*
 * Sends the util component's requests and turns its command and error numbers into names. Every
 * request method passes its command number, reply type and optional request body to the private
 * path in send, which hands them to a ComponentProxy built for that one call. The returned JobId
 * names the pending job, and the answer arrives later through the callback. The name lookups use
 * two constant tables and need no connection.
 */
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"

namespace Varda {

namespace {

// Each name carries its number because the sequence has gaps: 8 is followed by 10 and 12 by 20, so
// a position in the array is not a command number.
const NumberName kCommands[] = {
    {1, "fetchClientConfig"},   {2, "ping"},
    {3, "setClientData"},       {4, "localizeStrings"},
    {5, "getTelemetryServer"},  {6, "getTickerServer"},
    {7, "preAuth"},             {8, "postAuth"},
    {10, "userSettingsLoad"},   {11, "userSettingsSave"},
    {12, "userSettingsLoadAll"}, {20, "filterForProfanity"},
    {21, "fetchQosConfig"},     {22, "setClientMetrics"},
    {23, "setConnectionState"}, {24, "getPssConfig"},
    {25, "getUserOptions"},     {26, "setUserOptions"},
};

// These numbers are the upper 16 bits of a full error code; the component id in the lower 16 bits
// is left out.
const NumberName kErrors[] = {
    {100, "UTIL_CONFIG_NOT_FOUND"},
    {145, "UTIL_PSS_NO_SERVERS_AVAILABLE"},
    {150, "UTIL_TELEMETRY_NO_SERVERS_AVAILABLE"},
    {151, "UTIL_TELEMETRY_OUT_OF_MEMORY"},
    {152, "UTIL_TELEMETRY_KEY_TOO_LONG"},
    {153, "UTIL_TELEMETRY_INVALID_MAC_ADDRESS"},
    {155, "UTIL_TICKER_NO_SERVERS_AVAILABLE"},
    {156, "UTIL_TICKER_KEY_TOO_LONG"},
    {200, "UTIL_USS_RECORD_NOT_FOUND"},
    {201, "UTIL_USS_TOO_MANY_KEYS"},
    {202, "UTIL_USS_DB_ERROR"},
    {250, "UTIL_USS_USER_NO_EXTENDED_DATA"},
};

} // namespace

const char* UtilComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* UtilComponent::getErrorName(uint32_t code) const
{
    // A code of 100 << 16 | kComponentId passes the test and is looked up as 100, giving
    // UTIL_CONFIG_NOT_FOUND. Codes of other components give an empty text, not null.
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

template <class R>
JobId UtilComponent::send(uint16_t command, const Tdf* request, typename RpcJob<R>::Callback callback,
                          uint32_t timeoutMs)
{
    // The proxy is a temporary that is gone when this statement ends, so nothing may keep a
    // pointer to it.
    return ComponentProxy(getComponentManager(), kComponentId).sendRequest<R>(command, request, callback, nullptr, timeoutMs);
}

JobId UtilComponent::ping(RpcJob<Util::PingResponse>::Callback callback, uint32_t timeoutMs)
{
    // This command has no body, which a null request expresses.
    return send<Util::PingResponse>(CMD_PING, nullptr, callback, timeoutMs);
}

JobId UtilComponent::preAuth(const Util::PreAuthRequest& request, RpcJob<Util::PreAuthResponse>::Callback callback,
                             uint32_t timeoutMs)
{
    return send<Util::PreAuthResponse>(CMD_PRE_AUTH, &request, callback, timeoutMs);
}

JobId UtilComponent::postAuth(RpcJob<Util::PostAuthResponse>::Callback callback, uint32_t timeoutMs)
{
    return send<Util::PostAuthResponse>(CMD_POST_AUTH, nullptr, callback, timeoutMs);
}

JobId UtilComponent::getTelemetryServer(const Util::GetTelemetryServerRequest& request,
                                        RpcJob<Util::GetTelemetryServerResponse>::Callback callback,
                                        uint32_t timeoutMs)
{
    return send<Util::GetTelemetryServerResponse>(CMD_GET_TELEMETRY_SERVER, &request, callback, timeoutMs);
}

JobId UtilComponent::filterForProfanity(const Util::FilterUserTextResponse& request,
                                        RpcJob<Util::FilterUserTextResponse>::Callback callback, uint32_t timeoutMs)
{
    // Request and reply share one type here, the texts going out and coming back in the same
    // structure.
    return send<Util::FilterUserTextResponse>(CMD_FILTER_FOR_PROFANITY, &request, callback, timeoutMs);
}

JobId UtilComponent::setClientMetrics(const ClientMetrics& request, RpcJob<void>::Callback callback, uint32_t timeoutMs)
{
    return send<void>(CMD_SET_CLIENT_METRICS, &request, callback, timeoutMs);
}

JobId UtilComponent::setUserOptions(const Util::UserOptions& request, RpcJob<void>::Callback callback,
                                    uint32_t timeoutMs)
{
    return send<void>(CMD_SET_USER_OPTIONS, &request, callback, timeoutMs);
}

} // namespace Varda
