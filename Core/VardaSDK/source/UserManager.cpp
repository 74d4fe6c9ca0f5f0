#include "Core/VardaSDK/include/VardaSDK/UserManager.h"

#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/ILoginIdentity.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/TdfCopier.h"
#include "Core/VardaSDK/include/VardaSDK/TdfStringCompare.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <new>

namespace Varda {

namespace {

constexpr uint32_t kUserNotFound = 0x00017802; // USER_ERR_USER_NOT_FOUND

uint32_t BucketOf(int64_t id) { return uint32_t(uint64_t(id) & 0xFFFFFFFFu) % UserManager::kBuckets; }

} // namespace

LocalUser::LocalUser(User& user, MemoryGroupId group)
    : mUser(user), mHardwareFlags(NewTdf<UpdateHardwareFlagsRequest>(group))
{}

LocalUser::~LocalUser()
{
    if (mHardwareFlags)
        DestroyTdf(mHardwareFlags);
}

UserManager::UserManager(VardaHub& hub, MemoryGroupId group)
    : mHub(hub), mGroup(group), mLocalUsers(hub.getUserCount(), nullptr), mHeld(0, "", 0, 0, 0, 0),
      mCached(0, "", 0, 0, 0, 0)
{
    mCacheLimit = hub.getInitParameters().userCacheLimit;
    if (mCacheLimit == 0)
        mCacheLimit = kDefaultCacheLimit;
    for (uint32_t user = 0; user < hub.getUserCount(); ++user) {
        hub.addThirdTierUserStateListener(user, this);
        ComponentManager* manager = hub.getComponentManager(user);
        auto* sessions = manager ? static_cast<UserSessionsComponent*>(
                                       manager->getComponent(UserSessionsComponent::kComponentId))
                                 : nullptr;
        if (!sessions)
            continue;
        sessions->setExtendedDataUpdateListener(
            UserSessionsComponent::ExtendedDataUpdateListener::make(this, &UserManager::onExtendedDataUpdate));
        sessions->setUserAddedListener(UserSessionsComponent::UserAddedListener::make(this, &UserManager::onUserAdded));
        sessions->setUserRemovedListener(
            UserSessionsComponent::UserRemovedListener::make(this, &UserManager::onUserRemoved));
        sessions->setSessionDisconnectedListener(
            UserSessionsComponent::SessionDisconnectedListener::make(this, &UserManager::onSessionDisconnected));
        sessions->setUserUpdatedListener(
            UserSessionsComponent::UserUpdatedListener::make(this, &UserManager::onUserUpdated));
    }
    mFree.reserve(mCacheLimit);
    for (uint32_t i = 0; i < mCacheLimit; ++i)
        if (void* memory = GroupAlloc(mGroup, sizeof(User))) {
            mFree.push_back(static_cast<User*>(memory));
            ++mAllocated;
        }
    mPoolCapacity = mAllocated;
}

UserManager::~UserManager()
{
    for (uint32_t user = 0; user < mHub.getUserCount(); ++user) {
        if (UserState* state = mHub.getUserState(user))
            state->removeThirdTierListener(this);
        if (ComponentManager* manager = mHub.getComponentManager(user))
            if (auto* sessions = static_cast<UserSessionsComponent*>(
                    manager->getComponent(UserSessionsComponent::kComponentId))) {
                sessions->setExtendedDataUpdateListener({});
                sessions->setUserAddedListener({});
                sessions->setUserRemovedListener({});
                sessions->setSessionDisconnectedListener({});
                sessions->setUserUpdatedListener({});
            }
    }
    mHub.getScheduler().removeByAssociation(this);
    for (LocalUser*& local : mLocalUsers) {
        delete local;
        local = nullptr;
    }
    for (User* head : {&mHeld, &mCached})
        while (head->mNext != head) {
            User* user = head->mNext;
            unlink(user);
            if (user->mId != 0)
                indexRemove(user);
            user->~User();
            GroupFree(mGroup, user);
        }
    for (User* spare : mFree)
        GroupFree(mGroup, spare);
}

void UserManager::unlink(User* user)
{
    user->mPrev->mNext = user->mNext;
    user->mNext->mPrev = user->mPrev;
    user->mPrev = user->mNext = user;
}

void UserManager::pushFront(User& head, User* user)
{
    user->mNext = head.mNext;
    user->mPrev = &head;
    head.mNext->mPrev = user;
    head.mNext = user;
}

void UserManager::pushBack(User& head, User* user)
{
    user->mPrev = head.mPrev;
    user->mNext = &head;
    head.mPrev->mNext = user;
    head.mPrev = user;
}

void UserManager::indexAdd(User* user)
{
    User*& bucket = mIndex[BucketOf(user->mId)];
    user->mHashNext = bucket;
    bucket = user;
}

void UserManager::indexRemove(User* user)
{
    for (User** link = &mIndex[BucketOf(user->mId)]; *link; link = &(*link)->mHashNext)
        if (*link == user) {
            *link = user->mHashNext;
            user->mHashNext = nullptr;
            return;
        }
}

User* UserManager::findUserById(int64_t id) const
{
    for (User* user = mIndex[BucketOf(id)]; user; user = user->mHashNext)
        if (user->mId == id)
            return user;
    return nullptr;
}

User* UserManager::findUserByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (const User* head : {&mCached, &mHeld})
        for (User* user = head->mNext; user != head; user = user->mNext)
            if (TdfStringCompareIgnoreCase(user->mName, name) == 0)
                return user;
    return nullptr;
}

