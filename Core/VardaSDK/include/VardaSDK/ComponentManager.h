#pragma once
// ComponentManager: the component descriptors of one local user on one connection, sorted by
// id; finds a component, routes notifications, names errors and sends the requests of the
// component proxies with its user index.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/IRpcConnection.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <new>
#include <utility>
#include <vector>

namespace Varda {

using ComponentFactory = Component* (*)(ComponentManager& manager);

// A descriptor allocated from memory group 1 (factories use this).
template <class T>
Component* MakeComponent(ComponentManager& manager)
{
    void* memory = GroupAlloc(kMemoryGroupSdk, sizeof(T));
    return memory ? new (memory) T(manager) : nullptr;
}

class ComponentManager
{
public:
    ComponentManager() = default;
    ~ComponentManager();
    ComponentManager(const ComponentManager&) = delete;
    ComponentManager& operator=(const ComponentManager&) = delete;

    void bind(IRpcConnection* connection, uint32_t userIndex);
    // Nothing when id is present; else the factory's descriptor (possibly none) at its place.
    void addComponent(uint16_t id, ComponentFactory factory);
    Component* getComponent(uint16_t id) const;
    // Notifications of an absent component are dropped.
    void routeNotification(uint16_t component, uint16_t notification, const uint8_t* payload, size_t length);
    // Framework and SDK names first, else the descriptor of the code's component; "" if none.
    const char* getErrorName(uint32_t code) const;
    JobId sendRequest(uint16_t component, uint16_t command, const Tdf* request, RpcJobBase* job, JobId id,
                      uint32_t timeoutMs);

    IRpcConnection* getConnection() const { return mConnection; }
    uint32_t getUserIndex() const { return mUserIndex; }
    size_t getComponentCount() const { return mComponents.size(); }
    uint16_t getComponentIdAt(size_t i) const { return mComponents[i].first; }

private:
    std::vector<std::pair<uint16_t, Component*>>::const_iterator lowerBound(uint16_t id) const;

    IRpcConnection* mConnection = nullptr;
    uint32_t mUserIndex = 0;
    std::vector<std::pair<uint16_t, Component*>> mComponents;
};

} // namespace Varda
