#pragma once
// "nAbility", "nModifier" and "nCondition": what ability, modifier and condition scripts reach
// of their own running instance (the calling thread's context) and of the rules: targets,
// ranks and descriptors, ability events, requests for abilities and modifiers, cooldowns and
// mana, stack counts and durations, agent-brain properties, the preload lists and the
// definition registrations. Functions shared by two tables are one native function. Without a
// context the functions that need one do nothing or give 0, false or no result; missing
// objects, instances and events give their defaults. Event data and script-value indexes
// outside 0..count-1 (negative ones included) read 0 and write nothing.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* AbilityEntries(uint32_t* count);
const cLuaNamespaceEntry* ModifierEntries(uint32_t* count);
const cLuaNamespaceEntry* ConditionEntries(uint32_t* count);
// Enters the three tables in the simulator's registration list.
void AddAIScriptNamespaces();
