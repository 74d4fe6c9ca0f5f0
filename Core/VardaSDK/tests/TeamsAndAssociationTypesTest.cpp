/*
 * Tests the request and reply types of the teams and association-list components, and the
 * components themselves, against a fake connection. The type tests encode fresh objects and
 * compare bytes, or decode bytes and compare members. The component tests register both components
 * with a manager, send a request or route a notification, and read what the callbacks wrote into
 * one string.
 */
#include "Core/VardaSDK/include/VardaSDK/AssociationListTypes.h"
#include "Core/VardaSDK/include/VardaSDK/AssociationListsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/TeamsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/TeamsTypes.h"
#include "support/FakeRpcConnection.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Varda;
using namespace VardaTest;

namespace {

bool Contains(const Bytes& bytes, const Bytes& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

template <class T>
uint32_t Decode(const Bytes& bytes, T& out)
{
    // A fresh decoder serves each call; the result is its error code, where 0 means success.
    Heat2Decoder decoder(false);
    return decoder.decode(bytes.data(), bytes.size(), out);
}

TEST(TeamsTypes, FreshRequestsCarryTheirConstructedValues)
{
    Teams::createTeamRequest create;
    EXPECT_EQ(create.mMetadataType, Teams::TEAMS_METADATATYPE_IGNORED);
    // The constructed value 1 differs from the default 0 that a decoder assumes for a missing
    // member, so it has to be written; left out, it would arrive as TEAMS_METADATATYPE_INVALID.
    EXPECT_TRUE(Contains(Encode(create), Bytes{0xB7, 0x48, 0x74, 0x00, 0x01}));
    Teams::createTeamRequest decoded;
    ASSERT_EQ(Decode(Bytes{}, decoded), 0u);
    EXPECT_EQ(decoded.mMetadataType, Teams::TEAMS_METADATATYPE_INVALID); // the codec's default is 0

    Teams::getTeamsByMemberIdsRequest lookup;
    EXPECT_EQ(lookup.mCount, 10u);
    EXPECT_TRUE(Contains(Encode(lookup), Bytes{0xB2, 0x9B, 0x74, 0x00, 0x0A}));
}

TEST(TeamsTypes, ReplyWithTeamsDecodes)
{
    Teams::getTeamsResponse reply;
    Teams::Team* team = reply.mTeams.pull();
    team->mText.set("Red Squad");
    team->mMemberIds.push_back(501);
    // A negative id and, below, an id that needs more than 32 bits show that neither the sign nor
    // the upper half is lost.
    team->mMemberIds.push_back(-2);
    team->mId = 0x1122334455667788ull;
    Teams::getTeamsResponse back;
    ASSERT_EQ(Decode(Encode(reply), back), 0u);
    ASSERT_EQ(back.mTeams.size(), 1u);
    EXPECT_STREQ(back.mTeams[0].mText.c_str(), "Red Squad");
    ASSERT_EQ(back.mTeams[0].mMemberIds.size(), 2u);
    EXPECT_EQ(back.mTeams[0].mMemberIds[1], -2);
    EXPECT_EQ(back.mTeams[0].mId, 0x1122334455667788ull);
}

TEST(AssociationTypes, FreshGetListsRequestEncodesItsTwoIntegers)
{
    // Comparing the complete output also proves that nothing stands for the empty list. 0xFFFFFFFF
    // takes five bytes: 6 bits in 0xBF, 7 in each 0xFF and the last 5 in 0x1F. The integer 0 is
    // still written, as one zero byte.
    Association::GetListsRequest request;
    // The empty list is not written; the integers are.
    EXPECT_EQ(Encode(request), (Bytes{0xB7, 0x8C, 0xA3, 0x00, 0xBF, 0xFF, 0xFF, 0xFF, 0x1F, // 0xFFFFFFFF
                                      0xBE, 0x6C, 0xA3, 0x00, 0x00}));                      // 0
}

TEST(AssociationTypes, UpdateTypeIsAddWhenNewAndZeroWhenMissingOnTheWire)
{
    Association::ListMemberInfoUpdate fresh;
    EXPECT_EQ(fresh.mUpdateType, Association::LISTUPDATETYPE_ADD);
    Association::ListMemberInfoUpdate decoded;
    // Decoding no bytes succeeds and still overwrites the constructed value, so an absent update
    // type does not read as an addition.
    ASSERT_EQ(Decode(Bytes{}, decoded), 0u);
    EXPECT_EQ(int(decoded.mUpdateType), 0);
}

class ComponentTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is given a pointer to the connection, which is declared before it and
        // therefore destroyed after it.
        mManager.bind(&mConnection, 0);
        mManager.addComponent(Teams::TeamsComponent::kComponentId, &MakeComponent<Teams::TeamsComponent>);
        mManager.addComponent(Association::AssociationListsComponent::kComponentId,
                              &MakeComponent<Association::AssociationListsComponent>);
    }
    Teams::TeamsComponent& teams()
    {
        // The cast is valid because SetUp registers this very type under the same id.
        return *static_cast<Teams::TeamsComponent*>(mManager.getComponent(Teams::TeamsComponent::kComponentId));
    }
    Association::AssociationListsComponent& lists()
    {
        return *static_cast<Association::AssociationListsComponent*>(mManager.getComponent(25));
    }

public:
    // Public because the tests take its address by the fixture's name from a derived class, where
    // a protected member would be refused. The reply may be null, which is logged as "none".
    void onTeams(const Teams::getTeamsResponse* reply, uint32_t error, JobId)
    {
        mHeard += std::to_string(error) + ":" + (reply ? std::to_string(reply->mTeams.size()) : "none") + ";";
    }
    void onNotice(const Association::UpdateListWithMembersRequest& update)
    {
        mHeard += "notice " + std::to_string(update.mListIdentification.mListType) + ";";
    }

protected:
    FakeRpcConnection mConnection;
    ComponentManager mManager;
    std::string mHeard;
};

