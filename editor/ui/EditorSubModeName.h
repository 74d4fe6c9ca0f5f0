#pragma once
// The names of the editor's sub-modes, as the screen's log and the console's "mode" command use
// them: 0 build, 1 paint, 2 play.

#include <cstdint>

inline constexpr int32_t kEditorSubModeNameCount = 3;

// The sub-mode's name; "other" outside 0 to 2.
const char* EditorSubModeName(int32_t subMode);
