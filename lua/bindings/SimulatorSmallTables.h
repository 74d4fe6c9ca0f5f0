#pragma once
// The simulator's small tables:
//   "nScenarioManager"  GetIsClient: whether the current simulator runs in client mode (false
//                       without one).
//   "nAgent"            an object's aggro table (GetTargetsOnAggroList: the handles at keys
//                       1..n in table order, nothing without the object or its blackboard;
//                       HasTargetsOnAggroList) and GetBestTarget, its first visible target
//                       (the null id for none).
//   "nDebug"            IsAbilityDebugEnabled: always false.
//   "nLevel"            DoorOpen, DoorClose: a door's open and close transitions (nothing for a
//                       missing object or one that is no door).
//   "nJuggernaut"       ApplyJuggernaut, RemoveJuggernaut, ScoreJuggernautKill: no effect.
//   "nClient"           DrawReticle_Circle, DrawReticle_PointBlankCircle, DrawReticle_Cone: no
//                       effect in a simulator; the game client enters its own.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* ScenarioManagerEntries(uint32_t* count);
const cLuaNamespaceEntry* AgentEntries(uint32_t* count);
const cLuaNamespaceEntry* DebugEntries(uint32_t* count);
const cLuaNamespaceEntry* LevelEntries(uint32_t* count);
const cLuaNamespaceEntry* JuggernautEntries(uint32_t* count);
const cLuaNamespaceEntry* ClientPlaceholderEntries(uint32_t* count);
// Enters the six tables in the simulator's registration list.
void AddSimulatorSmallTables();
