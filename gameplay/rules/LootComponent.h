#pragma once
// The loot component of crystal and loot objects: a cLootData record from the simulation's pool,
// which carries the crystal level, the loot item and the DNA amount the server replicates.

class cGameObject;

namespace Gameplay {

// Gives a crystal or loot object its record (crystal level 10, no item, no DNA); false for any
// other object, one that has a record, or a full pool.
bool AttachLootData(cGameObject& object);
// Frees the record and clears the object's slot.
void RemoveLootData(cGameObject& object);

} // namespace Gameplay
