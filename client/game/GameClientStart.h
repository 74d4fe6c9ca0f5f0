#pragma once
// The game client's start and stop as the game module runs them, right after it made the
// online object and right before it destroys it: StartGameClient starts the game data, the
// game's input triggers (the current trigger-set manager with the trigger file
// "GameTriggers"), creates the client, makes it current (publishing it) and starts its state
// machine from the boot state; StopGameClient destroys it, clears the current client and stops
// the triggers and the data. The program hands both to the game mode
// (SetGameClientStarter), which uses them while no game module is published.

// False (logged) when the game client could not be made; true also when one runs already.
bool StartGameClient();
// Nothing without a game client.
void StopGameClient();
