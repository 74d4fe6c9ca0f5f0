#pragma once
// cUIWebWindow: a window of the game UI whose content is a cWebView. It forwards the window's
// input to the view, updates the page every frame, loads pages ("data…" and "user…" paths as
// mapped files, anything else as a URL), answers the page's eighteen script functions and
// signs the page's requests in to the web service.
//
// Signing in: a navigation to a new address (or the same one after 30 s) over https to a
// registered web host (WebApiHost, WebPageHost) asks the online platform for a web
// authentication token and listens for kMsgWebAuthToken; the token's arrival reloads the page,
// and the next request of the view carries it as "X-Pellwin-Auth-Token", with the platform's
// session key as "X-Varda-Session-Key" when there is one. The token is used once and wiped.
// Addresses elsewhere ask for nothing and get neither header.
//
// Script functions answer only pages whose address is https on a registered web host or uses
// the web engine's resource scheme; other pages get undefined and nothing happens.
//
// Main thread only. Counted: created with one reference (the creator's).

#include "ui/windows/IUIWindow.h"
#include "web/IWebWindow.h"
#include "web/webkit/WebView.h"

#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <vector>

class cWebView;
namespace ZoWebKit {
struct WebJSValue;
}

inline constexpr uint32_t kUIWebWindowTypeId = 0x4EC1B8D8;
// The entry of the window's drawing object that shows the page.
inline constexpr uint32_t kWebWindowPageEntry = 0x5234B49;
// A navigation of the same address within this time asks for no new token.
inline constexpr int64_t kWebTokenRetryMilliseconds = 30000;

// The script names a window binds on its view, in binding order.
extern const char* const kWebWindowScriptNames[18];

class cUIWebWindow final : public IWebWindow,
                           public IUIWindow,
                           public Zo::Messaging::IHandler,
                           public IWebJavaScriptCallback
{
public:
    cUIWebWindow();
    ~cUIWebWindow() override;
    cUIWebWindow(const cUIWebWindow&) = delete;
    cUIWebWindow& operator=(const cUIWebWindow&) = delete;

    // Makes and starts the view, takes a UI material, binds the script names and registers
    // for the view's messages; false (with a trace line) when the view could not be made.
    bool InitWebWindow(const std::u16string& name, int32_t width, int32_t height, bool transparent);

    // Counting (every interface).
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // IWebWindow.
    void SetVisible(bool visible) override;
    void SetPosition(float left, float top) override;
    void Navigate(const char* address) override { LoadPage(address); }
    void Update() override { OnUpdate(); }
    void RemoveFromRoot() override;

    // IUIWindow (the window's own state).
    void GetArea(float area[4]) override;
    void SetArea(const float area[4]) override;
    void SetSize(float width, float height) override;
    void SetFlag(uint32_t flag, bool on) override;
    void SetCaption(const std::u16string& text) override { mCaption = text; }
    void SetMaterial(IUIMaterial* material) override;
    void SetEventOwner(IUIWindowEvents* owner) override { mEventOwner = owner; }
    bool AddChild(IUIWindow* child) override { return (void)child, false; }
    bool RemoveChild(IUIWindow* child) override { return (void)child, false; }
    void RequestRedraw() override { ++mRedrawRequests; }

    // The window's input; false without a view.
    bool OnKeyDown(uint32_t key, uint32_t modifiers);
    bool OnKeyUp(uint32_t key, uint32_t modifiers);
    bool OnChar(char16_t character);
    bool OnMouseDown(const WebViewMouseEvent& event);
    bool OnMouseUp(const WebViewMouseEvent& event);
    bool OnMouseMove(const WebViewMouseEvent& event);
    bool OnMouseWheel(const WebViewMouseEvent& event);
    // The page image into the view's texture, then a redraw request; false without a view.
    bool OnUpdate();
    // Draws the page: the drawing object's page entry takes the page texture in its slot 1 and
    // the page drawable is drawn into (0, 0, width, height) from (0, 0, 1, 1). False without a
    // page drawable (no view).
    bool OnDraw(IUIDrawContext& context);
    // The window's drawing object, given by the window layer that shows the window (or null).
    void SetDrawingObject(IUIDrawingObject* drawing) { mDrawingObject = drawing; }
    const sUIImageDrawable* GetPageDrawable() const { return mView ? &mPageDrawable : nullptr; }

    bool LoadPage(const char* pathOrUrl);
    bool ExecuteScript(const char* text);
    bool EvaluateScript(const char* text, ZoWebKit::WebJSValue& result);
    // The pending token (8-bit); the next request of the view carries it.
    void SetAuthToken(const char* token);
    // The view's address ("" without a view).
    const std::string& GetURL() const;
    cWebView* GetView() const { return mView; }

    // The view's messages and the token's arrival; the answer of each handling.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // True (and the address and the time kept) unless url is the address kept less than 30 s ago.
    bool ShouldRequestWebToken(const std::u16string& url);

    // A page's call of a bound script name.
    void Call(const std::string& name, const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result) override;

    // The address of the page shown, as its latest navigation gave it.
    void SetPageAddress(const std::u16string& url) { mNavigatedUrl = url; }

    // The window's parent (the content window or the root), for RemoveFromRoot.
    void SetParent(IUIWindow* parent) { mParent = parent; }
    const std::u16string& GetName() const { return mName; }
    const std::u16string& GetCaption() const { return mCaption; }
    bool IsShown() const { return mVisible; }
    bool IsTokenPending() const { return !mToken.empty(); }
    int32_t GetRedrawRequests() const { return mRedrawRequests; }
    IUIMaterial* GetMaterial() const { return mMaterial; }

private:
    bool OnNavigate(Zo::Messaging::IMessageRC* message);
    bool OnAuthToken(Zo::Messaging::IMessageRC* message);
    bool OnRequestHeaders(Zo::Messaging::IMessageRC* message);
    // The address of the page shown: the latest navigation's, else the view's.
    std::string PageAddress() const;
    void WipeToken();

    int32_t mRefCount = 1;
    cWebView* mView = nullptr;
    std::u16string mName;
    std::u16string mCaption;
    float mArea[4] = {};
    uint32_t mFlags = 0;
    bool mVisible = false;
    int32_t mRedrawRequests = 0;
    IUIMaterial* mMaterial = nullptr;
    IUIDrawingObject* mDrawingObject = nullptr;
    sUIImageDrawable mPageDrawable; // over the view's texture, the window's size
    IUIWindowEvents* mEventOwner = nullptr;
    IUIWindow* mParent = nullptr;
    Zo::Messaging::HandlerRegistration mRegistration;
    bool mTokenHandlerAdded = false;
    std::string mToken;
    std::u16string mLastUrl;
    int64_t mLastTime = 0;
    std::u16string mNavigatedUrl;
};
