#pragma once
// The HUD's screen effects in the running game: the grey scale and the red tinge are stages of
// the published game graphics' pipeline.

namespace ProgramScreenEffects {

// Switches the game graphics' "GrayScale" stage; nothing without published game graphics. Each
// change is logged ("game UI: the player's creature is down: the screen turns grey", "game UI:
// the screen is in colour again"); switching it as it already is logs nothing.
void SetGrayScale(bool on);
// Switches the game graphics' "RedTinge" stage; nothing without published game graphics.
void SetRedTinge(bool on);

} // namespace ProgramScreenEffects
