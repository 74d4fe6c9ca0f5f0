/*
 * Translates between the rooms API and the numbered commands and notifications of the rooms
 * component. Each request method wraps a callback in a job and passes it with the request through
 * send to the component manager; the job type decides what the callback receives besides the
 * result. Arriving notifications are switched on their number and delivered to the matching member
 * of mCallbacks, which RoomsAPI fills and clears. The name tables serve the lookup methods and
 * play no part in sending or delivery.
 */
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsComponent.h"

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/NameTable.h"
#include "Core/VardaSDK/include/VardaSDK/NotificationDelivery.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsTypes.h"

namespace Varda {
namespace Rooms {

namespace {

// A row here gives a command a name but does not make it sendable; that takes a request method
// with a CMD_ constant, such as joinRoom.
const NumberName kCommands[] = {
    {10, "selectViewUpdates"},
    {11, "selectCategoryUpdates"},
    {20, "joinRoom"},
    {21, "leaveRoom"},
    {31, "kickUser"},
    {40, "transferRoomHost"},
    {100, "createRoomCategory"},
    {101, "removeRoomCategory"},
    {102, "createRoom"},
    {103, "removeRoom"},
    {104, "clearBannedUsers"},
    {105, "unbanUser"},
    {109, "getViews"},
    {110, "createScheduledCategory"},
    {111, "deleteScheduledCategory"},
    {112, "getScheduledCategories"},
    {120, "lookupRoomData"},
    {122, "listBannedUsers"},
    {130, "setRoomAttributes"},
    {140, "checkEntryCriteria"},
    {150, "toggleJoinedRoomNotifications"},
    {160, "selectPseudoRoomUpdates"},
};

// The numbers have to agree with the cases in onNotification, which does not read this table. A
// new notification needs a row here, a case there, a callback member and a term in
// countSetCallbacks.
const NumberName kNotifications[] = {
    {10, "RoomViewUpdatedNotification"},
    {11, "RoomViewAddedNotification"},
    {12, "RoomViewRemovedNotification"},
    {20, "RoomCategoryUpdatedNotification"},
    {21, "RoomCategoryAddedNotification"},
    {22, "RoomCategoryRemovedNotification"},
    {30, "RoomUpdatedNotification"},
    {31, "RoomAddedNotification"},
    {32, "RoomRemovedNotification"},
    {40, "RoomPopulationUpdated"},
    {50, "RoomMemberJoined"},
    {51, "RoomMemberLeft"},
    {52, "RoomMemberUpdated"},
    {60, "RoomKick"},
    {70, "RoomHostTransfer"},
    {80, "RoomAttributesSet"},
};

// Keyed by the upper 16 bits of an error code, not by the whole code.
const NumberName kErrors[] = {
    {1, "ROOMS_ERR_GENERIC"},
    {28, "ROOMS_ERR_JOIN_BANNED"},
};

// Returns a number and not a bool, so that countSetCallbacks can simply add the results.
template <class T>
uint32_t IsSet(const Functor<const T&>& slot)
{
    return slot.isEmpty() ? 0 : 1;
}

} // namespace

const char* RoomsComponent::getCommandName(uint16_t command) const { return FindName(kCommands, command); }

const char* RoomsComponent::getNotificationName(uint16_t notification) const
{
    return FindName(kNotifications, notification);
}

const char* RoomsComponent::getErrorName(uint32_t code) const
{
    // The low half has to be this component's id, otherwise the error belongs to another component
    // and the name is empty. With the right low half, an upper half of 0x001C is 28 and gives
    // ROOMS_ERR_JOIN_BANNED.
    return (code & 0xFFFFu) == kComponentId ? FindName(kErrors, code >> 16) : "";
}

uint32_t RoomsComponent::countSetCallbacks() const
{
    const Callbacks& c = mCallbacks;
    // One term per callback: the sum is 16 once RoomsAPI has set them all.
    return IsSet(c.mViewUpdated) + IsSet(c.mViewAdded) + IsSet(c.mViewRemoved) + IsSet(c.mCategoryUpdated) +
           IsSet(c.mCategoryAdded) + IsSet(c.mCategoryRemoved) + IsSet(c.mRoomUpdated) + IsSet(c.mRoomAdded) +
           IsSet(c.mRoomRemoved) + IsSet(c.mPopulationUpdated) + IsSet(c.mMemberJoined) + IsSet(c.mMemberLeft) +
           IsSet(c.mMemberUpdated) + IsSet(c.mKick) + IsSet(c.mHostTransfer) + IsSet(c.mAttributesSet);
}

void RoomsComponent::onNotification(uint16_t notification, const uint8_t* payload, size_t length)
{
    const Callbacks& c = mCallbacks;
    // Each case pairs a number with a callback of a fixed payload type: 10 and 11 carry
    // RoomViewData, 12 carries RoomViewRemoved. A wrong pairing would still compile, so compare a
    // change here with the table above.
    switch (notification) {
    case 10: DeliverNotification(payload, length, c.mViewUpdated); break;
    case 11: DeliverNotification(payload, length, c.mViewAdded); break;
    case 12: DeliverNotification(payload, length, c.mViewRemoved); break;
    case 20: DeliverNotification(payload, length, c.mCategoryUpdated); break;
    case 21: DeliverNotification(payload, length, c.mCategoryAdded); break;
    case 22: DeliverNotification(payload, length, c.mCategoryRemoved); break;
    case 30: DeliverNotification(payload, length, c.mRoomUpdated); break;
    case 31: DeliverNotification(payload, length, c.mRoomAdded); break;
    case 32: DeliverNotification(payload, length, c.mRoomRemoved); break;
    case 40: DeliverNotification(payload, length, c.mPopulationUpdated); break;
    case 50: DeliverNotification(payload, length, c.mMemberJoined); break;
    case 51: DeliverNotification(payload, length, c.mMemberLeft); break;
    case 52: DeliverNotification(payload, length, c.mMemberUpdated); break;
    case 60: DeliverNotification(payload, length, c.mKick); break;
    case 70: DeliverNotification(payload, length, c.mHostTransfer); break;
    case 80: DeliverNotification(payload, length, c.mAttributesSet); break;
    // A number without a case is dropped and its payload is not read.
    default: break;
    }
}

// The last step shared by the request methods. It adds the component id, so they supply only the
// command, and it returns the id the manager reports.
JobId RoomsComponent::send(uint16_t command, const Tdf& request, RpcJobBase* job, JobId id, uint32_t timeoutMs)
{
    return getComponentManager().sendRequest(kComponentId, command, &request, job, id, timeoutMs);
}

// RoomsAPI passes its caller's callback straight in here, so the API itself does not see the
// result.
JobId RoomsComponent::selectViewUpdates(const SelectViewUpdatesRequest& request, PlainJob::Callback callback, JobId id,
                                        uint32_t timeoutMs)
{
    ComponentManager* m = &getComponentManager();
    // The command is given twice, to send and to the job, and both have to name the same one.
    return send(CMD_SELECT_VIEW_UPDATES, request,
                NewJob<PlainJob>(kComponentId, uint16_t(CMD_SELECT_VIEW_UPDATES), callback, nullptr, m), id, timeoutMs);
}

// The simplest of three overloads that send the same command: the callback gets the reply and
// nothing else is carried along. deactivate uses it with an empty callback.
JobId RoomsComponent::selectCategoryUpdates(const SelectCategoryUpdatesRequest& request,
                                            ReplyJob<SelectCategoryUpdatesResponse>::Callback callback, JobId id,
                                            uint32_t timeoutMs)
{
    ComponentManager* m = &getComponentManager();
    return send(CMD_SELECT_CATEGORY_UPDATES, request,
                NewJob<ReplyJob<SelectCategoryUpdatesResponse>>(kComponentId, uint16_t(CMD_SELECT_CATEGORY_UPDATES),
                                                                callback, m),
                id, timeoutMs);
}

// Carries the caller's callback inside the job, so that onCategorySelectionReply gets it back as
// its last argument and can call it after updating the current view.
JobId RoomsComponent::selectCategoryUpdates(const SelectCategoryUpdatesRequest& request,
                                            ForwardingJob<SelectCategoryUpdatesResponse>::Callback callback,
                                            RoomsCallback forwarded, JobId id, uint32_t timeoutMs)
{
    ComponentManager* m = &getComponentManager();
    return send(CMD_SELECT_CATEGORY_UPDATES, request,
                NewJob<ForwardingJob<SelectCategoryUpdatesResponse>>(
                    kComponentId, uint16_t(CMD_SELECT_CATEGORY_UPDATES), callback, forwarded, m),
                id, timeoutMs);
}

// Adds the view id to what the job carries. The request of the first step holds view 0, so this is
// how onFirstCategorySelectionReply learns which view to select next.
JobId RoomsComponent::selectCategoryUpdates(const SelectCategoryUpdatesRequest& request,
                                            ForwardingViewJob<SelectCategoryUpdatesResponse>::Callback callback,
                                            RoomsCallback forwarded, uint32_t viewId, JobId id, uint32_t timeoutMs)
{
    ComponentManager* m = &getComponentManager();
    return send(CMD_SELECT_CATEGORY_UPDATES, request,
                NewJob<ForwardingViewJob<SelectCategoryUpdatesResponse>>(
                    kComponentId, uint16_t(CMD_SELECT_CATEGORY_UPDATES), callback, forwarded, viewId, m),
                id, timeoutMs);
}

// callback is the API's own reply method and forwarded is the user's callback. The reply method
// has to call forwarded, or the user does not hear of the result.
JobId RoomsComponent::joinRoom(const JoinRoomRequest& request, ForwardingJob<JoinRoomResponse>::Callback callback,
                               RoomsCallback forwarded, JobId id, uint32_t timeoutMs)
{
    ComponentManager* m = &getComponentManager();
    return send(CMD_JOIN_ROOM, request,
                NewJob<ForwardingJob<JoinRoomResponse>>(kComponentId, uint16_t(CMD_JOIN_ROOM), callback, forwarded, m),
                id, timeoutMs);
}

// Uses the same two callbacks as joinRoom; when called from deactivate, forwarded is empty.
JobId RoomsComponent::leaveRoom(const LeaveRoomRequest& request, ForwardingJob<LeaveRoomResponse>::Callback callback,
                                RoomsCallback forwarded, JobId id, uint32_t timeoutMs)
{
    ComponentManager* m = &getComponentManager();
    return send(CMD_LEAVE_ROOM, request,
                NewJob<ForwardingJob<LeaveRoomResponse>>(kComponentId, uint16_t(CMD_LEAVE_ROOM), callback, forwarded, m),
                id, timeoutMs);
}

// Switching on and off is one command; mEnabled in the request decides, as
// turnJoinedRoomNotificationsOn and deactivate show.
JobId RoomsComponent::toggleJoinedRoomNotifications(const ToggleRoomNotificationsRequest& request,
                                                    PlainJob::Callback callback, JobId id, uint32_t timeoutMs)
{
    ComponentManager* m = &getComponentManager();
    return send(CMD_TOGGLE_JOINED_ROOM_NOTIFICATIONS, request,
                NewJob<PlainJob>(kComponentId, uint16_t(CMD_TOGGLE_JOINED_ROOM_NOTIFICATIONS), callback, nullptr, m),
                id, timeoutMs);
}

// Like the other PlainJob requests, it hands its callback no reply body.
JobId RoomsComponent::selectPseudoRoomUpdates(const SelectPseudoRoomUpdatesRequest& request,
                                              PlainJob::Callback callback, JobId id, uint32_t timeoutMs)
{
    ComponentManager* m = &getComponentManager();
    return send(CMD_SELECT_PSEUDO_ROOM_UPDATES, request,
                NewJob<PlainJob>(kComponentId, uint16_t(CMD_SELECT_PSEUDO_ROOM_UPDATES), callback, nullptr, m), id,
                timeoutMs);
}

} // namespace Rooms
} // namespace Varda
