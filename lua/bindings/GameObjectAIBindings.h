#pragma once
// "nGameObject", what AI and ability scripts ask of an object: combat state, NPC rank and type,
// creature type, the current target, hostile and friendly target tests (a team argument's low 8
// bits), the aggro table, team and owner, behaviour stimuli, running modifiers, channeling,
// stealth and targetability, and the ability descriptors its brain can use. Most read or write
// the object's blackboard: without one the setters do nothing and the getters give defaults.
// GetIsTargetable reports the targetable byte SetIsTargetable writes.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* GameObjectAIEntries(uint32_t* count);
// Enters the entries in the simulator's "nGameObject" table.
void AddGameObjectAINamespace();
