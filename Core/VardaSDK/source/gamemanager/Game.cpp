/*
 * Answers which role the local player has in a game, finds players by id, and sends game data
 * through the API's network adapter to the topology host or the whole mesh. Without an adapter the
 * sends do nothing and report nothing.
 */
#include "Core/VardaSDK/include/VardaSDK/gamemanager/Game.h"

#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerAPI.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/Player.h"

namespace Varda {
namespace GameManager {

// Relies on the order of the enum: any state placed between these two counts as active.
bool Player::isActivePlayer() const { return mState >= ACTIVE_CONNECTING && mState <= ACTIVE_KICK_PENDING; }

bool Game::localPlayerIsActivePlatformHost() const
{
    return mLocalPlayer && mLocalPlayer->getSlotId() == mPlatformHostSlotId && mLocalPlayer->isActivePlayer();
}

bool Game::localPlayerHostsDedicatedGame() const
{
    return (mTopology == CLIENT_SERVER_DEDICATED || mTopology == PEER_TO_PEER_KELDCAST_FAILOVER) &&
           mLocalPlayer == mTopologyHost;
}

void Game::handOverReplaySetup() const
{
    VardaNetworkAdapter::NetworkMeshAdapter* adapter = mApi.getNetworkAdapter();
    if (adapter && localPlayerIsActivePlatformHost())
        adapter->setupReplay(getMesh());
}

Player* Game::getPlayerById(int64_t id) const
{
    // Entries of the player list may be null and are skipped.
    for (Player* player : mPlayers)
        if (player && player->getId() == id)
            return player;
    return nullptr;
}

const VardaNetworkAdapter::MeshEndpoint* Game::getEndpointOf(int64_t id) const
{
    const Player* player = getPlayerById(id);
    return player ? player->getMeshEndpoint() : nullptr;
}

void Game::sendToTopologyHost(const void* data, size_t length, const uint32_t* options) const
{
    VardaNetworkAdapter::NetworkMeshAdapter* adapter = mApi.getNetworkAdapter();
    if (!adapter)
        return;
    // The endpoint is looked up anew for each send, so a changed host id takes effect at once;
    // with no endpoint the data is dropped.
    if (const VardaNetworkAdapter::MeshEndpoint* endpoint = getEndpointOf(mTopologyHostId))
        adapter->sendToEndpoint(endpoint, data, length, options);
}

void Game::sendToAll(const void* data, size_t length, const uint32_t* options) const
{
    if (VardaNetworkAdapter::NetworkMeshAdapter* adapter = mApi.getNetworkAdapter())
        adapter->sendToMesh(getMesh(), data, length, options);
}

} // namespace GameManager
} // namespace Varda
