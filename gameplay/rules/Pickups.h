#pragma once
// Orb and DNA pickups, collected by walking into them: their trigger volumes name
// "Orb_Pickup" or "DNA_Pickup". A health or mana orb restores every player's deck whose active
// creature stands within 35 units of the collector; DNA goes to every player of the
// collector's team. Each pickup is counted in the online statistics, announced by a server
// event and marked collected. Server-mode work: a client simulator answers false at once.

class cGameObject;
class cTriggerVolume;

namespace Gameplay {

// The "Orb_Pickup" callback (the volume's owner is the orb): true when any player gained.
bool OrbPickup(cTriggerVolume* trigger, cGameObject* collector);
// The "DNA_Pickup" callback: CollectDNA of the volume's owner.
bool DNAPickup(cTriggerVolume* trigger, cGameObject* collector);
// Gives the pickup's DNA (rounded, ties to even) to the collector's team; false in a client,
// for a collector no player controls or a pickup already collected.
bool CollectDNA(cGameObject* pickup, cGameObject* collector);
// Makes the named callbacks run these.
void InstallPickupHandlers();

} // namespace Gameplay
