#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorComponent.h"
#include "Core/VardaSDK/include/VardaSDK/TdfFactory.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "support/FakeRpcConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Varda;
using namespace VardaTest;

namespace {

using Bytes = std::vector<uint8_t>;

class CoreComponentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.bind(&mConnection, 0);
        mManager.addComponent(RedirectorComponent::kComponentId, &MakeComponent<RedirectorComponent>);
        mManager.addComponent(UtilComponent::kComponentId, &MakeComponent<UtilComponent>);
    }
    Component& component(uint16_t id) { return *mManager.getComponent(id); }
    RedirectorComponent::GetServerInstanceCallback serverInstanceCallback()
    {
        return RedirectorComponent::GetServerInstanceCallback::make(this, &CoreComponentsTest::onServerInstance);
    }
    RpcJob<Util::PingResponse>::Callback pingCallback()
    {
        return RpcJob<Util::PingResponse>::Callback::make(this, &CoreComponentsTest::onPing);
    }

    void onServerInstance(uint32_t error, JobId, const Redirector::ServerInstanceInfo* info,
                          const Redirector::ServerInstanceError* failure)
    {
        ++mCalls;
        mError = error;
        mHadInfo = info != nullptr;
        if (info) {
            mSecure = info->mSecure;
            if (info->mAddress.getIpAddress())
                mHost = info->mAddress.getIpAddress()->mHostname.c_str();
        }
        if (failure)
            for (size_t i = 0; i < failure->mMessages.size(); ++i)
                mMessages.push_back(failure->mMessages[i].c_str());
    }
    void onPing(const Util::PingResponse* reply, uint32_t error, JobId)
    {
        ++mCalls;
        mError = error;
        mServerTime = reply ? reply->mServerTime : 0;
    }

    FakeRpcConnection mConnection;
    ComponentManager mManager;
    int mCalls = 0;
    uint32_t mError = 0;
    bool mHadInfo = false;
    bool mSecure = false;
    std::string mHost;
    std::vector<std::string> mMessages;
    uint32_t mServerTime = 0;
};

Bytes Encode(Tdf& tdf)
{
    RawBuffer buffer(size_t(64));
    Heat2Encoder encoder;
    EXPECT_TRUE(encoder.encode(buffer, tdf));
    return Bytes(buffer.data(), buffer.tail());
}

TEST_F(CoreComponentsTest, NameTables)
{
    struct Case
    {
        uint16_t component;
        uint16_t command;
        const char* name;
    } commands[] = {
        {5, 1, "getServerInstance"}, {5, 2, ""},  {9, 1, "fetchClientConfig"}, {9, 2, "ping"},
        {9, 8, "postAuth"},          {9, 9, ""},  {9, 13, ""},                 {9, 19, ""},
        {9, 20, "filterForProfanity"}, {9, 22, "setClientMetrics"}, {9, 26, "setUserOptions"}, {9, 27, ""},
    };
    for (const Case& c : commands)
        EXPECT_STREQ(component(c.component).getCommandName(c.command), c.name) << c.component << "/" << c.command;

    struct ErrorCase
    {
        uint32_t code;
        const char* name;
    } errors[] = {
        {0x00010005, "REDIRECTOR_SERVER_NOT_FOUND"},
        {0x00060005, "REDIRECTOR_CLIENT_UNKNOWN"},
        {0x000A0005, "REDIRECTOR_INVALID_PARAMETER"},
        {0x000B0005, ""},
        {0x00640009, "UTIL_CONFIG_NOT_FOUND"},
        {0x009B0009, "UTIL_TICKER_NO_SERVERS_AVAILABLE"},
        {0x00FA0009, "UTIL_USS_USER_NO_EXTENDED_DATA"},
        {0x00FB0009, ""},
        {0x40050000, "ERR_TIMEOUT"},
    };
    for (const ErrorCase& e : errors)
        EXPECT_STREQ(mManager.getErrorName(e.code), e.name) << std::hex << e.code;
    EXPECT_STREQ(component(5).getComponentName(), "RedirectorComponent");
    EXPECT_STREQ(component(9).getComponentName(), "UtilComponent");
    EXPECT_STREQ(component(9).getNotificationName(1), "");
}

