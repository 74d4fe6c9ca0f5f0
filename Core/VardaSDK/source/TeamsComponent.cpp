#include "Core/VardaSDK/include/VardaSDK/TeamsComponent.h"

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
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

template <class R>
JobId Send(ComponentManager& manager, uint16_t command, const Tdf& request, typename RpcJob<R>::Callback callback,
           JobId id, uint32_t timeoutMs)
{
    auto* job = NewJob<RpcJob<R>>(TeamsComponent::kComponentId, command, callback, nullptr, &manager);
    return manager.sendRequest(TeamsComponent::kComponentId, command, &request, job, id, timeoutMs);
}

} // namespace

const char* TeamsComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* TeamsComponent::getErrorName(uint32_t code) const
{
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

JobId TeamsComponent::createTeam(const createTeamRequest& request, RpcJob<createTeamResponse>::Callback callback,
                                 JobId id, uint32_t timeoutMs)
{
    return Send<createTeamResponse>(getComponentManager(), CMD_CREATE_TEAM, request, callback, id, timeoutMs);
}

JobId TeamsComponent::getTeamsByMemberIds(const getTeamsByMemberIdsRequest& request,
                                          RpcJob<getTeamsResponse>::Callback callback, JobId id, uint32_t timeoutMs)
{
    return Send<getTeamsResponse>(getComponentManager(), CMD_GET_TEAMS_BY_MEMBER_IDS, request, callback, id,
                                  timeoutMs);
}

} // namespace Teams
} // namespace Varda
