#pragma once
// "nPhysics": physics switches of objects, impulses, forced client updates, line of sight and
// the distance to the level along a ray, over the current simulator's physics world. Missing
// objects give false or no effect.
//
// IsInLineOfSight (object, target) aims at the origin point; (object, x, y, z) at the point
// with no target. DistanceToTerrain (x, y, z, dx, dy, dz, max) answers the hit distance and
// nothing on a miss or with fewer than six arguments.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kPhysicsNamespace = "nPhysics";

const cLuaNamespaceEntry* PhysicsEntries(uint32_t* count);
void AddPhysicsNamespace();
