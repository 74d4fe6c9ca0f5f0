#pragma once
// Inside the window layer: SDL's keys as Windows numbers them.

#include <SDL2/SDL_scancode.h>

namespace Win32Layer::Internal {

// A key as Windows numbers it.
struct KeyCode
{
    int virtualKey;
    int scanCode; // set 1
    bool extended;
};

// SDL's scan codes (USB usage order) as Windows' virtual keys and set-1 scan codes with the
// extended-key flag (the number-pad keys as with Num Lock on); false for keys Windows has
// no code for.
bool MapKey(SDL_Scancode code, KeyCode* key);
// The left or right code GetKeyState also answers for a modifier (0 for other keys).
int SidedKey(SDL_Scancode code);

} // namespace Win32Layer::Internal
