#pragma once
// "nPopupTip": registering popup tips (a name and a table read into the tip's record; a tip
// already registered stays as it is unless the calling script may redefine), text alerts by
// text or by localized string, and what the client feedback knows of the player's attacks
// (learned to attack; resisted within the last 2000 ms of the simulator's clock, never
// while no resist was recorded).

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr uint64_t kResistedRecentlyMs = 2000;

const cLuaNamespaceEntry* PopupTipEntries(uint32_t* count);
