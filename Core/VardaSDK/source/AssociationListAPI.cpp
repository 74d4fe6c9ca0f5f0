/*
 * Keeps a local copy of the server's association lists and their members, and sends the requests
 * that fetch or change them. A request is remembered by its job id; its reply first updates the
 * cached lists, and then the game's callback runs, for fetches and successful adds after a
 * Completion has waited for user lookups. Server notifications edit the same lists and tell the
 * listeners directly. The lists live until the state falls back to AUTHENTICATE_TRANSITION or
 * below, or the API is destroyed.
 */
#include "Core/VardaSDK/include/VardaSDK/AssociationListAPI.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/VardaSDK/include/VardaSDK/ApiCreation.h"
#include "Core/VardaSDK/include/VardaSDK/AssociationListsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/TdfCopier.h"
#include "Core/VardaSDK/include/VardaSDK/User.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <algorithm>
#include <cstring>

namespace Varda {
namespace Association {

namespace {

constexpr MemoryGroupId kListGroup = kMemoryGroupTemporaryRequest;

// Different names can share a hash, so a hit in mByName still needs a comparison of the names.
uint32_t NameHash(const char* name) { return Zo::StdC::FNV1HashString8(name); }

// Erases the one entry that pairs key with value. Other members under the same key, such as names
// with equal hashes, stay indexed.
template <class Map, class Key, class Value>
void EraseEntry(Map& map, const Key& key, Value* value)
{
    auto range = map.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == value) {
            map.erase(it);
            return;
        }
}

} // namespace

// A getLists or addUsersToList callback that waits for the users of the members.
class AssociationListAPI::Completion
{
public:
    AssociationListAPI* mApi = nullptr;
    bool mAdd = false;
    uint32_t mError = 0;
    JobId mId = 0;
    GetListsCallback mGetCallback;
    AssociationList::AddCallback mAddCallback;
    // The type rather than a pointer: the list may be destroyed while lookups run, and
    // finishCompletion then finds null instead of a dangling list.
    uint32_t mListType = 0;
    std::unique_ptr<UpdateListMembersResponse> mReply; // the add reply's copy
    // Lookups started by startCompletion that have not answered yet.
    int mWaiting = 0;

