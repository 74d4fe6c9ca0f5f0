#pragma once
// The window layer's pieces an editor palette panel builds on: colour pickers, the page-tab
// controller, the sub-palette selector and the two-image drawable of category buttons, made
// through one factory the editor host finds at run time. Header-only; the window layer
// implements it.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

namespace Zo {
struct ResourceKey;
}
class IUIWindow;
class cTexture;
class cPalette;
class cPalettePanel;
class cPalettePanelContext;

// A colour picker on a window: set up from a layout and a page value, a choice by colour (the
// nearest the picker offers) or its default choice, the colour its default choice stands for,
// and its screen rectangle.
class IUIColourPicker
{
public:
    virtual void Setup(uint32_t layoutId, uint32_t pageValue) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // The colour (RGB, 0..1) the default choice shows and sends.
    virtual void SetColour(const float rgb[3]) = 0;
    virtual void SetDefaultChoice() = 0;
    virtual void SetNearestChoice(const float rgb[3]) = 0;
    virtual IUIWindow* GetWindow() = 0;
    // left, top, right, bottom on the screen.
    virtual void SetScreenArea(const float area[4]) = 0;
    virtual void Update(float elapsed) = 0;
    virtual void Shutdown() = 0;
    virtual void Release() = 0;

protected:
    ~IUIColourPicker() = default;
};

// What a colour picker sends (0x90E08F60) when the player picks: the picker, whether the pick
// is its default choice (0: a colour of the player's own) and the colour (0xAARRGGBB).
inline constexpr uint32_t kMsgColourPicked = 0x90E08F60u;

class cColourPickedMessage final : public Zo::Messaging::MessageRC
{
public:
    cColourPickedMessage(IUIColourPicker* sender, uint32_t defaultChoice, uint32_t argb)
        : mpSender(sender), mDefaultChoice(defaultChoice), mColour(argb)
    {
    }
    IUIColourPicker* GetSender() const { return mpSender; }
    uint32_t GetDefaultChoice() const { return mDefaultChoice; }
    uint32_t GetColour() const { return mColour; }

private:
    IUIColourPicker* mpSender;
    uint32_t mDefaultChoice;
    uint32_t mColour;
};

// A page-tab controller, a sub-palette selector (with its nested panels; the current one, null
// when none), both made on a window.
class IUIPageTabController
{
public:
    virtual void SetEnabled(bool enabled) = 0;
    virtual void Update(float elapsed) = 0;
    virtual void Shutdown() = 0;
    virtual void Release() = 0;

protected:
    ~IUIPageTabController() = default;
};

class IUISubPaletteSelector
{
public:
    virtual void SetEnabled(bool enabled) = 0;
    virtual void Update(float elapsed) = 0;
    virtual cPalettePanel* GetCurrentPanel() = 0;
    virtual void Shutdown() = 0;
    virtual void Release() = 0;

protected:
    ~IUISubPaletteSelector() = default;
};

// The drawable of a category button (a window's interface 0x053EB526): its two state images.
inline constexpr uint32_t kUIButtonDrawableInterface = 0x053EB526u;

class IUIButtonDrawable
{
public:
    virtual void SetImage(int32_t index, cTexture* image) = 0;

protected:
    ~IUIButtonDrawable() = default;
};

class IEditorPaletteWidgets
{
public:
    // Each makes a new piece (one reference, the caller's) on the window, or null.
    virtual IUIColourPicker* CreateColourPicker(IUIWindow* window) = 0;
    virtual IUIPageTabController* CreatePageTabController(IUIWindow* window, cPalettePanel* panel) = 0;
    virtual IUISubPaletteSelector* CreateSubPaletteSelector(IUIWindow* window, cPalette* palette,
                                                            cPalettePanelContext* context) = 0;
    // A radio-style tab button in the area from its state images (count of them), or from one
    // image when there is no list (one reference, the caller's); null when none could be made.
    virtual IUIWindow* CreateTabButton(IUIWindow* area, const Zo::ResourceKey* images, int32_t count) = 0;
    // Attaches a fade effect ("OV_UI/Category Fade") with its value and duration in seconds.
    virtual void AttachFade(IUIWindow* window, float value, float seconds) = 0;

protected:
    ~IEditorPaletteWidgets() = default;
};
