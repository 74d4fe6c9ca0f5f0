#pragma once
// UtilComponent (id 9): the descriptor of the Util commands and errors, and the sending of
// the requests this client makes: ping, preAuth, postAuth, getTelemetryServer,
// filterForProfanity, setClientMetrics and setUserOptions. Notifications are ignored.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {

class ClientMetrics;

namespace Util {
class PingResponse;
class PreAuthRequest;
class PreAuthResponse;
class PostAuthResponse;
class GetTelemetryServerRequest;
class GetTelemetryServerResponse;
class FilterUserTextResponse;
class UserOptions;
} // namespace Util

class UtilComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 9;
    enum Command : uint16_t {
        CMD_FETCH_CLIENT_CONFIG = 1,
        CMD_PING = 2,
        CMD_SET_CLIENT_DATA = 3,
        CMD_LOCALIZE_STRINGS = 4,
        CMD_GET_TELEMETRY_SERVER = 5,
        CMD_GET_TICKER_SERVER = 6,
        CMD_PRE_AUTH = 7,
        CMD_POST_AUTH = 8,
        CMD_USER_SETTINGS_LOAD = 10,
        CMD_USER_SETTINGS_SAVE = 11,
        CMD_USER_SETTINGS_LOAD_ALL = 12,
        CMD_FILTER_FOR_PROFANITY = 20,
        CMD_FETCH_QOS_CONFIG = 21,
        CMD_SET_CLIENT_METRICS = 22,
        CMD_SET_CONNECTION_STATE = 23,
        CMD_GET_PSS_CONFIG = 24,
        CMD_GET_USER_OPTIONS = 25,
        CMD_SET_USER_OPTIONS = 26,
    };

    explicit UtilComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "UtilComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getErrorName(uint32_t code) const override;

    // Each returns the job id; the reply record is made in the reply group before decoding.
    JobId ping(RpcJob<Util::PingResponse>::Callback callback, uint32_t timeoutMs);
    JobId preAuth(const Util::PreAuthRequest& request, RpcJob<Util::PreAuthResponse>::Callback callback,
                  uint32_t timeoutMs);
    JobId postAuth(RpcJob<Util::PostAuthResponse>::Callback callback, uint32_t timeoutMs);
    JobId getTelemetryServer(const Util::GetTelemetryServerRequest& request,
                             RpcJob<Util::GetTelemetryServerResponse>::Callback callback, uint32_t timeoutMs);
    // The request carries one entry per text, each marked FILTER_RESULT_UNPROCESSED.
    JobId filterForProfanity(const Util::FilterUserTextResponse& request,
                             RpcJob<Util::FilterUserTextResponse>::Callback callback, uint32_t timeoutMs);
    JobId setClientMetrics(const ClientMetrics& request, RpcJob<void>::Callback callback, uint32_t timeoutMs);
    JobId setUserOptions(const Util::UserOptions& request, RpcJob<void>::Callback callback, uint32_t timeoutMs);

private:
    template <class R>
    JobId send(uint16_t command, const Tdf* request, typename RpcJob<R>::Callback callback, uint32_t timeoutMs);
};

} // namespace Varda
