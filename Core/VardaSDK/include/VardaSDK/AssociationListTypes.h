#pragma once
// The association lists' data classes (namespace Varda::Association): who is in a list, how
// a list is named and described, the requests and replies of getLists, addUsersToList and
// removeUsersFromList, and the membership notification. Each table row: tag, member type,
// name, default, size limit (strings count their NUL). Unnamed server members are carried.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/TdfInitialValue.h"

namespace Varda {
namespace Association {

// A fresh update holds ADD; a decoded update without the member reads 0, neither value.
#define VARDA_ASSOCIATION_LIST_UPDATE_TYPE(M) M(LISTUPDATETYPE_ADD, 1) M(LISTUPDATETYPE_REMOVE, 2)
VARDA_TDF_ENUM(ListUpdateType, VARDA_ASSOCIATION_LIST_UPDATE_TYPE);

#define VARDA_ASSOCIATION_LIST_MEMBER_ID(M)                                                                        \
    M(0x8aca6400, int64_t, mUserId, 0, 0)                                                                          \
    M(0xc2e86d00, TdfString, mPersonaName, 0, 257)                                                                 \
    M(0xe3296600, uint64_t, mExternalId, 0, 0)                                                                     \
    M(0xe34e7000, ExternalRefType, mExternalRefType, 0, 0)
VARDA_TDF_CLASS(ListMemberId, "Varda::Association::ListMemberId", 0, VARDA_ASSOCIATION_LIST_MEMBER_ID);

#define VARDA_ASSOCIATION_LIST_MEMBER_INFO(M)                                                                      \
    M(0xb2da6400, ListMemberId, mListMemberId, 0, 0) M(0xd29b6500, int64_t, mCarried, 0, 0)
VARDA_TDF_CLASS(ListMemberInfo, "Varda::Association::ListMemberInfo", 0, VARDA_ASSOCIATION_LIST_MEMBER_INFO);

#define VARDA_ASSOCIATION_LIST_IDENTIFICATION(M)                                                                   \
    M(0xb2eb4000, TdfString, mListName, 0, 33) M(0xd39c2500, uint32_t, mListType, 0, 0)
VARDA_TDF_CLASS(ListIdentification, "Varda::Association::ListIdentification", 0,
                VARDA_ASSOCIATION_LIST_IDENTIFICATION);

#define VARDA_ASSOCIATION_LIST_INFO(M)                                                                             \
    M(0x8afa6400, VardaObjectId, mListObjectId, 0, 0)                                                              \
    M(0x9ac9f300, TdfBitfield, mFlags, 0, 0)                                                                       \
    M(0xb2990000, ListIdentification, mListIdentification, 0, 0)                                                   \
    M(0xb2dcc000, uint32_t, mCarriedA, 0, 0)                                                                       \
    M(0xc32a6400, uint32_t, mCarriedB, 0, 0)
VARDA_TDF_CLASS(ListInfo, "Varda::Association::ListInfo", 0, VARDA_ASSOCIATION_LIST_INFO);

#define VARDA_ASSOCIATION_LIST_MEMBER_INFO_UPDATE(M)                                                               \
    M(0xb2da6400, ListMemberInfo, mListMemberInfo, 0, 0)                                                           \
    M(0xb35c3400, ListUpdateType, mUpdateType, (TdfInitialValue<LISTUPDATETYPE_ADD, 0>{}), 0)
VARDA_TDF_CLASS(ListMemberInfoUpdate, "Varda::Association::ListMemberInfoUpdate", 0,
                VARDA_ASSOCIATION_LIST_MEMBER_INFO_UPDATE);

using ListMemberInfoVector = TdfStructVector<ListMemberInfo>;
using ListMemberIdVector = TdfStructVector<ListMemberId>;
using ListInfoVector = TdfStructVector<ListInfo>;
using ListMemberInfoUpdateVector = TdfStructVector<ListMemberInfoUpdate>;

#define VARDA_ASSOCIATION_LIST_MEMBERS(M)                                                                          \
    M(0xa6e9af00, ListInfo, mInfo, 0, 0)                                                                           \
    M(0xb65b6c00, ListMemberInfoVector, mListMemberInfoVector, 0, 0)                                               \
    M(0xbe6ca300, uint32_t, mCarriedA, 0, 0)                                                                       \
    M(0xd2f8f400, uint32_t, mCarriedB, 0, 0)
VARDA_TDF_CLASS(ListMembers, "Varda::Association::ListMembers", 0, VARDA_ASSOCIATION_LIST_MEMBERS);

using ListMembersVector = TdfStructVector<ListMembers>;
#define VARDA_ASSOCIATION_LISTS(M) M(0xb2d87000, ListMembersVector, mListMembersVector, 0, 0)
VARDA_TDF_CLASS(Lists, "Varda::Association::Lists", 0, VARDA_ASSOCIATION_LISTS);

#define VARDA_ASSOCIATION_UPDATE_LIST_MEMBERS_REQUEST(M)                                                           \
    M(0x8a992c00, ListMemberIdVector, mListMemberIdVector, 0, 0)                                                   \
    M(0xb2990000, ListIdentification, mListIdentification, 0, 0)                                                   \
    M(0xb75d2100, bool, mCarriedFlag, false, 0)
VARDA_TDF_CLASS(UpdateListMembersRequest, "Varda::Association::UpdateListMembersRequest", 0,
                VARDA_ASSOCIATION_UPDATE_LIST_MEMBERS_REQUEST);

#define VARDA_ASSOCIATION_UPDATE_LIST_MEMBERS_RESPONSE(M)                                                          \
    M(0xb2da6400, ListMemberInfoVector, mListMemberInfoVector, 0, 0)                                               \
    M(0xca5b4000, ListMemberIdVector, mRemovedListMemberIdVector, 0, 0)
VARDA_TDF_CLASS(UpdateListMembersResponse, "Varda::Association::UpdateListMembersResponse", 0,
                VARDA_ASSOCIATION_UPDATE_LIST_MEMBERS_RESPONSE);

#define VARDA_ASSOCIATION_GET_LISTS_REQUEST(M)                                                                     \
    M(0x86ccf400, ListInfoVector, mListInfoVector, 0, 0)                                                           \
    M(0xb78ca300, uint32_t, mCarriedA, 0xFFFFFFFFu, 0)                                                             \
    M(0xbe6ca300, uint32_t, mCarriedB, 0, 0)
VARDA_TDF_CLASS(GetListsRequest, "Varda::Association::GetListsRequest", 0, VARDA_ASSOCIATION_GET_LISTS_REQUEST);

#define VARDA_ASSOCIATION_UPDATE_LIST_WITH_MEMBERS_REQUEST(M)                                                      \
    M(0x8a992c00, ListMemberInfoUpdateVector, mListMemberInfoVector, 0, 0)                                         \
    M(0xb2990000, ListIdentification, mListIdentification, 0, 0)
VARDA_TDF_CLASS(UpdateListWithMembersRequest, "Varda::Association::UpdateListWithMembersRequest", 0,
                VARDA_ASSOCIATION_UPDATE_LIST_WITH_MEMBERS_REQUEST);

} // namespace Association
} // namespace Varda
