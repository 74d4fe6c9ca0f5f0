#pragma once
// The game client's start and stop as the game module runs them, right after it made the
// online object and right before it destroys it: StartGameClient creates the client, makes it
// current (publishing it) and starts its state machine from the boot state; StopGameClient
// destroys it and clears the current client. InstallGameClientStart hands both to the game
// mode, which uses them while no game module is published.

// False (logged) when the game client could not be made; true also when one runs already.
bool StartGameClient();
// Nothing without a game client.
void StopGameClient();
void InstallGameClientStart();
