// The rooms API: its requests and their job kinds, the category selection, reactivation and
// deactivation, the notification slots, and the cache records with their indexes.
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/MessageDispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/User.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsAPI.h"
#include "Core/VardaSDK/include/VardaSDK/rooms/RoomsComponent.h"
#include "support/HubWithFakeConnection.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Varda;
using namespace Varda::Rooms;
using namespace VardaTest;

namespace {

class RoomsTest : public HubWithFakeConnection, public RoomsAPIListener, public VardaStateEventHandler
{
protected:
    void SetUp() override
    {
        HubWithFakeConnection::SetUp();
        RoomsAPI::ApiParams params;
        params.mMaxViews = 2;
        params.mMaxCategories = 2;
        params.mMaxRooms = 2; // the third room comes from the group's allocator
        params.mMaxMembersPerRoom = 2;
        mApi = RoomsAPI::createAPI(*mHub, params);
        ASSERT_NE(mApi, nullptr);
        mApi->addRoomsListener(this);
    }
    RoomsComponent& component() { return *mApi->getComponent(); }
    RoomsCallback gameCallback() { return RoomsCallback::make(static_cast<RoomsTest*>(this), &RoomsTest::onGame); }
    bool reply(size_t sent, Tdf& record) { return mConnection.reply(mConnection.mSent[sent].messageId, 0, Encode(record)); }
    RoomView* view(uint32_t id)
    {
        RoomViewData data(kMemoryGroupSdk);
        data.mViewId = id;
        RoomView* v = mApi->makeView(data);
        mApi->addView(v);
        return v;
    }
    RoomCategory* category(RoomView* v, uint32_t id, uint32_t flags = 0)
    {
        RoomCategoryData data(kMemoryGroupSdk);
        data.mCategoryId = id;
        data.mFlags.setBits(flags);
        RoomCategory* c = mApi->makeCategory(v, data);
        RoomsAPI::addCategory(v, c);
        return c;
    }
    Room* room(RoomCategory* c, uint32_t id, const char* key = "", uint32_t population = 0)
    {
        RoomData data(kMemoryGroupSdk);
        data.mRoomId = id;
        data.mPseudoRoomKey.set(key);
        data.mPopulation = population;
        Room* r = mApi->makeRoom(c, data);
        mApi->addRoomToCategory(c, r);
        return r;
    }
    RoomMember* member(Room* r, int64_t user)
    {
        RoomMemberData data(kMemoryGroupSdk);
        data.mUserId = user;
        data.mRoomId = r->getId();
        RoomMember* m = mApi->makeMember(r, data);
        RoomsAPI::addMember(r, m);
        return m;
    }

public:
    void onGame(uint32_t error, JobId id)
    {
        mHeard += "game:" + std::to_string(error) + ";";
        mGameIds.push_back(id);
    }
    void onRoomRemoved(Room& r) override { mHeard += "roomRemoved:" + std::to_string(r.getId()) + ";"; }
    void onRoomCategoryRemoved(RoomCategory& c) override { mHeard += "categoryRemoved:" + std::to_string(c.getId()) + ";"; }
    void onRoomViewRemoved(RoomView& v) override { mHeard += "viewRemoved:" + std::to_string(v.getId()) + ";"; }
    void onMemberLeftRoom(Room&, RoomMember& m) override { mHeard += "memberLeft:" + std::to_string(m.getUserId()) + ";"; }
    void onStateChange(StateObject&, uint32_t, uint32_t, uint32_t newState, uint32_t) override
    {
        mHeard += "state:" + std::to_string(newState) + "@" + std::to_string(mConnection.mSent.size()) + ";";
    }

protected:
    RoomsAPI* mApi = nullptr;
    std::string mHeard;
    std::vector<JobId> mGameIds;
};

TEST_F(RoomsTest, NamesAndTheSixteenSlots)
{
    RoomsComponent& c = component();
    EXPECT_STREQ(c.getCommandName(150), "toggleJoinedRoomNotifications");
    EXPECT_STREQ(c.getCommandName(160), "selectPseudoRoomUpdates");
    EXPECT_STREQ(c.getCommandName(12), "");
    EXPECT_STREQ(c.getNotificationName(40), "RoomPopulationUpdated");
    EXPECT_STREQ(c.getNotificationName(81), "");
    EXPECT_STREQ(mHub->getErrorName(0x10015, 0), "ROOMS_ERR_GENERIC");
    EXPECT_STREQ(mHub->getErrorName(0x1C0015, 0), "ROOMS_ERR_JOIN_BANNED");
    EXPECT_EQ(c.countSetCallbacks(), 16u);
    EXPECT_EQ(mHub->getApi(5), mApi);
    EXPECT_EQ(RoomsAPI::createAPI(*mHub, {}), mApi);

    // Each notification reaches its own slot with its record decoded; an unknown one none.
    const uint16_t ids[16] = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 50, 51, 52, 60, 70, 80};
    for (uint32_t slot = 0; slot < 16; ++slot) {
        const Bytes payload = {0xCA, 0xDA, 0x64, 0x00, 0x05}; // a room id every record may skip
        mHub->getComponentManager(0)->routeNotification(21, ids[slot], payload.data(), payload.size());
        for (uint32_t other = 0; other < 16; ++other)
            EXPECT_EQ(mApi->getNotificationCount(other), other <= slot ? 1u : 0u) << slot << " " << other;
    }
    mHub->getComponentManager(0)->routeNotification(21, 81, nullptr, 0);
}

