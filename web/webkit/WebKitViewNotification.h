#pragma once
// cWebKitViewNotification: the engine's notifications, republished for the program. Each
// finds its cWebView through the engine view (nothing for an unknown view):
// - image updates grow and clip the view's changed rectangle;
// - the first notification (a page about to load) sends kMsgWebViewNotification1 at once with a
//   cWebViewNotifyMessage whose result starts true; the handlers' answer goes back (true for an
//   unknown view), false keeping the page from loading;
// - load state 5 sends kMsgWebViewLoadFinished at once, the view as message object;
// - a navigation sends kMsgWebViewNavigate at once with a cWebViewNavigateMessage, whose
//   handlers may change the request headers before the fetch; its result (false unless a
//   handler sets it) goes back to the engine;
// - the request's headers, just before they go, send kMsgWebViewRequestHeaders the same way;
// - a page call of a bound name goes to the view's callback.

#include "compat/webengine/WebEngine.h"
#include "Core/AxlKernel/messaging/MessageRC.h"

class cWebView;

inline constexpr uint32_t kMsgWebViewNotification1 = 0xB039125u;
inline constexpr uint32_t kMsgWebViewNavigate = 0x9EFFA92u;
// The request headers of a view's request, still open (sent after kMsgWebViewNavigate, before
// the transport writes them); its message object is a cWebViewNavigateMessage of the job.
inline constexpr uint32_t kMsgWebViewRequestHeaders = 0x9F15A31u;

class cWebViewNavigateMessage : public Zo::Messaging::MessageRC
{
public:
    cWebViewNavigateMessage(cWebView* view, ZoWebKit::WebTransportJob* job) : mView(view), mJob(job) {}
    cWebView* mView;
    ZoWebKit::WebTransportJob* mJob; // valid while the message is delivered
    bool mResult = false;
};

// The message object of kMsgWebViewNotification1.
class cWebViewNotifyMessage : public Zo::Messaging::MessageRC
{
public:
    explicit cWebViewNotifyMessage(cWebView* view) : mView(view) {}
    cWebView* mView;
    bool mResult = true;
};

// The message object of kMsgWebViewLoadFinished.
class cWebViewLoadedMessage : public Zo::Messaging::MessageRC
{
public:
    explicit cWebViewLoadedMessage(cWebView* view) : mView(view) {}
    cWebView* mView;
};

class cWebKitViewNotification final : public ZoWebKit::IWebViewNotification
{
public:
    void ImageUpdated(ZoWebKit::IWebEngineView& view, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t kind) override;
    void LoadState(ZoWebKit::IWebEngineView& view, int32_t state) override;
    // kMsgWebViewNotification1 at once, its result preset to true; the handlers' answer.
    bool FirstNotification(ZoWebKit::IWebEngineView& view) override;
    // kMsgWebViewNavigate at once, its result preset to false; the handlers' answer.
    bool Navigation(ZoWebKit::IWebEngineView& view, ZoWebKit::WebTransportJob& job) override;
    // kMsgWebViewRequestHeaders at once, its result preset to false; the handlers' answer.
    bool RequestHeaders(ZoWebKit::IWebEngineView& view, ZoWebKit::WebTransportJob& job) override;
    void ScriptCall(ZoWebKit::IWebEngineView& view, const std::string& name,
                    const std::vector<ZoWebKit::WebJSValue>& arguments, ZoWebKit::WebJSValue& result) override;
};

// The one notification object the host hands the engine.
cWebKitViewNotification& GetWebKitViewNotification();
