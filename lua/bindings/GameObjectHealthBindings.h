#pragma once
// "nGameObject", health and life: hit points and mana, weapon damage, damage and healing,
// killing and full healing, deletion and corpse marks, the death timer, the recent-damage sum,
// the last hit, and the attribute snapshot and delegate ability code uses.
//
// Applying script damage is the match server's work: TakeDamage checks its range argument and
// answers true, 0, false (applied, amount, critical) for a found target. HealDamage checks its
// range the same way. A snapshot id names nothing in a simulator without a snapshot pool.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kDamageRangeError = "Expected a table for damage range in TakeDamage!\n";
inline constexpr const char* kDamageRangeSizeError =
    "Expected a table for damage range of size 2 (min, max) in TakeDamage!\n";
inline constexpr const char* kHealRangeError = "Expected a table for heal range in HealDamage!\n";

const cLuaNamespaceEntry* GameObjectHealthEntries(uint32_t* count);
// Enters the entries in the simulator's "nGameObject" table.
void AddGameObjectHealthNamespace();
