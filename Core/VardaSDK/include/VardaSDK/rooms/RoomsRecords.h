#pragma once
// The records of the rooms cache: views, the categories of the selected view, their rooms
// and the members of joined rooms. Each is taken from its pool of the rooms API and keeps a
// copy of the server's data record.

#include "Core/VardaSDK/include/VardaSDK/VardaObjectId.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsIdIndex.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsTypes.h"

namespace Varda {

class User;

namespace Rooms {

class RoomsAPI;
class RoomCategory;
class Room;
class RoomMember;

class RoomView
{
public:
    RoomView(const RoomViewData& data, MemoryGroupId group);
    uint32_t getId() const { return mData.mViewId; }

    RoomsIdIndex<uint32_t, RoomCategory> mCategories;
    RoomViewData mData;
    uint32_t mJoinedCount = 0;
};

class RoomCategory
{
public:
    RoomCategory(RoomView* view, const RoomCategoryData& data, MemoryGroupId group);
    uint32_t getId() const { return mData.mCategoryId; }
    bool isPseudoRoomCategory() const { return (mData.mFlags.getBits() & kCategoryFlagPseudoRoom) != 0; }

    RoomView* mView;
    RoomsIdIndex<uint32_t, Room> mRooms;
    RoomCategoryData mData;
    uint32_t mJoinedCount = 0;
};

class Room
{
public:
    Room(RoomCategory* category, RoomsAPI* api, const RoomData& data, uint32_t maxMembers, MemoryGroupId group);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    uint32_t getId() const { return mData.mRoomId; }
    // {type {21, 1}, id = the room id}.
    VardaObjectId getObjectId() const;
    // The members held while the local user is in the room, else the population reported.
    uint32_t getMemberCount() const;
    // The host member becomes member; a member with a user also names the host in the data.
    void setHostMember(RoomMember* member);

    RoomCategory* mCategory;
    RoomsAPI* mApi;
    RoomMember* mHostMember = nullptr;
    RoomData mData;
    RoomAttributes* mAttributes;
    RoomsIdIndex<int64_t, RoomMember> mMembers;
    uint32_t mJoinedCount = 0;
};

class RoomMember
{
public:
    RoomMember(Room* room, const RoomMemberData& data, MemoryGroupId group);
    int64_t getUserId() const { return mData.mUserId; }

    Room* mRoom;
    User* mUser = nullptr;
    RoomMemberData mData;
};

} // namespace Rooms
} // namespace Varda
