#pragma once
// cMainWebView: the front end's one full-screen HTML page (friends list, store, profile,
// leaderboards, wiki, creature profile) over a cWebView: its place and size on the screen,
// shown or hidden, the page it loads, script run in it with or without a result, and the
// names its script may call, bound to one bridge. The web-view layer's page notification
// (kMsgWebViewLoadFinished) names the view it concerns, so IsPageOf tells this page's from
// the others'.
//
// Main thread only. Without a view (Create failed, or not called) every operation does nothing
// and answers false.

#include "web/webkit/WebView.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>

struct WebJSValueNode;
namespace Zo::Messaging {
class IMessageRC;
}

class cMainWebView final : public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kPageURL = "game:///UI/XHTML/Tarn/Setup/mainwebview.html";

    cMainWebView() = default;
    ~cMainWebView() override;
    cMainWebView(const cMainWebView&) = delete;
    cMainWebView& operator=(const cMainWebView&) = delete;

    // Makes and starts the view, hidden; false when the web engine could not make it.
    bool Create(int32_t width, int32_t height);
    void Destroy();

    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetSize(int32_t width, int32_t height);
    void SetVisible(bool visible);
    bool IsVisible() const { return mView && mView->IsVisible(); }
    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    int32_t GetWidth() const { return mView ? mView->Width() : 0; }
    int32_t GetHeight() const { return mView ? mView->Height() : 0; }

    bool Load(const char* url);
    // The address of the page loaded ("" before any).
    const std::string& GetURL() const;
    bool Run(const char* script);
    bool Run(const char* script, WebJSValueNode& result);
    bool Bind(const char* name, IWebJavaScriptCallback* bridge);
    bool Unbind(const char* name);

    // The address of the page shown: the latest navigation's (kMsgWebViewNavigate of this
    // view), else the one loaded. The page's own links move it, so this, not GetURL, is what
    // decides whether the page is trusted.
    std::string GetPageAddress() const;
    void SetPageAddress(const std::string& url) { mNavigated = url; }
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // Whether a page notification names this view.
    bool IsPageOf(Zo::Messaging::IMessageRC* notification) const;
    cWebView* GetView() const { return mView; }

private:
    cWebView* mView = nullptr;
    Zo::Messaging::MessageServer* mServer = nullptr;
    std::string mNavigated;
    int32_t mX = 0;
    int32_t mY = 0;
};
