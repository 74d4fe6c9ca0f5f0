#pragma once
// The UserSessions component's data classes: the five notifications (user added, removed,
// updated, extended data changed, session disconnected) and the requests this client sends
// besides the network information. Each table row: tag, member type, name, default, limit.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"

namespace Varda {

#define VARDA_NOTIFY_USER_ADDED(M)                                                                                 \
    M(0x921D2100, UserSessionExtendedData, mExtendedData, 0, 0)                                                    \
    M(0xD7397200, UserIdentification, mUserInfo, 0, 0)
#define VARDA_NOTIFY_USER_REMOVED(M) M(0x8B5A6400, int64_t, mUserId, 0, 0)
#define VARDA_USER_SESSION_EXTENDED_DATA_UPDATE(M)                                                                 \
    M(0x921D2100, UserSessionExtendedData, mExtendedData, 0, 0)                                                    \
    M(0xD73A6400, int64_t, mUserId, 0, 0)
#define VARDA_USER_SESSION_DISCONNECT_REASON(M) M(0xCE4C8000, DisconnectReason, mReason, 0, 0)
#define VARDA_USER_STATUS(M) M(0x9AC9F300, TdfBitfield, mStatusFlags, 0, 0) M(0xA6400000, int64_t, mBlazeId, 0, 0)
#define VARDA_UPDATE_USER_SESSION_CLIENT_DATA_REQUEST(M) M(0x8F687200, VariableTdfBase, mClientData, 0, 0)
#define VARDA_UPDATE_HARDWARE_FLAGS_REQUEST(M) M(0xA379A700, TdfBitfield, mHardwareFlags, 0, 0)
#define VARDA_SET_USER_INFO_ATTRIBUTE_REQUEST(M)                                                                   \
    M(0x874D3600, uint64_t, mAttributeValue, 0, 0)                                                                 \
    M(0xB61CEB00, uint64_t, mMask, 0, 0)                                                                           \
    M(0xD6CCF400, ObjectIdList, mObjectIds, 0, 0)

VARDA_TDF_CLASS(NotifyUserAdded, "Varda::NotifyUserAdded", 0, VARDA_NOTIFY_USER_ADDED);
VARDA_TDF_CLASS(NotifyUserRemoved, "Varda::NotifyUserRemoved", 0, VARDA_NOTIFY_USER_REMOVED);
VARDA_TDF_CLASS(UserSessionExtendedDataUpdate, "Varda::UserSessionExtendedDataUpdate", 0,
                VARDA_USER_SESSION_EXTENDED_DATA_UPDATE);
VARDA_TDF_CLASS(UserSessionDisconnectReason, "Varda::UserSessionDisconnectReason", 0,
                VARDA_USER_SESSION_DISCONNECT_REASON);
VARDA_TDF_CLASS(UserStatus, "Varda::UserStatus", 0, VARDA_USER_STATUS);
VARDA_TDF_CLASS(UpdateUserSessionClientDataRequest, "Varda::UpdateUserSessionClientDataRequest", 0,
                VARDA_UPDATE_USER_SESSION_CLIENT_DATA_REQUEST);
VARDA_TDF_CLASS(UpdateHardwareFlagsRequest, "Varda::UpdateHardwareFlagsRequest", 0, VARDA_UPDATE_HARDWARE_FLAGS_REQUEST);
VARDA_TDF_CLASS(SetUserInfoAttributeRequest, "Varda::SetUserInfoAttributeRequest", 0,
                VARDA_SET_USER_INFO_ATTRIBUTE_REQUEST);

} // namespace Varda
