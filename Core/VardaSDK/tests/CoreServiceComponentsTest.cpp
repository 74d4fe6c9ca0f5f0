// The Stats, Messaging and census data components: name tables, notifications to their
// slots and the wire forms of their records.
#include "Core/VardaSDK/include/VardaSDK/CensusDataComponent.h"
#include "Core/VardaSDK/include/VardaSDK/CensusDataTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/MessagingComponent.h"
#include "Core/VardaSDK/include/VardaSDK/MessagingTypes.h"
#include "Core/VardaSDK/include/VardaSDK/StatsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/StatsTypes.h"
#include "support/FakeRpcConnection.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Varda;
using namespace VardaTest;

namespace {

class ServiceComponentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.bind(&mConnection, 0);
        mManager.addComponent(Stats::StatsComponent::kComponentId, &MakeComponent<Stats::StatsComponent>);
        mManager.addComponent(Messaging::MessagingComponent::kComponentId, &MakeComponent<Messaging::MessagingComponent>);
        mManager.addComponent(CensusData::CensusDataComponent::kComponentId,
                              &MakeComponent<CensusData::CensusDataComponent>);
    }
    template <class C>
    C& component()
    {
        return *static_cast<C*>(mManager.getComponent(C::kComponentId));
    }
    void route(uint16_t component, uint16_t id, const Bytes& payload)
    {
        mManager.routeNotification(component, id, payload.data(), payload.size());
    }

public:
    void onStats(const Stats::KeyScopedStatValues& values)
    {
        mHeard += "stats:" + std::to_string(values.mRequestId) + ":" + values.mKeyScope.c_str() + ";";
    }
    void onNode(const Stats::LeaderboardTreeNode& node) { mHeard += "node:" + std::string(node.mName.c_str()) + ";"; }
    void onMessage(const Messaging::ServerMessage& message)
    {
        mHeard += "message:" + std::to_string(message.mMessageId) + ":" + std::to_string(message.mPayload.mType) + ";";
    }
    void onCensus(const CensusData::NotifyServerCensusData& census)
    {
        mHeard += "census:" + std::to_string(census.mCensusDataList.size()) + ";";
        for (size_t i = 0; i < census.mCensusDataList.size(); ++i) {
            const Tdf* held = census.mCensusDataList[i].mTdf.get();
            mHeard += held ? held->getClassName() : "none";
            if (held && held->getTdfId() == CensusData::RegionCounts::kTdfId) {
                const auto& counts = static_cast<const CensusData::RegionCounts&>(*held).mCountsMap;
                for (size_t k = 0; k < counts.size(); ++k)
                    mHeard += std::string(":") + counts.keyAt(k).c_str() + "=" + std::to_string(counts.valueAt(k));
            }
            mHeard += ";";
        }
    }

protected:
    FakeRpcConnection mConnection;
    ComponentManager mManager;
    std::string mHeard;
};

TEST_F(ServiceComponentsTest, NameTables)
{
    auto& stats = component<Stats::StatsComponent>();
    auto& messaging = component<Messaging::MessagingComponent>();
    auto& census = component<CensusData::CensusDataComponent>();
    struct Case
    {
        const char* got;
        const char* expected;
    } cases[] = {
        {stats.getComponentName(), "StatsComponent"},
        {stats.getCommandName(10), "getLeaderboardGroup"},
        {stats.getCommandName(8), ""},
        {stats.getCommandName(9), ""},
        {stats.getCommandName(19), "getStatCategoryList"},
        {stats.getCommandName(20), ""},
        {stats.getNotificationName(51), "GetLeaderboardTreeNotification"},
        {stats.getNotificationName(52), ""},
        {mManager.getErrorName(0x140007), "STATS_ERR_INAVLID_OPERATION"},
        {stats.getErrorName(0xC0007), ""},
        {stats.getErrorName(0x130007), ""},
        {stats.getErrorName(0x10009), ""},
        {messaging.getComponentName(), "MessagingComponent"},
        {messaging.getCommandName(1), "sendMessage"},
        {messaging.getNotificationName(1), "NotifyMessage"},
        {messaging.getNotificationName(2), ""},
        {mManager.getErrorName(0x9000F), "MESSAGING_ERR_INVALID_PARAM"},
        {messaging.getErrorName(0xA000F), ""},
        {census.getComponentName(), "CensusDataComponent"},
        {census.getCommandName(3), "getRegionCounts"},
        {census.getCommandName(4), ""},
        {mManager.getErrorName(0x2000A), "CENSUSDATA_ERR_PLAYER_NOT_SUBSCRIBED"},
        {census.getNotificationName(1), "NotifyServerCensusData"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got, c.expected);
}

TEST_F(ServiceComponentsTest, StatsNotificationsReachTheirSlotsAndOthersAreIgnored)
{
    auto& stats = component<Stats::StatsComponent>();
    stats.setKeyScopedStatValuesCallback(
        Stats::StatsComponent::KeyScopedStatValuesCallback::make(static_cast<ServiceComponentsTest*>(this), &ServiceComponentsTest::onStats));
    stats.setLeaderboardTreeNodeCallback(
        Stats::StatsComponent::LeaderboardTreeNodeCallback::make(static_cast<ServiceComponentsTest*>(this), &ServiceComponentsTest::onNode));
    Stats::KeyScopedStatValues values(kMemoryGroupSdk);
    values.mRequestId = 7;
    values.mKeyScope.set("3_2");
    Stats::LeaderboardTreeNode node(kMemoryGroupSdk);
    node.mName.set("Weekly");
    route(7, 52, Encode(values));
    route(7, 50, {0xDA, 0x99, 0x00, 0x00}); // the request id's header without its value
    EXPECT_EQ(mHeard, "");
    route(7, 50, Encode(values));
    route(7, 51, Encode(node));
    EXPECT_EQ(mHeard, "stats:7:3_2;node:Weekly;");
}

TEST_F(ServiceComponentsTest, GetStatsGoesOutAndTwoKeyScopesGiveTwoBlocks)
{
    Stats::GetStatsRequest request(kMemoryGroupSdk);
    request.mCategory.set("PvPTeam");
    request.mStatNames.push_back().set("glickoSkill");
    const JobId id = component<Stats::StatsComponent>().getStats(
        request, RpcJob<Stats::GetStatsResponse>::Callback([](const Stats::GetStatsResponse* response, uint32_t, JobId) {
            ASSERT_NE(response, nullptr);
            ASSERT_EQ(response->mKeyScopeStatsValueMap.size(), 2u);
            EXPECT_STREQ(response->mKeyScopeStatsValueMap.keyAt(0).c_str(), "3_1");
            EXPECT_STREQ(response->mKeyScopeStatsValueMap.keyAt(1).c_str(), "3_2");
            EXPECT_EQ(response->mKeyScopeStatsValueMap.valueAt(1).mEntityStatsList[0].mEntityId, 22);
        }),
        10000);
    EXPECT_NE(id, kInvalidJobId);
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].component, 7);
    EXPECT_EQ(mConnection.mSent[0].command, 2);
    EXPECT_EQ(mConnection.mSent[0].timeoutMs, 10000u);

    Stats::GetStatsResponse reply(kMemoryGroupSdk);
    TdfString key(kMemoryGroupSdk);
    key.set("3_2");
    reply.mKeyScopeStatsValueMap.findOrInsert(key)->mEntityStatsList.pull()->mEntityId = 22;
    key.set("3_1");
    reply.mKeyScopeStatsValueMap.findOrInsert(key)->mEntityStatsList.pull()->mEntityId = 11;
    EXPECT_TRUE(mConnection.reply(mConnection.mSent[0].messageId, 0, Encode(reply)));
}

