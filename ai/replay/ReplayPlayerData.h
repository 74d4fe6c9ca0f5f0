#pragma once
// The raw data a replay's header keeps for each player (at most 80 bytes beside the player's
// 64-bit id and deck slots): what a client needs to name the player while the replay plays.
// The server's replay writer fills it and the client's playback reads it; nothing else does.
//   byte 0: the form (kReplayPlayerDataForm, 1)
//   bytes 1..: the player's persona name in UTF-8, no terminator, at most 79 bytes (a longer
//   name is cut at a character boundary)
// A player without a name has no data (length 0), as replays recorded before the name was
// kept have for every player; a reader leaves a form it does not know unnamed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Navigation {

inline constexpr uint8_t kReplayPlayerDataForm = 1;
inline constexpr uint32_t kReplayPlayerDataCapacity = 80;

// The data for a player named so; empty for an empty name.
std::vector<uint8_t> WriteReplayPlayerData(std::string_view personaName);

// The persona name in a player's data; false (and an empty name) when the data holds none:
// no data, a form other than 1, an empty name, a NUL byte or text that is not UTF-8.
bool ReadReplayPlayerName(const uint8_t* data, uint32_t length, std::string& name);

} // namespace Navigation