TEST_F(RoomsTest, SlotsAreEmptyAfterTheApiIsDestroyed)
{
    RoomsComponent& c = component();
    c.clearCallbacks();
    auto* own = new RoomsAPI(*mHub, {});
    EXPECT_EQ(c.countSetCallbacks(), 16u);
    delete own;
    EXPECT_EQ(c.countSetCallbacks(), 0u);
}

TEST_F(RoomsTest, SelectViewUpdatesSendsCommandTenWithOne)
{
    const JobId id = mApi->selectViewUpdates(gameCallback());
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    const auto& sent = mConnection.mSent[0];
    EXPECT_EQ(sent.component, 21);
    EXPECT_EQ(sent.command, 10);
    EXPECT_EQ(sent.timeoutMs, 10000u);
    EXPECT_EQ(sent.payload, (Bytes{0xD7, 0x09, 0x34, 0x00, 0x01}));
    EXPECT_TRUE(mConnection.reply(sent.messageId, 0, {}));
    EXPECT_EQ(mHeard, "game:0;");
    EXPECT_EQ(mGameIds, std::vector<JobId>{id});
}

TEST_F(RoomsTest, LeaveRoomReplyIsMadeInGroupZeroAndCarriesTheForwardedFunctor)
{
    static const void* sForwardedObject;
    static std::string* sHeard;
    sHeard = &mHeard;
    sForwardedObject = nullptr;
    LeaveRoomRequest request(kMemoryGroupSdk);
    request.mRoomId = 77;
    const JobId id = component().leaveRoom(
        request,
        ForwardingJob<LeaveRoomResponse>::Callback([](const LeaveRoomResponse* r, uint32_t error, JobId job,
                                                       RoomsCallback forwarded) {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->getMemoryGroup(), kMemoryGroupReply);
            *sHeard += "reply:" + std::to_string(r->mRoomId) + ":" + std::to_string(r->mCategoryId) + ":" +
                       std::to_string(error) + ":" + std::to_string(job) + ";";
            sForwardedObject = forwarded.getObject();
            forwarded(error, job);
        }),
        gameCallback(), 0, 10000);
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].command, 21);
    EXPECT_EQ(mConnection.mSent[0].payload, (Bytes{0xCA, 0xDA, 0x64, 0x00, 0x8D, 0x01})); // 77 as a varint
    LeaveRoomResponse response(kMemoryGroupSdk);
    response.mRoomId = 77;
    response.mCategoryId = 3;
    EXPECT_TRUE(reply(0, response));
    const std::string job = std::to_string(id);
    EXPECT_EQ(mHeard, "reply:77:3:0:" + job + ";game:0;");
    EXPECT_EQ(mGameIds, std::vector<JobId>{id});
    EXPECT_EQ(sForwardedObject, static_cast<RoomsTest*>(this));
}

