#pragma once
// The game-server messages the simulator's components send (the game networking subsystem
// implements them; tests record them). Set once; null sends nothing.

#include <cstddef>
#include <cstdint>

namespace OV {
struct ServerEvent;
struct cOVQuaternion;
struct cOVVector3;
} // namespace OV

class IGameMessageSender
{
public:
    virtual ~IGameMessageSender() = default;

    // kGmsSetObjectGfxState: an object's new graphics state and its start time.
    virtual void SendObjectGfxState(uint32_t objectHandle, uint32_t state, uint64_t startTimeMs) = 0;
    // A message of the given id with its payload bytes to one player (255: every player).
    virtual void SendToPlayer(uint8_t playerIndex, uint32_t messageId, const uint8_t* payload, size_t size) = 0;
    // kGmsObjectTeleport to every player: the object was placed at the position and orientation.
    virtual void SendObjectTeleport(uint32_t objectHandle, const OV::cOVVector3& position,
                                    const OV::cOVQuaternion& orientation) = 0;
    // A server event record to one player, or to every player for index 255.
    virtual void SendServerEvent(const OV::ServerEvent& event, uint8_t playerIndex) = 0;
};

IGameMessageSender* GetGameMessageSender();
void SetGameMessageSender(IGameMessageSender* sender);
