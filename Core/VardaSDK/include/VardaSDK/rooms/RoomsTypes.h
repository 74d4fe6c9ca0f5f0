/*
 * Defines the rooms data classes from row tables, so that a member's tag, type, name, default and
 * limit stand in one place. Each table is a macro that applies the macro M to its rows, and
 * VARDA_TDF_CLASS receives the table by name to build the class. Requests are filled by the
 * client, while responses and data records come from the server; the cache records of
 * RoomsRecords.h keep copies of the view, category, room and member data.
 */
#pragma once
// The rooms component's data classes as far as this client reads or sets them: the requests
// and replies of the commands the rooms API sends, the view, category, room and member
// records, and the notification records whose members the client does not read (declared
// empty: their fields are skipped). Each table row: tag, member type, name, default, limit.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/TdfEmptyClass.h"

namespace Varda {
namespace Rooms {

// In the tables below, rows stand in ascending tag order, and a member name that occurs in several
// tables has the same tag in each. Keep both when adding a row.
#define VARDA_SELECT_VIEW_UPDATES_REQUEST(M) M(0xD7093400, uint32_t, mUpdates, 0, 0)
#define VARDA_SELECT_CATEGORY_UPDATES_REQUEST(M) M(0xDB7A6400, uint32_t, mViewId, 0, 0)
#define VARDA_SELECT_CATEGORY_UPDATES_RESPONSE(M) M(0xDB7A6400, uint32_t, mViewId, 0, 0)
#define VARDA_LEAVE_ROOM_REQUEST(M) M(0xCADA6400, uint32_t, mRoomId, 0, 0)
// The reply names the category as well as the room, which the request does not.
#define VARDA_LEAVE_ROOM_RESPONSE(M) M(0x8F4A6400, uint32_t, mCategoryId, 0, 0) M(0xCADA6400, uint32_t, mRoomId, 0, 0)
#define VARDA_TOGGLE_ROOM_NOTIFICATIONS_REQUEST(M) M(0x96E8AC00, bool, mEnabled, 0, 0)
// The key has the same limit of 33 in the room data, so a key taken from a room record fits this
// request.
#define VARDA_SELECT_PSEUDO_ROOM_UPDATES_REQUEST(M)                                                                \
    M(0x8F4A6400, uint32_t, mCategoryId, 0, 0) M(0xC3686C00, TdfString, mPseudoRoomKey, 0, 33)
#define VARDA_JOIN_ROOM_REQUEST(M) M(0x8F4A6400, uint32_t, mCategoryId, 0, 0) M(0xCADA6400, uint32_t, mRoomId, 0, 0)
#define VARDA_ROOM_VIEW_DATA(M) M(0xDB7A6400, uint32_t, mViewId, 0, 0)
// RoomCategory::isPseudoRoomCategory tests mFlags against kCategoryFlagPseudoRoom (4): bits 6 give
// 6 & 4 = 4, a pseudo-room category, while bits 3 give 0, an ordinary one.
#define VARDA_ROOM_CATEGORY_DATA(M)                                                                                \
    M(0x8F4A6400, uint32_t, mCategoryId, 0, 0)                                                                     \
    M(0x9AC86700, TdfBitfield, mFlags, 0, 0)                                                                       \
    M(0xDB7A6400, uint32_t, mViewId, 0, 0)
// mPopulation is the server's count, which a room reports while the local user is not in it.
// mHostId is 64 bits wide like the user id of a member, unlike the 32-bit room and category ids.
#define VARDA_ROOM_DATA(M)                                                                                         \
    M(0x8F4A6400, uint32_t, mCategoryId, 0, 0)                                                                     \
    M(0xA2E86D00, TdfString, mHostName, 0, 257)                                                                    \
    M(0xA2FCF400, int64_t, mHostId, 0, 0)                                                                          \
    M(0xC2FC3500, uint32_t, mPopulation, 0, 0)                                                                     \
    M(0xC3686C00, TdfString, mPseudoRoomKey, 0, 33)                                                                \
    M(0xCADA6400, uint32_t, mRoomId, 0, 0)
// Carries the room id beside the user id because members are indexed per room, by user id.
#define VARDA_ROOM_MEMBER_DATA(M) M(0x8BAA6400, int64_t, mUserId, 0, 0) M(0xCADA6400, uint32_t, mRoomId, 0, 0)

VARDA_TDF_CLASS(SelectViewUpdatesRequest, "Varda::Rooms::SelectViewUpdatesRequest", 0,
                VARDA_SELECT_VIEW_UPDATES_REQUEST);
VARDA_TDF_CLASS(SelectCategoryUpdatesRequest, "Varda::Rooms::SelectCategoryUpdatesRequest", 0,
                VARDA_SELECT_CATEGORY_UPDATES_REQUEST);
VARDA_TDF_CLASS(SelectCategoryUpdatesResponse, "Varda::Rooms::SelectCategoryUpdatesResponse", 0,
                VARDA_SELECT_CATEGORY_UPDATES_RESPONSE);
VARDA_TDF_CLASS(LeaveRoomRequest, "Varda::Rooms::LeaveRoomRequest", 0, VARDA_LEAVE_ROOM_REQUEST);
VARDA_TDF_CLASS(LeaveRoomResponse, "Varda::Rooms::LeaveRoomResponse", 0, VARDA_LEAVE_ROOM_RESPONSE);
VARDA_TDF_CLASS(ToggleRoomNotificationsRequest, "Varda::Rooms::ToggleRoomNotificationsRequest", 0,
                VARDA_TOGGLE_ROOM_NOTIFICATIONS_REQUEST);
VARDA_TDF_CLASS(SelectPseudoRoomUpdatesRequest, "Varda::Rooms::SelectPseudoRoomUpdatesRequest", 0,
                VARDA_SELECT_PSEUDO_ROOM_UPDATES_REQUEST);
VARDA_TDF_CLASS(JoinRoomRequest, "Varda::Rooms::JoinRoomRequest", 0, VARDA_JOIN_ROOM_REQUEST);
VARDA_TDF_CLASS(RoomViewData, "Varda::Rooms::RoomViewData", 0, VARDA_ROOM_VIEW_DATA);
VARDA_TDF_CLASS(RoomCategoryData, "Varda::Rooms::RoomCategoryData", 0, VARDA_ROOM_CATEGORY_DATA);
VARDA_TDF_CLASS(RoomData, "Varda::Rooms::RoomData", 0, VARDA_ROOM_DATA);
VARDA_TDF_CLASS(RoomMemberData, "Varda::Rooms::RoomMemberData", 0, VARDA_ROOM_MEMBER_DATA);

// The flag of RoomCategoryData::mFlags that marks a pseudo-room category.
constexpr uint32_t kCategoryFlagPseudoRoom = 4;

// Though it has no members, each class below is a type of its own, so callbacks and slots for
// different records cannot be exchanged by mistake.
VARDA_TDF_EMPTY_CLASS(JoinRoomResponse, "Varda::Rooms::JoinRoomResponse");
// Not a notification: a Room holds a pointer to one as its mAttributes.
VARDA_TDF_EMPTY_CLASS(RoomAttributes, "Varda::Rooms::RoomAttributes");
VARDA_TDF_EMPTY_CLASS(RoomViewRemoved, "Varda::Rooms::RoomViewRemoved");
VARDA_TDF_EMPTY_CLASS(RoomCategoryRemoved, "Varda::Rooms::RoomCategoryRemoved");
VARDA_TDF_EMPTY_CLASS(RoomRemoved, "Varda::Rooms::RoomRemoved");
VARDA_TDF_EMPTY_CLASS(RoomsPopulationUpdate, "Varda::Rooms::RoomsPopulationUpdate");
VARDA_TDF_EMPTY_CLASS(RoomMemberRemoved, "Varda::Rooms::RoomMemberRemoved");
VARDA_TDF_EMPTY_CLASS(RoomKick, "Varda::Rooms::RoomKick");
VARDA_TDF_EMPTY_CLASS(RoomHostTransfered, "Varda::Rooms::RoomHostTransfered");
VARDA_TDF_EMPTY_CLASS(RoomAttributesSet, "Varda::Rooms::RoomAttributesSet");

} // namespace Rooms
} // namespace Varda
