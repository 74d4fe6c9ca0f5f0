/*
 * Expands the SDK's TDF macros for the game manager's two enums, its player record and its empty
 * notification type.
 */
#include "Core/VardaSDK/include/VardaSDK/gamemanager/GameManagerTypes.h"

namespace Varda {
namespace GameManager {

VARDA_TDF_ENUM_DEFINE(GameState, VARDA_GAME_STATE)
VARDA_TDF_ENUM_DEFINE(PlayerState, VARDA_PLAYER_STATE)
VARDA_TDF_DEFINE(ReplicatedGamePlayer, VARDA_REPLICATED_GAME_PLAYER)
VARDA_TDF_EMPTY_DEFINE(GameManagerNotification)

} // namespace GameManager
} // namespace Varda
