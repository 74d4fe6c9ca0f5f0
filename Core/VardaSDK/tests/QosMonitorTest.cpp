#include "AxlNetwork/KeldSDK/KeldQos.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/QosMonitor.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "support/FakeNetworkModule.h"
#include "support/FakeRpcConnection.h"
#include "support/HubTestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Varda;
using namespace VardaTest;

namespace {

class FakeProbes final : public IQosProbes
{
public:
    bool open(IQosProbeSink&, int servicePort) override
    {
        mOpen = true;
        mLog += "open " + std::to_string(servicePort) + ";";
        return true;
    }
    void close() override { mOpen = false; }
    bool isOpen() const override { return mOpen; }
    void setLocalPort(int port) override { mLog += "lprt " + std::to_string(port) + ";"; }
    void setServicePort(int port) override { mLog += "sprt " + std::to_string(port) + ";"; }
    uint32_t request(const char* host, int probePort, int probes, uint32_t kind) override
    {
        mLog += std::string(kind ? "latency " : "nat ") + host + " " + std::to_string(probePort) + " " +
                std::to_string(probes) + ";";
        return mRefuse ? 0 : ++mNextId;
    }
    int clientPort() override { return mClientPort; }
    bool externalAddress(uint32_t, uint32_t& address, uint16_t& port) override
    {
        address = htonl(0x5DB8D822); // 93.184.216.34
        port = htons(3659);
        return true;
    }

    bool mOpen = false;
    bool mRefuse = false;
    int mClientPort = 0;
    uint32_t mNextId = 0;
    std::string mLog;
};

QosResult Result(uint32_t id, int32_t median)
{
    QosResult result;
    std::memset(&result, 0, sizeof result);
    result.mRequestId = id;
    result.mMedianLatency = median;
    return result;
}

class QosMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(VardaHub::initialize(&mHub, TestHubParameters(), nullptr, nullptr, nullptr), 0u);
        mHub->getComponentManager(0)->bind(&mConnection, 0);
        mProbes = new FakeProbes;
        mMonitor = std::make_unique<QosMonitor>(*mHub, mProbes);
    }
    void TearDown() override
    {
        mMonitor.reset();
        VardaHub::destroy(&mHub);
    }
    // Sites "a", "b", "c"... at 10.0.0.1, .2, .3 port 17502; the NAT server is site a's.
    void configure(int sites, bool natServerListed = true)
    {
        mConfig.mNumLatencyProbes = 5;
        mConfig.mBandwidthPingSiteInfo.mAddress.set(natServerListed ? "10.0.0.1" : "10.9.9.9");
        mConfig.mBandwidthPingSiteInfo.mPort = 17502;
        for (int i = 0; i < sites; ++i) {
            TdfString key(kMemoryGroupSdk);
            key.set(std::string(1, char('a' + i)).c_str());
            QosPingSiteInfo* site = mConfig.mPingSiteInfoByAliasMap.findOrInsert(key);
            site->mAddress.set(("10.0.0." + std::to_string(i + 1)).c_str());
            site->mPort = 17502;
            site->mSiteName.set(key.c_str());
        }
    }
    QosMonitor::DoneCallback done() { return QosMonitor::DoneCallback::make(this, &QosMonitorTest::onDone); }
    void onDone() { ++mDone; }
    int32_t latency(const char* site)
    {
        TdfString key(kMemoryGroupSdk);
        key.set(site);
        const int32_t* value = mMonitor->getLatencyMap().find(key);
        return value ? *value : -1;
    }
    size_t sentNetworkInfos() const
    {
        size_t n = 0;
        for (const auto& sent : mConnection.mSent)
            n += sent.component == 0x7802 && sent.command == 20;
        return n;
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    FakeNetworkModule mNetwork;
    FakeRpcConnection mConnection;
    VardaHub* mHub = nullptr;
    FakeProbes* mProbes = nullptr;
    std::unique_ptr<QosMonitor> mMonitor;
    QosConfigInfo mConfig{kMemoryGroupSdk};
    int mDone = 0;
};

