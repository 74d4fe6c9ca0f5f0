/*
 * Puts a panel of command buttons and a web browser panel under a parent window and turns button
 * commands into calls on the host's actions. Open builds both parts with the layout hidden, Show
 * and Hide switch only the layout, and Close takes both down. The object registers itself as the
 * layout's window procedure, which is how commands reach HandleWindowMessage. The layouts and
 * actions may be null; the steps that need them are then skipped.
 */
#include "ui/flash/screens/HostBrowser.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "client/game/ClientNeighbours.h"
#include "ui/windows/IUIWindowManager.h"
#include "web/ui/WebBrowserUI.h"

#include <new>

cOVUIHostBrowser::cOVUIHostBrowser(IUILayouts* layouts, cUIWebWindowFactory* factory, IHostBrowserActions* actions)
    : mLayouts(layouts), mFactory(factory), mActions(actions)
{
}

cOVUIHostBrowser::~cOVUIHostBrowser() { Close(); }

int32_t cOVUIHostBrowser::Release()
{
    // The count is kept in a local because the object may be gone by the time it is returned.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

void cOVUIHostBrowser::Open(IUIWindow* parent)
{
    // Opening again replaces what was open, so no earlier layout or browser is left behind.
    Close();
    IUILayout* layout = mLayouts ? mLayouts->CreateLayout("OV_UI") : nullptr;
    if (!layout)
        return;
    if (!layout->Load(kLayoutInstance, kLayoutType, kLayoutGroup, false, kAttachId))
    {
        // mLayout is still null here, so after a failed load Show and Hide do nothing and Close
        // has no layout to release.
        layout->Unload();
        layout->Release();
        return;
    }
    layout->AttachToParent(parent, true, kAttachId);
    layout->SetVisible(false);
    layout->AddWindowProcedure(this);
    mLayout = layout;
    mShown = false;

    float area[4] = {};
    if (IUIWindowManager* windows = gClientNeighbours.mUIWindows)
        windows->GetMainWindowArea(area);
    mBrowser = new (std::nothrow) cWebBrowserUI();
    // Without a browser the layout stays usable; the test page command checks for null.
    if (!mBrowser)
        return;
    mBrowser->SetName(kBrowserName);
    // The size is the main window's less a margin: an area from (0, 0) to (1280, 720) gives 1180
    // by 645.
    mBrowser->OpenSized(mFactory, parent, nullptr, (area[2] - area[0]) - 100.0f, (area[3] - area[1]) - 75.0f, 0);
}

void cOVUIHostBrowser::Close()
{
    if (mBrowser)
    {
        mBrowser->Close();
        // Without the game UI's screens the panel's windows still go.
        mBrowser->ReleaseWindows();
        mBrowser->Release();
        mBrowser = nullptr;
    }
    if (mLayout)
    {
        // Removed before the unload, so the layout no longer refers to this object when it goes.
        mLayout->RemoveWindowProcedure(this);
        mLayout->Unload();
        mLayout->Release();
        mLayout = nullptr;
    }
    mShown = false;
}

void cOVUIHostBrowser::Show()
{
    if (!mLayout)
        return;
    mShown = true;
    mLayout->SetVisible(true);
}

void cOVUIHostBrowser::Hide()
{
    if (!mLayout)
        return;
    mShown = false;
    mLayout->SetVisible(false);
}

std::string cOVUIHostBrowser::TestPageURL()
{
    std::string url;
    // A configured address wins; a missing or empty one falls back to the registered default page.
    if (!cPropertyList::GetString8(&AppPropertyList(), kTestURLProperty, url) || url.empty())
        GetWebURL(kDefaultTestPage, url);
    return url;
}

// The result does not tell whether something was done: two of the commands act and still return
// false, as an unknown command does.
bool cOVUIHostBrowser::HandleWindowMessage(uint32_t message, uint32_t command)
{
    if (message != kWindowMessageCommand)
        return false;
    switch (command)
    {
    case kPartyButton:
        if (mActions)
        {
            mActions->LeaveParty();
            // The callback captures this pointer and not the browser, so it still works if the
            // browser is gone when a level is picked. The actions object has to live until then.
            IHostBrowserActions* actions = mActions;
            actions->OpenLevelSelect([actions](uint32_t asset) {
                // The game state changes only when the level request is accepted.
                if (actions->RequestLevel(asset))
                    actions->SetGameState(5);
            });
        }
        Hide();
        return true;
    case kHideButton:
        Hide();
        return true;
    case kStateFourButton:
        if (mActions)
            mActions->SetGameState(4);
        return true;
    case kStateNineButton:
        if (mActions)
            mActions->SetGameState(9);
        return false;
    case kAnimViewerButton:
        if (mActions)
            mActions->ActivateAppState("AnimViewer");
        return true;
    case kEditorButton:
        if (mActions)
            mActions->OpenEditor();
        return true;
    case kTestPageButton:
        if (mBrowser)
        {
            // Held in a local so that the characters stay valid during the call.
            const std::string url = TestPageURL();
            mBrowser->ShowAndNavigate(url.c_str(), nullptr);
        }
        return false;
    default:
        return false;
    }
}
