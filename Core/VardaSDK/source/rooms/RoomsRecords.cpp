/*
 * Implements the cached records of the rooms API. Each copies the server's data into its own
 * mData, so it does not depend on the decoded message staying alive.
 */
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsRecords.h"

#include "Core/VardaSDK/include/VardaSDK/User.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsAPI.h"

namespace Varda {
namespace Rooms {

RoomView::RoomView(const RoomViewData& data, MemoryGroupId group) : mData(group) { CopyTdf(mData, data); }

RoomCategory::RoomCategory(RoomView* view, const RoomCategoryData& data, MemoryGroupId group)
    : mView(view), mData(group)
{
    CopyTdf(mData, data);
}

Room::Room(RoomCategory* category, RoomsAPI* api, const RoomData& data, uint32_t maxMembers, MemoryGroupId group)
    : mCategory(category), mApi(api), mData(group), mAttributes(NewTdf<RoomAttributes>(kMemoryGroupReply))
{
    CopyTdf(mData, data);
    mMembers.reserve(maxMembers);
}

// The constructor made mAttributes with NewTdf, and the room owns it.
Room::~Room() { DestroyTdf(mAttributes); }

VardaObjectId Room::getObjectId() const { return VardaObjectId{int64_t(mData.mRoomId), RoomsAPI::kRoomType}; }

uint32_t Room::getMemberCount() const
{
    // Members are counted only while mJoinedCount is not 0. Otherwise the server's figure is used,
    // which may be 12 while the member list is empty.
    return mJoinedCount != 0 ? uint32_t(mMembers.list().size()) : mData.mPopulation;
}

void Room::setHostMember(RoomMember* member)
{
    mHostMember = member;
    // Null clears only the pointer; the host id and name keep their last values.
    if (member && member->mUser) {
        mData.mHostId = member->mUser->getId();
        mData.mHostName.set(member->mUser->getPersonaName());
    }
}

RoomMember::RoomMember(Room* room, const RoomMemberData& data, MemoryGroupId group) : mRoom(room), mData(group)
{
    CopyTdf(mData, data);
}

} // namespace Rooms
} // namespace Varda
