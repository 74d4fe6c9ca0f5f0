#pragma once
// The render clock: seconds on the program's clock seam (the high-resolution counter over its
// frequency), read by renderers that animate by wall time (the water ripples, the screen fade).

// Seconds since the clock's arbitrary start; under a fixed frame step, the renderer's published
// time, which moves by exactly the step each frame.
double GetRenderClock();
