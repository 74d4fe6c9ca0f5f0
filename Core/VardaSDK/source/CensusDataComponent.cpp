#include "Core/VardaSDK/include/VardaSDK/CensusDataComponent.h"

#include "Core/VardaSDK/include/VardaSDK/CensusDataTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"
#include "Core/VardaSDK/include/VardaSDK/NotificationDelivery.h"

namespace Varda {
namespace CensusData {

namespace {

const NumberName kCommands[] = {
    {1, "subscribeToCensusData"},
    {2, "unsubscribeFromCensusData"},
    {3, "getRegionCounts"},
};

const NumberName kNotifications[] = {{1, "NotifyServerCensusData"}};

const NumberName kErrors[] = {
    {1, "CENSUSDATA_ERR_PLAYER_ALREADY_SUBSCRIBED"},
    {2, "CENSUSDATA_ERR_PLAYER_NOT_SUBSCRIBED"},
};

} // namespace

const char* CensusDataComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* CensusDataComponent::getNotificationName(uint16_t notification) const
{
    return FindName(kNotifications, notification);
}

const char* CensusDataComponent::getErrorName(uint32_t code) const
{
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

void CensusDataComponent::onNotification(uint16_t notification, const uint8_t* payload, size_t length)
{
    if (notification == NOTIFY_SERVER_CENSUS_DATA)
        DeliverNotification(payload, length, mCensus);
}

JobId CensusDataComponent::getRegionCounts(RpcJob<RegionCounts>::Callback callback, uint32_t timeoutMs)
{
    ComponentManager& manager = getComponentManager();
    auto* job = NewJob<RpcJob<RegionCounts>>(kComponentId, CMD_GET_REGION_COUNTS, callback, nullptr, &manager);
    return manager.sendRequest(kComponentId, CMD_GET_REGION_COUNTS, nullptr, job, 0, timeoutMs);
}

} // namespace CensusData
} // namespace Varda
