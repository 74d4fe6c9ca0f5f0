// The stats and census-data APIs: results filed by view, request and key, delivered once;
// the latest census record of each id, heard only while the user is signed in.
#include "Core/VardaSDK/include/VardaSDK/CensusDataApi.h"
#include "Core/VardaSDK/include/VardaSDK/CensusDataComponent.h"
#include "Core/VardaSDK/include/VardaSDK/CensusDataTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/StatsApi.h"
#include "Core/VardaSDK/include/VardaSDK/StatsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/StatsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "support/HubWithFakeConnection.h"
#include "support/RpcTestServer.h"

#include <gtest/gtest.h>

#include <string>

using namespace Varda;
using namespace VardaTest;

namespace {

class ServiceApisTest : public HubWithFakeConnection,
                        public Stats::StatsAPIListener,
                        public CensusData::CensusDataAPIListener
{
protected:
    void userState(uint32_t state) { mHub->getUserState(0)->setState(state, 0, 0); }
    void route(uint16_t component, uint16_t id, Tdf& record)
    {
        const Bytes payload = Encode(record);
        mHub->getComponentManager(0)->routeNotification(component, id, payload.data(), payload.size());
    }
    void sendValues(uint32_t request, const char* key, bool final, int64_t entity, const char* view = "PvPTeam")
    {
        Stats::KeyScopedStatValues values(kMemoryGroupSdk);
        values.mViewName.set(view);
        values.mRequestId = request;
        values.mKeyScope.set(key);
        values.mFinal = final;
        values.mStatValues.mEntityStatsList.pull()->mEntityId = entity;
        route(Stats::StatsComponent::kComponentId, 50, values);
    }
    void sendCensus(const char* region, uint32_t count)
    {
        CensusData::NotifyServerCensusData census(kMemoryGroupSdk);
        auto* counts = NewTdf<CensusData::RegionCounts>(kMemoryGroupSdk);
        TdfString key(kMemoryGroupSdk);
        key.set(region);
        counts->mCountsMap.findOrInsert(key) = count;
        census.mCensusDataList.pull()->mTdf.set(counts, true);
        route(CensusData::CensusDataComponent::kComponentId, 1, census);
    }

public:
    void onStatsResultRemoved(Stats::StatsResult& result) override
    {
        mHeard += "removed:" + std::to_string(result.getRequestId()) + ";";
    }
    void onNotifyCensusData() override { mHeard += "census;"; }
    void onResult(uint32_t error, void* user, Stats::StatsResult* result)
    {
        mHeard += "result:" + std::to_string(error) + ":" + (user == this ? "me" : "?") + ":" +
                  std::to_string(result->size()) + ";";
    }

protected:
    std::string mHeard;
};

TEST_F(ServiceApisTest, StatsResultIsFilledByKeyAndDeliveredOnce)
{
    Stats::StatsAPI* api = Stats::StatsAPI::createAPI(*mHub);
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(Stats::StatsAPI::createAPI(*mHub), api);
    EXPECT_EQ(mHub->getApi(2), api);
    Stats::StatsResult* result = api->createResult(
        "PvPTeam", 4,
        Stats::StatsResultCallback::make(static_cast<ServiceApisTest*>(this), &ServiceApisTest::onResult), this);

    sendValues(9, "3_2", true, 1);           // no such request
    sendValues(4, "3_2", false, 1, "Other"); // no such view
    EXPECT_EQ(result->size(), 0u);
    sendValues(4, "3_2", false, 1);
    sendValues(4, "3_2", false, 2); // the key is filed already: left as it was
    sendValues(4, "", false, 3);    // no key: no values
    EXPECT_EQ(mHeard, "");
    sendValues(4, "3_3", true, 4);
    EXPECT_EQ(mHeard, "result:0:me:2;");
    sendValues(4, "3_4", true, 5);
    EXPECT_EQ(mHeard, "result:0:me:2;");
    ASSERT_NE(result->find("3_2"), nullptr);
    EXPECT_EQ(result->find("3_2")->mEntityStatsList[0].mEntityId, 1);
    EXPECT_EQ(result->find("3_3")->mEntityStatsList[0].mEntityId, 4);
    EXPECT_NE(result->find("3_4"), nullptr); // filed after delivery, not delivered again
    EXPECT_TRUE(result->isDelivered());
}

TEST_F(ServiceApisTest, LeavingTheSignedInStateDropsEveryResult)
{
    userState(AUTHENTICATED);
    Stats::StatsAPI* api = Stats::StatsAPI::createAPI(*mHub);
    api->addStatsListener(this);
    api->createResult("a", 1, {}, nullptr);
    api->createResult("b", 2, {}, nullptr);
    userState(AUTHENTICATE_TRANSITION);
    EXPECT_NE(mHeard.find("removed:1;"), std::string::npos);
    EXPECT_NE(mHeard.find("removed:2;"), std::string::npos);
    EXPECT_EQ(api->findResult("a", 1), nullptr);
    EXPECT_EQ(api->findResult("b", 2), nullptr);
    api->removeStatsListener(this);
}

TEST_F(ServiceApisTest, CensusKeepsTheLatestRecordOfEachIdWhileSignedIn)
{
    CensusData::CensusDataAPI* api = CensusData::CensusDataAPI::createAPI(*mHub);
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(mHub->getApi(7), api);
    api->addCensusListener(this);
    sendCensus("eu", 1); // not signed in: nobody hears
    EXPECT_EQ(api->getCensusDataCount(), 0u);
    userState(AUTHENTICATED);
    sendCensus("eu", 10);
    sendCensus("us", 20);
    EXPECT_EQ(mHeard, "census;census;");
    ASSERT_EQ(api->getCensusDataCount(), 1u);
    const auto* counts = static_cast<const CensusData::RegionCounts*>(api->getCensusData(0x2D9E9E89));
    ASSERT_NE(counts, nullptr);
    ASSERT_EQ(counts->mCountsMap.size(), 1u);
    EXPECT_STREQ(counts->mCountsMap.keyAt(0).c_str(), "us");
    EXPECT_EQ(counts->mCountsMap.valueAt(0), 20u);
    userState(CONNECTED);
    sendCensus("eu", 30);
    EXPECT_EQ(mHeard, "census;census;");
    api->removeCensusListener(this);
}

TEST_F(ServiceApisTest, RegionCountsGoOutWithTheTimeOut)
{
    CensusData::CensusDataAPI* api = CensusData::CensusDataAPI::createAPI(*mHub);
    uint32_t heard = 0xFFFFFFFF;
    static uint32_t* sHeard;
    sHeard = &heard;
    api->getRegionCounts(RpcJob<CensusData::RegionCounts>::Callback(
        [](const CensusData::RegionCounts* counts, uint32_t error, JobId) {
            *sHeard = error;
            EXPECT_NE(counts, nullptr);
        }));
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].component, 10);
    EXPECT_EQ(mConnection.mSent[0].command, 3);
    EXPECT_EQ(mConnection.mSent[0].timeoutMs, 10000u);
    EXPECT_TRUE(mConnection.mSent[0].payload.empty());
    EXPECT_TRUE(mConnection.reply(mConnection.mSent[0].messageId, 0, {}));
    EXPECT_EQ(heard, 0u);
}

} // namespace
