#pragma once
// The interactable component (cInteractableData): objects other than doors and switches that a
// player can use, such as obelisks and consoles. The record comes from the interactable
// definition of the placing marker's shared component data, else from the noun's; it says
// which ability using it triggers (mInteractableAbility), how often it may be used
// (mNumTimesUsed of mNumUsesAllowed) and which events mark a use. A client-mode simulator makes
// the record with the definition fields at 0: the server's values arrive by replication. The
// pool holds 64 records; a later interactable gets none.

#include <cstdint>

class cGameObject;
class cComponentPool;

namespace OV {

struct cInteractableData;

struct InteractableComponent
{
    static constexpr uint32_t kTypeId = 0x098ce731u;
    static constexpr uint32_t kCapacity = 64;

    // (object, the marker it comes from or null): true when the object got a record.
    static bool OnObjectCreated(cGameObject& object, const void* marker);
    static void OnObjectDestroyed(cGameObject& object);
    // The current simulator's pool, or null.
    static cComponentPool* GetPool();
};

// The door's or switch's interaction id while it can be used, else the record's ability id,
// else 0.
uint32_t GetInteractionId(const cGameObject& object);
// Any door or switch object; else an object with uses left.
bool CanInteract(const cGameObject& object);

} // namespace OV
