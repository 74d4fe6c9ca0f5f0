#pragma once
// Images, drawables and materials of windows: a window's image for a state through its
// drawable (made when it has none), the game's standard drawable's images, a window's UI
// material from a material text, and a material given to a whole subtree.
//
// Main thread only.

#include <cstdint>
#include <string>

namespace Zo::AxlWin {
class IWindow;
class Image;
} // namespace Zo::AxlWin

namespace OV::UI {

class UIMaterial;

// The image for a state of the window's drawable: a framework standard drawable takes it for
// the state (0-7; another state means 0), an image drawable takes it; a window without either
// gets a standard drawable for states 0-7 and an image drawable otherwise. The window is
// invalidated only when the image changed. False for a null window.
bool SetWindowImage(Zo::AxlWin::IWindow* window, Zo::AxlWin::Image* image, uint32_t state);
// The same for the game's standard drawable (slots 0-7, 8 the default); false when the window
// has none.
bool SetWindowStdDrawableImage(Zo::AxlWin::IWindow* window, Zo::AxlWin::Image* image, uint32_t state);
// The material text parsed into the window's UI material; a window without one gets a fresh
// material given to its whole subtree. With the subtree option the text also reaches the
// other UI materials windows below have of their own (each parsed once).
void SetWindowMaterial(Zo::AxlWin::IWindow* window, const std::u16string& text, bool subtree = false);
// Gives the material (a fresh one when null) to the window and every window below it; the
// material.
UIMaterial* ApplyMaterialToTree(Zo::AxlWin::IWindow* window, UIMaterial* material);

} // namespace OV::UI
