#pragma once
// The Teams component's data classes (namespace Varda::Teams). Members the client neither
// reads nor sets keep their tags, types and defaults so that records travel as the server
// expects. Each table row: tag, member type, name, default, size limit (strings count
// their NUL).

#include "Core/VardaSDK/include/VardaSDK/TdfDeclare.h"
#include "Core/VardaSDK/include/VardaSDK/TdfInitialValue.h"

namespace Varda {
namespace Teams {

#define VARDA_TEAMS_METADATA_TYPE(M)                                                                               \
    M(TEAMS_METADATATYPE_INVALID, 0) M(TEAMS_METADATATYPE_IGNORED, 1) M(TEAMS_METADATATYPE_GAME_TEAM_DEFINED, 2)
#define VARDA_TEAMS_SORT_TYPE(M) M(TEAMS_SORT_LASTUPDATED, 0)
VARDA_TDF_ENUM(TeamsMetadataType, VARDA_TEAMS_METADATA_TYPE);
VARDA_TDF_ENUM(TeamsSortType, VARDA_TEAMS_SORT_TYPE);

using MemberIdList = TdfPrimitiveVector<int64_t>;

#define VARDA_TEAMS_TEAM(M)                                                                                        \
    M(0xA64BB400, TdfString, mCarriedText, 0, 81)                                                                  \
    M(0xB7486400, TdfString, mText, 0, 81)                                                                         \
    M(0xB7487400, TeamsMetadataType, mMetadataType, 0, 0)                                                          \
    M(0xB75C2400, int64_t, mCarriedA, 0, 0)                                                                        \
    M(0xC2993300, MemberIdList, mMemberIds, 0, 0)                                                                  \
    M(0xD2990000, uint64_t, mId, 0, 0)                                                                             \
    M(0xD35C2400, int64_t, mCarriedB, 0, 0)
VARDA_TDF_CLASS(Team, "Varda::Teams::Team", 0, VARDA_TEAMS_TEAM);

#define VARDA_TEAMS_CREATE_TEAM_REQUEST(M)                                                                         \
    M(0xB7486400, TdfString, mText, 0, 81)                                                                         \
    M(0xB7487400, TeamsMetadataType, mMetadataType, (TdfInitialValue<TEAMS_METADATATYPE_IGNORED, 0>{}), 0)         \
    M(0xC2993300, MemberIdList, mMemberIds, 0, 0)                                                                  \
    M(0xD7093400, bool, mCarriedFlag, false, 0)
#define VARDA_TEAMS_CREATE_TEAM_RESPONSE(M) M(0x8F2D2400, bool, mCarriedFlag, false, 0) M(0xD2586D00, Team, mTeam, 0, 0)
#define VARDA_TEAMS_GET_TEAMS_BY_MEMBER_IDS_REQUEST(M)                                                             \
    M(0xB29B7400, uint32_t, mCount, 10, 0)                                                                         \
    M(0xC2993300, MemberIdList, mMemberIds, 0, 0)                                                                  \
    M(0xCEFCB400, TeamsSortType, mSortType, 0, 0)                                                                  \
    M(0xE218F400, bool, mCarriedFlag, false, 0)

using TeamList = TdfStructVector<Team>;
#define VARDA_TEAMS_GET_TEAMS_RESPONSE(M) M(0xB34B7300, TeamList, mTeams, 0, 0)

VARDA_TDF_CLASS(createTeamRequest, "Varda::Teams::createTeamRequest", 0, VARDA_TEAMS_CREATE_TEAM_REQUEST);
VARDA_TDF_CLASS(createTeamResponse, "Varda::Teams::createTeamResponse", 0, VARDA_TEAMS_CREATE_TEAM_RESPONSE);
VARDA_TDF_CLASS(getTeamsByMemberIdsRequest, "Varda::Teams::getTeamsByMemberIdsRequest", 0,
                VARDA_TEAMS_GET_TEAMS_BY_MEMBER_IDS_REQUEST);
VARDA_TDF_CLASS(getTeamsResponse, "Varda::Teams::getTeamsResponse", 0, VARDA_TEAMS_GET_TEAMS_RESPONSE);

} // namespace Teams
} // namespace Varda
