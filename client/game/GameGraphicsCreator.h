#pragma once
// The maker of the game's graphics object, which the graphics library installs: the game
// client creates it first when it starts (its simulator's object manager and the front end
// reach it through the neighbour table) and destroys it last at exit. While no creator is
// installed the client runs without game graphics.

class IGameGraphics;

struct sGameGraphicsCreator
{
    // The object, created, initialised and published; null when it could not be made.
    IGameGraphics* (*mCreate)() = nullptr;
    // Unpublishes and destroys it.
    void (*mDestroy)(IGameGraphics* graphics) = nullptr;
};

inline sGameGraphicsCreator gGameGraphicsCreator;