TEST_F(ServiceComponentsTest, AttributeMapEntriesHaveNoFieldHeaders)
{
    Messaging::SendMessageParameters message(kMemoryGroupSdk);
    EXPECT_STREQ(message.getClassName(), "ClientMessage");
    message.mAttrMap.findOrInsert(0xFF02).set("hi");
    const Bytes bytes = Encode(message);
    // Map field 0x874D32 of key type 0 and value type 1, one entry: key 0xFF02 as a varint
    // (0x82 0xFC 0x07), then the text of length 3 with its NUL.
    const Bytes expected = {0x87, 0x4D, 0x32, 0x05, 0x00, 0x01, 0x01, 0x82, 0xFC, 0x07, 0x03, 'h', 'i', 0x00};
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + expected.size()), expected);
}

TEST_F(ServiceComponentsTest, ServerMessageWithoutItsStructKeepsAnEmptyPayload)
{
    component<Messaging::MessagingComponent>().setMessageCallback(
        Messaging::MessagingComponent::MessageCallback::make(static_cast<ServiceComponentsTest*>(this), &ServiceComponentsTest::onMessage));
    // Only the message id (tag 0xB67A64, integer 5).
    route(15, 1, {0xB6, 0x7A, 0x64, 0x00, 0x05});
    route(15, 2, {0xB6, 0x7A, 0x64, 0x00, 0x05});
    EXPECT_EQ(mHeard, "message:5:0;");
}

TEST_F(ServiceComponentsTest, CensusItemsDecodeByTheirIdAndAnUnknownIdStaysEmpty)
{
    component<CensusData::CensusDataComponent>().setCensusCallback(
        CensusData::CensusDataComponent::CensusCallback::make(static_cast<ServiceComponentsTest*>(this), &ServiceComponentsTest::onCensus));
    CensusData::NotifyServerCensusData census(kMemoryGroupSdk);
    route(10, 1, Encode(census));
    EXPECT_EQ(mHeard, "census:0;");
    mHeard.clear();

    for (int i = 0; i < 2; ++i) {
        auto* counts = NewTdf<CensusData::RegionCounts>(kMemoryGroupSdk);
        TdfString region(kMemoryGroupSdk);
        region.set(i == 0 ? "eu" : "us");
        counts->mCountsMap.findOrInsert(region) = 40u + uint32_t(i);
        census.mCensusDataList.pull()->mTdf.set(counts, true);
    }
    Bytes bytes = Encode(census);
    route(10, 1, bytes);
    EXPECT_EQ(mHeard, "census:2;RegionCounts:eu=40;RegionCounts:us=41;");
    mHeard.clear();

    // The first item's id 0x2D9E9E89 as a varint is 0x89 0xFA 0xF4 0xD9 0x05; make it an id
    // nobody registered.
    const Bytes id = {0x89, 0xFA, 0xF4, 0xD9, 0x05};
    auto at = std::search(bytes.begin(), bytes.end(), id.begin(), id.end());
    ASSERT_NE(at, bytes.end());
    at[1] = 0xFB;
    route(10, 1, bytes);
    EXPECT_EQ(mHeard, "census:2;none;RegionCounts:us=41;");
}

} // namespace
