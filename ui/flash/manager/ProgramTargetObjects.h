#pragma once
// The target highlight's view of the running game: the game client's simulator objects, the
// local player's team, and the outlines the game graphics draw.

#include <cstdint>

namespace ProgramTargetObjects {

// Whether the client simulator has a live object of the handle (false for 0 or no client).
bool ObjectExists(uint32_t handle);
// The object carries loot data or an interaction.
bool IsLootOrInteractable(uint32_t handle);
// The object and the local player's object are both live and share a team.
bool IsOnLocalPlayerTeam(uint32_t handle);
// Hands the outline to the published game graphics; nothing without them.
void SetOutlineMode(uint32_t handle, int32_t mode);

} // namespace ProgramTargetObjects
