#pragma once
// The desktop back ends of the window, game-pad and sound layers, for runs without -headless:
// a real window with keyboard and mouse (the Direct3D layer's finished frames blitted into
// it), the pads plugged in, the sound card. Each one that starts says so in one start-up
// line; one that cannot (no display, no sound device) says why in one line and its layer
// stays headless for the run.

struct cDesktopLayers
{
    bool mWindow = false;
    bool mPads = false;
    bool mSound = false;
};

// Starts what the machine offers; call it on the thread that makes and pumps the windows.
cDesktopLayers StartDesktopLayers();
// Stops what StartDesktopLayers started (nothing when it was not called).
void StopDesktopLayers();
