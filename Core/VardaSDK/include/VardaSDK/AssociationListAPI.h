#pragma once
// AssociationListAPI (hub slot 11, memory group 12): the client's copy of the signed-in
// user's association lists. It answers which lists exist and who is in them without asking
// the server, sends getLists, addUsersToList and removeUsersFromList, applies the server's
// membership notifications and tells its listeners of every change. Lists are keyed by
// their type; a second getLists reply for a type refills the same list object. When the
// user leaves the signed-in state every list is removed (listeners hear onListRemoved).
//
// The getLists and addUsersToList callbacks come once every member with a user id and a
// persona name has a user in the user manager's cache: members missing there are looked up
// once by persona name, and the callback runs when all those look-ups have answered
// (failures included).

#include "Core/VardaSDK/include/VardaSDK/ApiSupport.h"
#include "Core/VardaSDK/include/VardaSDK/AssociationListTypes.h"
#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"
#include "Core/VardaSDK/include/VardaSDK/ObjectPool.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Varda {

class User;

namespace Association {

class AssociationList;
class AssociationListAPI;
class AssociationListsComponent;

class AssociationListMember
{
public:
    AssociationListMember(const ListMemberInfo& info, AssociationList& list);

    const ListMemberInfo& getInfo() const { return mInfo; }
    const ListMemberId& getId() const { return mInfo.mListMemberId; }
    AssociationList& getList() const { return mList; }
    // The user manager's cached user: by user id when set, else by external id; null when the
    // cache holds none. Asked each time, so an evicted user is never handed out.
    const User* getUser() const;

private:
    ListMemberInfo mInfo;
    AssociationList& mList;
};

class AssociationListAPIListener
{
public:
    virtual ~AssociationListAPIListener() = default;
    virtual void onMemberAdded(AssociationListMember&, AssociationList&) {}
    virtual void onMemberUserUpdated(AssociationList&, AssociationListMember&) {}
    virtual void onMemberRemoved(AssociationListMember&, AssociationList&) {}
    virtual void onListRemoved(AssociationList&) {}
    virtual void onListMembersRemoved(AssociationList&) {}
};

// A list the client holds: its ListInfo and its members in insertion order.
class AssociationList final : public ListInfo
{
public:
    using AddCallback = Functor<AssociationList*, const ListMemberInfoVector*, uint32_t, JobId>;
    using RemoveCallback = Functor<AssociationList*, const ListMemberIdVector*, uint32_t, JobId>;

    AssociationList(AssociationListAPI& api, const ListInfo& info);
    ~AssociationList() override;

    size_t getMemberCount() const { return mMembers.size(); }
    AssociationListMember* getMember(size_t index) const { return index < mMembers.size() ? mMembers[index] : nullptr; }
    AssociationListMember* getMemberByUserId(int64_t userId) const;
    // By user id when set, else by external id, else by persona name; null when none.
    AssociationListMember* findMember(const ListMemberId& id) const;
    uint32_t getListType() const { return mListIdentification.mListType; }
    AssociationListAPI& getAPI() const { return mApi; }

    // Each sends its request with this list's identification; the job id.
    JobId addUsersToList(const ListMemberIdVector& members, AddCallback callback);
    JobId removeUsersFromList(const ListMemberIdVector& members, RemoveCallback callback);

private:
    friend class AssociationListAPI;
    AssociationListMember* addMember(const ListMemberInfo& info);
    // Out of the maps and the array; the caller destroys it.
    void unlinkMember(AssociationListMember* member);
    void destroyMembers();

    AssociationListAPI& mApi;
    std::vector<AssociationListMember*> mMembers;
    std::unordered_multimap<int64_t, AssociationListMember*> mByUserId;
    std::unordered_multimap<uint64_t, AssociationListMember*> mByExternalId;
    std::unordered_multimap<uint32_t, AssociationListMember*> mByName; // FNV-1 of the name
};

class AssociationListAPI final : public VardaApi, public GroupAllocated<12>, private UserManagerListener
{
public:
    static constexpr uint32_t kSlot = 11;
    static constexpr MemoryGroupId kMemoryGroup = 12;
    using GetListsCallback = Functor<uint32_t, JobId>;

    struct CreateParameters
    {
        uint32_t listCount = 4; // list objects reserved at creation
    };

    // Nothing when slot 11 is taken. Group 12 gets allocator when it has none; component 25
    // joins every user's component manager.
    static void createAPI(VardaHub& hub, const CreateParameters& parameters, IVardaAllocator* allocator);
    static AssociationListAPI* getAPI(const VardaHub& hub);

    AssociationListAPI(VardaHub& hub, const CreateParameters& parameters);
    ~AssociationListAPI() override;

    using StateObject::addListener;
    using StateObject::removeListener;
    void addListener(AssociationListAPIListener* listener) { mListeners.add(listener); }
    void removeListener(AssociationListAPIListener* listener) { mListeners.remove(listener); }

    // Sends getLists for the given lists; the job id.
    JobId getLists(const ListInfoVector& lists, GetListsCallback callback);
    AssociationList* getListByType(uint32_t type) const;
    // The list whose object id this is; null unless the id's type is 25/1.
    AssociationList* findList(const VardaObjectId& id) const;
    size_t getListCount() const { return mLists.size(); }
    AssociationList* getList(size_t index) const { return index < mLists.size() ? mLists[index] : nullptr; }
    UserManager* getUserManager() const { return mUsers; }


protected:
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

private:
    friend class AssociationList;
    class Completion;
    struct PendingUpdate
    {
        JobId mJob;
        uint32_t mListType;
        bool mAdd;
        AssociationList::AddCallback mAddCallback;
        AssociationList::RemoveCallback mRemoveCallback;
    };

    AssociationListsComponent* component() const;
    JobId sendUpdate(AssociationList& list, const ListMemberIdVector& members, bool add,
                     AssociationList::AddCallback addCallback, AssociationList::RemoveCallback removeCallback);
    void onGetListsReply(const Lists* reply, uint32_t error, JobId id);
    void onUpdateReply(const UpdateListMembersResponse* reply, uint32_t error, JobId id);
    void onNotification(const UpdateListWithMembersRequest& update);
    void cacheList(const ListMembers& record);
    void applyUpdate(AssociationList& list, const UpdateListMembersResponse& reply);
    void destroyLists();
    // Starts the member look-ups of a completion over lists (all lists when null) and runs it
    // at once when nothing is missing.
    void startCompletion(std::unique_ptr<Completion> completion, AssociationList* only);
    void finishCompletion(Completion* completion);

    void onUserDataChanged(int64_t userId) override;
    void onUserStatusChanged(const User& user) override;

    ObjectPool mPool{kMemoryGroup};
    std::vector<AssociationList*> mLists; // in creation order
    std::unordered_map<uint32_t, AssociationList*> mByType;
    std::unordered_map<int64_t, AssociationList*> mByObjectId;
    std::unordered_multimap<uint32_t, AssociationList*> mByName;
    Dispatcher<AssociationListAPIListener> mListeners;
    std::vector<std::pair<JobId, GetListsCallback>> mPendingGets;
    std::vector<PendingUpdate> mPendingUpdates;
    std::vector<std::unique_ptr<Completion>> mCompletions;
    UserManager* mUsers;
};

} // namespace Association
} // namespace Varda
