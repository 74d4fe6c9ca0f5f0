#pragma once
// The rules of the server event message: when one is sent, what a client does with one it
// receives, and which effects of its definition attach to the object.

#include <cstdint>

namespace OV {

struct FieldDescriptor;
struct ServerEvent;
struct cEffectEventData;

// The number of effect slots of a game object, named 1 to kEffectSlotCount by objectFxIndex.
inline constexpr uint32_t kEffectSlotCount = 16;

// True when the event names something to play or a slot to stop: an asset, a simple effect or
// a client event id, or bRemove together with a non-zero objectFxIndex.
bool ShouldSendServerEvent(const ServerEvent& event);

// True when the bit of the local player's index is set in clientIgnoreFlags. Only players 0
// to 7 have a bit: any other index is never ignored.
bool IsServerEventIgnored(const ServerEvent& event, uint32_t localPlayerIndex);

// The effect slot (0 to 15) that objectFxIndex names, or -1 when it names none (0, or above 16).
int32_t EffectSlotOfIndex(uint8_t objectFxIndex);

enum class eServerEventAction
{
    kIgnore,      // the local player's bit is set
    kClientEvent, // handed to the client's own event handling by clientEventID
    kStopEffect,  // bRemove with a valid slot: stop the effect in that slot
    kNothing,     // bRemove without a valid slot
    kPlay,        // play the definition named by asset
};

// What a client does with a received event.
eServerEventAction ClassifyServerEvent(const ServerEvent& event, uint32_t localPlayerIndex);

// True when the effect attaches to the event's object rather than being placed in the world.
bool ShouldAttachEffect(const ServerEvent& event, const cEffectEventData& effect);

} // namespace OV
