/*
 * Passes state both ways between the panel and its tab strip: SyncTabs copies the page count,
 * selection and enabled flags into the strip, and a press goes back through SelectPage. The panel
 * is held without a reference, so Shutdown clears the pointer.
 */
#include "editor/ui/PalettePageTabs.h"

#include "app/kernel/AppLog.h"
#include "editor/ui/PalettePanel.h"

cPalettePageTabs::cPalettePageTabs(IUIWindow* window, cPalettePanel* panel) : mStrip(window), mpPanel(panel) {}

void cPalettePageTabs::SetEnabled(bool enabled)
{
    if (mStrip.Listen(this, enabled) && enabled)
        SyncTabs();
}

void cPalettePageTabs::Update(float elapsed)
{
    (void)elapsed;
    if (mStrip.IsListening())
        SyncTabs();
}

void cPalettePageTabs::SyncTabs()
{
    if (!mpPanel)
        return;
    const std::vector<cPalettePanel::sPageEntry>& pages = mpPanel->GetPageEntries();
    mStrip.Sync(pages.size(), mpPanel->GetSelectedIndex(), [&pages](size_t i) { return pages[i].mEnabled; });
}

void cPalettePageTabs::Shutdown()
{
    SetEnabled(false); // drops the tabs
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

bool cPalettePageTabs::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    // With the panel gone the index is -1, so the next test ends before it reads the null pointer.
    const int32_t tab = mpPanel ? mStrip.PressedTab(message, mpPanel->GetPageViewCount()) : -1;
    if (tab < 0 || !mpPanel->GetPageEntries()[size_t(tab)].mEnabled)
        return false;
    const int32_t old = mpPanel->GetSelectedIndex();
    if (mpPanel->SelectPage(tab))
    {
        AppLog("editor: palette page %d shown by its tab (was page %d)", tab, old);
        SyncTabs();
    }
    // A press on the already selected tab is taken too; just the sync is skipped.
    return true;
}
