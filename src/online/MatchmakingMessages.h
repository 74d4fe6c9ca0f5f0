#pragma once
// The application messages of matchmaking: what the online layer posts while the player's game
// is being found or created, and what the map room sends when the player cancels. Each is an
// OV::MessageBasicRC; the status update holds in the low byte of slot 0 whether matchmaking
// failed, the playgroup's matchmaking message the game type in slot 0; the others carry
// nothing.

#include <cstdint>

inline constexpr uint32_t kMessageMatchmakingStatusUpdate = 0x092E5D13;
inline constexpr uint32_t kMessagePlaygroupConnectingToGame = 0x08F814E1;
inline constexpr uint32_t kMessagePlaygroupMatchmaking = 0x0AF3D92E;
inline constexpr uint32_t kMessageMatchmakingSucceeded = 0x0B6A1BFC;
inline constexpr uint32_t kMessageMatchmakingCancelled = 0x09A779F6;
