/*
 * Keeps a row of child windows matched to a list of entries and turns points back into entry
 * indexes. Sync builds, places and colours the tabs; TabAt repeats the same equal division of the
 * width without looking at the tab windows, so it also answers in the gaps between them. mTabs and
 * mFills run in parallel. Listen must be on before PressedTab reports anything, and turning it off
 * drops the tabs, so a later Sync has to make them again.
 */
#include "editor/ui/PaletteTabStrip.h"

#include "editor/ui/EditorUINeighbours.h"
#include "ui/windows/IUISwatchLayer.h"
#include "ui/windows/IUIWindow.h"

#include <cmath>

cPaletteTabStrip::cPaletteTabStrip(IUIWindow* window) : mpWindow(window)
{
    if (mpWindow)
        mpWindow->AddRef();
}

cPaletteTabStrip::~cPaletteTabStrip()
{
    Drop();
    if (mpWindow)
        mpWindow->Release();
}

void cPaletteTabStrip::Sync(size_t count, int32_t selected, const std::function<bool(size_t)>& enabled)
{
    if (!mpWindow)
        return;
    if (mTabs.size() != count)
    {
        Drop();
        IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
        for (size_t i = 0; layer && i < count; ++i)
        {
            IUIWindow* tab = layer->CreateWindow(mpWindow);
            if (!tab)
            {
                // A failed creation drops the whole row, so the strip never shows only some of its
                // tabs; the next Sync with a nonzero count tries again.
                Drop();
                return;
            }
            tab->SetFlag(kIgnoresMouse, true);
            mTabs.push_back(tab);
            // 0 matches none of the three state fills, so the first pass below sets the colour of
            // each new tab.
            mFills.push_back(0);
        }
    }
    float area[4];
    mpWindow->GetArea(area);
    const float width = area[2] - area[0];
    const float height = area[3] - area[1];
    for (size_t i = 0; i < mTabs.size(); ++i)
    {
        // Both edges are floored from the same formula, so neighbouring shares meet exactly. With
        // a width of 100 and 3 tabs the shares start at 0, 33 and 66, and tab 1 spans 35 to 64
        // after the inset.
        const float share[4] = {std::floor(float(i) * width / float(count)) + kInset, kInset,
                                std::floor(float(i + 1) * width / float(count)) - kInset, height - kInset};
        float now[4];
        mTabs[i]->GetArea(now);
        if (now[0] != share[0] || now[1] != share[1] || now[2] != share[2] || now[3] != share[3])
            mTabs[i]->SetArea(share);
        const uint32_t fill = !enabled(i) ? kDisabledFill : int32_t(i) == selected ? kSelectedFill : kEnabledFill;
        if (fill != mFills[i])
        {
            mTabs[i]->SetFillColor(fill);
            mFills[i] = fill;
        }
    }
}

void cPaletteTabStrip::Drop()
{
    // The strip's window made them its children (a view made by the swatch layer does not know
    // its parent).
    for (IUIWindow* tab : mTabs)
    {
        if (mpWindow)
            mpWindow->RemoveChild(tab);
        tab->Release();
    }
    mTabs.clear();
    mFills.clear();
}

bool cPaletteTabStrip::Listen(IUIWinProc* procedure, bool on)
{
    if (!mpWindow || on == mListening)
        return false;
    mListening = on;
    if (on)
        mpWindow->AddWindowProcedure(procedure);
    else
    {
        mpWindow->RemoveWindowProcedure(procedure);
        Drop();
    }
    return true;
}

int32_t cPaletteTabStrip::TabAt(float x, float y, int32_t count) const
{
    if (!mpWindow)
        return -1;
    float area[4];
    mpWindow->GetArea(area);
    const float width = area[2] - area[0];
    const float height = area[3] - area[1];
    if (count <= 0 || width <= 0.0f || x < 0.0f || y < 0.0f || x >= width || y >= height)
        return -1;
    const int32_t tab = int32_t(std::floor(x * float(count) / width));
    // Rounding in the float division could give count for an x just short of the right edge, so
    // the result is held to the last tab.
    return tab < count ? tab : count - 1;
}

int32_t cPaletteTabStrip::PressedTab(const sUIMessage& message, int32_t count) const
{
    if (!mListening || message.mType != kMouseDown || message.mButton != kLeftButton)
        return -1;
    return TabAt(message.mX, message.mY, count);
}