User* UserManager::findUserByExternalId(uint64_t externalId) const
{
    for (const User* head : {&mCached, &mHeld})
        for (User* user = head->mNext; user != head; user = user->mNext)
            if (user->mExternalId == externalId)
                return user;
    return nullptr;
}

User* UserManager::take(int64_t id, const char* name, uint64_t externalId, int64_t accountId, uint32_t locale,
                        uint32_t status)
{
    void* memory = nullptr;
    if (!mFree.empty()) {
        memory = mFree.back();
        mFree.pop_back();
    } else {
        memory = GroupAlloc(mGroup, sizeof(User));
        if (!memory)
            return nullptr;
        ++mAllocated;
    }
    User* user = new (memory) User(id, name, externalId, accountId, locale, status);
    if (id != 0)
        indexAdd(user);
    ++mLive;
    return user;
}

User* UserManager::acquireUser(int64_t id, const char* name, uint64_t externalId, int64_t accountId, uint32_t locale,
                               const uint32_t* statusBits, bool cacheOnly)
{
    User* user = findUserById(id);
    if (!user && externalId != 0)
        user = findUserByExternalId(externalId);
    if (!user && name && *name)
        user = findUserByName(name);
    bool wasHeld = false;
    if (user) {
        if (id != 0 && user->mId != 0 && user->mId != id) {
            indexRemove(user);
            user->setId(0);
        }
        if (user->mId == 0 && id != 0) {
            user->setId(id);
            indexAdd(user);
        }
        if (name && *name)
            user->setName(name);
        if (accountId != 0)
            user->mAccountId = accountId;
        if (externalId != 0)
            user->mExternalId = externalId;
        if (user->mLocale == 0)
            user->mLocale = locale;
        unlink(user);
        wasHeld = user->mHolds > 0;
    } else {
        if (mLive >= mCacheLimit && mCached.mPrev != &mCached) {
            User* evicted = mCached.mPrev;
            unlink(evicted);
            destroy(evicted, false);
        }
        user = take(id, name, externalId, accountId, locale, statusBits ? *statusBits : 0);
        if (!user)
            return nullptr;
    }
    if (cacheOnly && user->mHolds == 0) {
        pushFront(mCached, user);
        return user;
    }
    ++user->mHolds;
    pushFront(mHeld, user);
    if (!wasHeld)
        mListeners.dispatch(&UserManagerListener::onUserHeld, *user);
    return user;
}

