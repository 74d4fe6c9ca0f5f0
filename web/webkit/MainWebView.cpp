/*
 * Forwards page operations to one reference-counted web view and records where that view
 * navigates. Create makes the view and subscribes to navigation messages; HandleMessage stores the
 * address from those that name this view in mNavigated, which GetPageAddress prefers to the loaded
 * URL. Destroy undoes both, and Create runs it first, so a repeated Create replaces the view.
 */
#include "web/webkit/MainWebView.h"

#include "web/webkit/WebJSValueNode.h"
#include "web/webkit/WebKitViewNotification.h"

#include "compat/webengine/WebEngine.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <new>

cMainWebView::~cMainWebView() { Destroy(); }

bool cMainWebView::Create(int32_t width, int32_t height)
{
    Destroy();
    auto* view = new (std::nothrow) cWebView(width, height, false);
    if (!view)
        return false;
    // This reference is given back by Release, either below when Init fails or later in Destroy.
    view->AddRef();
    view->SetName("MainWebView");
    if (!view->Init(false))
    {
        view->Release();
        return false;
    }
    mView = view;
    mNavigated.clear();
    // Kept so that Destroy unsubscribes from the same server. Without a server the view still
    // works, but HandleMessage is not subscribed.
    mServer = Zo::Messaging::GetMessageServer();
    if (mServer)
        mServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgWebViewNavigate);
    return true;
}

void cMainWebView::Destroy()
{
    // Comes before the early return and before the view is released, so this object never stays
    // registered after its destructor.
    if (mServer)
        mServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgWebViewNavigate,
                               Zo::Messaging::kPriorityAny);
    mServer = nullptr;
    if (!mView)
        return;
    mView->Shutdown();
    mView->Release();
    mView = nullptr;
}

void cMainWebView::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!mView)
        return;
    mX = x;
    mY = y;
    mView->SetPosition(float(x), float(y));
    // A pure move leaves the size alone and causes no Resize.
    if (width != mView->Width() || height != mView->Height())
        mView->Resize(width, height);
}

void cMainWebView::SetSize(int32_t width, int32_t height)
{
    if (mView && (width != mView->Width() || height != mView->Height()))
        mView->Resize(width, height);
}

void cMainWebView::SetVisible(bool visible)
{
    if (!mView)
        return;
    if (visible)
        mView->Show();
    else
        mView->Hide();
}

bool cMainWebView::Load(const char* url)
{
    if (!mView || !url)
        return false;
    // Cleared before LoadURL, not after, so an address recorded by a message during the call is
    // kept.
    mNavigated.clear();
    return mView->LoadURL(url);
}

std::string cMainWebView::GetPageAddress() const { return mNavigated.empty() ? GetURL() : mNavigated; }

bool cMainWebView::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    auto* navigate = messageId == kMsgWebViewNavigate ? dynamic_cast<cWebViewNavigateMessage*>(message) : nullptr;
    if (!navigate || !mView || navigate->mView != mView || !navigate->mJob)
        return false;
    mNavigated = ConvertToString8FromString16(navigate->mJob->uri.text);
    return false;
}

const std::string& cMainWebView::GetURL() const
{
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string kNone;
    return mView ? mView->GetURL() : kNone;
}

bool cMainWebView::Run(const char* script) { return mView && script && mView->ExecuteScript(script); }

bool cMainWebView::Run(const char* script, WebJSValueNode& result)
{
    return mView && script && mView->EvaluateScript(script, result);
}

bool cMainWebView::Bind(const char* name, IWebJavaScriptCallback* bridge)
{
    return mView && mView->BindScriptFunction(name, bridge);
}

bool cMainWebView::Unbind(const char* name) { return mView && mView->UnbindScriptFunction(name); }

bool cMainWebView::IsPageOf(Zo::Messaging::IMessageRC* notification) const
{
    // A null notification or one of another type casts to null and answers false.
    const auto* loaded = dynamic_cast<const cWebViewLoadedMessage*>(notification);
    return mView && loaded && loaded->mView == mView;
}
