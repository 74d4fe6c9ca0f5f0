#pragma once
// What the game UI does with a web browser panel (cWebBrowserUI): show it and load an
// address, hide it, close it (its windows released and its layout unloaded). Reached through
// IGameUI::GetWebBrowserScreens.

#include <cstdint>

class cWebBrowserUI;

class IWebBrowserScreens
{
public:
    // Sets the caption when given; shows the panel when hidden; gives the address to its web
    // window. Nothing without a window.
    virtual void ShowAndNavigate(cWebBrowserUI& panel, const char* url, const char16_t* caption) = 0;
    virtual void Hide(cWebBrowserUI& panel) = 0;
    virtual void Close(cWebBrowserUI& panel) = 0;
    // A window event of the panel (message class, source control); true when it was consumed.
    virtual bool HandleEvent(cWebBrowserUI& panel, uint32_t messageClass, uint32_t control)
    {
        return (void)panel, (void)messageClass, (void)control, false;
    }

protected:
    ~IWebBrowserScreens() = default;
};
