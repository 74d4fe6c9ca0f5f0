#pragma once
// GameManagerComponent: the server's games. Its 28 notifications each reach their own slot;
// the game-manager API sets 25 of them while it stands above NETWORK_INITIALIZED.

#include "Core/VardaSDK/include/VardaSDK/Component.h"
#include "Core/VardaSDK/include/VardaSDK/Functor.h"

namespace Varda {
namespace GameManager {

class GameManagerNotification;

class GameManagerComponent final : public Component
{
public:
    static constexpr uint16_t kComponentId = 4;
    static constexpr uint32_t kNotificationCount = 28;
    using Callback = Functor<const GameManagerNotification&>;

    explicit GameManagerComponent(ComponentManager& manager) : Component(manager, kComponentId) {}

    const char* getComponentName() const override { return "GameManagerComponent"; }
    const char* getNotificationName(uint16_t notification) const override;
    void onNotification(uint16_t notification, const uint8_t* payload, size_t length) override;

    // The notification id of slot (0..27, in table order), or 0.
    static uint16_t notificationIdOf(uint32_t slot);
    // The slot of a notification id, or -1.
    static int slotOf(uint16_t notification);
    Callback& callback(uint32_t slot) { return mCallbacks[slot < kNotificationCount ? slot : 0]; }
    bool isSet(uint32_t slot) const { return slot < kNotificationCount && !mCallbacks[slot].isEmpty(); }

private:
    Callback mCallbacks[kNotificationCount];
};

} // namespace GameManager
} // namespace Varda
