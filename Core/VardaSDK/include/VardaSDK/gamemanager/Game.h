#pragma once
// Game: one game the local user is in, as the game-manager API keeps it: its state and
// network topology, its players (and its queue), the local, topology-host and platform-host
// players, and the mesh face through which the network adapter is reached.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerTypes.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/NetworkMeshAdapter.h"

#include <vector>

namespace Varda {
namespace GameManager {

class GameManagerAPI;
class Player;

class Game final : public VardaNetworkAdapter::Mesh
{
public:
    explicit Game(GameManagerAPI& api) : mApi(api) {}

    bool localPlayerIsActivePlatformHost() const override;
    // A dedicated-server or failover topology hosted by the local player.
    bool localPlayerHostsDedicatedGame() const;
    // The adapter sets up the replay when the local player is the active platform host.
    void handOverReplaySetup() const;
    // To the player of the player list (not the queue) holding the topology host id.
    void sendToTopologyHost(const void* data, size_t length, const uint32_t* options) const;
    void sendToAll(const void* data, size_t length, const uint32_t* options) const;
    // A player of the player list, or none.
    Player* getPlayerById(int64_t id) const;
    // The endpoint of that player, or none.
    const VardaNetworkAdapter::MeshEndpoint* getEndpointOf(int64_t id) const;
    const VardaNetworkAdapter::Mesh* getMesh() const { return this; }

    GameState mState = NEW_STATE;
    GameNetworkTopology mTopology = CLIENT_SERVER_PEER_HOSTED;
    Player* mLocalPlayer = nullptr;
    Player* mTopologyHost = nullptr;
    int64_t mTopologyHostId = 0;
    uint8_t mPlatformHostSlotId = 255;
    std::vector<Player*> mPlayers;
    std::vector<Player*> mQueue;

private:
    GameManagerAPI& mApi;
};

} // namespace GameManager
} // namespace Varda
