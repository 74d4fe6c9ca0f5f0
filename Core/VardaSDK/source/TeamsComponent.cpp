#include "Core/VardaSDK/include/VardaSDK/TeamsComponent.h"

#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"
#include "Core/VardaSDK/include/VardaSDK/TeamsTypes.h"

namespace Varda {
namespace Teams {

namespace {

const NumberName kCommands[] = {
    {1, "createTeam"},
    {2, "updateTeam"},
    {3, "getTeamsByMemberIds"},
    {4, "getTeamsById"},
};

const NumberName kErrors[] = {
    {1, "TEAMS_ERR_UNKNOWN"},
    {2, "TEAMS_ERR_CREATE_FAILED"},
    {3, "TEAMS_ERR_NO_MEMBER_IDS_REQUESTED"},
    {4, "TEAMS_ERR_UPDATE_FAILED"},
    {5, "TEAMS_ERR_NO_TEAMS_FOUND"},
    {6, "TEAMS_ERR_MULTIPLE_TEAMS_FOUND"},
    {7, "TEAMS_ERR_NO_TEAM_IDS_REQUESTED"},
    {8, "TEAMS_ERR_GET_TEAMS_FAILED"},
};

} // namespace

const char* TeamsComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* TeamsComponent::getErrorName(uint32_t code) const
{
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

JobId TeamsComponent::createTeam(const createTeamRequest& request, RpcJob<createTeamResponse>::Callback callback,
                                 JobId id, uint32_t timeoutMs)
{
    ComponentProxy proxy(getComponentManager(), kComponentId);
    return proxy.sendRequest<createTeamResponse>(CMD_CREATE_TEAM, &request, callback, nullptr, timeoutMs, id);
}

JobId TeamsComponent::getTeamsByMemberIds(const getTeamsByMemberIdsRequest& request,
                                          RpcJob<getTeamsResponse>::Callback callback, JobId id, uint32_t timeoutMs)
{
    ComponentProxy proxy(getComponentManager(), kComponentId);
    return proxy.sendRequest<getTeamsResponse>(CMD_GET_TEAMS_BY_MEMBER_IDS, &request, callback, nullptr, timeoutMs, id);
}

} // namespace Teams
} // namespace Varda
