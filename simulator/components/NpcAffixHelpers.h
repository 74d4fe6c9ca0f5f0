#pragma once
// The affixes of elite and captain NPCs: the modifier an NPCAffix asset names is started on the
// object with the affix's reference as its source. Ability instances are server-mode work: in a
// client simulator these helpers start nothing and find no elite affix.

class cGameObject;
namespace OV {
class cAssetLock;
class cAssetRef;
struct EliteNPCGlobals;
} // namespace OV

// Locks the affix asset for reading and starts the modifier its modifier key names (the key's
// instance id) on the object, with the reference as the source.
void ApplyNPCAffix(const OV::cAssetRef* affixRef, cGameObject* object);
void ApplyEliteCreateAffix(cGameObject* object);
void ApplyCaptainCreateAffix(cGameObject* object);
// True when a running instance on the object has "Elite.NPCAffix" as its source; false without
// an ability container.
bool HasEliteAffix(cGameObject* object);
// "Tuning.EliteNPCGlobals" locked for reading into the caller's lock; null when it has none.
const OV::EliteNPCGlobals* LockEliteNPCGlobals(OV::cAssetLock& lock);
