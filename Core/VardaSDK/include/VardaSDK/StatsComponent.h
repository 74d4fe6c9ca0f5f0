#pragma once
// StatsComponent (id 7): stat descriptions, values by category, stat groups and leaderboards
// kept per entity by the server. The client sends "getStats"; the server pushes key-scoped
// values (notification 50) and leaderboard tree nodes (51), each to its callback slot.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {
namespace Stats {

class GetStatsRequest;
class GetStatsResponse;
class KeyScopedStatValues;
class LeaderboardTreeNode;

class StatsComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 7;
    enum Command : uint16_t { CMD_GET_STATS = 2 };
    enum Notification : uint16_t {
        NOTIFY_GET_STATS_ASYNC = 50,
        NOTIFY_GET_LEADERBOARD_TREE = 51,
    };

    using KeyScopedStatValuesCallback = Functor<const KeyScopedStatValues&>;
    using LeaderboardTreeNodeCallback = Functor<const LeaderboardTreeNode&>;

    explicit StatsComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "StatsComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getNotificationName(uint16_t notification) const override;
    const char* getErrorName(uint32_t code) const override;
    void onNotification(uint16_t notification, const uint8_t* payload, size_t length) override;

    // The job id of the request (no error record; the reply is made before decoding).
    JobId getStats(const GetStatsRequest& request, RpcJob<GetStatsResponse>::Callback callback, uint32_t timeoutMs);

    void setKeyScopedStatValuesCallback(KeyScopedStatValuesCallback callback) { mStatValues = callback; }
    void setLeaderboardTreeNodeCallback(LeaderboardTreeNodeCallback callback) { mTreeNode = callback; }

private:
    KeyScopedStatValuesCallback mStatValues;
    LeaderboardTreeNodeCallback mTreeNode;
};

} // namespace Stats
} // namespace Varda
