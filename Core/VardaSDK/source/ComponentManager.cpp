#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"

#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"
#include "Core/VardaSDK/include/VardaSDK/JobScheduler.h"
#include "Core/VardaSDK/include/VardaSDK/RpcJob.h"

#include <algorithm>

namespace Varda {

ComponentManager::~ComponentManager()
{
    for (auto& entry : mComponents)
        if (entry.second) {
            entry.second->~Component();
            GroupFree(kMemoryGroupSdk, entry.second);
        }
}

void ComponentManager::bind(IRpcConnection* connection, uint32_t userIndex)
{
    mConnection = connection;
    mUserIndex = userIndex;
}

std::vector<std::pair<uint16_t, Component*>>::const_iterator ComponentManager::lowerBound(uint16_t id) const
{
    return std::lower_bound(mComponents.begin(), mComponents.end(), id,
                            [](const auto& entry, uint16_t wanted) { return entry.first < wanted; });
}

void ComponentManager::addComponent(uint16_t id, ComponentFactory factory)
{
    auto it = lowerBound(id);
    if (it != mComponents.end() && it->first == id)
        return;
    const auto position = mComponents.insert(it, {id, nullptr});
    position->second = factory ? factory(*this) : nullptr;
}

Component* ComponentManager::getComponent(uint16_t id) const
{
    auto it = lowerBound(id);
    return it != mComponents.end() && it->first == id ? it->second : nullptr;
}

void ComponentManager::routeNotification(uint16_t component, uint16_t notification, const uint8_t* payload, size_t length)
{
    if (Component* descriptor = getComponent(component))
        descriptor->onNotification(notification, payload, length);
}

const char* ComponentManager::getErrorName(uint32_t code) const
{
    const char* name = GetCommonErrorName(code);
    if (*name)
        return name;
    const Component* descriptor = getComponent(uint16_t(code & 0xFFFF));
    return descriptor ? descriptor->getErrorName(code) : "";
}

JobId ComponentManager::sendRequest(uint16_t component, uint16_t command, const Tdf* request, RpcJobBase* job, JobId id,
                                    uint32_t timeoutMs)
{
    if (!job)
        return kInvalidJobId;
    if (!mConnection) {
        // No connection and so no scheduler to run the job later: it ends here.
        job->setErrorCode(SDK_ERR_NOT_CONNECTED);
        job->execute();
        DestroyJob(job);
        return kInvalidJobId;
    }
    return mConnection->sendRequest(mUserIndex, component, command, request, job, id, timeoutMs);
}

} // namespace Varda
