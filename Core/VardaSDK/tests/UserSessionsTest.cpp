/*
 * Checks the user sessions component on its own, with a component manager and a fake connection
 * but no hub. Incoming notices are encoded, or given as raw bytes, and routed through the manager;
 * the listeners record what arrived. Outgoing calls are checked by the component and command
 * numbers they put on the connection. The name tables for commands, notices and errors are covered
 * as well.
 */
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "support/FakeRpcConnection.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Varda;
using namespace VardaTest;

namespace {

class UserSessionsTest : public ::testing::Test
{
protected:
    // Fills the slots for added, removed and updated notices. The slot for disconnected sessions
    // is left empty because one test relies on that.
    void SetUp() override
    {
        mManager.bind(&mConnection, 0);
        mManager.addComponent(UserSessionsComponent::kComponentId, &MakeComponent<UserSessionsComponent>);
        UserSessionsComponent& c = sessions();
        c.setUserAddedListener(UserSessionsComponent::UserAddedListener::make(this, &UserSessionsTest::onAdded));
        c.setUserRemovedListener(UserSessionsComponent::UserRemovedListener::make(this, &UserSessionsTest::onRemoved));
        c.setUserUpdatedListener(UserSessionsComponent::UserUpdatedListener::make(this, &UserSessionsTest::onUpdated));
        // A lambda without captures can serve as a plain function pointer, so the fixture travels
        // in the user argument.
        c.setLogHook([](const char* line, void* user) { static_cast<UserSessionsTest*>(user)->mLog += line; }, this);
    }
    UserSessionsComponent& sessions()
    {
        return *static_cast<UserSessionsComponent*>(mManager.getComponent(UserSessionsComponent::kComponentId));
    }
    void route(uint16_t id, const Bytes& payload)
    {
        mManager.routeNotification(UserSessionsComponent::kComponentId, id, payload.data(), payload.size());
    }
    void onAdded(const NotifyUserAdded& added)
    {
        mHeard += "added;";
        // The listeners copy out the values they need, so no test reads a notice after its
        // callback has returned.
        mUnionIndex = added.mExtendedData.mAddress.getActiveMemberIndex();
        mUserId = added.mUserInfo.mBlazeId;
    }
    void onRemoved(const NotifyUserRemoved& removed)
    {
        mHeard += "removed;";
        mUserId = removed.mUserId;
    }
    void onUpdated(const UserStatus& status)
    {
        mHeard += "updated;";
        mUserId = status.mBlazeId;
    }

