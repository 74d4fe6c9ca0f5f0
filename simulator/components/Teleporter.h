#pragma once
// Teleporters: level objects whose marker's shared component data holds a teleporter
// definition get a trigger volume whose handler moves entering players to the destination
// marker. Teleport decisions belong to a server-mode simulator: in a client the plain, tunnel
// and arena teleporters refuse, and the boss teleporter only tells the interface; in a server
// the boss teleporter places a player at the destination once the simulator's objective
// manager reports every required objective complete.

#include <cstdint>

class cGameObject;
class cTriggerVolume;

inline constexpr uint32_t kBossTeleporterMessageId = 0x990f22bu;
inline constexpr uint32_t kTeleportAbilityId = 0x502f1932u;
inline constexpr uint32_t kTunnelTeleportAbilityId = 0x591ef6f8u;

// The component hooks of a teleporter object (the marker is the create data).
bool OnTeleporterCreated(cGameObject& object, const void* marker);
void OnTeleporterDestroyed(cGameObject& object);

bool Teleporter_OnEnter(cTriggerVolume* volume, cGameObject* object);
bool TunnelTeleporter_OnEnter(cTriggerVolume* volume, cGameObject* object);
bool ArenaTeleporter_OnEnter(cTriggerVolume* volume, cGameObject* object);
bool BossTeleporter_OnEnter(cTriggerVolume* volume, cGameObject* object);
