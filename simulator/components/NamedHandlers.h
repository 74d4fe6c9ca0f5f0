#pragma once
// The two program-wide registries of named handlers: trigger handlers, named by the onEnter,
// onStay and onExit keys of trigger volume definitions, and interaction handlers, named by the
// callback keys of event listeners. Static registrar objects fill them before the first record
// is read; the post-load hooks of those records store the handlers' indexes, which
// TriggerHandler and InteractionHandler turn back into functions.

#include "simulator/components/tNamedHandlerRegistry.h"

#include <cstdint>

class cGameObject;
class cTriggerVolume;

namespace OV {

// The result tells whether the volume goes on to raise its event for the contact.
using TriggerHandlerFn = bool (*)(cTriggerVolume* volume, cGameObject* object);
// source and other are the event's two objects, listener the object that owns the listener.
using InteractionHandlerFn = bool (*)(cGameObject* source, cGameObject* listener, cGameObject* other);

using cTriggerHandlerRegistry = tNamedHandlerRegistry<TriggerHandlerFn>;
using cInteractionHandlerRegistry = tNamedHandlerRegistry<InteractionHandlerFn>;

// Made on first use, when they also become the look-ups of the records' post-load hooks.
cTriggerHandlerRegistry& TriggerHandlers();
cInteractionHandlerRegistry& InteractionHandlers();

// Register under the lower-case FNV-1 hash of the name; the index the name now has.
uint32_t RegisterTriggerHandler(const char* name, TriggerHandlerFn handler);
uint32_t RegisterInteractionHandler(const char* name, InteractionHandlerFn handler);

// The function of a resolved handler word; null for 0 or a word no handler has.
TriggerHandlerFn TriggerHandler(uint32_t index);
InteractionHandlerFn InteractionHandler(uint32_t index);

// The handlers that "AudioTrigger_OnEnter" and "AudioTrigger_OnExit" pass their contacts to (the
// game client's sound triggers); null: they refuse.
void SetAudioTriggerHandlers(TriggerHandlerFn enter, TriggerHandlerFn exit);
// What "Aggro_Trigger" runs in server mode (the AI rules); null or a client: it refuses.
void SetAggroTriggerHandler(TriggerHandlerFn handler);
// What "Orb_Pickup" and "DNA_Pickup" run in server mode (the loot rules), and what
// "DirectorTrigger_SpawnSurvivorHorde" runs (the level director); null or a client: they refuse.
void SetPickupTriggerHandlers(TriggerHandlerFn orb, TriggerHandlerFn dna);
void SetSurvivorHordeTriggerHandler(TriggerHandlerFn handler);

// One static object per handler registers it during static initialisation.
struct cTriggerHandlerRegistrar
{
    cTriggerHandlerRegistrar(const char* name, TriggerHandlerFn handler) { RegisterTriggerHandler(name, handler); }
};

struct cInteractionHandlerRegistrar
{
    cInteractionHandlerRegistrar(const char* name, InteractionHandlerFn handler)
    {
        RegisterInteractionHandler(name, handler);
    }
};

} // namespace OV
