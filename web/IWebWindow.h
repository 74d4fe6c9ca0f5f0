#pragma once
// An embedded web window of the game UI: shown or hidden, placed on the root window,
// navigated to an address and updated every frame. Counted: the creator holds one reference.

#include <cstdint>

class IWebWindow
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetPosition(float left, float top) = 0;
    virtual void Navigate(const char* address) = 0;
    virtual void Update() = 0;
    // Takes the window off the root window.
    virtual void RemoveFromRoot() = 0;

protected:
    ~IWebWindow() = default;
};
