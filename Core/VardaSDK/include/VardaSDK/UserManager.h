#pragma once
// UserManager: the SDK's cache of users. Held users (hold count above 0) sit in the held
// list; users nobody holds stay in a bounded cached list (most recently released at its
// tail, which is also the first to be evicted). Lookups by name answer from the cache when
// the data is fresh (held, or refreshed at most 1000 ms ago) and ask the server otherwise.
// It follows the UserSessions notices, holds each local user while it is authenticated and
// ends the session on a duplicate login.

#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"
#include "Core/VardaSDK/include/VardaSDK/User.h"

#include <vector>

namespace Varda {

class NotifyUserAdded;
class NotifyUserRemoved;
class UpdateHardwareFlagsRequest;
class UserData;
class UserIdentification;
class UserSessionDisconnectReason;
class UserSessionExtendedDataUpdate;
class UserStatus;
class VardaHub;

class UserManagerListener
{
public:
    virtual ~UserManagerListener() = default;
    virtual void onUserDataChanged(int64_t) {}
    // The user's first hold.
    virtual void onUserHeld(const User&) {}
    virtual void onUserStatusChanged(const User&) {}
    // The user's last hold went.
    virtual void onUserReleased(const User&) {}
};

class LocalUser
{
public:
    LocalUser(User& user, MemoryGroupId group);
    ~LocalUser();
    LocalUser(const LocalUser&) = delete;
    LocalUser& operator=(const LocalUser&) = delete;
    User& getUser() const { return mUser; }
    UpdateHardwareFlagsRequest& getHardwareFlags() const { return *mHardwareFlags; }

private:
    User& mUser;
    UpdateHardwareFlagsRequest* mHardwareFlags;
};

class UserManager final : public VardaStateEventHandler
{
public:
    static constexpr uint32_t kBuckets = 67;
    static constexpr uint32_t kDefaultCacheLimit = 128;
    static constexpr uint32_t kFreshMs = 1000;
    using LookupCallback = Functor<uint32_t, JobId, const User*>;

    UserManager(VardaHub& hub, MemoryGroupId group);
    ~UserManager() override;
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    // Never null. cacheOnly: a user nobody holds is only cached; a held one gets a hold.
    User* acquireUser(int64_t id, const char* name, uint64_t externalId, int64_t accountId, uint32_t locale,
                      const uint32_t* statusBits, bool cacheOnly);
    User* acquireUser(const UserIdentification& identification, bool cacheOnly);
    User* acquireUser(const UserData& data, bool cacheOnly);
    void releaseUser(User* user);

    User* findUserById(int64_t id) const;
    // ASCII case does not matter.
    User* findUserByName(const char* name) const;
    User* findUserByExternalId(uint64_t externalId) const;
    // The job id of the answer, which always comes from a later idle.
    JobId lookupUserByName(const char* name, LookupCallback callback);
    LocalUser* getLocalUser(uint32_t userIndex) const;

    void addListener(UserManagerListener* listener) { mListeners.add(listener); }
    void removeListener(UserManagerListener* listener) { mListeners.remove(listener); }

    uint32_t getCacheLimit() const { return mCacheLimit; }
    uint32_t getLiveCount() const { return mLive; }

    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

private:
    struct Lookup
    {
        JobId mId;
        LookupCallback mCallback;
        int64_t mUserId;
    };

    void onExtendedDataUpdate(const UserSessionExtendedDataUpdate& update);
    void onUserAdded(const NotifyUserAdded& added);
    void onUserRemoved(const NotifyUserRemoved& removed);
    void onSessionDisconnected(const UserSessionDisconnectReason& reason);
    void onUserUpdated(const UserStatus& status);
    void onLookupReply(const UserData* data, uint32_t error, JobId id);
    void answerLookup(uint32_t id);

    static void unlink(User* user);
    static void pushFront(User& head, User* user);
    static void pushBack(User& head, User* user);
    void indexAdd(User* user);
    void indexRemove(User* user);
    void destroy(User* user, bool holdDropped);
    User* take(int64_t id, const char* name, uint64_t externalId, int64_t accountId, uint32_t locale,
               uint32_t status);

    VardaHub& mHub;
    MemoryGroupId mGroup;
    Dispatcher<UserManagerListener> mListeners;
    std::vector<User*> mFree;
    uint32_t mPoolCapacity = 0;
    uint32_t mAllocated = 0;
    std::vector<LocalUser*> mLocalUsers;
    User* mIndex[kBuckets] = {};
    User mHeld;   // list heads: a ring through mNext and mPrev
    User mCached; // most recently released at the tail
    uint32_t mLive = 0;
    uint32_t mCacheLimit;
    std::vector<Lookup> mLookups;
};

} // namespace Varda
