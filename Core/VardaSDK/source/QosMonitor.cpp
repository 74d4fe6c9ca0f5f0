/*
 * Measures latency to the configured ping sites, then NAT type and bandwidth against one chosen
 * target, and reports the result to the user sessions component. start() sends one latency probe
 * per usable site, and onProbeResult() collects the answers until none is pending.
 * chooseTargetAndProbe() then sends the follow-up probe, whose success or failure ends in
 * complete(). All steps write into the shared mNetworkInfo, and sendNetworkInfo() decides whether
 * it may go out yet. User and state events can also fill in the external address or trigger a
 * report.
 */
#include "Core/VardaSDK/include/VardaSDK/QosMonitor.h"

#include "AxlNetwork/KeldSDK/KeldQos.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/INetworkModule.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/TdfCopier.h"
#include "Core/VardaSDK/include/VardaSDK/TdfStringCompare.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UserSessionsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <algorithm>
#include <arpa/inet.h>

namespace Varda {

namespace {

constexpr uint32_t kFailureFlags = kKeldQosTimedOut | kKeldQosFailed;

// Both helpers dereference the pair address without a null check, so the address union must hold
// its IP pair member, which the constructor selects.
IpAddress& LocalOf(NetworkInfo& info) { return info.mAddress.getIpPairAddress()->mInternalAddress; }
IpAddress& PublicOf(NetworkInfo& info) { return info.mAddress.getIpPairAddress()->mExternalAddress; }

} // namespace

QosMonitor::QosMonitor(VardaHub& hub, IQosProbes* probes)
    : mHub(hub), mProbes(probes ? probes : MakeKeldQosProbes()),
      mNetworkInfo(std::make_unique<NetworkInfo>(kMemoryGroupSdk)),
      mConfig(std::make_unique<QosConfigInfo>(kMemoryGroupSdk))
{
    mNetworkInfo->mAddress.switchActiveMember(2);
    mNetworkInfo->mQosData.mNatType = NAT_TYPE_UNKNOWN;
}

// Detaches from each source that could still call back into this object: the user manager, the
// user state, the scheduler, which may hold a releaseProbes() job, and the probes.
QosMonitor::~QosMonitor()
{
    if (mRegistered && mHub.hasUserManager())
        mHub.getUserManager().removeListener(this);
    if (UserState* state = mHub.getUserState(0))
        state->removeThirdTierListener(this);
    mHub.getScheduler().removeByAssociation(this);
    if (mProbes)
        mProbes->close();
}

// Can be called repeatedly; mRegistered ensures the listener is added once, and a call made before
// the user manager exists leaves a later one free to try again.
void QosMonitor::registerWithUserManager()
{
    if (!mRegistered && mHub.hasUserManager()) {
        mHub.getUserManager().addListener(this);
        mRegistered = true;
    }
}

void QosMonitor::start(const QosConfigInfo& config, DoneCallback done)
{
    CopyTdf(*mConfig, config);
    mEverDone = false;
    registerWithUserManager();
    IpAddress& local = LocalOf(*mNetworkInfo);
    local.mIp = GetNetworkModule().localAddress();
    local.mPort = mUpnpPort != 0 ? mUpnpPort : GetPeerPort();
    if (UserState* state = mHub.getUserState(0)) {
        // Removing first keeps a repeated start() from registering the listener twice.
        state->removeThirdTierListener(this);
        state->addThirdTierListener(this);
    }
    // With quality of service turned off, the local address is still filled in but no probing
    // takes place.
    if (!mHub.getInitParameters().qualityOfService)
        return;
    mNetworkInfo->mPingSiteLatencyByAliasMap.clear();
    mPending.clear();
    // Cleared only after the local port was taken from it, so that idle() asks the network module
    // for the port again.
    mUpnpPort = 0;
    // Each configured site starts as unreached, so a site whose probe gives no usable latency
    // still has an entry in the report.
    for (size_t i = 0; i < mConfig->mPingSiteInfoByAliasMap.size(); ++i)
        mNetworkInfo->mPingSiteLatencyByAliasMap.findOrInsert(mConfig->mPingSiteInfoByAliasMap.keyAt(i)) = kUnreached;
    if (!mProbes->isOpen() && mProbes->open(*this, mConfig->mBandwidthPingSiteInfo.mPort))
        mProbes->setLocalPort(local.mPort);
    if (!startLatencyProbes())
        complete();
    mDone = done;
    mStarted = true;
}

// Returns true if at least one request went out. On false no result will arrive to move the
// sequence on, so start() completes it directly.
bool QosMonitor::startLatencyProbes()
{
    bool sent = false;
    const PingSiteMap& sites = mConfig->mPingSiteInfoByAliasMap;
    for (size_t i = 0; i < sites.size(); ++i) {
        const TdfString& name = sites.keyAt(i);
        const QosPingSiteInfo& site = sites.valueAt(i);
        if (name.empty())
            continue;
        if (!mProbes->isOpen() || site.mAddress.empty()) {
            setLatency(name.c_str(), kUnreached);
            continue;
        }
        mProbes->setServicePort(site.mPort);
        const uint32_t id = mProbes->request(site.mAddress.c_str(), GetPeerPort(), mConfig->mNumLatencyProbes, 1);
        // The probe layer may use a different port from the one requested, and the reported local
        // port has to follow it.
        const int port = mProbes->clientPort();
        if (port > 0)
            LocalOf(*mNetworkInfo).mPort = uint16_t(port);
        if (id == 0) {
            setLatency(name.c_str(), kUnreached);
            continue;
        }
        // Keeps mPending ordered by request id. The entry maps the id back to the site name when
        // the result arrives.
        auto at = std::lower_bound(mPending.begin(), mPending.end(), id,
                                   [](const auto& entry, uint32_t key) { return entry.first < key; });
        mPending.insert(at, {id, name.c_str()});
        sent = true;
    }
    mProbesDone = false;
    return sent;
}

void QosMonitor::setLatency(const char* site, int32_t latency)
{
    TdfString key(kMemoryGroupSdk);
    key.set(site);
    mNetworkInfo->mPingSiteLatencyByAliasMap.findOrInsert(key) = latency;
}

// Types 1 to 4 index the table from zero, so 2 gives NAT_TYPE_MODERATE; other values become
// NAT_TYPE_UNKNOWN.
void QosMonitor::onFirewallType(int type)
{
    static const NatType kTypes[] = {NAT_TYPE_OPEN, NAT_TYPE_MODERATE, NAT_TYPE_STRICT_SEQUENTIAL, NAT_TYPE_STRICT};
    mNetworkInfo->mQosData.mNatType = type >= 1 && type <= 4 ? kTypes[type - 1] : NAT_TYPE_UNKNOWN;
}

// A request id found in mPending belongs to a latency probe; any other id is treated as the
// follow-up NAT and bandwidth probe. Failure flags are tested first, so a result carrying both
// failure and completion counts as failed.
void QosMonitor::onProbeResult(const QosResult& result, uint32_t newFlags)
{
    auto pending = std::find_if(mPending.begin(), mPending.end(),
                                [&](const auto& entry) { return entry.first == result.mRequestId; });
    const bool latencyProbe = pending != mPending.end();
    if (!latencyProbe) {
        uint32_t address = 0;
        uint16_t port = 0;
        if (mProbes->externalAddress(result.mRequestId, address, port)) {
            IpAddress& external = PublicOf(*mNetworkInfo);
            // The address and port arrive in network byte order. A known UPnP port takes
            // precedence over the observed one.
            external.mIp = ntohl(address);
            external.mPort = mUpnpPort != 0 ? mUpnpPort : ntohs(port);
        }
    }
    if (newFlags & kFailureFlags) {
        if (!latencyProbe) {
            natFailed();
            return;
        }
        // The name must be used before erase() invalidates the iterator.
        setLatency(pending->second.c_str(), kUnreached);
        mPending.erase(pending);
        // One failed site does not end the run; only the last outstanding answer moves on to the
        // follow-up probe.
        if (!mPending.empty())
            return;
        chooseTargetAndProbe(true);
        return;
    }
    if (newFlags & kKeldQosComplete) {
        if (!latencyProbe) {
            mNetworkInfo->mQosData.mUpstreamBitsPerSecond = result.mBandwidthEcho;
            mNetworkInfo->mQosData.mDownstreamBitsPerSecond = result.mBandwidth;
            complete();
            return;
        }
        // A median of zero is taken as no measurement, leaving the unreached value that start()
        // stored.
        if (result.mMedianLatency != 0)
            setLatency(pending->second.c_str(), result.mMedianLatency);
        mPending.erase(pending);
        if (mPending.empty() && !mProbesDone)
            chooseTargetAndProbe(false);
    }
}

// Picks the site with the lowest latency, but uses it only if the configured bandwidth server is
// itself among the ping sites; otherwise that server is the target. keepLater settles ties: for
// 40, 25, 25, all below kSearchStart, false picks the second site and true the third.
void QosMonitor::chooseTargetAndProbe(bool keepLater)
{
    const PingSiteMap& sites = mConfig->mPingSiteInfoByAliasMap;
    const QosPingSiteInfo& natServer = mConfig->mBandwidthPingSiteInfo;
    const QosPingSiteInfo* best = nullptr;
    int32_t bestLatency = kSearchStart;
    bool natServerListed = false;
    for (size_t i = 0; i < sites.size(); ++i) {
        const QosPingSiteInfo& site = sites.valueAt(i);
        if (site.mPort == natServer.mPort && TdfStringCompare(site.mAddress.c_str(), natServer.mAddress.c_str()) == 0)
            natServerListed = true;
        const int32_t* latency = mNetworkInfo->mPingSiteLatencyByAliasMap.find(sites.keyAt(i));
        const int32_t value = latency ? *latency : kUnreached;
        if (value < bestLatency || (keepLater && value == bestLatency)) {
            bestLatency = value;
            best = &site;
        }
    }
    const QosPingSiteInfo* target = natServerListed ? best : &natServer;
    // best stays null if no site beats the starting value, so the target has to be checked before
    // use.
    if (!target || target->mAddress.empty() || !mProbes->isOpen()) {
        natFailed();
        return;
    }
    mProbes->setServicePort(target->mPort);
    const uint32_t id = mProbes->request(target->mAddress.c_str(), GetPeerPort(), mConfig->mNumLatencyProbes, 0);
    const int port = mProbes->clientPort();
    if (port > 0)
        LocalOf(*mNetworkInfo).mPort = uint16_t(port);
    // An id of zero means no request was made and no result will come, so the failure is handled
    // here.
    if (id == 0)
        natFailed();
}

// Clears NAT type and bandwidth so values from an earlier run are not reported, then finishes the
// run as usual. Site latencies already measured are kept.
void QosMonitor::natFailed()
{
    mNetworkInfo->mQosData.mNatType = NAT_TYPE_UNKNOWN;
    mNetworkInfo->mQosData.mUpstreamBitsPerSecond = 0;
    mNetworkInfo->mQosData.mDownstreamBitsPerSecond = 0;
    complete();
}

void QosMonitor::releaseProbes()
{
    mReleaseJob = 0;
    mProbes->close();
}

void QosMonitor::complete()
{
    // Closing is left to a scheduled job because complete() can be reached from onProbeResult(),
    // while the probes are still calling in. A nonzero mReleaseJob prevents a second job.
    if (mReleaseJob == 0)
        mReleaseJob = mHub.getScheduler().scheduleMethod(this, &QosMonitor::releaseProbes, this, 0);
    // Must be set before sending, since sendNetworkInfo() holds back the report for configured
    // ping sites until it is true.
    mProbesDone = true;
    mEverDone = true;
    sendNetworkInfo(Send::kWhenAllowed);
    mDone();
}

// With ping sites configured, kWhenAllowed needs both enableNetworkInfoReport() and a finished
// run. Either may come first, as each one calls here when it happens. kAlways skips these checks,
// but nothing is sent without a component manager and a user sessions component.
void QosMonitor::sendNetworkInfo(Send when)
{
    if (when == Send::kWhenAllowed) {
        if (mConfig->mPingSiteInfoByAliasMap.size() > 0) {
            if (!mReportAllowed || !mProbesDone)
                return;
        } else if (mNetworkInfo->mAddress.getActiveMemberIndex() != 0)
            return;
    }
    ComponentManager* manager = mHub.getComponentManager(0);
    auto* sessions =
        manager ? static_cast<UserSessionsComponent*>(manager->getComponent(UserSessionsComponent::kComponentId))
                : nullptr;
    if (sessions)
        sessions->updateNetworkInfo(*mNetworkInfo, {}, 10000);
}

void QosMonitor::enableNetworkInfoReport()
{
    mReportAllowed = true;
    sendNetworkInfo(Send::kWhenAllowed);
}

void QosMonitor::setNetworkQosData(const Util::NetworkQosData& data)
{
    CopyTdf(mNetworkInfo->mQosData, data);
    sendNetworkInfo(Send::kAlways);
}

// The map passed in must not be the monitor's own, which is emptied before the copy.
void QosMonitor::setLatencyMap(const LatencyMap& map)
{
    mNetworkInfo->mPingSiteLatencyByAliasMap.clear();
    for (size_t i = 0; i < map.size(); ++i)
        mNetworkInfo->mPingSiteLatencyByAliasMap.findOrInsert(map.keyAt(i)) = map.valueAt(i);
    sendNetworkInfo(Send::kAlways);
}

// Takes a snapshot of the external address, which later probe results do not alter.
void QosMonitor::captureExternalAddress()
{
    const IpAddress& external = PublicOf(*mNetworkInfo);
    mCapturedIp = external.mIp;
    mCapturedPort = external.mPort;
}

// True once a run has completed, until the next start() resets mEverDone, or whenever quality of
// service is off.
bool QosMonitor::isNetworkInfoReady() const { return mEverDone || !mHub.getInitParameters().qualityOfService; }

void QosMonitor::idle()
{
    // A nonzero mUpnpPort ends the polling, so the port is picked up and reported once per run.
    if (!mHub.getInitParameters().qualityOfService || !mStarted || mUpnpPort != 0)
        return;
    const int32_t port = GetNetworkModule().upnpPort();
    if (port <= 0)
        return;
    mUpnpPort = uint16_t(port);
    PublicOf(*mNetworkInfo).mPort = mUpnpPort;
    sendNetworkInfo(Send::kWhenAllowed);
}

const QosMonitor::LatencyMap& QosMonitor::getLatencyMap() const { return mNetworkInfo->mPingSiteLatencyByAliasMap; }
const QosMonitor::PingSiteMap& QosMonitor::getPingSiteMap() const { return mConfig->mPingSiteInfoByAliasMap; }
const Util::NetworkQosData& QosMonitor::getNetworkQosData() const { return mNetworkInfo->mQosData; }
const AddressUnion& QosMonitor::getNetworkAddress() const { return mNetworkInfo->mAddress; }

// Adopts the external address from the session data of local user 0, but only while none is known
// here, so an address found by probing is not overwritten.
void QosMonitor::onUserDataChanged(int64_t userId)
{
    const LocalUser* local = mHub.hasUserManager() ? mHub.getUserManager().getLocalUser(0) : nullptr;
    if (!local || local->getUser().getId() != userId)
        return;
    const UserSessionExtendedData* extended = local->getUser().getExtendedData();
    const IpPairAddress* pair = extended ? extended->mAddress.getIpPairAddress() : nullptr;
    if (!pair)
        return;
    IpAddress& external = PublicOf(*mNetworkInfo);
    if (external.mIp == 0 && pair->mExternalAddress.mIp != 0) {
        external.mIp = pair->mExternalAddress.mIp;
        external.mPort = pair->mExternalAddress.mPort;
    }
}

void QosMonitor::onStateChange(StateObject&, uint32_t userIndex, uint32_t, uint32_t newState, uint32_t)
{
    // Once user 0 is authenticated the current data is sent at once, even if probing is
    // unfinished.
    if (userIndex == 0 && newState == AUTHENTICATED)
        sendNetworkInfo(Send::kAlways);
}

} // namespace Varda
