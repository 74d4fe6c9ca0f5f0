#pragma once
// CensusDataComponent (id 10): periodic population figures of the service ("NotifyServerCensusData",
// delivered to the callback) and the users-per-region counts ("getRegionCounts").

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {
namespace CensusData {

class NotifyServerCensusData;
class RegionCounts;

class CensusDataComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 10;
    enum Command : uint16_t { CMD_GET_REGION_COUNTS = 3 };
    enum Notification : uint16_t { NOTIFY_SERVER_CENSUS_DATA = 1 };

    using CensusCallback = Functor<const NotifyServerCensusData&>;

    explicit CensusDataComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "CensusDataComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getNotificationName(uint16_t notification) const override;
    const char* getErrorName(uint32_t code) const override;
    void onNotification(uint16_t notification, const uint8_t* payload, size_t length) override;

    // The request has an empty payload.
    JobId getRegionCounts(RpcJob<RegionCounts>::Callback callback, uint32_t timeoutMs);
    void setCensusCallback(CensusCallback callback) { mCensus = callback; }
    bool hasCensusCallback() const { return !mCensus.isEmpty(); }

private:
    CensusCallback mCensus;
};

} // namespace CensusData
} // namespace Varda
