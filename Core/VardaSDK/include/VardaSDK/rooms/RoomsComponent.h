/*
 * Gives the rooms commands typed request methods and turns incoming notifications into calls on a
 * table of slots. A request method takes a request record and a callback, and the job type named
 * in its signature fixes what that callback receives. A reply goes to the callback of its own
 * request, while notifications go to mCallbacks, which is filled through callbacks() and emptied
 * by clearCallbacks().
 */
#pragma once
// RoomsComponent (id 21): the server's rooms. The client sends the six commands of the rooms
// API and hears 16 notifications, each decoded into its record and handed to its slot.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsRpcJob.h"

namespace Varda {
namespace Rooms {

// Forward declarations are enough here because the signatures use these classes by reference or
// pointer. Code that builds a request or reads a record needs RoomsTypes.h as well.
class JoinRoomRequest;
class JoinRoomResponse;
class LeaveRoomRequest;
class LeaveRoomResponse;
class RoomAttributesSet;
class RoomCategoryData;
class RoomCategoryRemoved;
class RoomData;
class RoomHostTransfered;
class RoomKick;
class RoomMemberData;
class RoomMemberRemoved;
class RoomRemoved;
class RoomViewData;
class RoomViewRemoved;
class RoomsPopulationUpdate;
class SelectCategoryUpdatesRequest;
class SelectCategoryUpdatesResponse;
class SelectPseudoRoomUpdatesRequest;
class SelectViewUpdatesRequest;
class ToggleRoomNotificationsRequest;

class RoomsComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 21;
    // Unscoped with a uint16_t base, so a value converts by itself to the command parameter of
    // send and getCommandName.
    enum Command : uint16_t {
        CMD_SELECT_VIEW_UPDATES = 10,
        CMD_SELECT_CATEGORY_UPDATES = 11,
        CMD_JOIN_ROOM = 20,
        CMD_LEAVE_ROOM = 21,
        CMD_TOGGLE_JOINED_ROOM_NOTIFICATIONS = 150,
        CMD_SELECT_PSEUDO_ROOM_UPDATES = 160,
    };
    // Equal to the number of slots in Callbacks; a slot added or dropped there changes this number
    // too.
    static constexpr uint32_t kNotificationCount = 16;

    // The notification slots, in their order.
    struct Callbacks
    {
        // The updated and added slots of a kind share one record type, so mixing them up still
        // compiles; the slot is what tells the two events apart.
        Functor<const RoomViewData&> mViewUpdated;               // 10
        Functor<const RoomViewData&> mViewAdded;                 // 11
        Functor<const RoomViewRemoved&> mViewRemoved;            // 12
        Functor<const RoomCategoryData&> mCategoryUpdated;       // 20
        Functor<const RoomCategoryData&> mCategoryAdded;         // 21
        Functor<const RoomCategoryRemoved&> mCategoryRemoved;    // 22
        Functor<const RoomData&> mRoomUpdated;                   // 30
        Functor<const RoomData&> mRoomAdded;                     // 31
        Functor<const RoomRemoved&> mRoomRemoved;                // 32
        Functor<const RoomsPopulationUpdate&> mPopulationUpdated; // 40
        Functor<const RoomMemberData&> mMemberJoined;            // 50
        Functor<const RoomMemberRemoved&> mMemberLeft;           // 51
        Functor<const RoomMemberData&> mMemberUpdated;           // 52
        Functor<const RoomKick&> mKick;                          // 60
        Functor<const RoomHostTransfered&> mHostTransfer;        // 70
        Functor<const RoomAttributesSet&> mAttributesSet;        // 80
    };

    explicit RoomsComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "RoomsComponent"; }
    const char* getCommandName(uint16_t command) const override;
    const char* getNotificationName(uint16_t notification) const override;
    const char* getErrorName(uint32_t code) const override;
    void onNotification(uint16_t notification, const uint8_t* payload, size_t length) override;

    // Hands out the table itself, not a copy: assigning to a member of the result installs that
    // callback at once.
    Callbacks& callbacks() { return mCallbacks; }
    // How many of the 16 slots hold a callback.
    uint32_t countSetCallbacks() const;
    // Assigning a fresh table resets all the slots together, including those set by other code.
    void clearCallbacks() { mCallbacks = Callbacks(); }

    // The requests: each returns the job id (id: 0, or one reserved with the scheduler).
    JobId selectViewUpdates(const SelectViewUpdatesRequest& request, PlainJob::Callback callback, JobId id,
                            uint32_t timeoutMs);
    JobId selectCategoryUpdates(const SelectCategoryUpdatesRequest& request,
                                ReplyJob<SelectCategoryUpdatesResponse>::Callback callback, JobId id, uint32_t timeoutMs);
    // The job does not call forwarded itself. It passes it on as the fourth argument, (reply,
    // error, job id, forwarded), so the callback decides when the game hears the result.
    JobId selectCategoryUpdates(const SelectCategoryUpdatesRequest& request,
                                ForwardingJob<SelectCategoryUpdatesResponse>::Callback callback, RoomsCallback forwarded,
                                JobId id, uint32_t timeoutMs);
    // As above with the view id as a fifth argument: a viewId of 7 reaches the callback as (reply,
    // error, job id, forwarded, 7).
    JobId selectCategoryUpdates(const SelectCategoryUpdatesRequest& request,
                                ForwardingViewJob<SelectCategoryUpdatesResponse>::Callback callback,
                                RoomsCallback forwarded, uint32_t viewId, JobId id, uint32_t timeoutMs);
    JobId joinRoom(const JoinRoomRequest& request, ForwardingJob<JoinRoomResponse>::Callback callback,
                   RoomsCallback forwarded, JobId id, uint32_t timeoutMs);
    JobId leaveRoom(const LeaveRoomRequest& request, ForwardingJob<LeaveRoomResponse>::Callback callback,
                    RoomsCallback forwarded, JobId id, uint32_t timeoutMs);
    JobId toggleJoinedRoomNotifications(const ToggleRoomNotificationsRequest& request, PlainJob::Callback callback,
                                        JobId id, uint32_t timeoutMs);
    JobId selectPseudoRoomUpdates(const SelectPseudoRoomUpdatesRequest& request, PlainJob::Callback callback, JobId id,
                                  uint32_t timeoutMs);

private:
    // Takes the job by its base class, so plain, reply and forwarding jobs all fit one function.
    JobId send(uint16_t command, const Tdf& request, RpcJobBase* job, JobId id, uint32_t timeoutMs);

    Callbacks mCallbacks;
};

} // namespace Rooms
} // namespace Varda