User* UserManager::acquireUser(const UserIdentification& identification, bool cacheOnly)
{
    return acquireUser(identification.mBlazeId, identification.mName.c_str(), identification.mExternalId,
                       identification.mAccountId, identification.mAccountLocale, nullptr, cacheOnly);
}

User* UserManager::acquireUser(const UserData& data, bool cacheOnly)
{
    const uint32_t status = data.mStatusFlags.getBits();
    User* user = acquireUser(data.mUserInfo.mBlazeId, data.mUserInfo.mName.c_str(), data.mUserInfo.mExternalId,
                             data.mUserInfo.mAccountId, data.mUserInfo.mAccountLocale, &status, cacheOnly);
    if (!user)
        return nullptr;
    user->setName(data.mUserInfo.mName.c_str());
    if (UserSessionExtendedData* extended = user->extendedData())
        CopyTdf(*extended, data.mExtendedData);
    user->mStatus.setBits(status);
    user->mLastRefresh = KeldTick();
    return user;
}

void UserManager::destroy(User* user, bool holdDropped)
{
    if (user->mId != 0)
        indexRemove(user);
    if (holdDropped)
        mListeners.dispatch(&UserManagerListener::onUserReleased, *user);
    user->~User();
    if (mAllocated > mPoolCapacity) {
        GroupFree(mGroup, user);
        --mAllocated;
    } else
        mFree.push_back(user);
    --mLive;
}

void UserManager::releaseUser(User* user)
{
    if (!user)
        return;
    bool dropped = false;
    if (user->mHolds > 0) {
        --user->mHolds;
        dropped = true;
        if (user->mHolds > 0)
            return;
    }
    unlink(user);
    if (dropped && mAllocated <= mPoolCapacity) {
        pushBack(mCached, user);
        mListeners.dispatch(&UserManagerListener::onUserReleased, *user);
        return;
    }
    destroy(user, dropped);
}

JobId UserManager::lookupUserByName(const char* name, LookupCallback callback)
{
    JobScheduler& scheduler = mHub.getScheduler();
    const JobId id = scheduler.reserveId();
    User* user = findUserByName(name);
    if (user && user->mName[0] && user->mLocale != 0 &&
        (user->mHolds > 0 || int32_t(KeldTick() - user->mLastRefresh) <= int32_t(kFreshMs))) {
        mLookups.push_back(Lookup{id, callback, user->mId});
        scheduler.scheduleJob(NewJob<JobDetail::MethodArgJob<UserManager>>(this, &UserManager::answerLookup, id),
                              this, 0, id);
        return id;
    }
    ComponentManager* manager = mHub.getComponentManager(0);
    auto* sessions =
        manager ? static_cast<UserSessionsComponent*>(manager->getComponent(UserSessionsComponent::kComponentId))
                : nullptr;
    if (!sessions)
        return kInvalidJobId;
    UserIdentification request(kMemoryGroupTemporaryRequest);
    request.mName.set(name);
    // The scheduler marks the id of a waiting job; the reply comes with the id it was given.
    const JobId sent =
        sessions->lookupUser(request, RpcJob<UserData>::Callback::make(this, &UserManager::onLookupReply), id, 10000);
    if (sent != kInvalidJobId)
        mLookups.push_back(Lookup{sent, callback, 0});
    return sent;
}

void UserManager::answerLookup(uint32_t id)
{
    for (size_t i = 0; i < mLookups.size(); ++i)
        if (mLookups[i].mId == id) {
            const Lookup lookup = mLookups[i];
            mLookups.erase(mLookups.begin() + ptrdiff_t(i));
            const User* user = findUserById(lookup.mUserId);
            lookup.mCallback(user ? ERR_OK : kUserNotFound, id, user);
            return;
        }
}

