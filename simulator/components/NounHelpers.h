#pragma once
// Helpers on nouns, the definitions of kinds of game objects ("Crate.Noun").

#include <cstdint>
#include <string>

namespace OV {

struct Noun;

inline constexpr int32_t kNounTypeSpawnPoint = int32_t(0xd9eaf104u);

// The key text cut before its first "." (the whole text when there is none) followed by
// ".Noun": "Crate.prop" gives "Crate.Noun". A null key gives ".Noun".
void MakeNounAssetName(const char* keyText, std::string& out);

// True when the noun is a spawn point of a player team (spawnTeamId 1 to 8, not npc).
bool IsTeamSpawnPointNoun(const Noun& noun);

} // namespace OV
