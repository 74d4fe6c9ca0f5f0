#pragma once
// The maker of the game UI, which the Flash UI installs: the game client creates it once its
// game systems are up (the game UI publishes itself in the neighbour table while it lives) and
// destroys it first when it tears them down. While no creator is installed the client runs
// without a game UI.

class IGameUI;

struct sGameUICreator
{
    // The game UI, set up and published; null when it could not be made.
    IGameUI* (*mCreate)() = nullptr;
    // Shuts it down, unpublishes and destroys it.
    void (*mDestroy)(IGameUI* ui) = nullptr;
};

inline sGameUICreator gGameUICreator;
