#pragma once
// The game client the editor's graphics and backdrop level need. The editor can be entered
// before the game mode has started the game client: the editor then starts it itself
// (StartGameClient: the game data with the asset catalog over the App's data folder, the
// triggers and the state machine, and no online object, as the game mode starts it while no game
// module runs). A game mode entered later finds that client running and uses it. The backdrop
// level goes into the client's simulator. Main thread only.

#include <string>

// True when a game client runs (started now when none did; false, logged, when it could not be).
bool StartEditorGameClient();
// Starts the game client as above and loads the level into its simulator. False (logged) when
// no game client could be started or no level asset has the name; the line
// 'editor graphics: backdrop level "<name>" loaded' when the level went in.
bool LoadEditorBackdropLevel(const std::string& levelName);
// Stops the game client the editor started, when it still runs; a client the game mode
// started is left alone.
void StopEditorGameClient();
