#pragma once
// The client's "nPlayer" entries: the local player's overdrive, ability use, deck creatures,
// crystal slots and unlocked ability slots, as the game client's local player record gives
// them. Without a local player the tests are false, the deck index 0 and the deck creature
// values 100.
//
// "CanUseAbility" (name, target) is true only for an ability of the local player (slot 2, 3
// or 4 of the active creature, or slot 4 of a deck creature) on a target that exists, when the
// client's admission check (flag 1) answers usable now or out of range and pursued.

#include "lua/LuaBindings.h"

#include <cstdint>

const cLuaNamespaceEntry* ClientPlayerEntries(uint32_t* count);
