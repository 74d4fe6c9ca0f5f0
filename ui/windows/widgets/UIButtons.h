#pragma once
// Image buttons and button images: a framework button set up with the game's defaults (its
// type, black captions in all eight states, its control id, the size its drawable gives), made
// over one image or from eight state images with an optional hit mask, a state's image loaded
// at the window's size, and the image a loaded layout's window shows.
//
// Main thread only. Images are "png" resources (type 0x2F7D0004) named by instance and group.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace Zo::AxlWin {
class IWindow;
class Image;
class WinButton;
class UILayout;
} // namespace Zo::AxlWin

namespace OV::UI {

// What CreateStateImageButton makes a button of: the image of each state, then the key
// (instance and group) of the hit-mask record its standard drawable takes when there is one.
struct StateImageButtonDescription
{
    Zo::ResourceKey mImages[8];
    uint32_t mHitMaskInstance = 0;
    uint32_t mHitMaskGroup = 0;
};

// The button type, black captions (0xFF000000) in states 0 to 7, command id 0, the control id,
// no fill, a white shade, the drawable's natural size at the position, then the parent (when
// given) and an invalidate.
void SetupUIButton(Zo::AxlWin::WinButton* button, uint32_t buttonType, uint32_t controlId, const float position[2],
                   Zo::AxlWin::IWindow* parent);
// A button over the image's natural size, with a radio drawable for type 3 and a standard one
// otherwise; null when the image does not load. Held by the parent, when given, as windows are.
Zo::AxlWin::WinButton* CreateImageButton(const Zo::ResourceKey& image, uint32_t buttonType, uint32_t controlId,
                                         const float position[2], Zo::AxlWin::IWindow* parent);
// A button with the eight state images, set up as above; its standard drawable takes the
// description's hit mask when the resource manager has one.
Zo::AxlWin::WinButton* CreateStateImageButton(const StateImageButtonDescription& description, uint32_t buttonType,
                                              uint32_t controlId, const float position[2],
                                              Zo::AxlWin::IWindow* parent);
// The image loaded at the window's size (rounded to whole units) and given to the state; true
// only when both happen.
bool SetButtonStateImageFromKey(Zo::AxlWin::IWindow* window, const Zo::ResourceKey& image, uint32_t state);
// The image of the layout's window of that id (searched through the whole layout): its image
// drawable's image, else image 0 of its standard drawable; null otherwise. Not counted.
Zo::AxlWin::Image* GetLayoutWindowImage(const Zo::AxlWin::UILayout* layout, uint32_t controlId);

} // namespace OV::UI
