#pragma once
// "nGameDirector": the current simulator's level director for level scripts: the boss, the
// kill share and spawns at markers (a minion or a lieutenant class of a LevelConfig asset,
// named by its asset id). Without a director the questions answer false or 0 and spawns give
// the null id. Horde spawns are not made by this director: ActivateHordeSpawn does nothing.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kGameDirectorNamespace = "nGameDirector";

const cLuaNamespaceEntry* GameDirectorEntries(uint32_t* count);
void AddGameDirectorNamespace();