    // The result is not examined, since a user that was not found also ends the wait. The last
    // answer makes finishCompletion destroy this object, so no member may be touched after that
    // call.
    void onLookup(uint32_t, JobId, const User*)
    {
        if (--mWaiting == 0)
            mApi->finishCompletion(this);
    }
};

AssociationListMember::AssociationListMember(const ListMemberInfo& info, AssociationList& list)
    : mInfo(kListGroup), mList(list)
{
    CopyTdf(mInfo, info);
}

// Resolved anew at each call, so a member without a user can have one later, once a lookup has
// brought it in. A nonzero user id decides alone: if it is unknown, the external id is not tried.
const User* AssociationListMember::getUser() const
{
    const UserManager* users = mList.getAPI().getUserManager();
    if (!users)
        return nullptr;
    const ListMemberId& id = mInfo.mListMemberId;
    if (id.mUserId != 0)
        return users->findUserById(id.mUserId);
    return id.mExternalId != 0 ? users->findUserByExternalId(id.mExternalId) : nullptr;
}

// The list is itself a ListInfo, so the server's record is copied into the base part of this
// object.
AssociationList::AssociationList(AssociationListAPI& api, const ListInfo& info) : ListInfo(kListGroup), mApi(api)
{
    CopyTdf(*this, info);
}

AssociationList::~AssociationList() { destroyMembers(); }

AssociationListMember* AssociationList::getMemberByUserId(int64_t userId) const
{
    auto it = mByUserId.find(userId);
    return it == mByUserId.end() ? nullptr : it->second;
}

// The first identifier that is set decides, in the order user id, external id, name. An id with
// user 42 and external id 7 is sought under 42 alone, and a miss there returns null without trying
// 7.
AssociationListMember* AssociationList::findMember(const ListMemberId& id) const
{
    if (id.mUserId != 0)
        return getMemberByUserId(id.mUserId);
    if (id.mExternalId != 0) {
        auto it = mByExternalId.find(id.mExternalId);
        return it == mByExternalId.end() ? nullptr : it->second;
    }
    if (!id.mPersonaName.empty()) {
        auto range = mByName.equal_range(NameHash(id.mPersonaName.c_str()));
        for (auto it = range.first; it != range.second; ++it)
            if (std::strcmp(it->second->getId().mPersonaName.c_str(), id.mPersonaName.c_str()) == 0)
                return it->second;
    }
    return nullptr;
}

// The list owns the new member and indexes it under each identifier that is set; zero and the
// empty name mean "not given" to findMember. Duplicates are not checked here, so onNotification
// looks for the user id before calling.
AssociationListMember* AssociationList::addMember(const ListMemberInfo& info)
{
    auto* member = new AssociationListMember(info, *this);
    mMembers.push_back(member);
    const ListMemberId& id = member->getId();
    if (id.mUserId != 0)
        mByUserId.emplace(id.mUserId, member);
    if (id.mExternalId != 0)
        mByExternalId.emplace(id.mExternalId, member);
    if (!id.mPersonaName.empty())
        mByName.emplace(NameHash(id.mPersonaName.c_str()), member);
    return member;
}

// Takes the member out of the indexes and the vector but does not delete it, which is left to the
// caller. The member must belong to this list, because the result of std::find is erased
// unchecked, and its identifiers must be the ones it was added with.
void AssociationList::unlinkMember(AssociationListMember* member)
{
    const ListMemberId& id = member->getId();
    if (id.mUserId != 0)
        EraseEntry(mByUserId, id.mUserId, member);
    if (id.mExternalId != 0)
        EraseEntry(mByExternalId, id.mExternalId, member);
    if (!id.mPersonaName.empty())
        EraseEntry(mByName, NameHash(id.mPersonaName.c_str()), member);
    mMembers.erase(std::find(mMembers.begin(), mMembers.end(), member));
}

// Tells no listener. The list object stays usable, which lets cacheList empty it and fill it
// again.
void AssociationList::destroyMembers()
{
    for (AssociationListMember* member : mMembers)
        delete member;
    mMembers.clear();
    mByUserId.clear();
    mByExternalId.clear();
    mByName.clear();
}

JobId AssociationList::addUsersToList(const ListMemberIdVector& members, AddCallback callback)
{
    return mApi.sendUpdate(*this, members, true, callback, {});
}

JobId AssociationList::removeUsersFromList(const ListMemberIdVector& members, RemoveCallback callback)
{
    return mApi.sendUpdate(*this, members, false, {}, callback);
}

// Once the API exists, a further call does nothing, and its parameters and allocator are ignored.
// The component is added before the API is created because the constructor looks it up to register
// for notifications.
void AssociationListAPI::createAPI(VardaHub& hub, const CreateParameters& parameters, IVardaAllocator* allocator)
{
    if (hub.getApi(kSlot))
        return;
    AdoptGroupAllocator(kMemoryGroup, allocator);
    AddComponentForEveryUser(hub, AssociationListsComponent::kComponentId, &MakeComponent<AssociationListsComponent>);
    CreateHubApi<AssociationListAPI>(hub, kSlot, parameters);
}

AssociationListAPI* AssociationListAPI::getAPI(const VardaHub& hub)
{
    return static_cast<AssociationListAPI*>(hub.getApi(kSlot));
}

AssociationListAPI::AssociationListAPI(VardaHub& hub, const CreateParameters& parameters)
    : VardaApi(hub), mUsers(hub.hasUserManager() ? &hub.getUserManager() : nullptr)
{
    // Sets aside room for listCount lists; cacheList draws from this pool.
    mPool.carve(parameters.listCount, sizeof(AssociationList));
    if (mUsers)
        mUsers->addListener(this);
    if (AssociationListsComponent* lists = component())
        lists->setNotificationCallback(
            AssociationListsComponent::NotificationCallback::make(this, &AssociationListAPI::onNotification));
}

AssociationListAPI::~AssociationListAPI()
{
    if (mUsers)
        mUsers->removeListener(this);
    getHub().getScheduler().removeByAssociation(this);
    // Listeners still registered hear onListRemoved for each list, even during destruction.
    destroyLists();
    if (AssociationListsComponent* lists = component())
        lists->clearNotificationCallback();
}

AssociationListsComponent* AssociationListAPI::component() const
{
    return FindComponent<AssociationListsComponent>(getHub());
}

// Without the component it returns kInvalidJobId and the callback does not run. The fetched lists
// go into the cache; the callback itself receives just the error and the job id.
JobId AssociationListAPI::getLists(const ListInfoVector& lists, GetListsCallback callback)
{
    AssociationListsComponent* associations = component();
    if (!associations)
        return kInvalidJobId;
    GetListsRequest request(kMemoryGroupTemporaryRequest);
    request.mListInfoVector.reserve(lists.size());
    for (size_t i = 0; i < lists.size(); ++i)
        if (ListInfo* info = request.mListInfoVector.pull())
            CopyTdf(*info, lists[i]);
    const JobId id = associations->getLists(
        request, RpcJob<Lists>::Callback::make(this, &AssociationListAPI::onGetListsReply), 0, kRpcTimeoutMs);
    if (id != kInvalidJobId)
        mPendingGets.emplace_back(id, callback);
    return id;
}

// Common path of adding and removing: add picks the command, and the callback of the other kind
// arrives empty.
JobId AssociationListAPI::sendUpdate(AssociationList& list, const ListMemberIdVector& members, bool add,
                                     AssociationList::AddCallback addCallback,
                                     AssociationList::RemoveCallback removeCallback)
{
    AssociationListsComponent* associations = component();
    if (!associations)
        return kInvalidJobId;
    UpdateListMembersRequest request(kMemoryGroupTemporaryRequest);
    CopyTdf(request.mListIdentification, list.mListIdentification);
    request.mListMemberIdVector.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        if (ListMemberId* id = request.mListMemberIdVector.pull())
            CopyTdf(*id, members[i]);
    request.mCarriedFlag = false;
    const auto callback = RpcJob<UpdateListMembersResponse>::Callback::make(this, &AssociationListAPI::onUpdateReply);
    const JobId id = add ? associations->addUsersToList(request, callback, 0, kRpcTimeoutMs)
                         : associations->removeUsersFromList(request, callback, 0, kRpcTimeoutMs);
    // Remembers the list's type, not its address, since the list may be gone when the reply comes.
    if (id != kInvalidJobId)
        mPendingUpdates.push_back(PendingUpdate{id, list.getListType(), add, addCallback, removeCallback});
    return id;
}

AssociationList* AssociationListAPI::getListByType(uint32_t type) const
{
    auto it = mByType.find(type);
    return it == mByType.end() ? nullptr : it->second;
}

// The index is keyed by mId alone, so the whole object id is compared before a hit counts.
AssociationList* AssociationListAPI::findList(const VardaObjectId& id) const
{
    if (!(id.mType == kAssociationListObjectType))
        return nullptr;
    auto it = mByObjectId.find(id.mId);
    return it != mByObjectId.end() && it->second->mListObjectId == id ? it->second : nullptr;
}

// A list already cached under this type keeps its object, so pointers to the list stay valid, but
// its members are replaced and pointers to them do not.
void AssociationListAPI::cacheList(const ListMembers& record)
{
    AssociationList* list = getListByType(record.mInfo.mListIdentification.mListType);
    if (list) {
        list->destroyMembers();
    } else {
        // The list is built in pool memory, so it must end with an explicit destructor call and
        // giveBack, as in destroyLists, not with delete. When the pool has no block left, the
        // record is not cached.
        void* memory = mPool.take(sizeof(AssociationList));
        if (!memory)
            return;
        list = new (memory) AssociationList(*this, record.mInfo);
        mLists.push_back(list);
        mByType[list->getListType()] = list;
        mByObjectId[list->mListObjectId.mId] = list;
    }
    for (size_t i = 0; i < record.mListMemberInfoVector.size(); ++i)
        list->addMember(record.mListMemberInfoVector[i]);
}

void AssociationListAPI::destroyLists()
{
    std::vector<AssociationList*> lists;
    // The cache is emptied before any listener runs: a callback that looks up a list finds none,
    // and a nested call has nothing to destroy twice. The list passed to the listener is still
    // whole until the dispatch returns.
    lists.swap(mLists);
    mByType.clear();
    mByObjectId.clear();
    for (AssociationList* list : lists) {
        mListeners.dispatch(&AssociationListAPIListener::onListRemoved, *list);
        list->~AssociationList();
        mPool.giveBack(list);
    }
}

void AssociationListAPI::applyUpdate(AssociationList& list, const UpdateListMembersResponse& reply)
{
    const ListMemberIdVector& removed = reply.mRemovedListMemberIdVector;
    const ListMemberInfoVector& added = reply.mListMemberInfoVector;
    // Decides whether a real removal took place, comparing by user id. Removed 5 and 8 with 5
    // added again tells the listeners, since 8 does not come back; removed 5 with 5 added is a
    // mere replacement and stays silent.
    bool tell = removed.size() > 0 && added.size() == 0;
    if (removed.size() > 0 && added.size() > 0)
        for (size_t i = 0; i < removed.size() && !tell; ++i) {
            bool back = false;
            for (size_t k = 0; k < added.size() && !back; ++k)
                back = added[k].mListMemberId.mUserId == removed[i].mUserId;
            tell = !back;
        }
    // Removals come before additions, so that a member in both vectors loses its old object and
    // not the new one. Identifiers that match no member are passed over.
    for (size_t i = 0; i < removed.size(); ++i)
        if (AssociationListMember* member = list.findMember(removed[i])) {
            list.unlinkMember(member);
            delete member;
        }
    // Sent between the two steps: listeners see the list without the removed members and before
    // the new ones are in.
    if (tell)
        mListeners.dispatch(&AssociationListAPIListener::onListMembersRemoved, list);
    for (size_t i = 0; i < added.size(); ++i)
        list.addMember(added[i]);
}

void AssociationListAPI::onGetListsReply(const Lists* reply, uint32_t error, JobId id)
{
    GetListsCallback callback;
    for (size_t i = 0; i < mPendingGets.size(); ++i)
        if (SameJobId(mPendingGets[i].first, id)) {
            callback = mPendingGets[i].second;
            mPendingGets.erase(mPendingGets.begin() + ptrdiff_t(i));
            break;
        }
    if (error == ERR_OK && reply)
        for (size_t i = 0; i < reply->mListMembersVector.size(); ++i)
            cacheList(reply->mListMembersVector[i]);
    // A failed request takes this path too, so its callback also gets the error. With no single
    // list given, the members of all cached lists are checked, not just those in this reply.
    auto completion = std::make_unique<Completion>();
    completion->mError = error;
    completion->mId = id;
    completion->mGetCallback = callback;
    startCompletion(std::move(completion), nullptr);
}

void AssociationListAPI::onUpdateReply(const UpdateListMembersResponse* reply, uint32_t error, JobId id)
{
    auto pending = std::find_if(mPendingUpdates.begin(), mPendingUpdates.end(),
                                [&](const PendingUpdate& p) { return SameJobId(p.mJob, id); });
    if (pending == mPendingUpdates.end())
        return;
    // Copied because erasing destroys the entry, whose callbacks are still needed below.
    const PendingUpdate update = *pending;
    mPendingUpdates.erase(pending);
    AssociationList* list = getListByType(update.mListType);
    if (error == ERR_OK && reply && list)
        applyUpdate(*list, *reply);
    // A removal needs no users, so it is answered at once, with a pointer into the reply on
    // success and null on failure.
    if (!update.mAdd) {
        update.mRemoveCallback(list, error == ERR_OK && reply ? &reply->mRemovedListMemberIdVector : nullptr, error, id);
        return;
    }
    if (error != ERR_OK || !reply || !list) {
        update.mAddCallback(list, nullptr, error, id);
        return;
    }
    auto completion = std::make_unique<Completion>();
    completion->mAdd = true;
    completion->mError = error;
    completion->mId = id;
    completion->mAddCallback = update.mAddCallback;
    completion->mListType = update.mListType;
    // The callback may run after this handler has returned, so the completion keeps its own copy
    // of the added members.
    completion->mReply = std::make_unique<UpdateListMembersResponse>(kMemoryGroupTemporaryRequest);
    CopyTdf(*completion->mReply, *reply);
    startCompletion(std::move(completion), list);
}

void AssociationListAPI::startCompletion(std::unique_ptr<Completion> completion, AssociationList* only)
{
    // This pointer stays good after the move, since only ownership passes to mCompletions and the
    // object keeps its address. The lookups are bound to it.
    Completion* c = completion.get();
    c->mApi = this;
    mCompletions.push_back(std::move(completion));
    const auto check = [&](AssociationList& list) {
        for (size_t i = 0; i < list.getMemberCount(); ++i) {
            const AssociationListMember& member = *list.getMember(i);
            const ListMemberId& id = member.getId();
            // A lookup is needed for a member with a user id and a name whose User is not known
            // yet. Others are skipped, as are all members when there is no user manager.
            if (id.mUserId == 0 || id.mPersonaName.empty() || member.getUser() || !mUsers)
                continue;
            // Looked up once; the answer, found or not, counts.
            if (mUsers->lookupUserByName(id.mPersonaName.c_str(),
                                         UserManager::LookupCallback::make(c, &Completion::onLookup)) != kInvalidJobId)
                ++c->mWaiting;
        }
    };
    if (only)
        check(*only);
    else
        for (AssociationList* list : mLists)
            check(*list);
    // With no lookup started no answer will come, so the completion is finished here.
    if (c->mWaiting == 0)
        finishCompletion(c);
}

void AssociationListAPI::finishCompletion(Completion* completion)
{
    auto it = std::find_if(mCompletions.begin(), mCompletions.end(),
                           [&](const std::unique_ptr<Completion>& c) { return c.get() == completion; });
    if (it == mCompletions.end())
        return;
    // Taken out of mCompletions before the callback runs, so the callback may start new requests
    // that change the vector; done keeps the object alive until the end.
    std::unique_ptr<Completion> done = std::move(*it);
    mCompletions.erase(it);
    if (done->mAdd)
        done->mAddCallback(getListByType(done->mListType), &done->mReply->mListMemberInfoVector, done->mError,
                           done->mId);
    else
        done->mGetCallback(done->mError, done->mId);
}

void AssociationListAPI::onNotification(const UpdateListWithMembersRequest& update)
{
    AssociationList* list = getListByType(update.mListIdentification.mListType);
    if (!list)
        return;
    for (size_t i = 0; i < update.mListMemberInfoVector.size(); ++i) {
        const ListMemberInfoUpdate& change = update.mListMemberInfoVector[i];
        const int64_t userId = change.mListMemberInfo.mListMemberId.mUserId;
        if (change.mUpdateType == LISTUPDATETYPE_ADD) {
            // A user already in the list is skipped, so an addition that applyUpdate has made is
            // not announced again by its notification.
            if (list->getMemberByUserId(userId))
                continue;
            AssociationListMember* member = list->addMember(change.mListMemberInfo);
            mListeners.dispatch(&AssociationListAPIListener::onMemberAdded, *member, *list);
        } else if (change.mUpdateType == LISTUPDATETYPE_REMOVE) {
            AssociationListMember* member = list->getMemberByUserId(userId);
            if (!member)
                continue;
            // Unlinked before the dispatch and deleted after it: the listener sees a list without
            // the member but can still read the member, and must not keep its pointer.
            list->unlinkMember(member);
            mListeners.dispatch(&AssociationListAPIListener::onMemberRemoved, *member, *list);
            delete member;
        }
    }
}

// A user can be in several lists, and listeners are told once for each list that holds it.
void AssociationListAPI::onUserDataChanged(int64_t userId)
{
    for (AssociationList* list : mLists)
        if (AssociationListMember* member = list->getMemberByUserId(userId))
            mListeners.dispatch(&AssociationListAPIListener::onMemberUserUpdated, *list, *member);
}

void AssociationListAPI::onUserStatusChanged(const User& user) { onUserDataChanged(user.getId()); }

void AssociationListAPI::onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                                       uint32_t reason)
{
    VardaApi::onStateChange(source, userIndex, oldState, newState, reason);
    // Acts on the downward crossing alone: a change between two states at or below
    // AUTHENTICATE_TRANSITION, or one that stays above it, leaves the lists as they are.
    if (oldState > AUTHENTICATE_TRANSITION && newState <= AUTHENTICATE_TRANSITION)
        destroyLists();
}

} // namespace Association
} // namespace Varda
