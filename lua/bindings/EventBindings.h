#pragma once
// "nEvent": server events scripts announce, and game events dispatched to the listeners of a
// simulator.
//
// Notify (table) fills a zeroed server event record from the table's fields and sends it to
// every player when it names an asset, a simple effect or a client event; a table with only a
// removal (bRemove and objectFxIndex) sends nothing. NotifyPlayer (table, player) sends it with
// every client but that player's told to ignore it: the ignore flags are (1 << (player & 31))
// xor 0xff, so players 8 and above leave all eight bits set. NotifyObjects (name, a, b)
// dispatches the lower-case FNV-1 id of the name with the two handles when both objects exist;
// NotifyOptionalInteractibleEvent (a, b) dispatches a's optional interact event id the same way.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kEventNamespace = "nEvent";

const cLuaNamespaceEntry* EventEntries(uint32_t* count);
void AddEventNamespace();
