/*
 * Fills, stacks and shows the verb icon popup, with a view object that forwards to a rollover it
 * holds. Callers write the texts and choose the rows, then have the rows laid out, and show the
 * popup last, since the loading check made by the earlier steps hides the window each time.
 * Loading moves the window to the tooltip layer, and unloading takes it off again before the
 * layout goes.
 */
#include "ui/windows/widgets/VerbIconRollover.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/widgets/Tooltips.h"

#include <algorithm>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

// Looks at the window's own flag only, not at its parents; a missing window counts as hidden and
// so takes no room.
bool Shown(IWindow* window)
{
    return window && (window->GetFlags() & kWinVisible);
}

// Moves the window's top to y, keeping its left edge, width and height.
void MoveTopTo(IWindow* window, float y)
{
    const WinRect area = window->GetRealArea();
    window->SetLayoutArea({area.mLeft, y, area.mRight, y + area.Height()});
}

} // namespace

cVerbIconRollover::cVerbIconRollover()
{
    SetLayout(u"RolloverVerbIcon", Zo::AxlWin::kLayoutGroup);
    SetWindowID(kRolloverWindow);
    // Items are refreshed about ten times a second here, against once a second by default.
    SetRefreshInterval(0.1f);
}

// The base returns early once loaded, but the code after it runs on every call, so a popup on
// screen is hidden again by each one.
bool cVerbIconRollover::EnsureLoaded()
{
    if (!UIRollover::EnsureLoaded())
        return false;
    if (IWindow* window = GetWindow()) {
        SetShown(false);
        UILayoutManager* layouts = GetLayoutManager();
        IWindow* layer = layouts ? layouts->GetLayerWindow(kLayerTooltips) : nullptr;
        if (layer && window->GetParent() != layer) {
            // Leaving the old parent may drop the last reference, so one is held until the new
            // layer has the window.
            window->AddRef();
            if (IWindow* parent = window->GetParent())
                parent->RemoveChild(window);
            layer->AddChild(window);
            window->Release();
        }
    }
    return true;
}

bool cVerbIconRollover::Unload()
{
    if (IWindow* window = GetWindow()) {
        if (IWindow* parent = window->GetParent()) {
            window->AddRef();
            parent->RemoveChild(window);
            window->Release();
        }
    }
    return UIRollover::Unload();
}

void cVerbIconRollover::SetRowShown(uint32_t controlId, bool shown)
{
    if (IWindow* row = mLayout.FindWindowByID(controlId, true))
        row->SetFlags(kWinVisible, shown);
}

// Works down the window with y as the next free top. With header texts ending at 20 and the header
// at top 0, the header runs to 25 and y becomes 30; a body 40 high then fills 30 to 70 and y
// becomes 75. The window's height is the final y, so it includes the gap after the last row and is
// 0 when no row is shown.
void cVerbIconRollover::LayoutRows()
{
    IWindow* window = GetWindow();
    if (!window)
        return;
    float y = 0.0f;
    IWindow* header = window->FindChildByControlID(kHeaderRow, true);
    if (Shown(header)) {
        IWindow* title = header->FindChildByControlID(kHeaderTitle, true);
        IWindow* value = header->FindChildByControlID(kHeaderValue, true);
        // Growth adds up both texts' changes in width: a title going from 100 to 130 and a value
        // from 40 to 50 widen the popup by 40. Bottom keeps the lower of the two edges.
        float growth = 0.0f, bottom = 0.0f;
        if (title) {
            const float before = title->GetRealArea().Width();
            FitTextWindow(title, false, 0);
            growth += title->GetRealArea().Width() - before;
            bottom = std::max(bottom, title->GetRealArea().mBottom);
        }
        if (value) {
            const float before = value->GetRealArea().Width();
            FitTextWindow(value, true, 0);
            growth += value->GetRealArea().Width() - before;
            bottom = std::max(bottom, value->GetRealArea().mBottom);
        }
        const WinRect area = header->GetRealArea();
        header->SetLayoutArea({area.mLeft, area.mTop, area.mRight, area.mTop + bottom + kRowGap});
        // Texts that shrink leave the width alone, so the popup gets wider here but not narrower.
        if (growth > 0.0f) {
            const WinRect outer = window->GetRealArea();
            window->SetLayoutArea({outer.mLeft, outer.mTop, outer.mRight + growth, outer.mBottom});
        }
        y = header->GetRealArea().mBottom + kRowGap;
    }
    IWindow* body = window->FindChildByControlID(kBodyRow, true);
    if (Shown(body)) {
        MoveTopTo(body, y);
        y = body->GetRealArea().mBottom + kRowGap;
    }
    IWindow* description = window->FindChildByControlID(kDescription, true);
    if (Shown(description)) {
        // Fitted before the move, because the move keeps whatever height the window has by then.
        FitTextWindow(description, false, 1);
        MoveTopTo(description, y);
        y = description->GetRealArea().mBottom + kRowGap;
    }
    // Read again so that the width added for the header is kept.
    const WinRect outer = window->GetRealArea();
    window->SetLayoutArea({outer.mLeft, outer.mTop, outer.mRight, outer.mTop + y});
    SetWindowLayer(window, 1, true);
}

// The allocation may fail, so the methods that use the rollover test the pointer first.
cVerbIconRolloverView::cVerbIconRolloverView()
    : mpRollover(NewAllocated<cVerbIconRollover>("OV_UI/cVerbIconRollover", nullptr))
{
    if (mpRollover)
        mpRollover->AddRef();
}

cVerbIconRolloverView::~cVerbIconRolloverView()
{
    if (mpRollover) {
        // Needed before the release: the base destructor unloads the layout but does not take the
        // window off the tooltip layer.
        mpRollover->Unload();
        mpRollover->Release();
    }
}

void cVerbIconRolloverView::SetFieldText(uint32_t field, const char16_t* text)
{
    if (!mpRollover || !mpRollover->EnsureLoaded())
        return;
    // A null text clears the field; an unknown id is ignored.
    if (IWindow* window = mpRollover->GetLayout().FindWindowByID(field, true))
        window->SetCaption(text ? std::u16string_view(text) : std::u16string_view());
}

// Rows shown for an earlier mode are not hidden here.
void cVerbIconRolloverView::SelectMode(uint32_t mode)
{
    if (mpRollover && mpRollover->EnsureLoaded())
        mpRollover->SetRowShown(mode, true);
}

bool cVerbIconRolloverView::LoadAndLayout()
{
    if (!mpRollover || !mpRollover->EnsureLoaded())
        return false;
    mpRollover->LayoutRows();
    return true;
}

// Does not load anything, so the layout must be in place already. The popup is made visible and
// then positioned, flipping about the given centre if it would run over the right or bottom edge.
void cVerbIconRolloverView::ShowAt(float centreX, float centreY, float offsetX, float offsetY)
{
    if (!mpRollover)
        return;
    mpRollover->Show();
    mpRollover->UIRollover::ShowAt(centreX, centreY, offsetX, offsetY);
}

void cVerbIconRolloverView::Hide()
{
    if (mpRollover)
        mpRollover->Hide();
}

// Leaves the width untouched when there is no window, and does not load one to measure it.
bool cVerbIconRolloverView::GetWindowWidth(float& width)
{
    IWindow* window = mpRollover ? mpRollover->GetWindow() : nullptr;
    if (!window)
        return false;
    width = window->GetRealArea().Width();
    return true;
}

// The view stays usable: the next text, mode or layout call loads the popup again, and its texts
// must then be written anew.
void cVerbIconRolloverView::Unload()
{
    if (mpRollover)
        mpRollover->Unload();
}

} // namespace OV::UI
