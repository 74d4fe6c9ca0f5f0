#pragma once
// Director spawns at markers, behind the scripts' "ActivateMinionSpawn" (minions) and
// "ActivateLieutenantSpawn" (specials): a class picked from a configuration, a free walkable
// spot near the marker, promotion to an elite or captain by the difficulty, and, when asked,
// every player at once on the new creature's aggro table ("Spawn Aggro"). Server work on the
// current simulator.

#include <cstdint>

class cGameObject;
namespace OV {
class cAsset;
struct LevelConfig;
struct cOVQuaternion;
struct cOVVector3;
} // namespace OV

namespace Director {

class cAIDirector;

// Up to 8 candidates at centre + (u, v, 0) x radius (u, v program random in [0, 1)): the first
// that snaps to the navigation mesh for the class, is reachable from the centre and whose box
// (0.4 of the class's size, lifted by half its height) overlaps nothing. False, with the centre
// in out, when none passes or the class has no size.
bool FindSpawnSpot(const OV::cOVVector3& centre, const OV::cOVQuaternion& orientation, float radius,
                   OV::cAsset* classNoun, OV::cOVVector3& out);
// Spawns the class near the position and promotes it: a class with captain affixes as a captain;
// from the lieutenant difficulty a plain minion (NPC type 1), by the lieutenant chance, as an
// elite of a one-creature pick of the row (the class itself when the pick gives none); from the
// elite difficulty other kinds but 2 and 5, by the level's elite chance, as elites. A captain
// class (NPC type 5) flags the object and counts a captain. Null without a class or object.
cGameObject* SpawnDirectorCreature(cAIDirector& director, const OV::cOVVector3& position,
                                   const OV::cOVQuaternion& orientation, OV::cAsset* classNoun, int32_t row);
// A uniformly picked class of the kind (0 minion, 1 special) in window from the configuration,
// spawned at the marker object (row 3); with aggro every player's controlled object gets 5.0 on
// its aggro table. Null without a director, marker, class in window or object.
cGameObject* SpawnAtMarker(const cGameObject* marker, const OV::LevelConfig* config, int32_t kind, bool aggro);

} // namespace Director
