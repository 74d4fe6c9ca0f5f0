/*
 * Tests how the hub's user manager holds, caches, evicts and looks up users. The fixture registers
 * itself as listener and writes each callback into a string, so a single comparison checks which
 * events came, in what order and how often. Users enter by direct acquire calls, by routed
 * notifications, by lookup replies or by a local sign-in. Time comes from a manual clock, which
 * makes the age limit on cached users exact to the millisecond.
 */
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/ILoginIdentity.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "support/FakeNetworkModule.h"
#include "support/FakeRpcConnection.h"
#include "support/RpcTestServer.h"
#include "support/HubTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Varda;
using namespace VardaTest;

namespace {

constexpr uint32_t kEnUs = 0x656E5553;

// Supplies the id and name that the local user is expected to get when user 0 becomes
// authenticated.
class Identity final : public ILoginIdentity
{
public:
    int64_t getUserId() const override { return 501; }
    const char* getPersonaDisplayName() const override { return "Local"; }
};

class UserManagerTest : public ::testing::Test, public UserManagerListener
{
protected:
    void TearDown() override { VardaHub::destroy(&mHub); }
    // Every test calls this first, because mHub is null until then. A limit of 0 selects the
    // default, which the first test finds to be 128.
    UserManager& make(uint32_t cacheLimit = 0)
    {
        VardaHub::InitParameters p = TestHubParameters();
        p.userCacheLimit = cacheLimit;
        EXPECT_EQ(VardaHub::initialize(&mHub, p, nullptr, nullptr, nullptr), 0u);
        mHub->getComponentManager(0)->bind(&mConnection, 0);
        users().addListener(this);
        return users();
    }
    UserManager& users() { return mHub->getUserManager(); }
    void route(uint16_t id, Tdf& notice)
    {
        const Bytes payload = Encode(notice);
        mHub->getComponentManager(0)->routeNotification(UserSessionsComponent::kComponentId, id, payload.data(),
                                                        payload.size());
    }
    // Acquires with a hold (last argument false) and without status bits (null pointer).
    User* hold(int64_t id, const char* name) { return users().acquireUser(id, name, 0, 0, kEnUs, nullptr, false); }

public:
    void onUserHeld(const User& user) override { mHeard += "held:" + std::string(user.getPersonaName()) + ";"; }
    void onUserReleased(const User& user) override
    {
        mHeard += "released:" + std::string(user.getPersonaName()) + ";";
    }
    void onUserDataChanged(int64_t id) override { mHeard += "data:" + std::to_string(id) + ";"; }
    // Has to be public: the test bodies are members of derived classes, and C++ does not let those
    // form a pointer to a protected member through the base class name. Success with a user reads
    // "0:Held;", a failure "96258:none;".
    void onLookup(uint32_t error, JobId, const User* user)
    {
        mLookups += std::to_string(error) + ":" + (user ? user->getPersonaName() : "none") + ";";
    }

protected:
    // Stands still until a test sets it, and must be declared before mScope, which refers to it.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    FakeNetworkModule mNetwork;
    FakeRpcConnection mConnection;
    VardaHub* mHub = nullptr;
    std::string mHeard;
    std::string mLookups;
};

TEST_F(UserManagerTest, HoldReleaseThenHoldAgainFromTheCache)
{
    make();
    EXPECT_EQ(users().getCacheLimit(), 128u);
    User* a = hold(1, "Ann");
    EXPECT_EQ(a->getHoldCount(), 1u);
    EXPECT_STREQ(a->getIdText(), "1");
    // The object id is built from the user id 1 and the type pair 0x7802, 1.
    EXPECT_EQ(a->getObjectId(), (VardaObjectId{1, VardaObjectType{0x7802, 1}}));
    // The last release leaves the user in the cache, so the pointer stays usable and the next
    // lookup returns the same object.
    users().releaseUser(a);
    EXPECT_EQ(mHeard, "held:Ann;released:Ann;");
    EXPECT_EQ(users().findUserById(1), a);
    EXPECT_EQ(hold(1, ""), a);
    EXPECT_EQ(mHeard, "held:Ann;released:Ann;held:Ann;");
    EXPECT_STREQ(a->getPersonaName(), "Ann"); // an empty name keeps the one known
}

TEST_F(UserManagerTest, FullCacheEvictsTheUserReleasedLast)
{
    make(2);
    // Both places of the cache are now taken by unheld users, A released first and B last.
    users().releaseUser(hold(1, "A"));
    users().releaseUser(hold(2, "B"));
    mHeard.clear();
    User* c = hold(3, "C");
    // Making room for C removes B, the latest released, and leaves A. Two users remain alive, A
    // and C.
    EXPECT_EQ(users().findUserById(2), nullptr);
    EXPECT_NE(users().findUserById(1), nullptr);
    EXPECT_EQ(users().findUserById(3), c);
    EXPECT_EQ(mHeard, "held:C;"); // eviction drops no hold, so nobody hears of it
    EXPECT_EQ(users().getLiveCount(), 2u);
}

TEST_F(UserManagerTest, PoolGrowsPastTheLimitAndShrinksBack)
{
    make(2);
    User* a = hold(1, "A");
    User* b = hold(2, "B");
    User* c = hold(3, "C"); // a third held user: allocated beyond the pool
    EXPECT_EQ(users().getLiveCount(), 3u);
    users().releaseUser(c); // over capacity: destroyed, not cached
    EXPECT_EQ(users().findUserById(3), nullptr);
    // After C was destroyed two users are left, which is within the limit of 2, so B is cached
    // when it is released.
    users().releaseUser(b);
    EXPECT_NE(users().findUserById(2), nullptr);
    users().releaseUser(a);
    EXPECT_EQ(mHeard, "held:A;held:B;held:C;released:C;released:B;released:A;");
}

TEST_F(UserManagerTest, CacheOnlyUserIsNotHeldNorReported)
{
    make();
    // The last argument true asks for a cached user only: the hold count stays 0 and the listener
    // hears nothing.
    User* e = users().acquireUser(5, "Eve", 0, 0, kEnUs, nullptr, true);
    EXPECT_EQ(e->getHoldCount(), 0u);
    EXPECT_EQ(mHeard, "");
    User* f = hold(6, "Fay");
    EXPECT_EQ(users().acquireUser(6, "", 0, 0, 0, nullptr, true), f); // held already: one more hold
    EXPECT_EQ(f->getHoldCount(), 2u);
}

TEST_F(UserManagerTest, NamesMatchWithoutCaseAndIdsMove)
{
    make();
    User* zed = hold(10, "Zed");
    EXPECT_EQ(users().findUserByName("zED"), zed);
    // The name matches Zed apart from case, so the existing object is returned and takes id 11. Id
    // 10 must then find nothing, and the id text must change too.
    EXPECT_EQ(users().acquireUser(11, "ZED", 0, 0, 0, nullptr, false), zed);
    EXPECT_EQ(users().findUserById(10), nullptr);
    EXPECT_EQ(users().findUserById(11), zed);
    EXPECT_STREQ(zed->getIdText(), "11");
    // Ids that share a bucket (67 apart) stay apart.
    User* other = hold(11 + 67, "Other");
    // 11 and 78 fall into the same bucket, so each lookup has to compare the id itself.
    EXPECT_EQ(users().findUserById(11), zed);
    EXPECT_EQ(users().findUserById(78), other);
}

TEST_F(UserManagerTest, StatusFromItsBits)
{
    make();
    const struct
    {
        // Bit 0 decides whether there is a status at all, and bit 1 raises it from 1 to 2. Bit 1
        // alone (value 2) therefore still gives 0.
        uint32_t bits;
        uint32_t status;
    } cases[] = {{0, 0}, {2, 0}, {1, 1}, {3, 2}};
    int64_t id = 20;
    for (const auto& c : cases) {
        // A new id for each row gives a new user, so no status carries over from the row before.
        User* user = users().acquireUser(id++, "", 0, 0, 0, &c.bits, false);
        EXPECT_EQ(user->getStatus(), c.status) << c.bits;
    }
}

TEST_F(UserManagerTest, LookupByNameAnswersFreshUsersWithoutAsking)
{
    make();
    User* held = hold(30, "Held");
    const auto callback = UserManager::LookupCallback::make(static_cast<UserManagerTest*>(this), &UserManagerTest::onLookup);
    // The name differs in case from "Held" and still matches. A nonzero job id is returned even
    // though no request goes out.
    EXPECT_NE(users().lookupUserByName("held", callback), 0u);
    EXPECT_EQ(mLookups, ""); // answered from the next idle, never inside the call
    mHub->idle();
    EXPECT_EQ(mLookups, "0:Held;");
    EXPECT_TRUE(mConnection.mSent.empty());
    (void)held;

    // An unheld user counts as fresh for 1000 ms after a reply brought it.
    UserData data(kMemoryGroupSdk);
    data.mUserInfo.mBlazeId = 31;
    data.mUserInfo.mName.set("Cached");
    data.mUserInfo.mAccountLocale = kEnUs;
    // Cached without a hold, so the age rule applies to this user; a held one is answered at once,
    // as above.
    users().acquireUser(data, true);
    const struct
    {
        uint32_t age;
        size_t requests;
    } cases[] = {{1000, 0}, {1001, 1}};
    // The clock has not moved since the user was acquired, so this is also the time of its last
    // refresh.
    const uint32_t refreshed = mClock.TickCount();
    for (const auto& c : cases) {
        // At an age of 1000 the cached user is the answer; at 1001 a request is sent and no
        // callback comes yet. Sent requests are not cleared between rows, so only the last row may
        // send one.
        mClock.SetTickCount(refreshed + c.age);
        mLookups.clear();
        users().lookupUserByName("Cached", callback);
        mHub->idle();
        EXPECT_EQ(mConnection.mSent.size(), c.requests) << c.age;
        EXPECT_EQ(mLookups, c.requests ? "" : "0:Cached;") << c.age;
    }
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].component, 0x7802u);
    EXPECT_EQ(mConnection.mSent[0].command, 12u);
    EXPECT_EQ(mConnection.mSent[0].timeoutMs, 10000u);

    // The reply refreshes the user, who stays cached (not held).
    data.mStatusFlags.setBits(3);
    // Message ids count from 1 here: this answers the request of the 1001 row, and the failed
    // lookup below answers id 2.
    ASSERT_TRUE(mConnection.reply(1, 0, Encode(data)));
    EXPECT_EQ(mLookups, "0:Cached;");
    const User* cached = users().findUserById(31);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getHoldCount(), 0u);
    // Bits 3 give status 2, as in the status table test.
    EXPECT_EQ(cached->getStatus(), 2u);
    // The clock still stands where the last row put it, and the reply sets the refresh time to
    // that moment.
    EXPECT_EQ(cached->getLastRefresh(), refreshed + 1001);

    // A failed lookup tells the error and no user.
    mLookups.clear();
    users().lookupUserByName("Nobody", callback);
    ASSERT_TRUE(mConnection.reply(2, 0x00017802, {}));
    EXPECT_EQ(mLookups, std::to_string(0x00017802) + ":none;");
}