TEST_F(QosMonitorTest, NoPingSitesCompletesInsideStartWithThePreviousCallback)
{
    configure(0);
    EXPECT_FALSE(mMonitor->isNetworkInfoReady());
    mMonitor->start(mConfig, done());
    EXPECT_EQ(mDone, 0); // no callback was stored before the first start
    EXPECT_TRUE(mMonitor->isNetworkInfoReady());
    mMonitor->start(mConfig, {});
    EXPECT_EQ(mDone, 1); // the second start's completion calls the first one's callback
    mMonitor->enableNetworkInfoReport();
    EXPECT_EQ(sentNetworkInfos(), 0u); // the address is a pair, so only sign-in sends it
    mHub->getUserState(0)->setState(AUTHENTICATED, 0, 0);
    EXPECT_EQ(sentNetworkInfos(), 1u);
}

TEST_F(QosMonitorTest, EqualLatenciesPickTheFirstOnSuccessAndTheLastOnFailure)
{
    struct Case
    {
        const char* what;
        int sites;
        bool lastFails;
        const char* target;
    } cases[] = {
        {"success", 2, false, "nat 10.0.0.1"},
        {"failure", 3, true, "nat 10.0.0.2"},
    };
    for (const Case& c : cases) {
        mMonitor.reset();
        mProbes = new FakeProbes;
        mMonitor = std::make_unique<QosMonitor>(*mHub, mProbes);
        mConfig.mPingSiteInfoByAliasMap.clear();
        configure(c.sites);
        mMonitor->start(mConfig, done());
        mMonitor->onProbeResult(Result(1, 40), kKeldQosComplete);
        mMonitor->onProbeResult(Result(2, 40), kKeldQosComplete);
        if (c.lastFails)
            mMonitor->onProbeResult(Result(3, 0), kKeldQosTimedOut);
        EXPECT_NE(mProbes->mLog.find(std::string(c.target) + " 3659 5;"), std::string::npos)
            << c.what << ": " << mProbes->mLog;
        EXPECT_EQ(latency("a"), 40) << c.what;
        EXPECT_EQ(latency("b"), 40) << c.what;
    }
    EXPECT_EQ(latency("c"), QosMonitor::kUnreached);
}

TEST_F(QosMonitorTest, MeasuresThenReportsOnceAllowed)
{
    configure(2, false);
    mProbes->mClientPort = 3700;
    mMonitor->start(mConfig, done());
    EXPECT_EQ(mProbes->mLog, "open 17502;lprt 3659;sprt 17502;latency 10.0.0.1 3659 5;sprt 17502;"
                             "latency 10.0.0.2 3659 5;");
    EXPECT_EQ(latency("a"), QosMonitor::kUnreached);
    mMonitor->onProbeResult(Result(1, 25), kKeldQosComplete);
    mMonitor->onProbeResult(Result(2, 0), kKeldQosComplete); // no median: stays unreached
    // Neither site is the NAT server, so the server itself is probed.
    EXPECT_NE(mProbes->mLog.find("nat 10.9.9.9 3659 5;"), std::string::npos);
    mMonitor->onFirewallType(2);
    QosResult nat = Result(3, 0);
    nat.mBandwidthEcho = 1000000;
    nat.mBandwidth = 8000000;
    mMonitor->enableNetworkInfoReport();
    EXPECT_EQ(sentNetworkInfos(), 0u); // probes still running
    mMonitor->onProbeResult(nat, kKeldQosComplete);
    EXPECT_EQ(mDone, 1);
    ASSERT_EQ(sentNetworkInfos(), 1u);
    mHub->idle(); // the client is released from the next idle
    EXPECT_FALSE(mProbes->isOpen());

    NetworkInfo sent(kMemoryGroupSdk);
    Heat2Decoder decoder;
    ASSERT_EQ(decoder.decode(mConnection.mSent.back().payload.data(), mConnection.mSent.back().payload.size(), sent),
              0u);
    EXPECT_EQ(sent.mQosData.mNatType, NAT_TYPE_MODERATE);
    EXPECT_EQ(sent.mQosData.mUpstreamBitsPerSecond, 1000000u);
    EXPECT_EQ(sent.mQosData.mDownstreamBitsPerSecond, 8000000u);
    const IpPairAddress* pair = sent.mAddress.getIpPairAddress();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->mInternalAddress.mIp, 0xC0A80105u);
    EXPECT_EQ(pair->mInternalAddress.mPort, 3700u);
    EXPECT_EQ(pair->mExternalAddress.mIp, 0x5DB8D822u);
    EXPECT_EQ(pair->mExternalAddress.mPort, 3659u);
    TdfString a(kMemoryGroupSdk);
    a.set("a");
    ASSERT_NE(sent.mPingSiteLatencyByAliasMap.find(a), nullptr);
    EXPECT_EQ(*sent.mPingSiteLatencyByAliasMap.find(a), 25);
}

