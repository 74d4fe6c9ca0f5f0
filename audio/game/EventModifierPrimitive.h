#pragma once
// Sound::IEventModifierPrimitive: one step of the sound system's rewriting of start-sound events
// (footsteps, mouth types, surfaces, aliases). Before a start-sound event is dispatched on the
// audio thread, the sound system copies its sound name into a bounded buffer and lets each
// installed primitive whose bit the event's modifier mask holds change the name, and the event's
// float records, through Modify. Primitives are reference-counted and live on the audio thread.

#include <cstdint>

namespace Audio
{
struct EventView;
}

namespace Zo
{
struct ResourceKey;
}

namespace Sound
{

class IEventModifierPrimitive
{
public:
    // Reads the primitive's configuration; false when it has none yet.
    virtual bool Load() = 0;
    virtual bool IsReady() { return true; }
    // Changes the zero-terminated name in its buffer of `capacity` bytes (zero included) for the
    // event. False when the new name would not fit: the caller then leaves the event as it was.
    virtual bool Modify(Audio::EventView& event, uint32_t mask, char* name, uint32_t capacity) = 0;
    // A configuration resource changed; the primitive reloads what it read from it.
    virtual void OnResourceChanged(const Zo::ResourceKey& key) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Called before the sound system lets go of the primitive at its shutdown.
    virtual void Shutdown() {}

protected:
    virtual ~IEventModifierPrimitive() = default;
};

} // namespace Sound
