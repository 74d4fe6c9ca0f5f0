#pragma once
// ConnectionManager: the way from "go online" to a pre-authenticated typed-RPC connection.
// It brings the network interface up through the network library, asks the redirector for
// a server instance, opens the main connection to it, pre-authenticates through Util and
// keeps the connection alive with pings after a whole quiet ping period. Its progress is
// the SDK's connection state, told to its listeners once for every local user; every
// failure ends in INITIALIZED with the error.

#include "Core/VardaSDK/include/VardaSDK/Dispatcher.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"
#include "Core/VardaSDK/include/VardaSDK/Idler.h"
#include "Core/VardaSDK/include/VardaSDK/Job.h"
#include "Core/VardaSDK/include/VardaSDK/StateObject.h"
#include "Core/VardaSDK/include/VardaSDK/TimeValue.h"

#include <memory>
#include <vector>

struct KeldUpnp;

namespace Varda {

class ComponentManager;
class QosMonitor;
class UtilComponent;
class VardaConnection;
class VardaHub;

namespace Redirector {
class ServerInstanceInfo;
class ServerInstanceError;
} // namespace Redirector
namespace Util {
class FetchConfigResponse;
class PingResponse;
class PreAuthResponse;
} // namespace Util

class ConnectionManager final : public StateObject, private Idler
{
public:
    using MessageList = std::vector<const char*>;
    // error, the redirector's messages.
    using ConnectCallback = Functor<uint32_t, const MessageList&>;

    class ConnectionManagerListener
    {
    public:
        virtual void onNetworkInfoReady() = 0;
        virtual ~ConnectionManagerListener() = default;
    };

    static constexpr uint32_t kSilentWaitMs = 5000;
    static constexpr uint32_t kDefaultPingPeriodMs = 15000;
    // The service ids of the network start-up string: development, and the other sites.
    static constexpr uint32_t kDevelopmentServiceId = 0x4D51000Du;
    static constexpr uint32_t kServiceId = 0x4D510001u;

    explicit ConnectionManager(VardaHub& hub);
    ~ConnectionManager() override;

    // Tells the listeners once per user slot; the state already held tells nothing.
    void setState(uint32_t newState, uint32_t userIndex, uint32_t reason) override;
    void changeState(uint32_t newState, uint32_t error) { setState(newState, 0, error); }

    void connect(ConnectCallback callback, bool silent);
    void disconnect(uint32_t error);
    ComponentManager* getComponentManager(uint32_t userIndex) const;
    const char* getServerHost() const;
    VardaConnection& getMainConnection() const { return *mConnection; }

    // The network start-up string, built into buffer (zero-filled first).
    void buildNetworkParameters(char* buffer, size_t size) const;

    // The server time in seconds: that of the last ping reply plus the seconds since.
    uint32_t getServerTime() const;
    bool getConfigString(const char* key, const char*& value) const;
    bool getConfigInt(const char* key, int32_t& value) const;
    bool getConfigTimeValue(const char* key, TimeValue& value) const;
    const char* getServerText1() const { return mServerText1; }
    const char* getServerText2() const { return mServerText2; }
    const char* getServerText3() const { return mServerText3; }
    const char* getServerText4() const { return mServerText4; }
    const char* getServerText5() const { return mServerText5; }
    const char* getServerText6() const { return mServerText6; }
    const char* getServerText7() const { return mServerText7; }
    void resendClientMetrics() { mMetricsSent = false; }
    uint32_t getPingPeriodMs() const { return mPingPeriodMs; }
    // True once a quality-of-service measurement has completed (or when measuring is off).
    bool isNetworkInfoReady() const;
    QosMonitor& getQosMonitor() const { return *mQosMonitor; }

    Dispatcher<ConnectionManagerListener>& getNetworkInfoListeners() { return mNetworkInfoListeners; }

    // The redirector's answer (also the redirector client's callback).
    void onServerInstance(uint32_t error, const char* serviceName, const Redirector::ServerInstanceInfo* info,
                          const Redirector::ServerInstanceError* errorData);

private:
    void idle(uint32_t now, uint32_t elapsed) override;
    void requestServerInstance();
    void connectServer(const char* host, uint16_t port, bool secure);
    void onConnected(uint32_t error);
    void onConnectionLost(uint32_t error);
    void teardown(uint32_t error);
    void scheduleTeardown(uint32_t error, uint32_t delayMs);
    void sendPreAuth();
    void onPreAuth(const Util::PreAuthResponse* reply, uint32_t error, JobId id);
    void onFirstPing(const Util::PingResponse* reply, uint32_t error, JobId id);
    void onKeepAlivePing(const Util::PingResponse* reply, uint32_t error, JobId id);
    void keepAliveTimer();
    void sendClientMetrics();
    void storePingReply(const Util::PingResponse& reply);
    void onQosDone();
    UtilComponent* util() const;

    VardaHub& mHub;
    std::unique_ptr<VardaConnection> mConnection;
    std::unique_ptr<Util::FetchConfigResponse> mConfig;
    ConnectCallback mConnectCallback;
    Dispatcher<ConnectionManagerListener> mNetworkInfoListeners;
    std::unique_ptr<QosMonitor> mQosMonitor;
    KeldUpnp* mUpnp = nullptr;
    uint32_t mPingPeriodMs = kDefaultPingPeriodMs;
    uint32_t mNetworkWaitMs = 0;
    uint32_t mServerTimeSec = 0;
    uint32_t mLocalTickAtPing = 0;
    JobId mConnectTimeoutJob = 0;
    bool mSilent = false;
    bool mMetricsSent = false;
    bool mNetworkStarted = false;
    char mServerText1[512] = "";
    char mServerText2[512] = "";
    char mServerText3[512] = "";
    char mServerText4[32] = "";
    char mServerText5[64] = "";
    char mServerText6[64] = "";
    char mServerText7[64] = "";
};

} // namespace Varda
