#pragma once
// The monitors attached to the desktop, counted over every display adapter the window layer
// lists (the game-start report's monitor count).

#include <cstdint>

int32_t CountDesktopMonitors();
