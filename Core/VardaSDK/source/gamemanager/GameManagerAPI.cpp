/*
 * Connects the game manager API object to its component's notification slots. The slots are filled
 * when the API's state rises above NETWORK_INITIALIZED, and emptied when it falls back or the
 * object is destroyed, because the callbacks point at this object. Filling and emptying both ask
 * isApiSlot, which leaves three table entries untouched.
 */
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerAPI.h"

#include "Core/VardaSDK/include/VardaSDK/ApiCreation.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerComponent.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerTypes.h"

#include <utility>

namespace Varda {
namespace GameManager {

namespace {

template <int... Slots>
struct SlotList
{
};
using AllSlots = SlotList<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                          26, 27>;

} // namespace

GameManagerAPI* GameManagerAPI::createAPI(VardaHub& hub, VardaNetworkAdapter::NetworkMeshAdapter* adapter)
{
    // The component has to be added first, because the constructor looks it up with FindComponent.
    AddUserComponent<GameManagerComponent>(hub);
    return CreateHubApi<GameManagerAPI>(hub, kApiSlot, adapter);
}

GameManagerAPI::GameManagerAPI(VardaHub& hub, VardaNetworkAdapter::NetworkMeshAdapter* adapter)
    : VardaApi(hub), mAdapter(adapter), mComponent(FindComponent<GameManagerComponent>(hub))
{}

GameManagerAPI::~GameManagerAPI() { clearNotificationCallbacks(); }

bool GameManagerAPI::isApiSlot(uint32_t slot)
{
    // Slot 2 holds notification 15 and is refused; a slot past the table gives id 0 and is refused
    // as well.
    const uint16_t id = GameManagerComponent::notificationIdOf(slot);
    return id != 0 && id != 15 && id != 115 && id != 220;
}

void GameManagerAPI::setNotificationCallbacks()
{
    if (!mComponent)
        return;
    // onNotice needs its slot at compile time, so the list is unpacked into one assignment per
    // slot. A new row in the notification table needs a new number in AllSlots too.
    [this]<int... Slots>(SlotList<Slots...>) {
        ((isApiSlot(Slots)
              ? void(mComponent->callback(Slots) = GameManagerComponent::Callback::make(this, &GameManagerAPI::onNotice<Slots>))
              : void()),
         ...);
    }(AllSlots{});
}

void GameManagerAPI::clearNotificationCallbacks()
{
    if (!mComponent)
        return;
    for (uint32_t slot = 0; slot < GameManagerComponent::kNotificationCount; ++slot)
        if (isApiSlot(slot))
            mComponent->callback(slot) = GameManagerComponent::Callback();
}

void GameManagerAPI::setState(uint32_t newState, uint32_t userIndex, uint32_t reason)
{
    // Read before the base call changes the state, or the crossing of NETWORK_INITIALIZED could
    // not be seen.
    const uint32_t oldState = getState();
    VardaApi::setState(newState, userIndex, reason);
    if (oldState <= NETWORK_INITIALIZED && newState > NETWORK_INITIALIZED)
        setNotificationCallbacks();
    else if (oldState > NETWORK_INITIALIZED && newState <= NETWORK_INITIALIZED)
        clearNotificationCallbacks();
}

} // namespace GameManager
} // namespace Varda
