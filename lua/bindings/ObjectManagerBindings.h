#pragma once
// "nObjectManager": the current simulator's game objects as a whole. Walking the object pool by
// slot index, testing ids, creating objects and creatures, removing objects, collecting objects
// by asset, owner, radius or line, and trigger volumes (free-standing or attached to an object)
// whose enter, exit and stay handlers are script functions. Ids and asset ids cross as light
// userdata; an asset id is the catalog id of the object's noun. No function raises an error.

#include <cstdint>

inline constexpr uint32_t kObjectsOfTypeLimit = 516;
inline constexpr uint32_t kObjectQueryLimit = 256;

void AddObjectManagerNamespace();
