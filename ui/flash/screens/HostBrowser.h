#pragma once
// cOVUIHostBrowser: the Community panel. A layout of the window layer that frames a web window
// named "Community" and carries a row of command buttons (party, hide, two game states, the
// animation viewer, the creature editor and the test page); the panel is its buttons' window
// procedure. The game UI manager makes one at front-end set-up, opens it under its parent
// window, shows and hides it on request and closes it at teardown.
//
// Main thread only. Counted: made with one reference.

#include "ui/windows/IUILayouts.h"

#include <cstdint>
#include <functional>
#include <string>

class cWebBrowserUI;
class cUIWebWindowFactory;
class IUIWindow;

// What the panel's buttons reach of the game.
class IHostBrowserActions
{
public:
    // The party manager leaves the party or cancels its request.
    virtual void LeaveParty() = 0;
    // The level select window opened, cancel allowed; onChosen gets the chosen level's asset.
    virtual bool OpenLevelSelect(std::function<void(uint32_t asset)> onChosen) = 0;
    // The online platform's request for the level (kind 6, no flags); true when it accepted.
    virtual bool RequestLevel(uint32_t asset) = 0;
    virtual void SetGameState(int32_t state) = 0;
    // The application's scripted state of the name activated (nothing when there is none).
    virtual void ActivateAppState(const char* name) = 0;
    // The creature editor with no creature.
    virtual void OpenEditor() = 0;
    virtual ~IHostBrowserActions() = default;
};

class cOVUIHostBrowser final : public IWindowProcedure
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cOVUIHostBrowser";
    static constexpr uint32_t kLayoutInstance = 0x88F2E922;
    static constexpr uint32_t kLayoutType = 0x0510A95B;
    static constexpr uint32_t kLayoutGroup = 0x40464100;
    static constexpr uint32_t kAttachId = 0x05B598FA;
    static constexpr uint32_t kButtonWindow = 0x07DF1121;
    // The buttons.
    static constexpr uint32_t kPartyButton = 0x07DF1143;
    static constexpr uint32_t kHideButton = 0x08F922B9;
    static constexpr uint32_t kStateFourButton = 0x07DF1144;
    static constexpr uint32_t kStateNineButton = 0x08843A60;
    static constexpr uint32_t kAnimViewerButton = 0x07DF1145;
    static constexpr uint32_t kEditorButton = 0x086D6CE6;
    static constexpr uint32_t kTestPageButton = 0x08AF6C08;
    // The App property that names the test page ("TestURL"), and the page shown without it.
    static constexpr uint32_t kTestURLProperty = 0x6E71ABD4;
    static constexpr uint32_t kDefaultTestPage = 0x08AF7C9C;
    static constexpr const char* kBrowserName = "Community";

    // layouts, factory and actions are borrowed (each may be null).
    cOVUIHostBrowser(IUILayouts* layouts, cUIWebWindowFactory* factory, IHostBrowserActions* actions);
    ~cOVUIHostBrowser();
    cOVUIHostBrowser(const cOVUIHostBrowser&) = delete;
    cOVUIHostBrowser& operator=(const cOVUIHostBrowser&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Closes first; then loads the layout (nothing more when it does not load), attaches it
    // hidden under the parent, takes the buttons and opens the "Community" web window inside
    // the parent, 100 narrower and 75 lower than the main window's area.
    void Open(IUIWindow* parent);
    // The web window closed and released; the layout unloaded and released.
    void Close();
    // The layout's visibility (nothing without a layout); the web page stays as it is.
    void Show();
    void Hide();
    bool IsOpen() const { return mLayout != nullptr; }
    bool IsShown() const { return mLayout && mShown; }

    // The buttons: party, hide, state 4, the animation viewer and the editor consume their
    // event; state 9 and the test page do not; other controls and classes give false.
    bool HandleWindowMessage(uint32_t message, uint32_t command) override;

    cWebBrowserUI* GetBrowser() const { return mBrowser; }
    IUILayout* GetLayout() const { return mLayout; }
    // The address the test page button opens.
    static std::string TestPageURL();

private:
    int32_t mRefCount = 1;
    IUILayouts* mLayouts;
    cUIWebWindowFactory* mFactory;
    IHostBrowserActions* mActions;
    IUILayout* mLayout = nullptr;
    cWebBrowserUI* mBrowser = nullptr;
    bool mShown = false;
};
