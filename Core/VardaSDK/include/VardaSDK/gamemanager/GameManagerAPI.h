#pragma once
// GameManagerAPI (hub slot 1, memory group 2): the games of the local user and the network
// mesh adapter the game supplies. While its state stands above NETWORK_INITIALIZED it holds
// 25 of the game-manager component's notification callbacks; it empties them when its state
// falls to NETWORK_INITIALIZED or below and when it is destroyed.

#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"

namespace Varda {

namespace VardaNetworkAdapter {
class NetworkMeshAdapter;
}

namespace GameManager {

class GameManagerComponent;
class GameManagerNotification;

class GameManagerAPI final : public VardaApi
{
public:
    static constexpr uint32_t kApiSlot = 1;
    static constexpr uint8_t kMemoryGroup = 2;

    // The hub's game-manager API, made and added to its slot when it has none.
    static GameManagerAPI* createAPI(VardaHub& hub, VardaNetworkAdapter::NetworkMeshAdapter* adapter);

    GameManagerAPI(VardaHub& hub, VardaNetworkAdapter::NetworkMeshAdapter* adapter);
    ~GameManagerAPI() override;

    VardaNetworkAdapter::NetworkMeshAdapter* getNetworkAdapter() const { return mAdapter; }
    GameManagerComponent* getComponent() const { return mComponent; }
    // The slots the API sets: every one but "NotifyGameCreated", "NotifyGameSessionUpdated"
    // and "NotifyCreateDynamicDedicatedServerGame".
    static bool isApiSlot(uint32_t slot);
    // How many notifications of the slot (0..27) reached the API.
    uint32_t getNotificationCount(uint32_t slot) const { return slot < 28 ? mNoticeCounts[slot] : 0; }

    // Every change of the API's state, followed or set directly, moves the callbacks.
    void setState(uint32_t newState, uint32_t userIndex, uint32_t reason) override;

private:
    void setNotificationCallbacks();
    void clearNotificationCallbacks();
    template <int Slot>
    void onNotice(const GameManagerNotification&)
    {
        ++mNoticeCounts[Slot];
    }

    VardaNetworkAdapter::NetworkMeshAdapter* mAdapter;
    GameManagerComponent* mComponent = nullptr;
    uint32_t mNoticeCounts[28] = {};
};

} // namespace GameManager
} // namespace Varda
