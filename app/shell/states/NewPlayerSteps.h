#pragma once
// The new-player step: the account's "new_player_progress", kept in the game client's
// catalogs and sent to the web service whenever a screen advances it. The flow counts as
// finished from 6000 on. The web API requests of the account that carry it are here too.

#include <cstdint>

inline constexpr int32_t kNewPlayerStepFinished = 9000;

// 0 without a game client.
int32_t GetNewPlayerStep();
// Stores the step and sends it with "api.account.setNewPlayerStats" (only when the online
// platform exists).
void SetNewPlayerStep(int32_t step);
bool IsNewPlayerFlowComplete();

// "api.account.setNewPlayerStats" with "new_player_progress" and "new_player_inventory"
// written unsigned, each left out when it is 0. False (nothing sent) without an online
// platform or web services.
bool RequestSetNewPlayerStats(uint32_t progress, uint32_t inventory);
// "api.account.getAccount" with "id"; false when nothing was sent.
bool RequestAccount(uint64_t accountId);
