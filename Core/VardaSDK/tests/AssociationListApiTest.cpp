/*
 * Tests the association list API over a fake connection: a test sends a request, answers it with
 * encoded bytes and compares what was reported. The fixture is itself the listener, and its
 * callbacks append to mHeard, so one string comparison checks which calls came and in what order.
 * Component 25 carries the lists and 0x7802 the users. A list reply with a member whose user is
 * not cached starts a look-up there and holds the callback back until it ends, so tests call cache
 * first when they want an immediate answer.
 */
#include "Core/VardaSDK/include/VardaSDK/AssociationListAPI.h"
#include "Core/VardaSDK/include/VardaSDK/AssociationListsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/User.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "support/HubWithFakeConnection.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Varda;
using namespace Varda::Association;
using namespace VardaTest;

namespace {

constexpr uint32_t kFriends = 1;
constexpr uint32_t kEnUs = 0x656E5553;

// One member as the server would describe it. The external id has a default, so a test that does
// not need it gives only id and name.
struct tMember
{
    int64_t mUserId;
    const char* mName;
    uint64_t mExternalId = 0;
};

void FillMember(ListMemberInfo& info, const tMember& m)
{
    info.mListMemberId.mUserId = m.mUserId;
    info.mListMemberId.mPersonaName.set(m.mName);
    info.mListMemberId.mExternalId = m.mExternalId;
}

void FillList(ListMembers& list, uint32_t type, int64_t objectId, std::initializer_list<tMember> members)
{
    list.mInfo.mListIdentification.mListType = type;
    // Only kFriends gets the name that getLists asks for.
    list.mInfo.mListIdentification.mListName.set(type == kFriends ? "friendList" : "other");
    list.mInfo.mListObjectId = VardaObjectId{objectId, kAssociationListObjectType};
    for (const tMember& m : members)
        FillMember(*list.mListMemberInfoVector.pull(), m);
}

class AssociationListApiTest : public HubWithFakeConnection, public AssociationListAPIListener
{
protected:
    void SetUp() override
    {
        // Creates mHub, which the lines below need.
        HubWithFakeConnection::SetUp();
        AssociationListAPI::createAPI(*mHub, AssociationListAPI::CreateParameters(), nullptr);
        ASSERT_NE(AssociationListAPI::getAPI(*mHub), nullptr);
        api().addListener(this);
        // The lists belong to a signed-in user; leaving this state drops them, as the last test
        // shows.
        mHub->getUserState(0)->setState(AUTHENTICATED, 0, 0);
    }
    AssociationListAPI& api() { return *AssociationListAPI::getAPI(*mHub); }
    UserManager& users() { return mHub->getUserManager(); }
    // Makes a user known beforehand, so that a reply naming it needs no look-up.
    void cache(int64_t id, const char* name, uint64_t externalId = 0)
    {
        users().acquireUser(id, name, externalId, 0, kEnUs, nullptr, true);
    }
    size_t count(uint16_t component, uint16_t command) const { return mConnection.count(component, command); }
    const FakeRpcConnection::Sent& last(uint16_t component, uint16_t command) const
    {
        // Stands in for a request that was not sent, so a test fails on its expectations and not
        // on a null pointer.
        static const FakeRpcConnection::Sent none{};
        const FakeRpcConnection::Sent* sent = mConnection.last(component, command);
        return sent ? *sent : none;
    }
    JobId getLists()
    {
        ListInfoVector wanted(kMemoryGroupSdk);
        wanted.pull()->mListIdentification.mListName.set("friendList");
        return api().getLists(wanted, AssociationListAPI::GetListsCallback::make(
                                          static_cast<AssociationListApiTest*>(this), &AssociationListApiTest::onGot));
    }
    void answerLists(Lists& lists, uint32_t error = 0)
    {
        // Answers the latest getLists request; an error reply has no body.
        ASSERT_TRUE(mConnection.reply(last(25, 6).messageId, error, error ? Bytes() : Encode(lists)));
    }
    // Runs a whole round trip. The got entry is logged only once the members' users are resolved,
    // so many tests clear mHeard afterwards.
    void loadFriends(std::initializer_list<tMember> members)
    {
        getLists();
        Lists lists;
        FillList(*lists.mListMembersVector.pull(), kFriends, 4001, members);
        answerLists(lists);
    }
    // The kind is a plain int, so that a test can also send a value that is neither add nor
    // remove, such as 0.
    void notify(std::initializer_list<std::pair<tMember, int>> changes, uint32_t type = kFriends)
    {
        UpdateListWithMembersRequest update;
        update.mListIdentification.mListType = type;
        for (const auto& [member, kind] : changes) {
            ListMemberInfoUpdate* change = update.mListMemberInfoVector.pull();
            FillMember(change->mListMemberInfo, member);
            change->mUpdateType = ListUpdateType(kind);
        }
        const Bytes payload = Encode(update);
        mHub->getComponentManager(0)->routeNotification(25, 1, payload.data(), payload.size());
    }
    // Gives the names in list order, each followed by a comma. A null list and an empty one both
    // give an empty string.
    std::string names(const AssociationList* list) const
    {
        std::string out;
        for (size_t i = 0; list && i < list->getMemberCount(); ++i)
            out += std::string(list->getMember(i)->getId().mPersonaName.c_str()) + ",";
        return out;
    }
    void idle(uint32_t ms = 1)
    {
        // The clock moves before the hub and the connection's scheduler run, so work that falls
        // due within ms is seen in this same call.
        mClock.AdvanceMilliseconds(ms);
        mHub->idle();
        mConnection.mScheduler.run(mClock.TickCount());
    }

public:
    void onGot(uint32_t error, JobId) { mHeard += "got " + std::to_string(error) + ";"; }
    // Logs the error, whether a list was given, and the number of added members, or none when that
    // pointer is null.
    void onAdded(AssociationList* list, const ListMemberInfoVector* added, uint32_t error, JobId)
    {
        mHeard += "added " + std::to_string(error) + " " + std::to_string(list != nullptr) + " " +
                  (added ? std::to_string(added->size()) : "none") + ";";
    }
    void onRemovedReply(AssociationList*, const ListMemberIdVector* removed, uint32_t error, JobId)
    {
        mHeard += "removed " + std::to_string(error) + " " + (removed ? std::to_string(removed->size()) : "none") + ";";
    }
    void onMemberAdded(AssociationListMember& member, AssociationList&) override
    {
        mHeard += std::string("+") + member.getId().mPersonaName.c_str() + ";";
    }
    void onMemberRemoved(AssociationListMember& member, AssociationList&) override
    {
        mHeard += std::string("-") + member.getId().mPersonaName.c_str() + ";";
    }
    void onMemberUserUpdated(AssociationList&, AssociationListMember& member) override
    {
        mHeard += std::string("user ") + member.getId().mPersonaName.c_str() + ";";
    }
    void onListRemoved(AssociationList& list) override { mHeard += "list gone " + std::to_string(list.getListType()) + ";"; }
    void onListMembersRemoved(AssociationList&) override { mHeard += "members removed;"; }

protected:
    // The log of calls, each entry ended by a semicolon. Tests clear it to leave out what their
    // setup caused.
    std::string mHeard;
};

TEST_F(AssociationListApiTest, GetListsSendsTheWantedListsAndCachesTheReply)
{
    cache(11, "Ann");
    cache(12, "Bob");
    getLists();
    ASSERT_EQ(count(25, 6), 1u);
    EXPECT_EQ(last(25, 6).timeoutMs, 10000u);
    GetListsRequest sent;
    Heat2Decoder decoder(false);
    ASSERT_EQ(decoder.decode(last(25, 6).payload.data(), last(25, 6).payload.size(), sent), 0u);
    ASSERT_EQ(sent.mListInfoVector.size(), 1u);
    EXPECT_STREQ(sent.mListInfoVector[0].mListIdentification.mListName.c_str(), "friendList");
    EXPECT_EQ(sent.mCarriedA, 0xFFFFFFFFu);

    Lists lists;
    FillList(*lists.mListMembersVector.pull(), kFriends, 4001, {{11, "Ann"}, {12, "Bob"}});
    answerLists(lists);
    EXPECT_EQ(mHeard, "got 0;"); // every member's user is cached: at once
    AssociationList* friends = api().getListByType(kFriends);
    ASSERT_NE(friends, nullptr);
    EXPECT_EQ(names(friends), "Ann,Bob,");
    // The member points at the very user object the manager holds, not at a copy.
    EXPECT_EQ(friends->getMemberByUserId(12)->getUser(), users().findUserById(12));
    // All three calls look for id 4001, but only type {25, 1} matches, so the id alone is not
    // enough.
    EXPECT_EQ(api().findList(VardaObjectId{4001, {25, 1}}), friends);
    EXPECT_EQ(api().findList(VardaObjectId{4001, {25, 2}}), nullptr);
    EXPECT_EQ(api().findList(VardaObjectId{4001, {0x7802, 1}}), nullptr);
}

TEST_F(AssociationListApiTest, SecondReplyRefillsTheSameListObject)
{
    cache(11, "Ann");
    cache(13, "Cid");
    loadFriends({{11, "Ann"}});
    AssociationList* first = api().getListByType(kFriends);
    loadFriends({{13, "Cid"}, {11, "Ann"}});
    // The object is kept and refilled, so a pointer taken before the second reply stays good, and
    // the order follows the new reply.
    EXPECT_EQ(api().getListByType(kFriends), first);
    EXPECT_EQ(api().getListCount(), 1u);
    EXPECT_EQ(names(first), "Cid,Ann,");
}

TEST_F(AssociationListApiTest, ErrorReplyKeepsTheCacheButWaitsForItsMembersUsers)
{
    cache(11, "Ann");
    loadFriends({{11, "Ann"}, {14, "Dee"}}); // Dee is not cached: looked up once
    EXPECT_EQ(mHeard, "");
    ASSERT_EQ(count(0x7802, 12), 1u);
    // The look-up's reply brings Dee's user, and that lets the waiting callback go out.
    UserData dee;
    dee.mUserInfo.mBlazeId = 14;
    dee.mUserInfo.mName.set("Dee");
    ASSERT_TRUE(mConnection.reply(last(0x7802, 12).messageId, 0, Encode(dee)));
    EXPECT_EQ(mHeard, "got 0;");
    mHeard.clear();

    getLists();
    Lists none;
    // 0x000A0019 is 10 * 65536 + 25, which the log shows as 655385.
    answerLists(none, 0x000A0019);
    EXPECT_EQ(mHeard, "got 655385;"); // the users are cached now: at once, with the error
    EXPECT_EQ(names(api().getListByType(kFriends)), "Ann,Dee,");
}

TEST_F(AssociationListApiTest, MemberTheServerDoesNotKnowCompletesOnceWithinTheLookUpTime)
{
    loadFriends({{900, "Ghost"}});
    ASSERT_EQ(count(0x7802, 12), 1u);
    // 50 passes of 100 ms make 5000 ms; with the 5001 ms below, the total of 10001 ms just passes
    // the time-out.
    for (int i = 0; i < 50; ++i)
        idle(100); // 5 s of passes: no second look-up, no call
    EXPECT_EQ(count(0x7802, 12), 1u);
    EXPECT_EQ(mHeard, "");
    idle(5001); // the look-up's 10-second time-out
    EXPECT_EQ(mHeard, "got 0;");
    // Further time shows that the callback is not repeated.
    idle(20000);
    EXPECT_EQ(mHeard, "got 0;");
    // The member stays in the list without a user, although the request itself reported success.
    EXPECT_EQ(api().getListByType(kFriends)->getMember(0)->getUser(), nullptr);
}

TEST_F(AssociationListApiTest, NotificationsAddRemoveAndIgnore)
{
    cache(11, "Ann");
    loadFriends({{11, "Ann"}});
    mHeard.clear();
    // Bob's user is not cached, yet his arrival is announced at once: these notifications do not
    // wait for a look-up.
    notify({{{11, "Ann"}, LISTUPDATETYPE_ADD}, {{12, "Bob"}, LISTUPDATETYPE_ADD}});
    EXPECT_EQ(mHeard, "+Bob;"); // Ann is there already
    EXPECT_EQ(names(api().getListByType(kFriends)), "Ann,Bob,");
    // Only the first change has an effect: 99 is not in the list, and Bob's update type is 0.
    notify({{{11, "Ann"}, LISTUPDATETYPE_REMOVE}, {{99, "Nobody"}, LISTUPDATETYPE_REMOVE}, {{12, "Bob"}, 0}});
    EXPECT_EQ(mHeard, "+Bob;-Ann;");
    EXPECT_EQ(names(api().getListByType(kFriends)), "Bob,");
    notify({{{15, "Eve"}, LISTUPDATETYPE_ADD}}, 7); // a list the client does not hold
    EXPECT_EQ(mHeard, "+Bob;-Ann;");
}

TEST_F(AssociationListApiTest, UpdateWithoutItsTypeOnTheWireChangesNothing)
{
    cache(11, "Ann");
    loadFriends({{11, "Ann"}});
    mHeard.clear();
    // The update type's member left out: tag 0xb35c34 never written.
    UpdateListWithMembersRequest update;
    update.mListIdentification.mListType = kFriends;
    FillMember(update.mListMemberInfoVector.pull()->mListMemberInfo, {16, "Fay"});
    Bytes payload = Encode(update);
    const Bytes typeField = {0xB3, 0x5C, 0x34, 0x00, 0x01};
    // The encoder writes this field even though the test did not set it, so it is cut out of the
    // finished bytes. Without the assertion, a changed encoding could let the test go on with
    // nothing cut.
    auto at = std::search(payload.begin(), payload.end(), typeField.begin(), typeField.end());
    ASSERT_NE(at, payload.end());
    payload.erase(at, at + long(typeField.size()));
    mHub->getComponentManager(0)->routeNotification(25, 1, payload.data(), payload.size());
    EXPECT_EQ(mHeard, "");
    EXPECT_EQ(names(api().getListByType(kFriends)), "Ann,");
}

TEST_F(AssociationListApiTest, RemoveReplyTellsOfRemovalsOnlyWhenSomeoneReallyLeft)
{
    // What the server's reply removes and adds, then the expected log and the expected final
    // order.
    struct tCase
    {
        std::vector<tMember> mRemoved;
        std::vector<tMember> mAdded;
        const char* mHeard;
        const char* mNames;
    };
    // A member removed and added back has not left: in the first row Ann only moves behind Bob and
    // no removal is announced. In the third row Bob returns but Ann does not, so one removal event
    // comes, while the callback still gets both removed ids.
    const tCase cases[] = {
        {{{11, "Ann"}}, {{11, "Ann"}}, "removed 0 1;", "Bob,Ann,"},
        {{{11, "Ann"}}, {}, "members removed;removed 0 1;", "Bob,"},
        {{{11, "Ann"}, {12, "Bob"}}, {{12, "Bob"}}, "members removed;removed 0 2;", "Bob,"},
    };
    cache(11, "Ann");
    cache(12, "Bob");
    for (const tCase& c : cases) {
        // Restores the order Ann, Bob before each case.
        loadFriends({{11, "Ann"}, {12, "Bob"}});
        mHeard.clear();
        AssociationList* friends = api().getListByType(kFriends);
        ListMemberIdVector ids(kMemoryGroupSdk);
        // The request names only Ann in each case; the reply decides what happens to the list, as
        // the third row shows by removing Bob too.
        ids.pull()->mUserId = 11;
        friends->removeUsersFromList(ids, AssociationList::RemoveCallback::make(
                                              static_cast<AssociationListApiTest*>(this),
                                              &AssociationListApiTest::onRemovedReply));
        UpdateListMembersRequest sent;
        Heat2Decoder decoder(false);
        ASSERT_EQ(decoder.decode(last(25, 2).payload.data(), last(25, 2).payload.size(), sent), 0u);
        EXPECT_EQ(sent.mListIdentification.mListType, kFriends);
        EXPECT_STREQ(sent.mListIdentification.mListName.c_str(), "friendList");
        ASSERT_EQ(sent.mListMemberIdVector.size(), 1u);
        EXPECT_FALSE(sent.mCarriedFlag);
        UpdateListMembersResponse reply;
        for (const tMember& m : c.mRemoved) {
            ListMemberId* id = reply.mRemovedListMemberIdVector.pull();
            id->mUserId = m.mUserId;
        }
        for (const tMember& m : c.mAdded)
            FillMember(*reply.mListMemberInfoVector.pull(), m);
        ASSERT_TRUE(mConnection.reply(last(25, 2).messageId, 0, Encode(reply)));
        EXPECT_EQ(mHeard, c.mHeard);
        EXPECT_EQ(names(friends), c.mNames);
    }
}

TEST_F(AssociationListApiTest, AddReplyWaitsForNewMembersUsersAndHandsOverTheAddedMembers)
{
    cache(11, "Ann");
    loadFriends({{11, "Ann"}});
    mHeard.clear();
    AssociationList* friends = api().getListByType(kFriends);
    ListMemberIdVector ids(kMemoryGroupSdk);
    // The member is asked for by name alone; user id 17 arrives with the reply.
    ids.pull()->mPersonaName.set("Gus");
    // In a TEST_F body, this points to the generated test class, so the cast brings it to the
    // fixture type that onAdded belongs to.
    const auto callback =
        AssociationList::AddCallback::make(static_cast<AssociationListApiTest*>(this), &AssociationListApiTest::onAdded);
    friends->addUsersToList(ids, callback);
    ASSERT_EQ(count(25, 1), 1u);
    // 0x00050019 is 5 * 65536 + 25 = 327705. The list is still handed over, but the added members
    // are null.
    ASSERT_TRUE(mConnection.reply(last(25, 1).messageId, 0x00050019, {}));
    EXPECT_EQ(mHeard, "added 327705 1 none;"); // an error calls back at once
    mHeard.clear();

    friends->addUsersToList(ids, callback);
    UpdateListMembersResponse reply;
    FillMember(*reply.mListMemberInfoVector.pull(), {17, "Gus"});
    ASSERT_TRUE(mConnection.reply(last(25, 1).messageId, 0, Encode(reply)));
    // Gus is in the list before his user is known. Only the callback waits, and no member-added
    // event is logged for a reply.
    EXPECT_EQ(names(friends), "Ann,Gus,");
    EXPECT_EQ(mHeard, ""); // Gus's user is looked up first
    // A failed look-up also ends the wait, and its error does not replace the add's own result of
    // 0.
    ASSERT_TRUE(mConnection.reply(last(0x7802, 12).messageId, 0x00017802, {}));
    EXPECT_EQ(mHeard, "added 0 1 1;");
}

TEST_F(AssociationListApiTest, MemberWithoutUserIdIsFoundByItsExternalId)
{
    cache(21, "Xen", 0xABCDEF);
    // With user id 0, the external id is the only number that links this member to cached user 21.
    loadFriends({{0, "Xen", 0xABCDEF}});
    AssociationList* friends = api().getListByType(kFriends);
    ListMemberId id;
    id.mExternalId = 0xABCDEF;
    AssociationListMember* member = friends->findMember(id);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->getUser(), users().findUserById(21));
    ListMemberId byName;
    byName.mPersonaName.set("Xen");
    EXPECT_EQ(friends->findMember(byName), member);
    // 0 means no user id, so it finds nothing even though the member was sent with 0.
    EXPECT_EQ(friends->getMemberByUserId(0), nullptr);
}