TEST_F(RoomsTest, CategorySelectionEmptiesTheCacheThenRecordsTheView)
{
    RoomView* v5 = view(5);
    room(category(v5, 1), 40);
    const JobId first = mApi->selectCategoryUpdates(5, gameCallback());
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].command, 11);
    EXPECT_EQ(mConnection.mSent[0].payload, (Bytes{0xDB, 0x7A, 0x64, 0x00, 0x00}));
    SelectCategoryUpdatesResponse none(kMemoryGroupSdk);
    EXPECT_TRUE(reply(0, none));
    EXPECT_EQ(mHeard, "roomRemoved:40;categoryRemoved:1;");
    EXPECT_EQ(v5->mCategories.size(), 0u);
    ASSERT_EQ(mConnection.mSent.size(), 2u);
    EXPECT_EQ(mConnection.mSent[1].payload, (Bytes{0xDB, 0x7A, 0x64, 0x00, 0x05}));
    SelectCategoryUpdatesResponse selected(kMemoryGroupSdk);
    selected.mViewId = 5;
    EXPECT_TRUE(reply(1, selected));
    EXPECT_EQ(mApi->getCurrentView(), v5);
    EXPECT_EQ(mHeard, "roomRemoved:40;categoryRemoved:1;game:0;");
    ASSERT_EQ(mGameIds.size(), 1u);
    EXPECT_NE(mGameIds[0], first); // the second request's job
    EXPECT_NE(mGameIds[0], kInvalidJobId);

    // An error leaves the view; a view the API does not know becomes none.
    mHeard.clear();
    mApi->selectCategoryUpdates(9, gameCallback());
    EXPECT_TRUE(reply(2, none));
    EXPECT_TRUE(mConnection.reply(mConnection.mSent[3].messageId, 0x10015, {}));
    EXPECT_EQ(mApi->getCurrentView(), v5);
    EXPECT_EQ(mHeard, "game:" + std::to_string(0x10015) + ";");
}

TEST_F(RoomsTest, CategorySelectionOfAnUnknownViewLeavesNoneAndViewZeroStopsEarly)
{
    view(5);
    mApi->selectCategoryUpdates(9, gameCallback());
    SelectCategoryUpdatesResponse none(kMemoryGroupSdk);
    EXPECT_TRUE(reply(0, none));
    SelectCategoryUpdatesResponse unknown(kMemoryGroupSdk);
    unknown.mViewId = 9;
    EXPECT_TRUE(reply(1, unknown));
    EXPECT_EQ(mApi->getCurrentView(), nullptr);
    EXPECT_EQ(mHeard, "game:0;");

    mHeard.clear();
    mGameIds.clear();
    const JobId id = mApi->selectCategoryUpdates(0, gameCallback());
    EXPECT_TRUE(reply(2, none));
    EXPECT_EQ(mConnection.mSent.size(), 3u);
    EXPECT_EQ(mHeard, "game:0;");
    EXPECT_EQ(mGameIds, std::vector<JobId>{id});
}

TEST_F(RoomsTest, ReactivationSetsStateOneBeforeCommand150)
{
    mApi->addListener(this);
    mApi->deactivate();
    const size_t before = mConnection.mSent.size();
    mApi->reactivate();
    ASSERT_EQ(mConnection.mSent.size(), before + 1);
    EXPECT_EQ(mConnection.mSent[before].command, 150);
    EXPECT_EQ(mConnection.mSent[before].payload, (Bytes{0x96, 0xE8, 0xAC, 0x00, 0x01}));
    EXPECT_EQ(mHeard, "state:0@" + std::to_string(before) + ";state:1@" + std::to_string(before) + ";");
    mApi->removeListener(this);
}

