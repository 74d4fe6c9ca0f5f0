#pragma once
// Which window of the layer a window object stands for. The layer may hand out a new view
// object for a window each time it is asked (a hit test, a parent), so two objects for one
// window need not be the same pointer; compare their identities instead.

#include "ui/windows/IUIWindow.h"

#include <cstdint>

// CastInterface id of the layer window (its IWindow) a view stands for; not an interface to call.
inline constexpr uint32_t kUIWindowIdentityInterface = 0x3A71C2E5u;

// The identity of the window: the layer window of a view, else the object itself; null for null.
inline const void* UIWindowIdentity(IUIWindow* window)
{
    if (!window)
        return nullptr;
    const void* layerWindow = window->CastInterface(kUIWindowIdentityInterface);
    return layerWindow ? layerWindow : window;
}

// Whether the two objects stand for the same window (two nulls are the same).
inline bool IsSameUIWindow(IUIWindow* a, IUIWindow* b) { return UIWindowIdentity(a) == UIWindowIdentity(b); }
