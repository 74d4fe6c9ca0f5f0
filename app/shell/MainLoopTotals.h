#pragma once
// What the main loop has run since the program started: its frames, and the milliseconds
// they took before their pacing (the updates, the draw and the present), so that a stretch of
// play can tell its own cost whatever the target frame time. Main thread only.

#include <cstdint>

struct cMainLoopTotals
{
    uint64_t mFrames = 0;
    double mWorkMs = 0.0;
};

cMainLoopTotals GetMainLoopTotals();
// One frame of the main loop, of that much work.
void AddMainLoopFrame(double workMs);
