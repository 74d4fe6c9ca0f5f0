/*
 * Each enumeration or record with fields is written once as a list macro that takes another macro
 * M, and a VARDA_TDF_ macro then turns the list into the type. Game keeps a GameState, while
 * Player keeps a PlayerState and a ReplicatedGamePlayer, through which it reads and writes its
 * slot id. GameManagerNotification is the argument type shared by the callbacks of all 28
 * notification slots.
 */
#pragma once
// The game-manager component's enumerations and the records this client reads: a player's
// replicated slot, and the notification record whose members the client does not read
// (declared empty: its fields are skipped). The network topologies are GameNetworkTopology.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/TdfEmptyClass.h"

namespace Varda {
namespace GameManager {

// The numbers do not follow the course of a game: IN_GAME is 131 but POST_GAME is 4, so a test
// like state < POST_GAME would miss a running game. Compare states by name.
#define VARDA_GAME_STATE(M)                                                                                        \
    M(NEW_STATE, 0)                                                                                                \
    M(INITIALIZING, 1)                                                                                             \
    M(PRE_GAME, 130)                                                                                               \
    M(IN_GAME, 131)                                                                                                \
    M(POST_GAME, 4)                                                                                                \
    M(MIGRATING, 5)                                                                                                \
    M(DESTRUCTING, 6)                                                                                              \
    M(RESETABLE, 7)                                                                                                \
    M(REPLAY_SETUP, 8)
// The active states form the unbroken run 2 to 5, the range Player::isActivePlayer is declared to
// cover; RESERVED (0) and QUEUED (1) lie below it.
#define VARDA_PLAYER_STATE(M)                                                                                      \
    M(RESERVED, 0)                                                                                                 \
    M(QUEUED, 1)                                                                                                   \
    M(ACTIVE_CONNECTING, 2)                                                                                        \
    M(ACTIVE_MIGRATING, 3)                                                                                         \
    M(ACTIVE_CONNECTED, 4)                                                                                         \
    M(ACTIVE_KICK_PENDING, 5)
VARDA_TDF_ENUM(GameState, VARDA_GAME_STATE);
VARDA_TDF_ENUM(PlayerState, VARDA_PLAYER_STATE);

// 255, the highest uint8_t value, is also what Game::mPlatformHostSlotId starts with.
#define VARDA_REPLICATED_GAME_PLAYER(M) M(0xCE990000, uint8_t, mSlotId, 255, 0)
VARDA_TDF_CLASS(ReplicatedGamePlayer, "Varda::GameManager::ReplicatedGamePlayer", 0, VARDA_REPLICATED_GAME_PLAYER);

// GameManagerAPI::onNotice ignores the record it is handed and only counts the arrival for its
// slot.
VARDA_TDF_EMPTY_CLASS(GameManagerNotification, "Varda::GameManager::GameManagerNotification");

} // namespace GameManager
} // namespace Varda
