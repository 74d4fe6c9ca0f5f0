/*
 * Routes engine callbacks to the cWebView registered for the engine view. Image updates and script
 * calls go straight to the view, while the others become messages sent synchronously through the
 * message server. Where the engine expects an answer, it is read from the message once the send
 * returns.
 */
#include "web/webkit/WebKitViewNotification.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "web/webkit/WebView.h"

using namespace ZoWebKit;

namespace {

void SendNow(uint32_t id, Zo::Messaging::MessageRC* message)
{
    // The sender holds its own reference across the send, so the message outlives its handlers and
    // goes with the last release.
    message->AddRef();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->Send(id, message);
    message->Release();
}

// Sends the message at once and gives back the result its handlers left in it.
template <typename Message> bool SendForAnswer(uint32_t id, Message* message)
{
    message->AddRef();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->Send(id, message);
    // The result is read before the release, which may free the message. Without a server it is
    // still the preset value.
    const bool result = message->mResult;
    message->Release();
    return result;
}

} // namespace

void cWebKitViewNotification::ImageUpdated(IWebEngineView& view, int32_t x, int32_t y, int32_t width, int32_t height,
                                           int32_t kind)
{
    if (cWebView* web = cWebView::FromEngineView(&view))
        web->ImageUpdated(x, y, width, height, kind);
}

void cWebKitViewNotification::LoadState(IWebEngineView& view, int32_t state)
{
    cWebView* web = cWebView::FromEngineView(&view);
    // Load states other than 5 are dropped here and send nothing.
    if (web == nullptr || state != 5)
        return;
    SendNow(kMsgWebViewLoadFinished, new cWebViewLoadedMessage(web));
}

bool cWebKitViewNotification::FirstNotification(IWebEngineView& view)
{
    cWebView* web = cWebView::FromEngineView(&view);
    // Here an unknown view answers true, so the load goes on; the two request notifications below
    // answer false instead.
    if (web == nullptr)
        return true;
    return SendForAnswer(kMsgWebViewNotification1, new cWebViewNotifyMessage(web));
}

bool cWebKitViewNotification::Navigation(IWebEngineView& view, WebTransportJob& job)
{
    cWebView* web = cWebView::FromEngineView(&view);
    if (web == nullptr)
        return false;
    return SendForAnswer(kMsgWebViewNavigate, new cWebViewNavigateMessage(web, &job));
}

bool cWebKitViewNotification::RequestHeaders(IWebEngineView& view, WebTransportJob& job)
{
    cWebView* web = cWebView::FromEngineView(&view);
    if (web == nullptr)
        return false;
    return SendForAnswer(kMsgWebViewRequestHeaders, new cWebViewNavigateMessage(web, &job));
}

void cWebKitViewNotification::ScriptCall(IWebEngineView& view, const std::string& name,
                                         const std::vector<WebJSValue>& arguments, WebJSValue& result)
{
    if (cWebView* web = cWebView::FromEngineView(&view))
        web->ScriptCall(name, arguments, result);
}

cWebKitViewNotification& GetWebKitViewNotification()
{
    static cWebKitViewNotification notification;
    return notification;
}
