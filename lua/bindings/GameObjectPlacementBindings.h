#pragma once
// The members of "nGameObject" that read and change where an object is and how it moves:
// position, centre and overhead points, orientation, velocities, speeds, axes, footprint,
// scale, the gravity force, navigation collision, teleporter destinations and the shared
// ability offset of its class. Argument 1 is the object; vectors are three numbers, rotations
// four. A missing object raises "Could not find object!\n", returns nothing or a fixed value,
// member by member; a missing component makes a setter do nothing.

inline constexpr const char* kObjectNotFoundError = "Could not find object!\n";

// Adds the members to the simulator's "nGameObject" table.
void AddGameObjectPlacementNamespace();