    // Declared before mManager, which is bound to it, so the connection outlives the manager.
    FakeRpcConnection mConnection;
    ComponentManager mManager;
    std::string mHeard;
    std::string mLog;
    // Starts at -1 so that a delivered user id of 0 can be told from no delivery; 0xFF does the
    // same for the union index.
    int64_t mUserId = -1;
    uint32_t mUnionIndex = 0xFF;
};

TEST_F(UserSessionsTest, NameTables)
{
    UserSessionsComponent& c = sessions();
    EXPECT_STREQ(c.getComponentName(), "UserSessions");
    EXPECT_STREQ(c.getCommandName(12), "lookupUser");
    EXPECT_STREQ(c.getCommandName(20), "updateNetworkInfo");
    // An unknown number gives an empty string and never a null pointer, for commands, notices and
    // errors alike.
    EXPECT_STREQ(c.getCommandName(4), "");
    EXPECT_STREQ(c.getNotificationName(2), "UserAdded");
    EXPECT_STREQ(c.getNotificationName(6), "");
    // The low half of an error code is the component and the high half the error: 0x00147802 is
    // error 0x14 of 0x7802. Below, 0x00157802 has no name, and 0x00140009 belongs to component 9,
    // so this component does not name it.
    EXPECT_STREQ(mManager.getErrorName(0x00147802), "USER_ERR_EXISTS");
    EXPECT_STREQ(mManager.getErrorName(0x00017802), "USER_ERR_USER_NOT_FOUND");
    EXPECT_STREQ(c.getErrorName(0x00157802), "");
    EXPECT_STREQ(c.getErrorName(0x00140009), "");
}

TEST_F(UserSessionsTest, EmptyRemovedNoticeReachesItsSlotWithUserZero)
{
    // An empty payload counts as a valid notice with all members at their defaults, so the
    // listener runs, sees user 0, and nothing is logged.
    route(UserSessionsComponent::NOTIFY_USER_REMOVED, {});
    EXPECT_EQ(mHeard, "removed;");
    EXPECT_EQ(mUserId, 0);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(UserSessionsTest, UnknownNoticeAndEmptySlotDeliverNothing)
{
    UserStatus status(kMemoryGroupSdk);
    status.mBlazeId = 5;
    // The payload is a valid status, so only the unknown notice number 6 can be what keeps it from
    // being delivered.
    route(6, Encode(status));
    route(UserSessionsComponent::NOTIFY_SESSION_DISCONNECTED, {});
    EXPECT_EQ(mHeard, "");
    // The same payload under the right number does arrive, which shows that the silence above was
    // not caused by the set-up.
    route(UserSessionsComponent::NOTIFY_USER_UPDATED, Encode(status));
    EXPECT_EQ(mHeard, "updated;");
    EXPECT_EQ(mUserId, 5);
}

TEST_F(UserSessionsTest, UserAddedCarriesThePairAddress)
{
    NotifyUserAdded added(kMemoryGroupSdk);
    added.mUserInfo.mBlazeId = 1234;
    // The union member has to be selected before its getter is used; the listener then reads back
    // the same index 2.
    added.mExtendedData.mAddress.switchActiveMember(2);
    added.mExtendedData.mAddress.getIpPairAddress()->mExternalAddress.mIp = 0x0A000001;
    route(UserSessionsComponent::NOTIFY_USER_ADDED, Encode(added));
    EXPECT_EQ(mHeard, "added;");
    EXPECT_EQ(mUnionIndex, 2u);
    EXPECT_EQ(mUserId, 1234);
}

TEST_F(UserSessionsTest, NoticeThatDoesNotDecodeIsDroppedWithALogLine)
{
    struct Case
    {
        const char* what;
        uint16_t id;
        Bytes payload;
    } cases[] = {
        // The user id's header with no value after it.
        {"truncated integer", UserSessionsComponent::NOTIFY_USER_REMOVED, {0x8B, 0x5A, 0x64, 0x00}},
        // The identification struct holds a name whose length runs past the end.
        {"string past the end", UserSessionsComponent::NOTIFY_USER_ADDED, {0xD7, 0x39, 0x72, 0x03, 0xBA, 0x1B, 0x65, 0x01, 0x20, 'a'}},
    };
    for (const Case& c : cases) {
        mHeard.clear();
        // Cleared for each row, so that a "dropped" line from the first case cannot satisfy the
        // second.
        mLog.clear();
        route(c.id, c.payload);
        EXPECT_EQ(mHeard, "") << c.what;
        EXPECT_NE(mLog.find("dropped"), std::string::npos) << c.what;
    }
}

TEST_F(UserSessionsTest, RequestsGoToTheirCommands)
{
    UserIdentification who(kMemoryGroupSdk);
    who.mName.set("Alice");
    // The callbacks are empty; the test looks only at what is sent and at the nonzero job id.
    EXPECT_NE(sessions().lookupUser(who, {}, 0, 10000), 0u);
    NetworkInfo info(kMemoryGroupSdk);
    sessions().updateNetworkInfo(info, {}, 10000);
    SetUserInfoAttributeRequest attribute(kMemoryGroupSdk);
    sessions().setUserInfoAttribute(attribute, {}, 10000);
    UpdateUserSessionClientDataRequest clientData(kMemoryGroupSdk);
    sessions().updateUserSessionClientData(clientData, {}, 10000);
    ASSERT_EQ(mConnection.mSent.size(), 4u);
    // In the order of the calls above, which is why 26 comes before 25.
    const uint16_t expected[] = {12, 20, 26, 25};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mConnection.mSent[i].component, 0x7802u);
        EXPECT_EQ(mConnection.mSent[i].command, expected[i]);
    }
}

} // namespace
