#pragma once
// RoomsAPI (hub slot 5, memory group 7): the client's copy of the rooms component's views,
// categories, rooms and members, and the requests that keep it. Records come from four pools
// sized from the API parameters; the API sets the component's 16 notification callbacks at
// creation and clears them at destruction, and finds rooms by object id {21, 1} for the hub.

#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/MessageDispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/ObjectPool.h"
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsRecords.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsRpcJob.h"

#include <map>

namespace Varda {
namespace Rooms {

class RoomsComponent;

class RoomsAPIListener
{
public:
    virtual ~RoomsAPIListener() = default;
    virtual void onRoomViewAdded(RoomView&) {}
    virtual void onRoomViewUpdated(RoomView&) {}
    virtual void onRoomViewRemoved(RoomView&) {}
    virtual void onRoomCategoryAdded(RoomCategory&) {}
    virtual void onRoomCategoryUpdated(RoomCategory&) {}
    virtual void onRoomCategoryRemoved(RoomCategory&) {}
    virtual void onRoomUpdated(Room&) {}
    virtual void onRoomAdded(Room&) {}
    virtual void onRoomRemoved(Room&) {}
    virtual void onMemberJoinedRoom(Room&, RoomMember&) {}
    virtual void onMemberLeftRoom(Room&, RoomMember&) {}
    virtual void onMemberUpdated(Room&, RoomMember&) {}
    virtual void onLeftRoom(Room&) {}
    virtual void onRoomPopulationUpdated(Room&) {}
    virtual void onRoomHostTransfered(Room&) {}
    virtual void onRoomAttributesSet(Room&, const RoomAttributes&) {}
};

// (category, buffer, buffer size): writes the category's NUL-terminated pseudo-room key.
using PseudoRoomKeyCallback = Functor<const RoomCategory*, char*, uint32_t>;

class RoomsAPI final : public VardaApi, private MessageDispatcher
{
public:
    static constexpr uint32_t kApiSlot = 5;
    static constexpr MemoryGroupId kMemoryGroup = 7;
    static constexpr uint32_t kRequestTimeoutMs = 10000;
    static constexpr uint32_t kKeySize = 32;
    static constexpr VardaObjectType kRoomType{21, 1};

    struct ApiParams
    {
        uint32_t mMaxViews = 8;
        uint32_t mMaxCategories = 32;
        uint32_t mMaxRooms = 64;
        uint32_t mMaxMembersPerRoom = 16;
    };

    // The hub's rooms API, made and added to its slot when it has none.
    static RoomsAPI* createAPI(VardaHub& hub, const ApiParams& params);

    RoomsAPI(VardaHub& hub, const ApiParams& params);
    ~RoomsAPI() override;

    // Requests (each with a time-out of 10,000 ms); the game's callback hears (error, job id).
    JobId selectViewUpdates(RoomsCallback callback);
    JobId turnJoinedRoomNotificationsOn(RoomsCallback callback);
    // Stops the old selection, then (view id not 0) selects the view's categories.
    JobId selectCategoryUpdates(uint32_t viewId, RoomsCallback callback);
    JobId joinRoom(const JoinRoomRequest& request, RoomsCallback callback);
    JobId leaveRoom(uint32_t roomId, RoomsCallback callback);
    // Turns view, category and joined-room notifications off, leaves the rooms, empties the
    // cache and sets the state to 0.
    void deactivate() override;
    // State 1, then joined-room notifications on.
    void reactivate() override;

    // The replies of the category selection (the second records the current view).
    void onFirstCategorySelectionReply(const SelectCategoryUpdatesResponse* reply, uint32_t error, JobId id,
                                       RoomsCallback forwarded, uint32_t viewId);
    void onCategorySelectionReply(const SelectCategoryUpdatesResponse* reply, uint32_t error, JobId id,
                                  RoomsCallback forwarded);

