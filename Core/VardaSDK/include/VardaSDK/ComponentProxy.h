#pragma once
// ComponentProxy: sends a component's requests for one user. Each request becomes an RpcJob
// handed to the user's component manager with a reply timeout of 10,000 ms.

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

namespace Varda {

constexpr uint32_t kRpcTimeoutMs = 10000;

class ComponentProxy
{
public:
    ComponentProxy(ComponentManager& manager, uint16_t component) : mManager(manager), mComponent(component) {}

    // The job id the caller keeps to cancel or track the request (id, when not 0, is one the
    // caller reserved for it).
    template <class R>
    JobId sendRequest(uint16_t command, const Tdf* request, typename RpcJob<R>::Callback callback, Tdf* response = nullptr,
                      uint32_t timeoutMs = kRpcTimeoutMs, JobId id = 0)
    {
        auto* job = NewJob<RpcJob<R>>(mComponent, command, callback, response, &mManager);
        return mManager.sendRequest(mComponent, command, request, job, id, timeoutMs);
    }

private:
    ComponentManager& mManager;
    uint16_t mComponent;
};

} // namespace Varda
