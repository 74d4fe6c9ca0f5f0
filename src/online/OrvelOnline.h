#pragma once
// cOrvelOnline: the online client object of a match as the game client sees it. The game
// networking layer makes the real one; the game client reaches it only through this face.
// The local player index is 255 until the game server's hello-player message names it.

#include <cstdint>

namespace nOrvelNet {
class IGameServerTransport;
}

namespace nOrvelNet {

class cOrvelOnline
{
public:
    static constexpr uint8_t kNoLocalPlayer = 255;

    // The kinds of the local player's ability events delivered to the local ability state:
    // 1, 2, 4, 8 and 16.
    static constexpr uint32_t kAbilityEventKinds = 1 | 2 | 4 | 8 | 16;

    virtual ~cOrvelOnline() = default;

    // The process-wide online object of the match (null while there is none); the game
    // network layer sets it before it makes the game client and clears it after.
    static cOrvelOnline* Get() { return sCurrent; }
    static void Set(cOrvelOnline* online) { sCurrent = online; }

    virtual uint8_t GetLocalPlayerIndex() const = 0;
    virtual bool IsOffline() const = 0;
    // The table of objects received from the server.
    virtual bool HasReceivedObject(uint32_t networkId) const = 0;
    // Replay and level changes empty it.
    virtual void ClearReceivedObjects() = 0;
    // Sets the transport up again for replay playback.
    virtual void ReinitializeForReplay() = 0;
    virtual void CloseSession() = 0;
    // The game-server session's transport; null while there is no session.
    virtual IGameServerTransport* GetSessionTransport() { return nullptr; }

    // Deliveries into the game client.
    // A modifier entry of an agent's summary (from the server's modifier messages).
    virtual void DeliverModifierEntry(uint32_t networkId, uint32_t slot, uint32_t modifierKey, uint32_t stacks) = 0;
    // A new animation state of an object: its chosen variant is cleared, then the state plays.
    virtual void DeliverAnimationState(uint32_t networkId, uint32_t stateId, uint32_t startTimeMs) = 0;
    // An ability event of the local player (one of the kinds above).
    virtual void DeliverAbilityEvent(uint32_t kind, uint32_t abilityKey, uint32_t timeMs) = 0;

private:
    inline static cOrvelOnline* sCurrent = nullptr;
};

} // namespace nOrvelNet
