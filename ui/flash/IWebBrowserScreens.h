#pragma once
// What the game UI does with a web browser panel (cWebBrowserUI): show it and load an
// address, hide it, close it (its windows released and its layout unloaded). Reached through
// IGameUI::GetWebBrowserScreens.

class cWebBrowserUI;

class IWebBrowserScreens
{
public:
    // Sets the caption when given; shows the panel when hidden; gives the address to its web
    // window. Nothing without a window.
    virtual void ShowAndNavigate(cWebBrowserUI& panel, const char* url, const char16_t* caption) = 0;
    virtual void Hide(cWebBrowserUI& panel) = 0;
    virtual void Close(cWebBrowserUI& panel) = 0;

protected:
    ~IWebBrowserScreens() = default;
};
