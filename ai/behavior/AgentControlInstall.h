#pragma once
// Gives the scripting layer's movement bindings what they read of an agent here: its ability
// data container's movement holder and acting controller, and the player-move event.

void InstallAgentControlHooks();
