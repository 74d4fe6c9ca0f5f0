#pragma once
// cWebBrowserUI: the panel of the community, bug and survey pages. Open loads the "WebWindow"
// layout (or the one given) under a parent window, hidden, finds its frame, caption and
// content windows and puts a web window into the content area; OpenSized gives the frame a
// size, centred in the main window's area. Showing, hiding and closing belong to the game UI
// (IWebBrowserScreens); without one they do nothing. A panel hides the game scene while it is
// shown unless it is told to keep it.
//
// Main thread only. Counted: created with one reference.

#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <string>

class IUILayout;
class cUIWebWindow;
class cUIWebWindowFactory;

// The panel layout and its windows.
inline constexpr uint32_t kWebWindowLayoutInstance = 0x0E2C8425; // "WebWindow"
inline constexpr uint32_t kWebWindowLayoutGroup = 0x0510A95B;
inline constexpr uint32_t kWebWindowLayoutType = 0x40464100;
inline constexpr uint32_t kWebWindowLayoutParent = 0x05B598FA;
inline constexpr uint32_t kWebBrowserFrameId = 0x08AFA35C;
inline constexpr uint32_t kWebBrowserCaptionId = 0x08AFA332;
inline constexpr uint32_t kWebBrowserContentId = 0x08AFA3B6;
inline constexpr uint32_t kWebBrowserCloseButtonId = 0x08AFA345;
inline constexpr uint32_t kWebBrowserFrameFlag = 64;

class cWebBrowserUI final : public IUIWindowEvents
{
public:
    cWebBrowserUI();
    ~cWebBrowserUI();
    cWebBrowserUI(const cWebBrowserUI&) = delete;
    cWebBrowserUI& operator=(const cWebBrowserUI&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // False when the layout does not load (it is unloaded again), when one of its three windows
    // is missing (the layout stays loaded, hidden), without a factory or when the web window
    // could not be made. layoutInstance 0: the "WebWindow" layout.
    bool Open(cUIWebWindowFactory* factory, IUIWindow* parent, const char* url, const char16_t* caption,
              const char* name, int32_t value, uint32_t layoutInstance);
    bool OpenSized(cUIWebWindowFactory* factory, IUIWindow* parent, const char16_t* caption, float width,
                   float height, uint32_t layoutInstance);
    // OpenSized with the game UI's factory.
    bool OpenSized(IUIWindow* parent, const char16_t* caption, float width, float height, uint32_t layoutInstance);

    // Through the game UI's screens.
    void ShowAndNavigate(const char* url, const char16_t* caption);
    void Hide();
    void Close();

    // Releases the panel's windows and unloads its layout (what closing does).
    void ReleaseWindows();

    // The panel's window events go to the game UI's screens (false without them).
    bool HandleWindowEvent(uint32_t event, uint32_t control) override;

    // Whether the layout is shown; SetShown shows or hides it (nothing without a layout).
    bool IsShown() const { return mLayout && mShown; }
    void SetShown(bool shown);
    // The game scene stays drawn while the panel is shown (false at creation).
    bool GetKeepScene() const { return mKeepScene; }
    void SetKeepScene(bool keep) { mKeepScene = keep; }

    cUIWebWindow* GetWebWindow() const { return mWebWindow; }
    IUILayout* GetLayout() const { return mLayout; }
    IUIWindow* GetFrame() const { return mFrame; }
    IUIWindow* GetCaption() const { return mCaption; }
    IUIWindow* GetContent() const { return mContent; }
    const std::string& GetURL() const { return mURL; }
    const std::string& GetName() const { return mName; }
    void SetName(const char* name) { mName = name ? name : ""; }
    int32_t GetValue() const { return mValue; }
    uint32_t GetLayoutInstance() const { return mLayoutInstance; }

private:
    enum class Placement
    {
        kMainArea,
        kCentred,
    };
    bool OpenLayout(cUIWebWindowFactory* factory, IUIWindow* parent, const char16_t* caption, uint32_t layoutInstance,
                    Placement placement, float width, float height);

    int32_t mRefCount = 1;
    cUIWebWindow* mWebWindow = nullptr;
    IUILayout* mLayout = nullptr;
    IUIWindow* mFrame = nullptr;
    IUIWindow* mCaption = nullptr;
    IUIWindow* mContent = nullptr;
    std::string mURL;
    int32_t mValue = 0;
    std::string mName;
    uint32_t mLayoutInstance = 0;
    bool mShown = false;
    bool mKeepScene = false;
};
