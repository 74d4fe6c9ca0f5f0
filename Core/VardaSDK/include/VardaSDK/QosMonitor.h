#pragma once
// QosMonitor: measures the quality of the client's network and reports it to the server as
// the network information of its session (UserSessions updateNetworkInfo). It measures the
// latency to every ping site of the pre-authentication reply, then runs one NAT-type and
// bandwidth probe against the best site when that site is the NAT server, else against the
// NAT server itself, and learns the local, router-mapped and public addresses.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/IQosProbes.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"
#include "Core/VardaSDK/include/VardaSDK/UserManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Varda {

class VardaHub;

class QosMonitor final : public IQosProbeSink, public UserManagerListener, public VardaStateEventHandler
{
public:
    static constexpr int32_t kUnreached = 0x0FFF0FFF;
    static constexpr int32_t kSearchStart = 0x0FFF1000;
    using DoneCallback = Functor<>;
    using LatencyMap = LatencyByAliasMap;
    using PingSiteMap = PingSiteInfoByAliasMap;

    // probes: the QoS client to use (null: the network library's).
    QosMonitor(VardaHub& hub, IQosProbes* probes = nullptr);
    ~QosMonitor() override;
    QosMonitor(const QosMonitor&) = delete;
    QosMonitor& operator=(const QosMonitor&) = delete;

    void start(const QosConfigInfo& config, DoneCallback done);
    bool startLatencyProbes();
    void enableNetworkInfoReport();
    void setNetworkQosData(const Util::NetworkQosData& data);
    void setLatencyMap(const LatencyMap& map);
    void captureExternalAddress();
    bool isNetworkInfoReady() const;
    // Called at the end of every connection-manager idle step.
    void idle();

    const LatencyMap& getLatencyMap() const;
    const PingSiteMap& getPingSiteMap() const;
    const Util::NetworkQosData& getNetworkQosData() const;
    const AddressUnion& getNetworkAddress() const;
    const NetworkInfo& getNetworkInfo() const { return *mNetworkInfo; }
    uint32_t getCapturedPublicAddress() const { return mCapturedIp; }
    uint16_t getCapturedPublicPort() const { return mCapturedPort; }
    bool isStarted() const { return mStarted; }

    // IQosProbeSink
    void onFirewallType(int type) override;
    void onProbeResult(const QosResult& result, uint32_t newFlags) override;
    // UserManagerListener
    void onUserDataChanged(int64_t userId) override;
    // VardaStateEventHandler
    void onStateChange(StateObject& source, uint32_t userIndex, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override;

private:
    enum class Send { kWhenAllowed, kAlways };
    void sendNetworkInfo(Send when);
    void complete();
    void releaseProbes();
    void chooseTargetAndProbe(bool keepLater);
    void natFailed();
    void setLatency(const char* site, int32_t latency);
    void registerWithUserManager();

    VardaHub& mHub;
    std::unique_ptr<IQosProbes> mProbes;
    std::unique_ptr<NetworkInfo> mNetworkInfo;
    std::unique_ptr<QosConfigInfo> mConfig;
    std::vector<std::pair<uint32_t, std::string>> mPending;
    DoneCallback mDone;
    uint32_t mCapturedIp = 0;
    uint16_t mCapturedPort = 0;
    uint16_t mUpnpPort = 0;
    JobId mReleaseJob = 0;
    bool mStarted = false;
    bool mReportAllowed = false;
    bool mProbesDone = false;
    bool mEverDone = false;
    bool mRegistered = false;
};

} // namespace Varda
