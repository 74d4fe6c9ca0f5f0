#include "Core/VardaSDK/include/VardaSDK/RedirectorClient.h"

#include "Core/VardaSDK/include/VardaSDK/ClientDescription.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/IFrameStream.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorComponent.h"
#include "Core/VardaSDK/include/VardaSDK/RedirectorTypes.h"
#include "Core/VardaSDK/include/VardaSDK/SdkText.h"
#include "Core/VardaSDK/include/VardaSDK/UserState.h"
#include "Core/VardaSDK/include/VardaSDK/VardaConnection.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <algorithm>

namespace Varda {

namespace {

constexpr uint32_t kRedirectorTimeoutMs = 10000;

} // namespace

const char* RedirectorClient::getEnvironmentHost(uint32_t environment)
{
    static const char* const kHosts[] = {"redirector.dev.quillmoor.net", "redirector.test.quillmoor.net",
                                         "redirector.cert.quillmoor.net", "redirector.quillmoor.net"};
    return environment < 4 ? kHosts[environment] : nullptr;
}

RedirectorClient::RedirectorClient(VardaHub& hub) : mHub(hub)
{
    VardaConnection::Sizes sizes;
    sizes.incomingBufferSize = 4096;
    sizes.maxIncomingPacketSize = 8192;
    sizes.outgoingBufferSize = 2048;
    sizes.maxOutgoingPacketSize = 0;
    mConnection = std::make_unique<VardaConnection>(hub, sizes);
    for (uint32_t user = 0; user < hub.getUserCount(); ++user)
        if (ComponentManager* manager = mConnection->getComponentManager(user))
            manager->addComponent(RedirectorComponent::kComponentId, &MakeComponent<RedirectorComponent>);
}

RedirectorClient::~RedirectorClient()
{
    JobScheduler& scheduler = mHub.getScheduler();
    scheduler.removeByAssociation(this);
    mConnection.reset();
}

JobId RedirectorClient::getServerInstance(const char* serviceName, Callback callback)
{
    auto request = std::make_unique<Request>();
    SdkCopy(request->serviceName, sizeof request->serviceName, serviceName);
    request->callback = callback;
    request->key = mNextKey++;
    const uint32_t key = request->key;
    Request* raw = request.get();
    mScheduled.emplace(key, std::move(request));
    raw->jobId = mHub.getScheduler().scheduleMethod(this, &RedirectorClient::dispatch, key, this, 0);
    return raw->jobId;
}

void RedirectorClient::finish(std::unique_ptr<Request> request, uint32_t error,
                              const Redirector::ServerInstanceInfo* info, const Redirector::ServerInstanceError* errorData)
{
    request->callback(error, request->serviceName, info, errorData);
}

void RedirectorClient::dispatch(uint32_t key)
{
    auto it = mScheduled.find(key);
    if (it == mScheduled.end())
        return;
    std::unique_ptr<Request> request = std::move(it->second);
    mScheduled.erase(it);
    if (request->serviceName[0] == '\0') {
        request->callback(SDK_ERR_NO_SERVICE_NAME_PROVIDED, nullptr, nullptr, nullptr);
        return;
    }
    UserState* user = mHub.getUserState(0);
    if (!user || user->getState() < NETWORK_INITIALIZED) {
        finish(std::move(request), SDK_ERR_INVALID_STATE, nullptr, nullptr);
        return;
    }
    switch (mConnection->getState()) {
    case VardaConnection::STATE_DISCONNECTED: {
        mPending.push_back(std::move(request));
        const uint32_t timeout = mHub.getInitParameters().connectionTimeoutMs;
        if (timeout != 0)
            mTimeoutJob = mHub.getScheduler().scheduleMethod(this, &RedirectorClient::onConnectTimeout,
                                                             mPending.back()->key, this, timeout);
        connect();
        break;
    }
    case VardaConnection::STATE_CONNECTING:
        mPending.push_back(std::move(request));
        break;
    case VardaConnection::STATE_CONNECTED:
        mPending.push_back(std::move(request));
        if (mPending.size() == 1)
            send();
        break;
    }
}

void RedirectorClient::connect()
{
    // A request with nowhere to go ends at once rather than waiting for a time-out that may
    // never come; the next one in the queue is tried the same way.
    while (!mPending.empty()) {
        const VardaHub::InitParameters& parameters = mHub.getInitParameters();
        const char* host = nullptr;
        uint16_t port = kDefaultPort;
        if (parameters.redirectorHost[0] != '\0') {
            host = parameters.redirectorHost;
            if (parameters.redirectorPort != 0)
                port = parameters.redirectorPort;
        } else {
            host = getEnvironmentHost(parameters.environment);
        }
        if (host && mConnection->getState() == VardaConnection::STATE_DISCONNECTED) {
            mConnection->connect(host, port, true, VardaConnection::Callback::make(this, &RedirectorClient::onConnected),
                                 VardaConnection::Callback::make(this, &RedirectorClient::onDisconnected));
            return;
        }
        if (host)
            return; // a connection is already under way
        cancelTimeout();
        std::unique_ptr<Request> request = std::move(mPending.front());
        mPending.pop_front();
        finish(std::move(request), SDK_ERR_CONN_FAILED, nullptr, nullptr);
    }
}

void RedirectorClient::send()
{
    if (mPending.empty())
        return;
    Request& head = *mPending.front();
    const VardaHub::InitParameters& parameters = mHub.getInitParameters();
    Redirector::ServerInstanceRequest request;
    request.mName.set(head.serviceName);
    DescribeClient(request, parameters, "11:53:51");
    request.mConnectionProfile.set(parameters.secure ? "standardSecure_v3" : "standardInsecure_v3");
    ComponentManager* manager = mConnection->getComponentManager(0);
    auto* component =
        manager ? static_cast<RedirectorComponent*>(manager->getComponent(RedirectorComponent::kComponentId)) : nullptr;
    if (!component)
        return;
    const JobId id = component->getServerInstance(
        request, RedirectorComponent::GetServerInstanceCallback::make(this, &RedirectorClient::onReply),
        kRedirectorTimeoutMs, head.jobId);
    if (id != kInvalidJobId) {
        head.jobId = id;
        mHub.getScheduler().associateJob(id, head.callback.getObject());
    }
}

void RedirectorClient::onConnected(uint32_t error)
{
    if (mPending.empty()) {
        mHub.getScheduler().scheduleMethod(this, &RedirectorClient::wrapUp, this, 0);
        return;
    }
    if (error == ERR_OK) {
        send();
        return;
    }
    std::unique_ptr<Request> request = std::move(mPending.front());
    mPending.pop_front();
    finish(std::move(request), error, nullptr, nullptr);
    mHub.getScheduler().scheduleMethod(this, &RedirectorClient::wrapUp, this, 0);
}

void RedirectorClient::onDisconnected(uint32_t)
{
    // The request in flight has already ended with the teardown's cancel; the rest go out on
    // a new connection.
    if (!mPending.empty())
        connect();
}

void RedirectorClient::onConnectTimeout(uint32_t key)
{
    mTimeoutJob = 0;
    auto it = std::find_if(mPending.begin(), mPending.end(), [&](const auto& r) { return r->key == key; });
    if (it == mPending.end())
        return;
    std::unique_ptr<Request> request = std::move(*it);
    mPending.erase(it);
    finish(std::move(request), SDK_ERR_CONN_FAILED, nullptr, nullptr);
    mConnection->disconnect();
}

void RedirectorClient::onReply(uint32_t error, JobId, const Redirector::ServerInstanceInfo* info,
                               const Redirector::ServerInstanceError* errorData)
{
    cancelTimeout();
    if (mPending.empty())
        return;
    std::unique_ptr<Request> request = std::move(mPending.front());
    mPending.pop_front();
    if (error != ERR_OK)
        finish(std::move(request), error, nullptr, errorData);
    else
        finish(std::move(request), ERR_OK, info, nullptr);
    // Requests that queued while the connection was being made go out on it, one after the
    // other; the connection is dropped after the last reply.
    if (!mPending.empty() && mConnection->getState() == VardaConnection::STATE_CONNECTED)
        send();
    else
        mHub.getScheduler().scheduleMethod(this, &RedirectorClient::wrapUp, this, 0);
}

void RedirectorClient::wrapUp()
{
    mConnection->disconnect();
    cancelTimeout();
    if (!mPending.empty())
        connect();
}

void RedirectorClient::cancelTimeout()
{
    if (mTimeoutJob != 0)
        mHub.getScheduler().removeJob(mTimeoutJob);
    mTimeoutJob = 0;
}

} // namespace Varda
