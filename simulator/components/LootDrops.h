#pragma once
// Loot drops in the level: the announcement every player gets and the container each kind
// spawns with the drop description in its loot data, a crystal roll for every player, and the
// server events of an object. Act on the current simulator.

#include <cstdint>

class cGameObject;

namespace OV {

class cAsset;
struct cOVVector3;

// A loot drop description: 10 words, the container kind in word 7.
inline constexpr uint32_t kLootDropWords = 10;
inline constexpr uint32_t kLootDropContainerKindWord = 7;

// Tells every player of a server event of the object: the event asset, the object and a value.
void SendObjectServerEvent(const cGameObject& object, const cAsset* eventAsset, int32_t value);
// Announces a loot drop at the position to every player, then spawns the container of its kind
// (0 white, 1 green, 2 the plain drop, 3 purple) there with the description in its loot data.
// Null for another kind and for a container without loot data.
cGameObject* SpawnLootDrop(const cOVVector3& position, const uint32_t (&drop)[kLootDropWords]);
// A crystal drop roll for every player of the current simulation; the last roll's object
// handle, 0 without players.
uint32_t DropCrystalForEachPlayer(int32_t level, int32_t chance, uint32_t dropperHandle, uint32_t killerHandle);

} // namespace OV