    // Records: made from the pools (or group 7 when a pool is used up), released back.
    RoomView* makeView(const RoomViewData& data);
    RoomCategory* makeCategory(RoomView* view, const RoomCategoryData& data);
    Room* makeRoom(RoomCategory* category, const RoomData& data);
    RoomMember* makeMember(Room* room, const RoomMemberData& data);
    void releaseView(RoomView* view);
    void releaseCategory(RoomCategory* category);
    void releaseRoom(Room* room);
    void releaseMember(RoomMember* member);

    // Index operations; each add does nothing (false) when the id is indexed already.
    bool addView(RoomView* view);
    static bool addCategory(RoomView* view, RoomCategory* category);
    static bool addRoom(RoomsIdIndex<uint32_t, Room>& index, Room* room);
    // The category's index and the room-to-category map.
    bool addRoomToCategory(RoomCategory* category, Room* room);
    static bool addMember(Room* room, RoomMember* member);
    // The room indexed under 0 gets newId; false (nothing changed) without such a room.
    static bool givePlaceholderId(RoomsIdIndex<uint32_t, Room>& index, uint32_t newId);
    // The room of id becomes the placeholder under 0.
    static bool makePlaceholder(RoomsIdIndex<uint32_t, Room>& index, uint32_t id);
    RoomCategory* getCategoryOfRoom(uint32_t roomId) const;
    // A room of object type {21, 1} that the cache holds, else none.
    Room* findRoomByObjectId(const VardaObjectId& id) const;

    // Empties the categories, rooms and members of every view, telling the listeners.
    void emptyCategories();
    // Also the views.
    void emptyCache();

    void setPseudoRoomKeyCallback(PseudoRoomKeyCallback callback) { mKeyCallback = callback; }
    void getPseudoRoomKey(const RoomCategory& category, char (&key)[kKeySize]) const;
    bool isPseudoRoomKeyFree(const RoomCategory& category) const;
    bool pseudoRoomKeyMatches(const RoomCategory& category, const char* text) const;

    void addRoomsListener(RoomsAPIListener* listener) { mListeners.add(listener); }
    void removeRoomsListener(RoomsAPIListener* listener) { mListeners.remove(listener); }
    template <class... Params, class... Args>
    void dispatch(void (RoomsAPIListener::*member)(Params...), Args&&... args)
    {
        mListeners.dispatch(member, args...);
    }

    const ApiParams& getParams() const { return mParams; }
    RoomsComponent* getComponent() const { return mComponent; }
    RoomView* getCurrentView() const { return mCurrentView; }
    const RoomsIdIndex<uint32_t, RoomView>& getViews() const { return mViews; }
    RoomsIdIndex<uint32_t, Room>& getMyRooms() { return mMyRooms; }
    // How many notifications of the slot (0..15, in the component's order) arrived.
    uint32_t getNotificationCount(uint32_t slot) const { return slot < 16 ? mNoticeCounts[slot] : 0; }

private:
    int32_t dispatchMessage(const VardaMessage& message) override;
    template <class T, int Slot>
    void onNotice(const T&)
    {
        ++mNoticeCounts[Slot];
    }
    void setNotificationCallbacks();
    void onLeaveRoomReply(const LeaveRoomResponse* reply, uint32_t error, JobId id, RoomsCallback forwarded);
    void onJoinRoomReply(const JoinRoomResponse* reply, uint32_t error, JobId id, RoomsCallback forwarded);
    void emptyCategoriesOf(RoomView& view);
    void emptyRoom(Room& room);

    ApiParams mParams;
    RoomsComponent* mComponent = nullptr;
    RoomsIdIndex<uint32_t, Room> mMyRooms;
    RoomsIdIndex<uint32_t, RoomView> mViews;
    RoomView* mCurrentView = nullptr;
    Dispatcher<RoomsAPIListener> mListeners;
    std::map<uint32_t, RoomCategory*> mRoomCategoryMap;
    PseudoRoomKeyCallback mKeyCallback;
    ObjectPool mViewPool{kMemoryGroup};
    ObjectPool mCategoryPool{kMemoryGroup};
    ObjectPool mRoomPool{kMemoryGroup};
    ObjectPool mMemberPool{kMemoryGroup};
    uint32_t mNoticeCounts[16] = {};
};

} // namespace Rooms
} // namespace Varda
