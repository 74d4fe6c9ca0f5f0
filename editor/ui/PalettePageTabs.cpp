#include "editor/ui/PalettePageTabs.h"

#include "app/kernel/AppLog.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PalettePanel.h"
#include "ui/windows/IUISwatchLayer.h"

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
    {
        mpWindow->AddWindowProcedure(this);
        SyncTabs();
    }
    else
    {
        mpWindow->RemoveWindowProcedure(this);
        DropTabs();
    }
}

void cPalettePageTabs::Update(float elapsed)
{
    (void)elapsed;
    if (mEnabled)
        SyncTabs();
}

void cPalettePageTabs::SyncTabs()
{
    if (!mpWindow || !mpPanel)
        return;
    const std::vector<cPalettePanel::sPageEntry>& pages = mpPanel->GetPageEntries();
    const size_t count = pages.size();
    if (mTabs.size() != count)
    {
        DropTabs();
        IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
        for (size_t i = 0; layer && i < count; ++i)
        {
            IUIWindow* tab = layer->CreateWindow(mpWindow);
            if (!tab)
            {
                DropTabs();
                return;
            }
            tab->SetFlag(kIgnoresMouse, true);
            mTabs.push_back(tab);
            mFills.push_back(0);
        }
    }
    float area[4];
    mpWindow->GetArea(area);
    const float width = area[2] - area[0];
    const float height = area[3] - area[1];
    for (size_t i = 0; i < mTabs.size(); ++i)
    {
        const float share[4] = {std::floor(float(i) * width / float(count)) + kInset, kInset,
                                std::floor(float(i + 1) * width / float(count)) - kInset, height - kInset};
        float now[4];
        mTabs[i]->GetArea(now);
        if (now[0] != share[0] || now[1] != share[1] || now[2] != share[2] || now[3] != share[3])
            mTabs[i]->SetArea(share);
        const uint32_t fill = !pages[i].mEnabled                          ? kDisabledFill
                              : int32_t(i) == mpPanel->GetSelectedIndex() ? kSelectedFill
                                                                          : kEnabledFill;
        if (fill != mFills[i])
        {
            mTabs[i]->SetFillColor(fill);
            mFills[i] = fill;
        }
    }
}

void cPalettePageTabs::DropTabs()
{
    // The tabs window made them its children (a view made by the swatch layer does not know its
    // parent).
    for (IUIWindow* tab : mTabs)
    {
        if (mpWindow)
            mpWindow->RemoveChild(tab);
        tab->Release();
    }
    mTabs.clear();
    mFills.clear();
}

void cPalettePageTabs::Shutdown()
{
    SetEnabled(false); // drops the tabs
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
    if (tab < 0 || !mpPanel->GetPageEntries()[size_t(tab)].mEnabled)
        return false;
    const int32_t old = mpPanel->GetSelectedIndex();
    if (mpPanel->SelectPage(tab))
    {
        AppLog("editor: palette page %d shown by its tab (was page %d)", tab, old);
        SyncTabs();
    }
    return true;
}