TEST_F(CoreComponentsTest, RedirectorErrorReplyBringsItsMessages)
{
    Redirector::ServerInstanceRequest request(kMemoryGroupSdk);
    request.mName.set("svc");
    auto& redirector = static_cast<RedirectorComponent&>(component(5));
    redirector.getServerInstance(request, serverInstanceCallback(), 10000);
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].component, 5u);
    EXPECT_EQ(mConnection.mSent[0].command, 1u);
    // The service name: tag 0xBA1B6500, a string (type 1), length 4, "svc" and its NUL.
    const Bytes name = {0xBA, 0x1B, 0x65, 0x01, 0x04, 's', 'v', 'c', 0x00};
    const Bytes& sent = mConnection.mSent[0].payload;
    EXPECT_NE(std::search(sent.begin(), sent.end(), name.begin(), name.end()), sent.end());

    Redirector::ServerInstanceError failure(kMemoryGroupSdk);
    failure.mMessages.push_back().set("Please update the game");
    ASSERT_TRUE(mConnection.reply(1, 0x00060005, Encode(failure)));
    EXPECT_EQ(mCalls, 1);
    EXPECT_EQ(mError, 0x00060005u);
    EXPECT_FALSE(mHadInfo);
    EXPECT_EQ(mMessages, (std::vector<std::string>{"Please update the game"}));
}

TEST_F(CoreComponentsTest, RedirectorAnswerNamesTheServer)
{
    Redirector::ServerInstanceRequest request(kMemoryGroupSdk);
    auto& redirector = static_cast<RedirectorComponent&>(component(5));
    redirector.getServerInstance(request, serverInstanceCallback(), 10000);
    Redirector::ServerInstanceInfo info(kMemoryGroupSdk);
    info.mAddress.switchActiveMember(0);
    info.mAddress.getIpAddress()->mHostname.set("game.example");
    info.mAddress.getIpAddress()->mPort = 10041;
    info.mSecure = true;
    ASSERT_TRUE(mConnection.reply(1, 0, Encode(info)));
    EXPECT_EQ(mError, 0u);
    EXPECT_TRUE(mHadInfo);
    EXPECT_TRUE(mSecure);
    EXPECT_EQ(mHost, "game.example");
}

TEST_F(CoreComponentsTest, UtilPingSendsNoPayloadAndReadsTheServerTime)
{
    auto& util = static_cast<UtilComponent&>(component(9));
    util.ping(pingCallback(), 10000);
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].command, 2u);
    EXPECT_TRUE(mConnection.mSent[0].payload.empty());
    // Tag 0xCF4A6D00, integer (type 0), 1000 as a varint: 0x80 | (1000 & 63), 1000 >> 6.
    ASSERT_TRUE(mConnection.reply(1, 0, {0xCF, 0x4A, 0x6D, 0x00, 0x80 | (1000 & 63), 1000 >> 6}));
    EXPECT_EQ(mCalls, 1);
    EXPECT_EQ(mServerTime, 1000u);
}

TEST(CoreComponentTypesTest, MissingMembersTakeTheirDeclaredDefaults)
{
    Heat2Decoder decoder;
    Redirector::ServerEndpointInfo endpoint(kMemoryGroupSdk);
    endpoint.mCurrentConnections = 5;
    endpoint.mMaxConnections = 6;
    EXPECT_EQ(decoder.decode(nullptr, 0, endpoint), 0u);
    EXPECT_EQ(endpoint.mCurrentConnections, 0xFFFFFFFFu);
    EXPECT_EQ(endpoint.mMaxConnections, 0xFFFFFFFFu);

    Redirector::ServerInstance instance(kMemoryGroupSdk);
    instance.mId = 3;
    EXPECT_EQ(decoder.decode(nullptr, 0, instance), 0u);
    EXPECT_EQ(instance.mId, -1);
    EXPECT_TRUE(instance.mInService);

    Util::FilteredUserText filtered(kMemoryGroupSdk);
    filtered.mResult = Util::FILTER_RESULT_OFFENSIVE;
    EXPECT_EQ(decoder.decode(nullptr, 0, filtered), 0u);
    EXPECT_EQ(filtered.mResult, Util::FILTER_RESULT_PASSED);
}

TEST(CoreComponentTypesTest, ConfigurationKeysIgnoreCase)
{
    Util::FetchConfigResponse config(kMemoryGroupSdk);
    TdfString key(kMemoryGroupSdk);
    key.set("pingPeriod");
    config.mConfig.findOrInsert(key).set("20s");
    TdfString upper(kMemoryGroupSdk);
    upper.set("PINGPERIOD");
    const TdfString* found = config.mConfig.find(upper);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->c_str(), "20s");
}

TEST(CoreComponentTypesTest, ServerInfoDataIsRegistered)
{
    Tdf* made = TdfFactory::create(0xDBFBD5BC, kMemoryGroupSdk);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isRegisteredTdf());
    EXPECT_STREQ(made->getClassInfo()->mFullName, "Varda::Redirector::ServerInfoData");
    DestroyTdf(made);
}

} // namespace
