#pragma once
// "nGameSimulator": the current simulator's game state for scripts: time in seconds, the
// objective completion time, difficulty (level, major and minor parts), game type questions,
// the first-loot mark and the action-cancel answer to a player (sent by the match server: here
// it is handed over and let go). StartCinematic reads its numbers and does nothing.
//
// IsGameSidekicking: a chain game (type 2) whose current players' levels differ, or that lists
// no players. SetFirstLootPickedUp: in a game of type 1 the mark's previous value, the mark
// then set; in any other game true.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kGameSimulatorNamespace = "nGameSimulator";

const cLuaNamespaceEntry* GameSimulatorEntries(uint32_t* count);
void AddGameSimulatorNamespace();
