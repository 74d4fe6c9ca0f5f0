#pragma once
// Component: the client's descriptor of one server component for one local user: its id,
// the names of its commands, notifications and errors ("" for numbers it does not know), and
// the decoding of its notifications.

#include <cstddef>
#include <cstdint>

namespace Varda {

class ComponentManager;

class Component
{
public:
    Component(ComponentManager& manager, uint16_t id) : mManager(manager), mId(id) {}
    virtual ~Component() = default;
    virtual const char* getComponentName() const = 0;
    virtual const char* getCommandName(uint16_t) const { return ""; }
    virtual const char* getNotificationName(uint16_t) const { return ""; }
    virtual const char* getErrorName(uint32_t) const { return ""; }
    virtual void onNotification(uint16_t, const uint8_t*, size_t) {}

    ComponentManager& getComponentManager() const { return mManager; }
    uint16_t getComponentId() const { return mId; }

private:
    ComponentManager& mManager;
    uint16_t mId;
};

} // namespace Varda