void UserManager::onLookupReply(const UserData* data, uint32_t error, JobId id)
{
    for (size_t i = 0; i < mLookups.size(); ++i)
        if (mLookups[i].mId == id) {
            const Lookup lookup = mLookups[i];
            mLookups.erase(mLookups.begin() + ptrdiff_t(i));
            if (error != ERR_OK || !data) {
                lookup.mCallback(error != ERR_OK ? error : uint32_t(ERR_SYSTEM), id, nullptr);
                return;
            }
            const User* user = acquireUser(*data, true);
            lookup.mCallback(ERR_OK, id, user);
            return;
        }
}

LocalUser* UserManager::getLocalUser(uint32_t userIndex) const
{
    return userIndex < mLocalUsers.size() ? mLocalUsers[userIndex] : nullptr;
}

void UserManager::onStateChange(StateObject&, uint32_t userIndex, uint32_t oldState, uint32_t newState, uint32_t)
{
    if (userIndex >= mLocalUsers.size())
        return;
    if (newState == AUTHENTICATED) {
        const UserState* state = mHub.getUserState(userIndex);
        const ILoginIdentity* identity = state ? state->getLoginManager() : nullptr;
        User* user = acquireUser(identity ? identity->getUserId() : 0, identity ? identity->getPersonaDisplayName() : "",
                                 0, 0, 0, nullptr, false);
        if (user) {
            delete mLocalUsers[userIndex];
            mLocalUsers[userIndex] = new (std::nothrow) LocalUser(*user, kMemoryGroupSdk);
        }
    }
    if (oldState >= AUTHENTICATE_TRANSITION && newState <= AUTHENTICATE_TRANSITION) {
        bool cleared = false;
        if (LocalUser* local = mLocalUsers[userIndex]) {
            releaseUser(&local->getUser());
            delete local;
            mLocalUsers[userIndex] = nullptr;
            cleared = true;
        }
        if ((oldState == AUTHENTICATE_TRANSITION || cleared) && userIndex <= 15) {
            const uint16_t bit = uint16_t(1u << userIndex);
            std::vector<User*> owned;
            for (User* user = mHeld.mNext; user != &mHeld; user = user->mNext)
                if (user->mOwnerMask & bit)
                    owned.push_back(user);
            for (User* user : owned) {
                user->mOwnerMask = uint16_t(user->mOwnerMask & ~bit);
                releaseUser(user);
            }
        }
    }
}

void UserManager::onExtendedDataUpdate(const UserSessionExtendedDataUpdate& update)
{
    User* user = findUserById(update.mUserId);
    if (!user)
        return;
    if (UserSessionExtendedData* extended = user->extendedData())
        CopyTdf(*extended, update.mExtendedData);
    mListeners.dispatch(&UserManagerListener::onUserDataChanged, update.mUserId);
}

void UserManager::onUserAdded(const NotifyUserAdded& added)
{
    User* user = acquireUser(added.mUserInfo, false);
    if (!user)
        return;
    if (user->mOwnerMask & 1) {
        releaseUser(user);
        return;
    }
    user->mOwnerMask = uint16_t(user->mOwnerMask | 1);
    if (UserSessionExtendedData* extended = user->extendedData())
        CopyTdf(*extended, added.mExtendedData);
    mListeners.dispatch(&UserManagerListener::onUserDataChanged, user->mId);
}

void UserManager::onUserRemoved(const NotifyUserRemoved& removed)
{
    User* user = findUserById(removed.mUserId);
    if (user && (user->mOwnerMask & 1)) {
        user->mOwnerMask = uint16_t(user->mOwnerMask & ~1u);
        releaseUser(user);
    }
}

void UserManager::onUserUpdated(const UserStatus& status)
{
    User* user = findUserById(status.mBlazeId);
    if (!user)
        return;
    user->mStatus.setBits(status.mStatusFlags.getBits());
    mListeners.dispatch(&UserManagerListener::onUserStatusChanged, *user);
}

void UserManager::onSessionDisconnected(const UserSessionDisconnectReason& reason)
{
    if (reason.mReason == DUPLICATE_LOGIN)
        mHub.getConnectionManager().disconnect(ERR_DUPLICATE_LOGIN);
}

} // namespace Varda
