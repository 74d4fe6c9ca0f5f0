#pragma once
// TeamsComponent (id 0x816): persistent teams of players on the server. The client creates
// teams and looks up the teams of a set of players; the component has no notifications.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {
namespace Teams {
class createTeamRequest;
class createTeamResponse;
class getTeamsByMemberIdsRequest;
class getTeamsResponse;

class TeamsComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 0x816;
    enum Command : uint16_t {
        CMD_CREATE_TEAM = 1,
        CMD_UPDATE_TEAM = 2,
        CMD_GET_TEAMS_BY_MEMBER_IDS = 3,
        CMD_GET_TEAMS_BY_ID = 4,
    };

    explicit TeamsComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "TeamsComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getErrorName(uint32_t code) const override;

    // Each returns the job id; the reply record is made before decoding.
    JobId createTeam(const createTeamRequest& request, RpcJob<createTeamResponse>::Callback callback, JobId id,
                     uint32_t timeoutMs);
    JobId getTeamsByMemberIds(const getTeamsByMemberIdsRequest& request, RpcJob<getTeamsResponse>::Callback callback,
                              JobId id, uint32_t timeoutMs);
};

} // namespace Teams
} // namespace Varda
