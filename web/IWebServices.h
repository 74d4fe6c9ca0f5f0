#pragma once
// What the front end needs of the web services: the bootstrap reply's message id, the
// telemetry events and the web API requests. Published in the neighbour table once the web layer exists.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The web service's bootstrap reply (success, reply record).
inline constexpr uint32_t kMsgLauncherInfo = 0x9702489;
inline constexpr uint32_t kBugReportControllerFactoryId = 0x88FAB8F;

class ITelemetry
{
public:
    virtual void LogEvent(const char* name) = 0;
    // Nothing when data is null.
    virtual void LogEventWithData(const char* name, const char* data) = 0;

protected:
    ~ITelemetry() = default;
};

class IWebServices
{
public:
    // Null while there is no telemetry sender.
    virtual ITelemetry* GetTelemetry() = 0;

    // A web API request: the method ("api.account.getAccount") and its fields as text, in
    // order. False when it could not be queued.
    using ApiFields = std::vector<std::pair<std::string, std::string>>;
    virtual bool SendApiRequest(const char* method, const ApiFields& fields) = 0;

protected:
    ~IWebServices() = default;
};