TEST_F(RoomsTest, DeactivationTurnsEverythingOffLeavesRoomsAndEmptiesTheCache)
{
    RoomView* v = view(5);
    Room* r = room(category(v, 1), 40);
    RoomsAPI::addRoom(mApi->getMyRooms(), r);
    member(r, 8);
    mApi->deactivate();
    ASSERT_EQ(mConnection.mSent.size(), 4u);
    const uint16_t commands[] = {10, 11, 150, 21};
    const Bytes payloads[] = {{0xD7, 0x09, 0x34, 0x00, 0x00},
                              {0xDB, 0x7A, 0x64, 0x00, 0x00},
                              {0x96, 0xE8, 0xAC, 0x00, 0x00},
                              {0xCA, 0xDA, 0x64, 0x00, 0x28}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mConnection.mSent[i].command, commands[i]);
        EXPECT_EQ(mConnection.mSent[i].payload, payloads[i]);
    }
    EXPECT_EQ(mHeard, "memberLeft:8;roomRemoved:40;categoryRemoved:1;viewRemoved:5;");
    EXPECT_EQ(mApi->getViews().size(), 0u);
    EXPECT_EQ(mApi->getMyRooms().size(), 0u);
    EXPECT_EQ(mApi->getState(), 0u);
}

TEST_F(RoomsTest, MemberCountIsThePopulationUntilJoined)
{
    Room* r = room(category(view(1), 2), 3, "", 7);
    member(r, 100);
    member(r, 101);
    member(r, 102); // beyond the member pool: from the group's allocator
    EXPECT_EQ(r->getMemberCount(), 7u);
    r->mJoinedCount = 1;
    EXPECT_EQ(r->getMemberCount(), 3u);
}

TEST_F(RoomsTest, HostMemberNamesTheHostOnlyWhenGiven)
{
    User* host = mHub->getUserManager().acquireUser(42, "Hostess", 0, 0, 0, nullptr, false);
    Room* r = room(category(view(1), 2), 3);
    r->mData.mHostId = 9;
    r->mData.mHostName.set("Old");
    r->setHostMember(nullptr);
    EXPECT_EQ(r->mData.mHostId, 9);
    EXPECT_STREQ(r->mData.mHostName.c_str(), "Old");
    RoomMember* m = member(r, 42);
    EXPECT_EQ(m->mUser, host);
    r->setHostMember(m);
    EXPECT_EQ(r->mHostMember, m);
    EXPECT_EQ(r->mData.mHostId, 42);
    EXPECT_STREQ(r->mData.mHostName.c_str(), "Hostess");
    mHub->getUserManager().releaseUser(host);
}

TEST_F(RoomsTest, ViewsIndexOnceAndRemovingAnAbsentIdChangesNothing)
{
    RoomView* v = view(4);
    RoomViewData same(kMemoryGroupSdk);
    same.mViewId = 4;
    RoomView* twin = mApi->makeView(same);
    EXPECT_FALSE(mApi->addView(twin));
    EXPECT_EQ(mApi->getViews().size(), 1u);
    ASSERT_EQ(mApi->getViews().list().size(), 1u);
    EXPECT_EQ(mApi->getViews().list()[0], v);
    mApi->releaseView(twin);

    RoomsIdIndex<uint32_t, Room> index;
    RoomCategory* c = category(v, 1);
    Room* a = room(c, 5);
    Room* b = room(c, 9);
    RoomsAPI::addRoom(index, a);
    RoomsAPI::addRoom(index, b);
    EXPECT_FALSE(index.remove(6));
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.list().size(), 2u);
    EXPECT_TRUE(index.remove(5));
    EXPECT_EQ(index.find(5), nullptr);
    EXPECT_EQ(index.list(), std::vector<Room*>{b});
}

