#include "Core/VardaSDK/include/VardaSDK/SdkCoreAllocator.h"
#include "Core/VardaSDK/include/VardaSDK/ConnectionManager.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldUpnp.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "Core/VardaSDK/include/VardaSDK/ClientDescription.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentProxy.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/IFrameStream.h"
#include "Core/VardaSDK/include/VardaSDK/INetworkModule.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/KeldFrameStream.h"
#include "Core/VardaSDK/include/VardaSDK/QosMonitor.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorClient.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorTypes.h"
#include "Core/VardaSDK/include/VardaSDK/SdkText.h"
#include "Core/VardaSDK/include/VardaSDK/UtilComponent.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "Core/VardaSDK/include/VardaSDK/VardaConnection.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <cstring>

namespace Varda {

namespace {

constexpr uint32_t kStatusOnline = KeldFourCC("+onl");
constexpr uint32_t kStatusDuplicate = KeldFourCC("-dup");

bool IsErrorStatus(uint32_t status) { return (status >> 24) == uint32_t('-'); }

// "$001a2b3c4d5e" -> "00:1a:2b:3c:4d:5e"; "" for any other form.
void FormatMacAddress(const char* machineId, char (&out)[18])
{
    out[0] = '\0';
    if (!machineId || machineId[0] != '$' || std::strlen(machineId) != 13)
        return;
    size_t at = 0;
    for (int pair = 0; pair < 6; ++pair) {
        if (pair)
            out[at++] = ':';
        out[at++] = machineId[1 + 2 * pair];
        out[at++] = machineId[2 + 2 * pair];
    }
    out[at] = '\0';
}

} // namespace

ConnectionManager::ConnectionManager(VardaHub& hub)
    : mHub(hub), mConfig(std::make_unique<Util::FetchConfigResponse>()), mQosMonitor(std::make_unique<QosMonitor>(hub))
{
    const VardaHub::InitParameters& parameters = hub.getInitParameters();
    VardaConnection::Sizes sizes;
    sizes.outgoingBufferSize = parameters.outgoingBufferSize;
    sizes.maxOutgoingPacketSize = parameters.maxOutgoingPacketSize;
    sizes.incomingBufferSize = parameters.incomingBufferSize;
    sizes.maxIncomingPacketSize = parameters.maxIncomingPacketSize;
    mConnection = std::make_unique<VardaConnection>(hub, sizes);
    changeState(INITIALIZED, ERR_OK);
    hub.addIdler(this);
}

ConnectionManager::~ConnectionManager()
{
    mHub.getScheduler().removeByAssociation(this);
    mHub.removeIdler(this);
    mQosMonitor.reset();
    if (mUpnp)
        KeldUpnpFree(mUpnp);
    mConnection.reset();
}

void ConnectionManager::setState(uint32_t newState, uint32_t, uint32_t reason)
{
    const uint32_t oldState = getState();
    if (newState == oldState)
        return;
    storeState(newState);
    const uint32_t users = mHub.getUserCount();
    for (uint32_t user = 0; user < users; ++user)
        tellTiers(user, oldState, newState, reason);
}

ComponentManager* ConnectionManager::getComponentManager(uint32_t userIndex) const
{
    return mConnection->getComponentManager(userIndex);
}

const char* ConnectionManager::getServerHost() const { return mConnection->getHost(); }

UtilComponent* ConnectionManager::util() const
{
    ComponentManager* manager = mConnection->getComponentManager(0);
    return manager ? static_cast<UtilComponent*>(manager->getComponent(UtilComponent::kComponentId)) : nullptr;
}

void ConnectionManager::buildNetworkParameters(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return;
    std::memset(buffer, 0, size);
    const VardaHub::InitParameters& parameters = mHub.getInitParameters();
    const bool development = parameters.environment == 0;
    char serviceId[16];
    SdkFormat(serviceId, sizeof serviceId, "0x%08X", development ? kDevelopmentServiceId : kServiceId);
    char peerPort[24];
    SdkFormat(peerPort, sizeof peerPort, "peerport=%d", int(GetPeerPort()));
    SdkFormat(buffer, size, "%s %s %s %s %s", serviceId, mSilent ? "silent=true" : "silent=false", peerPort,
              parameters.additionalNetworkParameters, development ? "-xlspsitename=quillmoor-dev" : "");
}

void ConnectionManager::connect(ConnectCallback callback, bool silent)
{
    if (getState() >= CONNECTED)
        return;
    mSilent = silent;
    mConnectCallback = callback;
    changeState(NETWORK_INITIALIZE_TRANSITION, ERR_OK);
    INetworkModule& network = GetNetworkModule();
    if (network.status() == kStatusOnline)
        return;
    if (mNetworkStarted)
        network.disconnect();
    mNetworkStarted = true;
    char options[256];
    buildNetworkParameters(options, sizeof options);
    network.connect(options);
}

void ConnectionManager::idle(uint32_t, uint32_t elapsed)
{
    INetworkModule& network = GetNetworkModule();
    network.pump();
    const uint32_t status = network.status();
    if (getState() == NETWORK_INITIALIZE_TRANSITION) {
        if (status == kStatusOnline) {
            mNetworkWaitMs = 0;
            changeState(NETWORK_INITIALIZED, ERR_OK);
            requestServerInstance();
        } else if (mSilent) {
            mNetworkWaitMs += elapsed;
            if (mNetworkWaitMs >= kSilentWaitMs) {
                mNetworkWaitMs = 0;
                changeState(INITIALIZED, SDK_ERR_CONN_FAILED);
            }
        }
    }
    if (IsErrorStatus(status)) {
        const uint32_t state = getState();
        if (state >= NETWORK_INITIALIZED) {
            const uint32_t error = status == kStatusDuplicate ? ERR_DUPLICATE_LOGIN
                                   : state >= CONNECTED       ? ERR_DISCONNECTED
                                                              : SDK_ERR_CONN_FAILED;
            scheduleTeardown(error, 0);
        } else if (state != INITIALIZED) {
            changeState(INITIALIZED, SDK_ERR_CONN_FAILED);
        }
    }
    mQosMonitor->idle();
}

void ConnectionManager::requestServerInstance()
{
    if (getState() >= CONNECT_TRANSITION)
        return;
    changeState(CONNECT_TRANSITION, ERR_OK);
    mHub.getRedirectorClient().getServerInstance(mHub.getInitParameters().serviceName,
                                                 RedirectorClient::Callback::make(this, &ConnectionManager::onServerInstance));
}

void ConnectionManager::onServerInstance(uint32_t error, const char*, const Redirector::ServerInstanceInfo* info,
                                         const Redirector::ServerInstanceError* errorData)
{
    const Redirector::MessageList* messages = nullptr;
    if (error != ERR_OK && errorData)
        messages = &errorData->mMessages;
    else if (error == ERR_OK && info)
        messages = &info->mMessages;
    if (messages && messages->size() != 0) {
        MessageList list;
        for (size_t i = 0; i < messages->size(); ++i)
            list.push_back((*messages)[i].c_str());
        mConnectCallback(error, list);
    }
    if (getState() != CONNECT_TRANSITION)
        return; // disconnected while the redirector was asked
    if (error == ERR_OK && !info)
        error = SDK_ERR_CONN_FAILED;
    if (error != ERR_OK) {
        mConnection->disconnect();
        mHub.getScheduler().removeByAssociation(this);
        mConnectTimeoutJob = 0;
        changeState(INITIALIZED, error);
        return;
    }
    // An answer without an address to go to ends the attempt instead of leaving it waiting.
    const Redirector::IpAddress* address = info->mAddress.getIpAddress();
    char host[257] = "";
    if (address) {
        if (!address->mHostname.empty())
            SdkCopy(host, sizeof host, address->mHostname.c_str());
        else if (address->mIp != 0) {
            char dotted[16];
            VardaHub::formatIpv4(address->mIp, dotted);
            SdkCopy(host, sizeof host, dotted);
        }
    }
    if (host[0] == '\0') {
        mHub.log("VardaSDK: the redirector named no server address");
        changeState(INITIALIZED, SDK_ERR_CONN_FAILED);
        return;
    }
    bool secure = info->mSecure;
    if (!secure && mHub.getInitParameters().secure) {
        mHub.log("VardaSDK: the redirector offered a plain connection; the secure one is kept");
        secure = true;
    }
    connectServer(host, address->mPort, secure);
}

void ConnectionManager::connectServer(const char* host, uint16_t port, bool secure)
{
    const uint32_t timeout = mHub.getInitParameters().connectionTimeoutMs;
    if (timeout != 0)
        mConnectTimeoutJob = mHub.getScheduler().scheduleMethod(this, &ConnectionManager::teardown,
                                                                uint32_t(SDK_ERR_CONN_FAILED), this, timeout);
    mConnection->connect(host, port, secure, VardaConnection::Callback::make(this, &ConnectionManager::onConnected),
                         VardaConnection::Callback::make(this, &ConnectionManager::onConnectionLost));
}

void ConnectionManager::onConnected(uint32_t error)
{
    if (mConnectTimeoutJob != 0)
        mHub.getScheduler().removeJob(mConnectTimeoutJob);
    mConnectTimeoutJob = 0;
    if (getState() != CONNECT_TRANSITION)
        return;
    if (error != ERR_OK) {
        changeState(INITIALIZED, error);
        return;
    }
    sendPreAuth();
}

void ConnectionManager::onConnectionLost(uint32_t error)
{
    if (getState() < CONNECT_TRANSITION)
        return;
    mHub.getScheduler().removeByAssociation(this);
    mConnectTimeoutJob = 0;
    changeState(INITIALIZED, error);
}

void ConnectionManager::scheduleTeardown(uint32_t error, uint32_t delayMs)
{
    mHub.getScheduler().scheduleMethod(this, &ConnectionManager::teardown, error, this, delayMs);
}

void ConnectionManager::teardown(uint32_t error)
{
    mConnection->disconnect();
    mHub.getScheduler().removeByAssociation(this);
    mConnectTimeoutJob = 0;
    changeState(INITIALIZED, error);
}

void ConnectionManager::disconnect(uint32_t error)
{
    if (getState() < CONNECTED)
        return;
    changeState(CONNECT_TRANSITION, ERR_OK);
    scheduleTeardown(error, 0);
}

void ConnectionManager::sendPreAuth()
{
    UtilComponent* component = util();
    if (!component) {
        scheduleTeardown(ERR_COMPONENT_NOT_FOUND, 0);
        return;
    }
    const VardaHub::InitParameters& parameters = mHub.getInitParameters();
    Util::PreAuthRequest request;
    ClientInfo& info = request.mClientInfo;
    DescribeClient(info, parameters, "11:53:49");
    char mac[18];
    FormatMacAddress(GetNetworkModule().machineId(), mac);
    info.mMacAddress.set(mac);
    Util::ClientData& data = request.mClientData;
    data.mLocale = parameters.locale;
    data.mClientType = ClientType(parameters.clientType);
    data.mIgnoreInactivityTimeout = parameters.ignoreTimeouts != 0;
    data.mServiceName.set(parameters.serviceName);
    request.mFetchClientConfig.mConfigSection.set("VardaSDK");
    component->preAuth(request, RpcJob<Util::PreAuthResponse>::Callback::make(this, &ConnectionManager::onPreAuth),
                       kRpcTimeoutMs);
}

void ConnectionManager::onPreAuth(const Util::PreAuthResponse* reply, uint32_t error, JobId)
{
    if (getState() != CONNECT_TRANSITION)
        return;
    if (error != ERR_OK || !reply) {
        scheduleTeardown(error != ERR_OK ? error : uint32_t(ERR_SYSTEM), 0);
        return;
    }
    CopyTdf(*mConfig, reply->mConfig);
    SdkCopy(mServerText1, sizeof mServerText1, reply->mServerVersion.c_str());
    SdkCopy(mServerText2, sizeof mServerText2, reply->mPlatform.c_str());
    SdkCopy(mServerText3, sizeof mServerText3, reply->mInstanceName.c_str());
    SdkCopy(mServerText4, sizeof mServerText4, reply->mPersonaNamespace.c_str());
    SdkCopy(mServerText5, sizeof mServerText5, reply->mRegistrationSource.c_str());
    SdkCopy(mServerText6, sizeof mServerText6, reply->mAuthenticationSource.c_str());
    SdkCopy(mServerText7, sizeof mServerText7, reply->mLegalDocGameIdentifier.c_str());
    TimeValue period;
    const int64_t periodMs = getConfigTimeValue("pingPeriod", period) ? int64_t(period) / 1000 : 0;
    mPingPeriodMs = periodMs > 999 && periodMs <= INT32_MAX ? uint32_t(periodMs) : kDefaultPingPeriodMs;
    if (UtilComponent* component = util())
        component->ping(RpcJob<Util::PingResponse>::Callback::make(this, &ConnectionManager::onFirstPing), kRpcTimeoutMs);
    mQosMonitor->start(reply->mQosSettings, QosMonitor::DoneCallback::make(this, &ConnectionManager::onQosDone));
}

void ConnectionManager::onQosDone() { mNetworkInfoListeners.dispatch(&ConnectionManagerListener::onNetworkInfoReady); }

bool ConnectionManager::isNetworkInfoReady() const { return mQosMonitor->isNetworkInfoReady(); }

void ConnectionManager::storePingReply(const Util::PingResponse& reply)
{
    mServerTimeSec = reply.mServerTime;
    mLocalTickAtPing = mHub.getIdleTick();
}

void ConnectionManager::onFirstPing(const Util::PingResponse* reply, uint32_t error, JobId)
{
    if (getState() != CONNECT_TRANSITION)
        return;
    if (error != ERR_OK || !reply) {
        scheduleTeardown(SDK_ERR_SERVER_DISCONNECT, 0);
        return;
    }
    storePingReply(*reply);
    mHub.getScheduler().scheduleMethod(this, &ConnectionManager::keepAliveTimer, this, mPingPeriodMs);
    changeState(CONNECTED, ERR_OK);
}

void ConnectionManager::keepAliveTimer()
{
    if (getState() < CONNECT_TRANSITION)
        return;
    const int32_t quiet = int32_t(mHub.getIdleTick() - mConnection->getLastSendTime());
    uint32_t next = mPingPeriodMs;
    if (quiet > int32_t(mPingPeriodMs)) {
        if (!mMetricsSent)
            sendClientMetrics();
        if (UtilComponent* component = util())
            component->ping(RpcJob<Util::PingResponse>::Callback::make(this, &ConnectionManager::onKeepAlivePing),
                            kRpcTimeoutMs);
    } else if (quiet > 0) {
        next = mPingPeriodMs - uint32_t(quiet);
    }
    mHub.getScheduler().scheduleMethod(this, &ConnectionManager::keepAliveTimer, this, next);
}

void ConnectionManager::onKeepAlivePing(const Util::PingResponse* reply, uint32_t error, JobId)
{
    if (getState() < CONNECT_TRANSITION)
        return;
    if (error != ERR_OK || !reply) {
        scheduleTeardown(SDK_ERR_SERVER_DISCONNECT, 0);
        return;
    }
    storePingReply(*reply);
}

void ConnectionManager::sendClientMetrics()
{
    if (!mUpnp) {
        KeldMemGroupPush(KeldFrameStream::kKeldGroupId, GetSdkCoreAllocator());
        mUpnp = KeldUpnpNew();
        KeldMemGroupPop();
        if (!mUpnp)
            return;
    }
    char name[127] = {};
    KeldUpnpQuery(mUpnp, KeldFourCC("dnam"), name, sizeof name);
    name[sizeof name - 1] = '\0';
    if (name[0] == '\0')
        return; // tried again at the next keep-alive
    UtilComponent* component = util();
    if (!component)
        return;
    ClientMetrics metrics;
    metrics.mStatus = UPNP_ENABLED;
    metrics.mDeviceInfo.set(name);
    component->setClientMetrics(metrics, RpcJob<void>::Callback(), kRpcTimeoutMs);
    KeldUpnpFree(mUpnp);
    mUpnp = nullptr;
    mMetricsSent = true;
}

uint32_t ConnectionManager::getServerTime() const { return mServerTimeSec + (KeldTick() - mLocalTickAtPing) / 1000; }

bool ConnectionManager::getConfigString(const char* key, const char*& value) const
{
    TdfString text;
    text.set(key ? key : "");
    const TdfString* found = mConfig->mConfig.find(text);
    if (!found)
        return false;
    value = found->c_str() ? found->c_str() : "";
    return true;
}

bool ConnectionManager::getConfigInt(const char* key, int32_t& value) const
{
    const char* text = nullptr;
    if (!getConfigString(key, text))
        return false;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    uint32_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        number = number * 10u + uint32_t(*text - '0');
    value = int32_t(negative ? 0u - number : number);
    return true;
}

bool ConnectionManager::getConfigTimeValue(const char* key, TimeValue& value) const
{
    const char* text = nullptr;
    return getConfigString(key, text) && TimeValue::parse(text, value);
}

} // namespace Varda