TEST_F(QosMonitorTest, FirewallTypesMapToNatTypes)
{
    const struct
    {
        int type;
        NatType nat;
    } cases[] = {{1, NAT_TYPE_OPEN},   {2, NAT_TYPE_MODERATE}, {3, NAT_TYPE_STRICT_SEQUENTIAL},
                 {4, NAT_TYPE_STRICT}, {0, NAT_TYPE_UNKNOWN},  {5, NAT_TYPE_UNKNOWN}};
    for (const auto& c : cases) {
        mMonitor->onFirewallType(c.type);
        EXPECT_EQ(mMonitor->getNetworkQosData().mNatType, c.nat) << c.type;
    }
}

TEST_F(QosMonitorTest, RefusedProbesStillComplete)
{
    configure(2);
    mProbes->mRefuse = true;
    mMonitor->start(mConfig, done());
    mMonitor->start(mConfig, done()); // nothing went out: the first callback runs at once
    EXPECT_EQ(mDone, 1);
    EXPECT_EQ(latency("a"), QosMonitor::kUnreached);
    EXPECT_EQ(mMonitor->getNetworkQosData().mNatType, NAT_TYPE_UNKNOWN);

    // A failed NAT probe: unknown type, no bandwidth, completion all the same.
    mProbes->mRefuse = false;
    mMonitor->start(mConfig, done());
    mMonitor->onFirewallType(1);
    const uint32_t first = mProbes->mNextId - 1;
    mMonitor->onProbeResult(Result(first, 30), kKeldQosComplete);
    mMonitor->onProbeResult(Result(first + 1, 30), kKeldQosComplete);
    mMonitor->onProbeResult(Result(first + 2, 0), kKeldQosFailed);
    EXPECT_EQ(mDone, 2);
    EXPECT_EQ(mMonitor->getNetworkQosData().mNatType, NAT_TYPE_UNKNOWN);
    EXPECT_EQ(mMonitor->getNetworkQosData().mDownstreamBitsPerSecond, 0u);
}

TEST_F(QosMonitorTest, RouterMappedPortBecomesThePublicPort)
{
    configure(1);
    mMonitor->start(mConfig, done());
    const IpPairAddress* pair = mMonitor->getNetworkAddress().getIpPairAddress();
    ASSERT_NE(pair, nullptr);
    mNetwork.upnp = 0;
    mMonitor->idle();
    EXPECT_EQ(pair->mExternalAddress.mPort, 0u);
    EXPECT_EQ(pair->mInternalAddress.mPort, 3659u);
    mNetwork.upnp = 4000;
    mMonitor->idle();
    EXPECT_EQ(pair->mExternalAddress.mPort, 4000u);
    mMonitor->captureExternalAddress();
    EXPECT_EQ(mMonitor->getCapturedPublicAddress(), 0u);
}

} // namespace