TEST_F(AssociationListApiTest, UserChangesReachTheListsThatHoldTheUser)
{
    cache(11, "Ann");
    loadFriends({{11, "Ann"}});
    mHeard.clear();
    // Ann is cached and in the list already, so the notice is heard as a user update and not as a
    // new member.
    NotifyUserAdded added;
    added.mUserInfo.mBlazeId = 11;
    added.mUserInfo.mName.set("Ann");
    const Bytes notice = Encode(added);
    mHub->getComponentManager(0)->routeNotification(0x7802, 2, notice.data(), notice.size());
    EXPECT_EQ(mHeard, "user Ann;");
}

TEST_F(AssociationListApiTest, SigningOutRemovesEveryListAndKeepsTheListeners)
{
    cache(11, "Ann");
    loadFriends({{11, "Ann"}});
    mHeard.clear();
    // The list is reported once as a whole, with no separate entry for Ann.
    mHub->getUserState(0)->setState(CONNECTED, 0, 0);
    EXPECT_EQ(mHeard, "list gone 1;");
    EXPECT_EQ(api().getListByType(kFriends), nullptr);
    mHub->getUserState(0)->setState(AUTHENTICATED, 0, 0);
    // The listener was not added again, so the +Bob entry below proves that it outlived the
    // sign-out. The immediate got entry shows that no new look-up was needed for Ann.
    loadFriends({{11, "Ann"}});
    notify({{{12, "Bob"}, LISTUPDATETYPE_ADD}});
    EXPECT_EQ(mHeard, "list gone 1;got 0;+Bob;");
}

} // namespace
