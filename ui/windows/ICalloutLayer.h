#pragma once
// The game UI window layer as the callout manager reaches it: the callout message box (layout
// by key, opened and closed, its windows), the main window and the two tree searches by
// control id, the rotation of a window, the window that holds the pointer, the window under a
// point and mouse input handed in again.

#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <string>
#include <vector>
namespace Zo {
struct ResourceKey;
}

// A highlight effect of the window layer (plain, or carrying a text): four values from 0 to 1
// that scale its look. Counted.
class IUIHighlightEffect
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void GetValues(float values[4]) = 0;
    virtual void SetValues(const float values[4]) = 0;

protected:
    ~IUIHighlightEffect() = default;
};

// An ease-in/ease-out interpolator of the window layer: a value going from 0 to 1 over its
// duration, eased at both ends. Counted.
class IUIInterpolator
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Starts again from 0.
    virtual void Reset() = 0;
    virtual void Advance(float seconds) = 0;
    // True until the duration has passed.
    virtual bool IsRunning() = 0;
    virtual float GetValue() = 0;

protected:
    ~IUIInterpolator() = default;
};

class ICalloutBox
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Loads the box's layout; false when it could not be loaded.
    virtual bool Load(const Zo::ResourceKey& key) = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    // A window of the box by control id (searched through all of it); null when none.
    virtual IUIWindow* FindWindow(uint32_t controlId) = 0;
    // Every window of the box, its main window first.
    virtual void GetWindows(std::vector<IUIWindow*>& windows) = 0;
    // The screen area of the window the box stands in; false without one.
    virtual bool GetParentArea(float area[4]) = 0;

protected:
    ~ICalloutBox() = default;
};

// Told when a box it owns closed by itself (the player dismissed it).
class ICalloutBoxOwner
{
public:
    virtual void OnCalloutBoxClosed(ICalloutBox* box) = 0;

protected:
    ~ICalloutBoxOwner() = default;
};

class ICalloutLayer
{
public:
    // A new box ("OV_UI/CalloutMessageBox") reporting to the owner; one reference, the caller's.
    virtual ICalloutBox* CreateCalloutBox(ICalloutBoxOwner* owner) = 0;
    virtual IUIWindow* GetMainWindow() = 0;
    // The descendant of root with the control id by the first or the second search rule.
    virtual IUIWindow* FindDescendant(IUIWindow* root, uint32_t controlId, bool secondRule) = 0;
    // Turns the window's drawing by the angle (radians).
    virtual void SetRotation(IUIWindow* window, float radians) = 0;
    // The window holding the pointer, taking it and letting it go.
    virtual IUIWindow* GetCapture() = 0;
    virtual void SetCapture(IUIWindow* window) = 0;
    virtual void ReleaseCapture(IUIWindow* window) = 0;
    // The window under a point of UI coordinates, or null.
    virtual IUIWindow* FindWindowAt(float x, float y) = 0;
    // Hands a mouse message to the window manager again as new input at its coordinates.
    virtual void ResendInput(const sUIMessage& message) = 0;
    // A new interpolator (fractions of the duration eased in and out, duration in seconds); one
    // reference, the caller's.
    virtual IUIInterpolator* CreateInterpolator(const char* allocationTag, float easeIn, float easeOut,
                                                float duration) = 0;
    // A new highlight effect, plain or with the text (null: plain); one reference, the caller's.
    virtual IUIHighlightEffect* CreateHighlightEffect(const std::u16string* text) = 0;
    // Appends every descendant of the window.
    virtual void GetDescendants(IUIWindow* window, std::vector<IUIWindow*>& descendants) = 0;
    // The effect a window draws with (null: none) and giving it one (the window takes a
    // reference).
    virtual IUIHighlightEffect* GetWindowEffect(IUIWindow* window) = 0;
    virtual void SetWindowEffect(IUIWindow* window, IUIHighlightEffect* effect) = 0;
    // A window property holding an effect (null: not set); setting null clears it.
    virtual IUIHighlightEffect* GetEffectProperty(IUIWindow* window, uint32_t propertyId) = 0;
    virtual void SetEffectProperty(IUIWindow* window, uint32_t propertyId, IUIHighlightEffect* effect) = 0;
    // Lets go of every window the layer still holds (its owner stops using it).
    virtual void DropWindows() {}

protected:
    ~ICalloutLayer() = default;
};
