#pragma once
// "nGameObject", spatial relations between two objects: the gap between their footprints, the
// direction and the turning angle from one to the other (counter-clockwise about the up axis
// from the first one's facing, in [0, 2 pi)), and a free standing spot near a target.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* GameObjectSpatialEntries(uint32_t* count);
// Enters the entries in the simulator's "nGameObject" table.
void AddGameObjectSpatialNamespace();
