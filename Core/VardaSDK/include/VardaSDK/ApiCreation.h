#pragma once
// What the API objects share when they are made: the hub's API of a slot, made and added
// once, and the component of user 0 that an API talks to (found with FindComponent).

#include "Core/VardaSDK/include/VardaSDK/ApiSupport.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <utility>

namespace Varda {

// The API in slot; when the slot is empty, a T made with (hub, args...) and added there
// (null when it cannot be allocated or the hub refuses it).
template <class T, class... Args>
T* CreateHubApi(VardaHub& hub, uint32_t slot, Args&&... args)
{
    if (auto* api = static_cast<T*>(hub.getApi(slot)))
        return api;
    auto* api = new T(hub, std::forward<Args>(args)...);
    if (!api || hub.addApi(slot, api) < 0) {
        delete api;
        return nullptr;
    }
    return api;
}

// Registers C with user 0's component manager (nothing when it is there already).
template <class C>
void AddUserComponent(const VardaHub& hub)
{
    if (ComponentManager* manager = hub.getComponentManager(0))
        manager->addComponent(C::kComponentId, &MakeComponent<C>);
}

} // namespace Varda
