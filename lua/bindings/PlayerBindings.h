#pragma once
// "nPlayer" of the simulator: the players of the match by their 8-bit index (a number
// truncated; one outside 0..255 names no player), their decks and deployed creatures, their
// controlled objects, crystals, loot and loot rolls, resurrect orbs, overdrive, camera lock,
// the unlocks of the tutorial flow and two script data words per player.
//
// Current players are the player records without the not-counted flag (0x40), in index order.
// Missing players and objects give 0, false or the null id and change nothing; the script data
// accessors of a missing player, or of a slot other than 0 and 1, share one spare word. The
// deck getters give 0 for a missing player, and the queued creature's type is 0 while none is
// queued. A crystal lobbed back because its picker has no free slot is announced to every
// other player: players 8 and above have no bit, so all eight bits are then set.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr const char* kPlayerNamespace = "nPlayer";
// Client event ids of the announcements.
inline constexpr uint32_t kCrystalLobbedEventId = 0x6EA4091Eu;
inline constexpr uint32_t kLootRollEventId = 0x502A2D7Eu; // "lootroll"
inline constexpr uint32_t kLootWonEventId = 0x615F3861u;

const cLuaNamespaceEntry* PlayerEntries(uint32_t* count);
void AddPlayerNamespace();
// The spare script data word (tests).
uint32_t& SpareScriptDataWord();
