#pragma once
// Player: one player of a game as the game-manager API keeps it: its 64-bit id, its state,
// its replicated slot and the endpoint face the network adapter sees.

#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerTypes.h"
#include "Core/VardaSDK/include/VardaSDK/gamemanager/NetworkMeshAdapter.h"

namespace Varda {
namespace GameManager {

class Player final : public VardaNetworkAdapter::MeshEndpoint
{
public:
    Player(int64_t id, PlayerState state, MemoryGroupId group = 2) : mId(id), mState(state), mReplicated(group) {}

    int64_t getId() const { return mId; }
    PlayerState getPlayerState() const { return mState; }
    void setPlayerState(PlayerState state) { mState = state; }
    uint8_t getSlotId() const { return mReplicated.mSlotId; }
    void setSlotId(uint8_t slot) { mReplicated.mSlotId = slot; }
    // ACTIVE_CONNECTING to ACTIVE_KICK_PENDING.
    bool isActivePlayer() const;
    const VardaNetworkAdapter::MeshEndpoint* getMeshEndpoint() const { return this; }

private:
    int64_t mId;
    PlayerState mState;
    ReplicatedGamePlayer mReplicated;
};

} // namespace GameManager
} // namespace Varda
