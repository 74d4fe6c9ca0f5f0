#pragma once
// The game server's game-start message, which every player gets when play begins: one field,
// the match's difficulty level (u32, little-endian). During a replay the recorded one moves
// the game client on to the replay state.
//
// Its game-state message, sent as play begins and whenever the game's state changes, 25 bytes,
// little-endian: the server's time (u64, ms), the objective's completion time (u64, ms), its
// flag byte, the game type (u32; 3 the arena) and the game-state value (u32). During a replay
// the recorded one tells the game client which kind of game it shows.

#include <cstdint>

inline constexpr uint32_t kGmsGameStart = 6;
inline constexpr uint32_t kGameStartPayloadSize = 4;

inline constexpr uint32_t kGmsGameState = 7;
inline constexpr uint32_t kGameStatePayloadSize = 25;
inline constexpr uint32_t kGameStateTypeOffset = 17;
inline constexpr uint32_t kGameStateValueOffset = 21;
inline constexpr uint32_t kGameStateArenaType = 3;
