/*
 * Switches a palette panel between its own page and one nested panel per sub-palette. The
 * constructor builds the nested panels in sub-palette order, tab presses reach Choose through
 * HandleUIMessage, and Update syncs the tabs and advances just the chosen panel. The methods share
 * mCurrent: 0 means the own page, n means mPanels[n - 1].
 */
#include "editor/ui/SubPaletteSelector.h"

#include "app/kernel/AppLog.h"
#include "editor/ui/Palette.h"
#include "editor/ui/PalettePanel.h"

cSubPaletteSelector::cSubPaletteSelector(IUIWindow* window, cPalette* palette, cPalettePanelContext* context,
                                         cPalettePanel* owner)
    : mStrip(window), mpPalette(palette), mpOwner(owner)
{
    if (mpPalette)
        mpPalette->AddRef();
    IUIWindow* parent = owner ? owner->GetWindow(cPalettePanel::kRoot) : nullptr;
    if (!parent)
        parent = window;
    for (int32_t i = 0; mpPalette && parent && i < mpPalette->GetSubPaletteCount(); ++i)
    {
        auto* panel = new cPalettePanel;
        panel->AddRef();
        panel->Init(mpPalette->GetSubPalette(i), parent, context);
        mPanels.push_back(panel);
    }
}

void cSubPaletteSelector::SetEnabled(bool enabled)
{
    if (mStrip.Listen(this, enabled) && enabled)
        SyncTabs();
}

void cSubPaletteSelector::SyncTabs()
{
    mStrip.Sync(mPanels.size() + 1, mCurrent, [](size_t) { return true; });
}

void cSubPaletteSelector::Update(float elapsed)
{
    if (mStrip.IsListening())
        SyncTabs();
    if (cPalettePanel* panel = GetCurrentPanel())
        panel->Update(elapsed);
}

cPalettePanel* cSubPaletteSelector::GetPanel(int32_t index) const
{
    return index >= 0 && size_t(index) < mPanels.size() ? mPanels[size_t(index)] : nullptr;
}

bool cSubPaletteSelector::Choose(int32_t index)
{
    // The upper bound is inclusive because tab 0 comes before the panels: with three sub-palettes,
    // 0 to 3 are valid.
    if (index < 0 || index > int32_t(mPanels.size()) || index == mCurrent)
        return false;
    // Hidden before mCurrent changes, since GetCurrentPanel reads mCurrent.
    if (cPalettePanel* shown = GetCurrentPanel())
        shown->SetVisible(false);
    mCurrent = index;
    if (mpOwner)
        mpOwner->SetPageShown(mpOwner->GetSelectedIndex(), index == 0);
    if (cPalettePanel* chosen = GetCurrentPanel())
        chosen->SetVisible(true);
    // An index above 0 implies a palette, because panels are only made from one.
    const cPalette* sub = index > 0 ? mpPalette->GetSubPalette(index - 1) : nullptr;
    if (sub)
        AppLog("editor: palette %08x: sub-palette %08x shown by its tab", mpPalette->mKey.mInstance,
               sub->mKey.mInstance);
    else if (mpPalette)
        AppLog("editor: palette %08x: its own pages shown by their tab", mpPalette->mKey.mInstance);
    if (mStrip.IsListening())
        SyncTabs();
    return true;
}

bool cSubPaletteSelector::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    const int32_t tab = mStrip.PressedTab(message, int32_t(mPanels.size()) + 1);
    if (tab < 0)
        return false;
    Choose(tab);
    return true;
}

void cSubPaletteSelector::Shutdown()
{
    // Release runs this again after an explicit Shutdown; the emptied list and null pointers leave
    // that second pass nothing to free. mCurrent must return to 0 with the list, or
    // GetCurrentPanel would index an empty vector.
    SetEnabled(false);
    for (cPalettePanel* panel : mPanels)
    {
        panel->Shutdown();
        panel->Release();
    }
    mPanels.clear();
    mCurrent = 0;
    if (mpPalette)
        mpPalette->Release();
    mpPalette = nullptr;
    mpOwner = nullptr;
}

void cSubPaletteSelector::Release()
{
    if (--mRefCount == 0)
    {
        Shutdown();
        delete this;
    }
}