TEST_F(UserManagerTest, UserAddedTwiceHoldsOnceAndRemovedReleases)
{
    make();
    NotifyUserAdded added(kMemoryGroupSdk);
    added.mUserInfo.mBlazeId = 40;
    added.mUserInfo.mName.set("Guest");
    added.mExtendedData.mCountry.set("US");
    route(UserSessionsComponent::NOTIFY_USER_ADDED, added);
    // The repeated notice adds no second hold and reports nothing, so one removal is enough to
    // release the guest.
    route(UserSessionsComponent::NOTIFY_USER_ADDED, added);
    User* guest = users().findUserById(40);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->getHoldCount(), 1u);
    // The notice came through component manager 0 and sets mask 1; the removal below has to clear
    // it again.
    EXPECT_EQ(guest->getOwnerMask(), 1u);
    ASSERT_NE(guest->getExtendedData(), nullptr);
    EXPECT_STREQ(guest->getExtendedData()->mCountry.c_str(), "US");
    EXPECT_EQ(mHeard, "held:Guest;data:40;");

    UserStatus status(kMemoryGroupSdk);
    status.mBlazeId = 40;
    status.mStatusFlags.setBits(1);
    route(UserSessionsComponent::NOTIFY_USER_UPDATED, status);
    EXPECT_EQ(guest->getStatus(), 1u);

    NotifyUserRemoved removed(kMemoryGroupSdk);
    removed.mUserId = 40;
    route(UserSessionsComponent::NOTIFY_USER_REMOVED, removed);
    // Reading guest after its release is fine because the user goes into the cache, which is far
    // from its limit of 128.
    EXPECT_EQ(guest->getHoldCount(), 0u);
    EXPECT_EQ(guest->getOwnerMask(), 0u);
    EXPECT_EQ(mHeard, "held:Guest;data:40;released:Guest;");
}

TEST_F(UserManagerTest, AuthenticatedLocalUserIsHeldUntilSignOut)
{
    make();
    Identity identity;
    UserState& state = *mHub->getUserState(0);
    // Set before the state changes, because the id and name of the local user are read from it on
    // authentication.
    state.setLoginManager(&identity);
    state.setState(AUTHENTICATE_TRANSITION, 0, 0);
    state.setState(AUTHENTICATED, 0, 0);
    LocalUser* local = users().getLocalUser(0);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->getUser().getId(), 501);
    EXPECT_STREQ(local->getUser().getPersonaName(), "Local");
    EXPECT_EQ(users().getLocalUser(1), nullptr);
    state.setState(CONNECTED, 0, 0);
    EXPECT_EQ(users().getLocalUser(0), nullptr);
    EXPECT_EQ(mHeard, "held:Local;released:Local;");
    // identity is a local variable and dies at the end of this body, before TearDown destroys the
    // hub, so the state must not keep a pointer to it.
    state.setLoginManager(nullptr);
}

} // namespace
