/*
 * Keeps the client's cache of room views, categories, rooms and members, and sends the requests
 * that select what the server reports. Views hold categories, categories hold rooms and rooms hold
 * members; the records live in pools carved once by the constructor. mRoomCategoryMap leads from a
 * room id to its category, while a room in mMyRooms may or may not also sit in a category, so
 * teardown deals with both kinds. Requests go out through the component, and some replies pass
 * through methods here before the caller's callback is called.
 */
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsAPI.h"

#include "Core/VardaSDK/include/VardaSDK/ApiCreation.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsComponent.h"

#include <cstring>
#include <new>

namespace Varda {
namespace Rooms {

namespace {

// Builds a record in pool memory. The result is null when the pool hands out nothing; the add
// methods accept that null and return false.
template <class T, class... Args>
T* Take(ObjectPool& pool, Args&&... args)
{
    void* memory = pool.take(sizeof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void GiveBack(ObjectPool& pool, T* record)
{
    if (!record)
        return;
    // The memory belongs to the pool, so the destructor is run by hand instead of using delete.
    record->~T();
    pool.giveBack(record);
}

} // namespace

RoomsAPI* RoomsAPI::createAPI(VardaHub& hub, const ApiParams& params)
{
    // The constructor looks this component up, so it has to be there before the API is created.
    AddUserComponent<RoomsComponent>(hub);
    return CreateHubApi<RoomsAPI>(hub, kApiSlot, params);
}

RoomsAPI::RoomsAPI(VardaHub& hub, const ApiParams& params)
    : VardaApi(hub), mParams(params), mComponent(FindComponent<RoomsComponent>(hub))
{
    if (mParams.mMaxViews)
        mViewPool.carve(mParams.mMaxViews, sizeof(RoomView));
    if (mParams.mMaxCategories)
        mCategoryPool.carve(mParams.mMaxCategories, sizeof(RoomCategory));
    if (mParams.mMaxRooms)
        mRoomPool.carve(mParams.mMaxRooms, sizeof(Room));
    // Widened to size_t before multiplying, so on a 64-bit build 100000 members times 50000 rooms
    // does not wrap at 32 bits.
    if (mParams.mMaxRooms && mParams.mMaxMembersPerRoom)
        mMemberPool.carve(size_t(mParams.mMaxMembersPerRoom) * mParams.mMaxRooms, sizeof(RoomMember));
    setNotificationCallbacks();
    hub.registerMessageDispatcher(kRoomType, this);
}

// Cuts off the callbacks, messages and scheduled calls that lead into this object first, then
// frees the records.
RoomsAPI::~RoomsAPI()
{
    if (mComponent)
        mComponent->clearCallbacks();
    getHub().unregisterMessageDispatcher(kRoomType);
    getHub().getScheduler().removeByAssociation(this);
    // With an empty dispatcher, emptyCache frees the records without calling listeners on a
    // half-destroyed API.
    mListeners = Dispatcher<RoomsAPIListener>();
    emptyCache();
    // emptyCache has already freed the rooms that sat in a category and taken them out of
    // mMyRooms. What is left has no category and is freed here.
    for (Room* room : std::vector<Room*>(mMyRooms.list()))
        if (!getCategoryOfRoom(room->getId()))
            releaseRoom(room);
    mMyRooms.clear();
}

void RoomsAPI::setNotificationCallbacks()
{
    if (!mComponent)
        return;
    RoomsComponent::Callbacks& c = mComponent->callbacks();
    // The number gives each slot its own instantiation of onNotice: mViewUpdated and mViewAdded
    // both carry RoomViewData and differ only by 0 and 1.
    c.mViewUpdated = decltype(c.mViewUpdated)::make(this, &RoomsAPI::onNotice<RoomViewData, 0>);
    c.mViewAdded = decltype(c.mViewAdded)::make(this, &RoomsAPI::onNotice<RoomViewData, 1>);
    c.mViewRemoved = decltype(c.mViewRemoved)::make(this, &RoomsAPI::onNotice<RoomViewRemoved, 2>);
    c.mCategoryUpdated = decltype(c.mCategoryUpdated)::make(this, &RoomsAPI::onNotice<RoomCategoryData, 3>);
    c.mCategoryAdded = decltype(c.mCategoryAdded)::make(this, &RoomsAPI::onNotice<RoomCategoryData, 4>);
    c.mCategoryRemoved = decltype(c.mCategoryRemoved)::make(this, &RoomsAPI::onNotice<RoomCategoryRemoved, 5>);
    c.mRoomUpdated = decltype(c.mRoomUpdated)::make(this, &RoomsAPI::onNotice<RoomData, 6>);
    c.mRoomAdded = decltype(c.mRoomAdded)::make(this, &RoomsAPI::onNotice<RoomData, 7>);
    c.mRoomRemoved = decltype(c.mRoomRemoved)::make(this, &RoomsAPI::onNotice<RoomRemoved, 8>);
    c.mPopulationUpdated = decltype(c.mPopulationUpdated)::make(this, &RoomsAPI::onNotice<RoomsPopulationUpdate, 9>);
    c.mMemberJoined = decltype(c.mMemberJoined)::make(this, &RoomsAPI::onNotice<RoomMemberData, 10>);
    c.mMemberLeft = decltype(c.mMemberLeft)::make(this, &RoomsAPI::onNotice<RoomMemberRemoved, 11>);
    c.mMemberUpdated = decltype(c.mMemberUpdated)::make(this, &RoomsAPI::onNotice<RoomMemberData, 12>);
    c.mKick = decltype(c.mKick)::make(this, &RoomsAPI::onNotice<RoomKick, 13>);
    c.mHostTransfer = decltype(c.mHostTransfer)::make(this, &RoomsAPI::onNotice<RoomHostTransfered, 14>);
    c.mAttributesSet = decltype(c.mAttributesSet)::make(this, &RoomsAPI::onNotice<RoomAttributesSet, 15>);
}

JobId RoomsAPI::selectViewUpdates(RoomsCallback callback)
{
    // Without a component nothing is sent and the callback is not called; the invalid id is the
    // caller's only sign. The other request methods do the same.
    if (!mComponent)
        return kInvalidJobId;
    SelectViewUpdatesRequest request(kMemoryGroupReply);
    request.mUpdates = 1;
    return mComponent->selectViewUpdates(request, callback, 0, kRequestTimeoutMs);
}

JobId RoomsAPI::turnJoinedRoomNotificationsOn(RoomsCallback callback)
{
    if (!mComponent)
        return kInvalidJobId;
    ToggleRoomNotificationsRequest request(kMemoryGroupReply);
    request.mEnabled = true;
    return mComponent->toggleJoinedRoomNotifications(request, callback, 0, kRequestTimeoutMs);
}

// Works in two steps: view 0 is selected first, and the wanted view travels with the job to
// onFirstCategorySelectionReply, which sends the second selection. For viewId 7 the server sees 0
// and then 7; for viewId 0 it sees one request.
JobId RoomsAPI::selectCategoryUpdates(uint32_t viewId, RoomsCallback callback)
{
    if (!mComponent)
        return kInvalidJobId;
    SelectCategoryUpdatesRequest request(kMemoryGroupReply);
    request.mViewId = 0;
    return mComponent->selectCategoryUpdates(
        request,
        ForwardingViewJob<SelectCategoryUpdatesResponse>::Callback::make(this, &RoomsAPI::onFirstCategorySelectionReply),
        callback, viewId, 0, kRequestTimeoutMs);
}

void RoomsAPI::onFirstCategorySelectionReply(const SelectCategoryUpdatesResponse*, uint32_t error, JobId id,
                                             RoomsCallback forwarded, uint32_t viewId)
{
    // Runs even when the first request failed, so the old categories are gone before the new view
    // is selected.
    emptyCategories();
    // The first step's error reaches the caller only on this path; otherwise the second reply
    // decides the outcome.
    if (viewId == 0 || !mComponent) {
        forwarded(error, id);
        return;
    }
    SelectCategoryUpdatesRequest request(kMemoryGroupReply);
    request.mViewId = viewId;
    mComponent->selectCategoryUpdates(
        request, ForwardingJob<SelectCategoryUpdatesResponse>::Callback::make(this, &RoomsAPI::onCategorySelectionReply),
        forwarded, 0, kRequestTimeoutMs);
}

void RoomsAPI::onCategorySelectionReply(const SelectCategoryUpdatesResponse* reply, uint32_t error, JobId id,
                                        RoomsCallback forwarded)
{
    // An error leaves the current view as it was; success without a reply body sets it to null.
    if (error == ERR_OK)
        mCurrentView = reply ? mViews.find(reply->mViewId) : nullptr;
    forwarded(error, id);
}

JobId RoomsAPI::joinRoom(const JoinRoomRequest& request, RoomsCallback callback)
{
    if (!mComponent)
        return kInvalidJobId;
    return mComponent->joinRoom(request, ForwardingJob<JoinRoomResponse>::Callback::make(this, &RoomsAPI::onJoinRoomReply),
                                callback, 0, kRequestTimeoutMs);
}

void RoomsAPI::onJoinRoomReply(const JoinRoomResponse*, uint32_t error, JobId id, RoomsCallback forwarded)
{
    forwarded(error, id);
}

JobId RoomsAPI::leaveRoom(uint32_t roomId, RoomsCallback callback)
{
    if (!mComponent)
        return kInvalidJobId;
    LeaveRoomRequest request(kMemoryGroupReply);
    request.mRoomId = roomId;
    return mComponent->leaveRoom(request,
                                 ForwardingJob<LeaveRoomResponse>::Callback::make(this, &RoomsAPI::onLeaveRoomReply),
                                 callback, 0, kRequestTimeoutMs);
}

void RoomsAPI::onLeaveRoomReply(const LeaveRoomResponse*, uint32_t error, JobId id, RoomsCallback forwarded)
{
    forwarded(error, id);
}

// The leave requests have to go out before emptyCache, which takes the cached rooms out of
// mMyRooms and with them the ids needed here.
void RoomsAPI::deactivate()
{
    if (mComponent) {
        SelectViewUpdatesRequest views(kMemoryGroupReply);
        mComponent->selectViewUpdates(views, {}, 0, kRequestTimeoutMs);
        // Sent with an empty callback, so no reply method empties the categories later; emptyCache
        // does it below.
        SelectCategoryUpdatesRequest categories(kMemoryGroupReply);
        mComponent->selectCategoryUpdates(categories, ReplyJob<SelectCategoryUpdatesResponse>::Callback(), 0,
                                          kRequestTimeoutMs);
        ToggleRoomNotificationsRequest toggle(kMemoryGroupReply);
        toggle.mEnabled = false;
        mComponent->toggleJoinedRoomNotifications(toggle, {}, 0, kRequestTimeoutMs);
        for (Room* room : mMyRooms.list())
            leaveRoom(room->getId(), {});
    }
    emptyCache();
    setState(DEACTIVATED, 0, 0);
}

void RoomsAPI::reactivate()
{
    // Only the joined-room notifications are asked for again. The views and categories are not, so
    // the caller has to select them anew.
    setState(UNINITIALIZED, 0, 0);
    turnJoinedRoomNotificationsOn({});
}

RoomView* RoomsAPI::makeView(const RoomViewData& data) { return Take<RoomView>(mViewPool, data, kMemoryGroup); }

RoomCategory* RoomsAPI::makeCategory(RoomView* view, const RoomCategoryData& data)
{
    return Take<RoomCategory>(mCategoryPool, view, data, kMemoryGroup);
}

Room* RoomsAPI::makeRoom(RoomCategory* category, const RoomData& data)
{
    return Take<Room>(mRoomPool, category, this, data, mParams.mMaxMembersPerRoom, kMemoryGroup);
}

RoomMember* RoomsAPI::makeMember(Room* room, const RoomMemberData& data)
{
    RoomMember* member = Take<RoomMember>(mMemberPool, room, data, kMemoryGroup);
    // The user acquired here is released in releaseMember, so a member has to be freed through
    // that method and not by GiveBack alone.
    if (member && getHub().hasUserManager())
        member->mUser = getHub().getUserManager().acquireUser(member->getUserId(), "", 0, 0, 0, nullptr, false);
    return member;
}

void RoomsAPI::releaseView(RoomView* view) { GiveBack(mViewPool, view); }
void RoomsAPI::releaseCategory(RoomCategory* category) { GiveBack(mCategoryPool, category); }
void RoomsAPI::releaseRoom(Room* room) { GiveBack(mRoomPool, room); }

void RoomsAPI::releaseMember(RoomMember* member)
{
    if (!member)
        return;
    // Done while the record still exists, since GiveBack destroys it.
    if (member->mRoom && member->mUser && getHub().hasUserManager())
        getHub().getUserManager().releaseUser(member->mUser);
    GiveBack(mMemberPool, member);
}

// Like the other add methods, returns false for null or when the index refuses the id. The record
// is not freed then and is still the caller's to release.
bool RoomsAPI::addView(RoomView* view) { return view && mViews.add(view->getId(), view); }

bool RoomsAPI::addCategory(RoomView* view, RoomCategory* category)
{
    return view && category && view->mCategories.add(category->getId(), category);
}

bool RoomsAPI::addRoom(RoomsIdIndex<uint32_t, Room>& index, Room* room) { return room && index.add(room->getId(), room); }

bool RoomsAPI::addRoomToCategory(RoomCategory* category, Room* room)
{
    if (!category || !addRoom(category->mRooms, room))
        return false;
    // Written only after the index accepted the room, so a refused room cannot redirect the entry
    // of another with the same id.
    mRoomCategoryMap[room->getId()] = category;
    return true;
}

bool RoomsAPI::addMember(Room* room, RoomMember* member)
{
    return room && member && room->mMembers.add(member->getUserId(), member);
}

// A room with id 0 is a placeholder. The index is rekeyed first and the record changed only on
// success, so both move from 0 to, say, 42 together or not at all.
bool RoomsAPI::givePlaceholderId(RoomsIdIndex<uint32_t, Room>& index, uint32_t newId)
{
    Room* placeholder = index.find(0);
    if (!placeholder || !index.rekey(0, newId))
        return false;
    placeholder->mData.mRoomId = newId;
    return true;
}

// Undoes givePlaceholderId: room 42 goes back to id 0, or keeps 42 in both places if the rekeying
// fails.
bool RoomsAPI::makePlaceholder(RoomsIdIndex<uint32_t, Room>& index, uint32_t id)
{
    Room* room = index.find(id);
    if (!room || !index.rekey(id, 0))
        return false;
    room->mData.mRoomId = 0;
    return true;
}

RoomCategory* RoomsAPI::getCategoryOfRoom(uint32_t roomId) const
{
    auto it = mRoomCategoryMap.find(roomId);
    return it != mRoomCategoryMap.end() ? it->second : nullptr;
}

Room* RoomsAPI::findRoomByObjectId(const VardaObjectId& id) const
{
    if (!(id.mType == kRoomType))
        return nullptr;
    // Only the low 32 bits name the room: 0x100000005 looks up room 5.
    const uint32_t roomId = uint32_t(uint64_t(id.mId) & 0xFFFFFFFFu);
    RoomCategory* category = getCategoryOfRoom(roomId);
    return category ? category->mRooms.find(roomId) : nullptr;
}

int32_t RoomsAPI::dispatchMessage(const VardaMessage& message) { return findRoomByObjectId(message.mTarget) ? 1 : 0; }

void RoomsAPI::emptyRoom(Room& room)
{
    for (RoomMember* member : room.mMembers.list()) {
        // Listeners get a reference to a record that is freed right after, so they must not keep
        // its address.
        mListeners.dispatch(&RoomsAPIListener::onMemberLeftRoom, room, *member);
        releaseMember(member);
    }
    room.mMembers.clear();
    // Would otherwise point at a freed member.
    room.mHostMember = nullptr;
}

// Works from the inside out, members, room, category, and makes each listener call before the
// record is freed.
void RoomsAPI::emptyCategoriesOf(RoomView& view)
{
    for (RoomCategory* category : view.mCategories.list()) {
        for (Room* room : category->mRooms.list()) {
            emptyRoom(*room);
            mListeners.dispatch(&RoomsAPIListener::onRoomRemoved, *room);
            // Both indexes are cleaned while the room can still give its id. A joined room goes
            // too, so mMyRooms keeps no pointer to it.
            mRoomCategoryMap.erase(room->getId());
            mMyRooms.remove(room->getId());
            releaseRoom(room);
        }
        category->mRooms.clear();
        mListeners.dispatch(&RoomsAPIListener::onRoomCategoryRemoved, *category);
        releaseCategory(category);
    }
    view.mCategories.clear();
}

void RoomsAPI::emptyCategories()
{
    for (RoomView* view : mViews.list())
        emptyCategoriesOf(*view);
}

void RoomsAPI::emptyCache()
{
    // Categories go first, because they are reached through the views freed below.
    emptyCategories();
    for (RoomView* view : mViews.list()) {
        mListeners.dispatch(&RoomsAPIListener::onRoomViewRemoved, *view);
        releaseView(view);
    }
    mViews.clear();
    mCurrentView = nullptr;
}

void RoomsAPI::getPseudoRoomKey(const RoomCategory& category, char (&key)[kKeySize]) const
{
    // Terminated before and after the callback: one that writes nothing yields an empty key, and
    // one that fills the buffer is cut to kKeySize - 1 characters.
    key[0] = '\0';
    mKeyCallback(&category, key, kKeySize);
    key[kKeySize - 1] = '\0';
}

bool RoomsAPI::isPseudoRoomKeyFree(const RoomCategory& category) const
{
    char key[kKeySize];
    getPseudoRoomKey(category, key);
    // Placeholders with id 0 are skipped, so a room still without its id does not make a key count
    // as taken.
    for (const Room* room : category.mRooms.list())
        if (room->getId() != 0 && std::strcmp(room->mData.mPseudoRoomKey.c_str(), key) == 0)
            return false;
    return true;
}

bool RoomsAPI::pseudoRoomKeyMatches(const RoomCategory& category, const char* text) const
{
    char key[kKeySize];
    getPseudoRoomKey(category, key);
    // Null text is compared as an empty key.
    return std::strcmp(key, text ? text : "") == 0;
}

} // namespace Rooms
} // namespace Varda
