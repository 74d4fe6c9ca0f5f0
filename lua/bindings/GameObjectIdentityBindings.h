#pragma once
// "nGameObject", identity, interactables and loot: what an object is (its asset id, its 64-bit
// object id as decimal text, its asset's full name), comparing objects, pressing switches and
// toggling doors, interactable use counts and user data, loot drops, the DNA and part loot
// marks, the can-drop-loot and worth-experience marks, taking a player's creature off the
// field and the owner of a trigger volume.
//
// GetType of an id that names no object is the handle 0xffffffff, not the null id. CompareIDs
// orders the handles as unsigned numbers. PressSwitch and ToggleDoor act only when called with
// exactly one argument.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* GameObjectIdentityEntries(uint32_t* count);
// Enters the entries in the simulator's "nGameObject" table.
void AddGameObjectIdentityNamespace();