TEST_F(RoomsTest, PlaceholderTakesItsIdAndGivesItBack)
{
    RoomCategory* c = category(view(1), 1, kCategoryFlagPseudoRoom);
    Room* placeholder = room(c, 0);
    Room* r5 = room(c, 5);
    Room* r9 = room(c, 9);
    RoomsIdIndex<uint32_t, Room>& index = c->mRooms;
    EXPECT_TRUE(c->isPseudoRoomCategory());
    EXPECT_TRUE(RoomsAPI::givePlaceholderId(index, 7));
    EXPECT_EQ(placeholder->getId(), 7u);
    std::vector<uint32_t> ids;
    for (const auto& pair : index.pairs())
        ids.push_back(pair.first);
    EXPECT_EQ(ids, (std::vector<uint32_t>{5, 7, 9}));
    EXPECT_EQ(index.list(), (std::vector<Room*>{placeholder, r5, r9}));
    EXPECT_FALSE(RoomsAPI::givePlaceholderId(index, 8));
    EXPECT_EQ(index.size(), 3u);
    EXPECT_EQ(index.find(8), nullptr);
    EXPECT_TRUE(RoomsAPI::makePlaceholder(index, 7));
    EXPECT_FALSE(RoomsAPI::givePlaceholderId(index, 9)); // taken: no second pair under 9
    EXPECT_EQ(index.find(9), r9);
    EXPECT_EQ(index.find(0), placeholder);
    EXPECT_EQ(index.size(), 3u);
    EXPECT_TRUE(RoomsAPI::givePlaceholderId(index, 7));
    EXPECT_TRUE(RoomsAPI::makePlaceholder(index, 7));
    EXPECT_EQ(placeholder->getId(), 0u);
    EXPECT_EQ(index.find(0), placeholder);
    EXPECT_EQ(index.pairs().front().first, 0u);
}

TEST_F(RoomsTest, PseudoRoomKeyChecks)
{
    RoomCategory* c = category(view(1), 1, kCategoryFlagPseudoRoom);
    EXPECT_TRUE(mApi->pseudoRoomKeyMatches(*c, ""));
    EXPECT_FALSE(mApi->pseudoRoomKeyMatches(*c, "k1"));
    mApi->setPseudoRoomKeyCallback(PseudoRoomKeyCallback([](const RoomCategory*, char* buffer, uint32_t size) {
        EXPECT_EQ(size, 32u);
        std::strcpy(buffer, "k1");
    }));
    EXPECT_TRUE(mApi->pseudoRoomKeyMatches(*c, "k1"));
    EXPECT_FALSE(mApi->pseudoRoomKeyMatches(*c, "K1"));
    room(c, 0, "k1");
    EXPECT_TRUE(mApi->isPseudoRoomKeyFree(*c));
    room(c, 4, "k2");
    EXPECT_TRUE(mApi->isPseudoRoomKeyFree(*c));
    room(c, 6, "k1");
    EXPECT_FALSE(mApi->isPseudoRoomKeyFree(*c));

    // A callback that fills the whole buffer still gives a terminated key of 31 characters.
    mApi->setPseudoRoomKeyCallback(PseudoRoomKeyCallback([](const RoomCategory*, char* buffer, uint32_t size) {
        std::memset(buffer, 'k', size);
    }));
    EXPECT_TRUE(mApi->pseudoRoomKeyMatches(*c, std::string(31, 'k').c_str()));
}

TEST_F(RoomsTest, LookupByObjectId)
{
    Room* r = room(category(view(1), 2), 3);
    EXPECT_EQ(r->getObjectId(), (VardaObjectId{3, VardaObjectType{21, 1}}));
    EXPECT_EQ(mApi->findRoomByObjectId(VardaObjectId{3, VardaObjectType{21, 1}}), r);
    EXPECT_EQ(mApi->findRoomByObjectId(VardaObjectId{3, VardaObjectType{21, 2}}), nullptr);
    EXPECT_EQ(mApi->findRoomByObjectId(VardaObjectId{4, VardaObjectType{21, 1}}), nullptr);
    EXPECT_EQ(mApi->getCategoryOfRoom(3), r->mCategory);
    VardaMessage message;
    message.mTarget = VardaObjectId{3, VardaObjectType{21, 1}};
    EXPECT_EQ(mHub->dispatchMessage(message), 1);
    message.mTarget.mType.mType = 2;
    EXPECT_EQ(mHub->dispatchMessage(message), 0);
}

} // namespace
