#pragma once
// The render clock: seconds on the program's clock seam (the high-resolution counter over its
// frequency), read by renderers that animate by wall time (the water ripples).

// Seconds since the clock's arbitrary start.
double GetRenderClock();
