#include "editor/ui/PalettePageTabs.h"

#include "app/kernel/AppLog.h"
#include "editor/ui/PalettePanel.h"

#include <cmath>

cPalettePageTabs::cPalettePageTabs(IUIWindow* window, cPalettePanel* panel) : mpWindow(window), mpPanel(panel)
{
    if (mpWindow)
        mpWindow->AddRef();
}

void cPalettePageTabs::SetEnabled(bool enabled)
{
    if (!mpWindow || enabled == mEnabled)
        return;
    mEnabled = enabled;
    if (enabled)
        mpWindow->AddWindowProcedure(this);
    else
        mpWindow->RemoveWindowProcedure(this);
}

void cPalettePageTabs::Update(float elapsed)
{
    // The tabs are the window's own fill; nothing moves between frames.
    (void)elapsed;
}

void cPalettePageTabs::Shutdown()
{
    SetEnabled(false);
    if (mpWindow)
        mpWindow->Release();
    mpWindow = nullptr;
    mpPanel = nullptr;
}

void cPalettePageTabs::Release()
{
    if (--mRefCount == 0)
    {
        Shutdown();
        delete this;
    }
}

int32_t cPalettePageTabs::TabAt(float x, float y) const
{
    if (!mpWindow || !mpPanel)
        return -1;
    const int32_t count = mpPanel->GetPageViewCount();
    float area[4];
    mpWindow->GetArea(area);
    const float width = area[2] - area[0];
    const float height = area[3] - area[1];
    if (count <= 0 || width <= 0.0f || x < 0.0f || y < 0.0f || x >= width || y >= height)
        return -1;
    const int32_t tab = int32_t(std::floor(x * float(count) / width));
    return tab < count ? tab : count - 1;
}

bool cPalettePageTabs::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    if (!mEnabled || message.mType != kMouseDown || message.mButton != kLeftButton)
        return false;
    const int32_t tab = TabAt(message.mX, message.mY);
    if (tab < 0)
        return false;
    const int32_t old = mpPanel->GetSelectedIndex();
    if (mpPanel->SelectPage(tab))
        AppLog("editor: palette page %d shown by its tab (was page %d)", tab, old);
    return true;
}
