#pragma once
// cUIWebWindowFactory: makes the game UI's web windows. The game UI owns one; its
// CreateWebWindow (class name, width, height) comes here through CreateUIWebWindow.

#include <cstdint>
#include <string>

class cUIWebWindow;
class IWebWindow;

class cUIWebWindowFactory
{
public:
    // A new started window in out (one reference, the caller's); false, out untouched, when
    // its web view could not be made.
    bool CreateWebWindow(cUIWebWindow*& out, const std::u16string& name, int32_t width, int32_t height,
                         bool transparent);
};

// The game UI's creator: a window named after the class (opaque), or null.
IWebWindow* CreateUIWebWindow(const char* className, int32_t width, int32_t height);