TEST_F(ComponentTablesTest, NamesOfCommandsAndErrors)
{
    EXPECT_STREQ(teams().getComponentName(), "TeamsComponent");
    EXPECT_STREQ(teams().getCommandName(3), "getTeamsByMemberIds");
    // The low 16 bits name the component, 0x0816, and the upper ones the error, 3. A number the
    // component does not know gives an empty string.
    EXPECT_STREQ(mManager.getErrorName(0x00030816), "TEAMS_ERR_NO_MEMBER_IDS_REQUESTED");
    EXPECT_STREQ(mManager.getErrorName(0x00090816), "");
    EXPECT_STREQ(lists().getComponentName(), "AssociationListsComponent");
    EXPECT_STREQ(lists().getCommandName(6), "getLists");
    EXPECT_STREQ(lists().getCommandName(9), "");
    EXPECT_STREQ(lists().getNotificationName(1), "NotifyUpdateListMembership");
    // 0x0019 in the low half is component 25.
    EXPECT_STREQ(mManager.getErrorName(0x110019), "ASSOCIATIONLIST_ERR_PAIRED_LIST_IS_FULL_OR_TOO_MANY_USERS");
    EXPECT_STREQ(mManager.getErrorName(0x120019), "");
}

TEST_F(ComponentTablesTest, TeamsRequestGoesOutAndItsReplyComesBack)
{
    Teams::getTeamsByMemberIdsRequest request;
    request.mMemberIds.push_back(501);
    // Inside TEST_F, this has the type of a generated subclass; the cast makes the object's type
    // match the class of the member function.
    teams().getTeamsByMemberIds(
        request, RpcJob<Teams::getTeamsResponse>::Callback::make(static_cast<ComponentTablesTest*>(this), &ComponentTablesTest::onTeams), 0, 10000);
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].component, 0x816);
    EXPECT_EQ(mConnection.mSent[0].command, 3);
    EXPECT_EQ(mConnection.mSent[0].timeoutMs, 10000u);
    Teams::getTeamsResponse reply;
    reply.mTeams.pull();
    reply.mTeams.pull();
    // The reply is matched to the request by the message id recorded when it was sent. The
    // callback then logs error 0 and the two teams pulled above as "0:2;".
    ASSERT_TRUE(mConnection.reply(mConnection.mSent[0].messageId, 0, Encode(reply)));
    EXPECT_EQ(mHeard, "0:2;");
}

TEST_F(ComponentTablesTest, OnlyNotificationOneIsDecodedAndHandedOn)
{
    lists().setNotificationCallback(Association::AssociationListsComponent::NotificationCallback::make(
        static_cast<ComponentTablesTest*>(this), &ComponentTablesTest::onNotice));
    Association::UpdateListWithMembersRequest update;
    update.mListIdentification.mListType = 4;
    const Bytes payload = Encode(update);
    // The payload is valid, so only the notification number 2 can be the reason that nothing is
    // heard.
    mManager.routeNotification(25, 2, payload.data(), payload.size());
    // A list of structs that claims more elements than there are bytes.
    const Bytes garbage = {0x8A, 0x99, 0x2C, 0x04, 0x03, 0xBF, 0xFF, 0xFF, 0x0F};
    // The count bytes BF FF FF 0F stand for 16,777,215 elements, with no data after them. Decoding
    // fails and the callback is not called.
    mManager.routeNotification(25, 1, garbage.data(), garbage.size());
    EXPECT_EQ(mHeard, "");
    // The same payload under number 1 gets through, which also shows that the failed decode did
    // not stop later notifications.
    mManager.routeNotification(25, 1, payload.data(), payload.size());
    EXPECT_EQ(mHeard, "notice 4;");
}

} // namespace
