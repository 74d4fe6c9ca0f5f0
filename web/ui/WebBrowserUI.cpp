/*
 * Builds a browser panel from a UI layout with a frame, a caption and a content window, and puts a
 * cUIWebWindow inside the content. Open and OpenSized both end in OpenLayout, which leaves the
 * panel hidden. Showing, navigating, hiding, closing and window events are handed to the game UI's
 * IWebBrowserScreens together with the panel itself. ReleaseWindows takes the windows and the
 * layout down again.
 */
#include "web/ui/WebBrowserUI.h"

#include "app/kernel/NeighbourServices.h"
#include "client/game/ClientNeighbours.h"
#include "ui/flash/IGameUI.h"
#include "ui/flash/IWebBrowserScreens.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindowManager.h"
#include "web/ui/UIWebWindow.h"
#include "web/ui/UIWebWindowFactory.h"

namespace {

// Looked up on each call and not kept, so without a game UI the calls that use it do nothing.
IWebBrowserScreens* Screens()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetWebBrowserScreens() : nullptr;
}

void MainWindowArea(float area[4])
{
    // Zeroed first, so that without a window manager the caller gets an empty area and not
    // uninitialised numbers.
    area[0] = area[1] = area[2] = area[3] = 0.0f;
    if (IUIWindowManager* windows = gClientNeighbours.mUIWindows)
        windows->GetMainWindowArea(area);
}

} // namespace

cWebBrowserUI::cWebBrowserUI() = default;

cWebBrowserUI::~cWebBrowserUI() { ReleaseWindows(); }

int32_t cWebBrowserUI::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

bool cWebBrowserUI::Open(cUIWebWindowFactory* factory, IUIWindow* parent, const char* url, const char16_t* caption,
                         const char* name, int32_t value, uint32_t layoutInstance)
{
    // The address is only stored here; opening loads no page. A null name leaves the earlier mName
    // in place.
    mURL = url ? url : "";
    mValue = value;
    if (name)
        mName = name;
    return OpenLayout(factory, parent, caption, layoutInstance, Placement::kMainArea, 0.0f, 0.0f);
}

bool cWebBrowserUI::OpenSized(cUIWebWindowFactory* factory, IUIWindow* parent, const char16_t* caption, float width,
                              float height, uint32_t layoutInstance)
{
    return OpenLayout(factory, parent, caption, layoutInstance, Placement::kCentred, width, height);
}

bool cWebBrowserUI::OpenSized(IUIWindow* parent, const char16_t* caption, float width, float height,
                              uint32_t layoutInstance)
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return OpenSized(ui ? ui->GetWebWindowFactory() : nullptr, parent, caption, width, height, layoutInstance);
}

// Refuses to run while a layout is held. A failure after the layout has loaded leaves mLayout set,
// so another open is refused until ReleaseWindows has run.
bool cWebBrowserUI::OpenLayout(cUIWebWindowFactory* factory, IUIWindow* parent, const char16_t* caption,
                               uint32_t layoutInstance, Placement placement, float width, float height)
{
    IUILayouts* layouts = gNeighbourServices.mUILayouts;
    if (!layouts || mLayout)
        return false;
    mLayoutInstance = layoutInstance ? layoutInstance : kWebWindowLayoutInstance;
    mLayout = layouts->CreateLayout("OV_UI");
    if (!mLayout)
        return false;
    if (!mLayout->Load(mLayoutInstance, kWebWindowLayoutType, kWebWindowLayoutGroup, false, kWebWindowLayoutParent))
    {
        // Clearing mLayout here lets a later open try again.
        mLayout->Unload();
        mLayout->Release();
        mLayout = nullptr;
        return false;
    }
    mLayout->AttachToParent(parent, true, kWebWindowLayoutParent);
    SetShown(false);

    mFrame = mLayout->FindWindowByID(kWebBrowserFrameId, true);
    if (!mFrame)
        return false;
    // The panel holds its own reference to the frame, which ReleaseWindows gives back.
    mFrame->AddRef();
    mFrame->SetEventOwner(this);
    mFrame->SetFlag(kWebBrowserFrameFlag, true);
    float area[4];
    MainWindowArea(area);
    if (placement == Placement::kMainArea)
        mFrame->SetArea(area);
    else
    {
        // In a main area of (0, 0, 1920, 1080), a panel of 800 by 600 gets left 560 and top 240,
        // so (560, 240, 1360, 840). A panel larger than the area starts at a smaller left or top
        // than the area does.
        const float left = area[0] + ((area[2] - area[0]) - width) / 2.0f;
        const float top = area[1] + ((area[3] - area[1]) - height) / 2.0f;
        const float centred[4] = {left, top, left + width, top + height};
        mFrame->SetArea(centred);
    }

    mCaption = mLayout->FindWindowByID(kWebBrowserCaptionId, true);
    if (!mCaption)
        return false;
    mCaption->AddRef();
    if (caption)
        mCaption->SetCaption(caption);

    mContent = mLayout->FindWindowByID(kWebBrowserContentId, true);
    if (!mContent || !factory)
        return false;
    mContent->AddRef();
    float content[4];
    mContent->GetArea(content);
    // The right and bottom edges count as part of the area, hence the + 1: (10, 20, 809, 619)
    // gives 800 by 600.
    const auto contentWidth = int32_t(content[2] - content[0] + 1.0f);
    const auto contentHeight = int32_t(content[3] - content[1] + 1.0f);
    if (!factory->CreateWebWindow(mWebWindow, u"WebWindow", contentWidth, contentHeight, false))
        return false;
    // The web window needs its parent for RemoveFromRoot, which detaches it through that pointer.
    mWebWindow->SetParent(mContent);
    return mContent->AddChild(mWebWindow);
}

void cWebBrowserUI::ShowAndNavigate(const char* url, const char16_t* caption)
{
    if (IWebBrowserScreens* screens = Screens())
        screens->ShowAndNavigate(*this, url, caption);
}

void cWebBrowserUI::Hide()
{
    if (IWebBrowserScreens* screens = Screens())
        screens->Hide(*this);
}

void cWebBrowserUI::Close()
{
    if (IWebBrowserScreens* screens = Screens())
        screens->Close(*this);
}

bool cWebBrowserUI::HandleWindowEvent(uint32_t event, uint32_t control)
{
    IWebBrowserScreens* screens = Screens();
    return screens && screens->HandleEvent(*this, event, control);
}

void cWebBrowserUI::SetShown(bool shown)
{
    // Without a layout mShown is left alone, so it does not claim a panel that cannot be seen.
    if (!mLayout)
        return;
    mShown = shown;
    mLayout->SetVisible(shown);
}

// The web window goes first, while mContent, the parent it detaches from, is still held. The
// frame's event owner is cleared before its reference is dropped, so a frame that lives on
// elsewhere no longer points at this panel. Pointers are set to null as they are released, so a
// second call finds nothing to release.
void cWebBrowserUI::ReleaseWindows()
{
    if (mWebWindow)
    {
        mWebWindow->RemoveFromRoot();
        mWebWindow->Release();
        mWebWindow = nullptr;
    }
    if (mFrame)
        mFrame->SetEventOwner(nullptr);
    for (IUIWindow** window : {&mFrame, &mCaption, &mContent})
        if (*window)
        {
            (*window)->Release();
            *window = nullptr;
        }
    if (mLayout)
    {
        mLayout->Unload();
        mLayout->Release();
        mLayout = nullptr;
    }
    mShown = false;
}
