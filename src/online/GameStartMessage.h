#pragma once
// The game server's game-start message, which every player gets when play begins: one field,
// the match's difficulty level (u32, little-endian). During a replay the recorded one moves
// the game client on to the replay state.

#include <cstdint>

inline constexpr uint32_t kGmsGameStart = 6;
inline constexpr uint32_t kGameStartPayloadSize = 4;
