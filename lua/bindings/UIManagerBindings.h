#pragma once
// "nUIManager": message boxes with script callbacks, and the HUD's blinks.
//
// "MessageBox" (text id, [pause], [namespace, function], [thread]) shows the localized text of
// the id (string table 0x07298841). With two or more arguments the box gets a deferred
// callback record of its own: the pause flag (argument 2), and with four or more the namespace
// and function names (arguments 3 and 4, cut to 79 characters, both empty when either is not
// text) and the thread (argument 5 when exactly five arguments are given, else the calling
// thread). While a box whose record asks for it is open the current simulator's clock is
// paused (until no such box is open); when the box closes its record is taken and, when the
// thread still exists in its Lua system, namespace.function runs on it without arguments.
// Each box keeps its own record, so boxes may close in any order.
//
// The blinks set the flags of the UI state block; a slot outside the block's arrays is
// ignored. Ability blinks need exactly one argument, a local player and the slot unlocked;
// the creature blink exactly one argument and a local player.

#include "lua/LuaBindings.h"

#include <cstddef>
#include <cstdint>

const cLuaNamespaceEntry* UIManagerEntries(uint32_t* count);
// The message boxes shown with a record and not yet closed.
size_t GetOpenMessageBoxRecordCount();
