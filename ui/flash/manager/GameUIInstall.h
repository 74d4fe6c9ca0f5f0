#pragma once
// The program's game UI: InstallGameUI hands the game client the creator that makes the game
// UI on a headless Flash kit, with the game's own views of the match, and adds the render
// layer that draws the Flash UI above the scene (until the game graphics publish their pass).

void InstallGameUI();

class IInventoryManager;

// The inventory the program's game UI shows on its inventory screen (null: none); read when
// the game UI is made.
void SetGameUIInventory(const IInventoryManager* inventory);
