/*
 * Builds web windows in two steps, construction and then InitWebWindow, and hands out only those
 * whose view started.
 */
#include "web/ui/UIWebWindowFactory.h"

#include "web/ui/UIWebWindow.h"

#include "Core/AxlKernel/text/TextEncoding.h"

bool cUIWebWindowFactory::CreateWebWindow(cUIWebWindow*& out, const std::u16string& name, int32_t width,
                                          int32_t height, bool transparent)
{
    auto* window = new cUIWebWindow();
    if (!window->InitWebWindow(name, width, height, transparent))
    {
        // Drops the reference the window was created with; out has not been written yet.
        window->Release();
        return false;
    }
    out = window;
    return true;
}

IWebWindow* CreateUIWebWindow(const char* className, int32_t width, int32_t height)
{
    cUIWebWindowFactory factory;
    cUIWebWindow* window = nullptr;
    if (!factory.CreateWebWindow(window, ConvertToString16(className), width, height, false))
        return nullptr;
    // The window's first reference passes to the caller.
    return window;
}
