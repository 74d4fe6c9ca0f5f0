#include "Core/VardaSDK/include/VardaSDK/StatsComponent.h"

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"
#include "Core/VardaSDK/include/VardaSDK/NotificationDelivery.h"
#include "Core/VardaSDK/include/VardaSDK/StatsTypes.h"

namespace Varda {
namespace Stats {

namespace {

const NumberName kCommands[] = {
    {1, "getStatDescs"},
    {2, "getStats"},
    {3, "getStatGroupList"},
    {4, "getStatGroup"},
    {5, "getStatsByGroup"},
    {6, "getDateRange"},
    {7, "getEntityCount"},
    {10, "getLeaderboardGroup"},
    {11, "getLeaderboardFolderGroup"},
    {12, "getLeaderboard"},
    {13, "getCenteredLeaderboard"},
    {14, "getFilteredLeaderboard"},
    {15, "getKeyScopesMap"},
    {16, "getStatsByGroupAsync"},
    {17, "getLeaderboardTreeAsync"},
    {18, "getLeaderboardEntityCount"},
    {19, "getStatCategoryList"},
};

const NumberName kNotifications[] = {
    {50, "GetStatsAsyncNotification"},
    {51, "GetLeaderboardTreeNotification"},
};

const NumberName kErrors[] = {
    {1, "STATS_ERR_CONFIG_NOTAVAILABLE"},
    {2, "STATS_ERR_INVALID_LEADERBOARD_ID"},
    {3, "STATS_ERR_INVALID_FOLDER_ID"},
    {4, "STATS_ERR_UNKNOWN_CATEGORY"},
    {5, "STATS_ERR_STAT_NOT_FOUND"},
    {6, "STATS_ERR_BAD_PERIOD_TYPE"},
    {7, "STATS_ERR_NO_DB_CONNECTION"},
    {8, "STATS_ERR_DB_DATA_NOT_AVAILABLE"},
    {9, "STATS_ERR_UNKNOWN_STAT_GROUP"},
    {10, "STATS_ERR_DB_TRANSACTION_ERROR"},
    {11, "STATS_ERR_INVALID_UPDATE_TYPE"},
    {13, "STATS_ERR_DB_QUERY_FAILED"},
    {14, "STATS_ERR_RANK_OUT_OF_RANGE"},
    {15, "STATS_ERR_BAD_PERIOD_OFFSET"},
    {16, "STATS_ERR_BAD_SCOPE_INFO"},
    {17, "STATS_ERR_INVALID_FOLDER_NAME"},
    {18, "STATS_ERR_OPERATION_IN_PROGRESS"},
    {20, "STATS_ERR_INAVLID_OPERATION"},
    {21, "STATS_ERR_ASSOCIATION_LIST_NAME_NOT_FOUND"},
    {22, "STATS_ERR_BAD_PERIOD_COUNTER"},
};

} // namespace

const char* StatsComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* StatsComponent::getNotificationName(uint16_t notification) const
{
    return FindName(kNotifications, notification);
}

const char* StatsComponent::getErrorName(uint32_t code) const
{
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

void StatsComponent::onNotification(uint16_t notification, const uint8_t* payload, size_t length)
{
    if (notification == NOTIFY_GET_STATS_ASYNC)
        DeliverNotification(payload, length, mStatValues);
    else if (notification == NOTIFY_GET_LEADERBOARD_TREE)
        DeliverNotification(payload, length, mTreeNode);
}

JobId StatsComponent::getStats(const GetStatsRequest& request, RpcJob<GetStatsResponse>::Callback callback,
                               uint32_t timeoutMs)
{
    ComponentManager& manager = getComponentManager();
    auto* job = NewJob<RpcJob<GetStatsResponse>>(kComponentId, CMD_GET_STATS, callback, nullptr, &manager);
    return manager.sendRequest(kComponentId, CMD_GET_STATS, &request, job, 0, timeoutMs);
}

} // namespace Stats
} // namespace Varda
