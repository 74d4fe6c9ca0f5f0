#pragma once
// The HUD's screen effects in the running game: the grey scale and the red tinge are stages of
// the published game graphics' pipeline.

namespace ProgramScreenEffects {

// Switches the game graphics' "GrayScale" stage; nothing without published game graphics.
void SetGrayScale(bool on);
// Switches the game graphics' "RedTinge" stage; nothing without published game graphics.
void SetRedTinge(bool on);

} // namespace ProgramScreenEffects
