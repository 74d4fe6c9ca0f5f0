#pragma once
// TelemetryAPI (hub slot 10, memory group 14): runs the network library's telemetry module
// while user 0 is signed in. On AUTHENTICATED it takes the telemetry set-up that postAuth
// brought (or asks the server for it with getTelemetryServer), configures the module and
// lifts its halt; leaving AUTHENTICATED halts and disconnects it, and signing in again
// connects the same module. A failed set-up frees the module: telemetry then stays off for
// the API's life. The game adds events to the module and pumps it. The set-up's
// authentication text goes only to the module, never to a log line.

#include "Core/VardaSDK/include/VardaSDK/ApiSupport.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"

#include <cstddef>

struct KeldTelemetry;

namespace Varda {

class UserManager;
class UtilComponent;
namespace Util {
class GetTelemetryServerResponse;
}

class TelemetryAPI final : public VardaApi, public GroupAllocated<14>
{
public:
    static constexpr uint32_t kSlot = 10;
    static constexpr MemoryGroupId kMemoryGroup = 14;
    static constexpr uint32_t kDefaultBufferSize = 1024;

    struct Settings
    {
        uint32_t maxEvents = 64;
        uint32_t value = 0;          // handed to the module, which keeps it
        bool extendedBuffer = true;  // a buffer for three-tag events
        uint32_t bufferSize = 0;     // 0: 1024 bytes
    };

    // Nothing when slot 10 is taken; group 14 gets allocator when it has none.
    static void createAPI(VardaHub& hub, const Settings& settings, IVardaAllocator* allocator);
    static TelemetryAPI* getAPI(const VardaHub& hub);

    TelemetryAPI(VardaHub& hub, const Settings& settings);
    ~TelemetryAPI() override;

    // None before creation succeeded and after a failed set-up.
    KeldTelemetry* getTelemetryModule() const { return mModule; }
    const Settings& getSettings() const { return mSettings; }


protected:
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

private:
    void connect();
    void onTelemetryServer(const Util::GetTelemetryServerResponse* setup, uint32_t error, JobId);
    // False (and the module freed) when the set-up cannot be used.
    bool configure(const Util::GetTelemetryServerResponse* setup, uint32_t error);
    void fail(const char* why);

    Settings mSettings;
    KeldTelemetry* mModule = nullptr;
    UserManager* mUsers;
    UtilComponent* mUtil;
};

} // namespace Varda
