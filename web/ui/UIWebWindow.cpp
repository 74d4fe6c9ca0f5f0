/*
 * Shows a web page inside a game UI window by wrapping a cWebView, which InitWebWindow has to
 * create before input, drawing or loading has any effect. Input and page calls go straight to the
 * view, and its texture is drawn through mPageDrawable. Messages come back through HandleMessage:
 * OnNavigate asks for a token, OnAuthToken stores it in mToken and reloads, and OnRequestHeaders
 * spends it on the next fitting request.
 */
#include "web/ui/UIWebWindow.h"

#include "client/game/ClientNeighbours.h"
#include "compat/webengine/WebEngine.h"
#include "src/online/IOnlinePlatform.h"
#include "app/kernel/NeighbourServices.h"
#include "ui/windows/IUIWindowManager.h"
#include "web/WebPageMessages.h"
#include "web/ui/WebPageAccess.h"
#include "web/ui/WebWindowPage.h"
#include "web/webkit/WebKitHost.h"
#include "web/webkit/WebKitViewNotification.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstring>

// InitWebWindow binds and the destructor unbinds from this one array, so the two stay in step. The
// size is fixed here and in the header; a missing name would leave a null entry for both loops.
const char* const kWebWindowScriptNames[18] = {
    "callOrvelNet",        "closeWindow",         "closeBRSWindow",          "closeSurveyWindow", "editCreature",
    "getLobbyMembersAsJSON", "getFriendsAsJSON",  "getBlockedPlayersAsJSON", "followPlayer",      "unfollowPlayer",
    "blockPlayer",         "unblockPlayer",       "inviteToGroup",           "sendTellToPlayer",  "setGameOption",
    "setSelectedFriend",   "registrationEmail",   "openExternalBrowser",
};

namespace {

// kMsgWebAuthToken is left out because OnNavigate adds that handler only when a token has been
// asked for. The load-finished message is registered, but HandleMessage answers it with false.
constexpr uint32_t kViewMessages[] = {kMsgWebViewNavigate, kMsgWebViewRequestHeaders, kMsgWebViewLoadFinished};

// Whole seconds and the remainder are scaled apart, so that a large counter is not multiplied by
// 1000 and overflowed. With frequency 10,000,000 and counter 25,000,000 this gives 2 * 1000 + 500
// = 2500. A zero frequency gives 0 instead of a division by zero.
int64_t NowMilliseconds()
{
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t frequency = clock.PerformanceFrequency();
    const uint64_t counter = clock.PerformanceCounter(); // one reading for both parts
    return frequency ? int64_t(counter / frequency * 1000 + counter % frequency * 1000 / frequency) : 0;
}

// The volatile writes keep the compiler from dropping stores that nothing reads before clear(),
// which by itself only resets the length and may leave the characters in memory.
void Wipe(std::string& text)
{
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    text.clear();
}

IUIWindowManager* WindowManager() { return gClientNeighbours.mUIWindows; }

} // namespace

cUIWebWindow::cUIWebWindow() { RegisterLiveWebWindow(this, true); }

cUIWebWindow::~cUIWebWindow()
{
    // Teardown runs from the outside in: the window leaves the live list, then the script names,
    // which were bound with this as their callback, are unbound before the view is shut down and
    // released.
    RegisterLiveWebWindow(this, false);
    if (mView)
    {
        for (const char* name : kWebWindowScriptNames)
            mView->UnbindScriptFunction(name);
        mView->Shutdown();
        mView->Release();
        mView = nullptr;
    }
    mRegistration.Remove();
    // The token handler was added by hand and not through mRegistration, so it needs its own
    // removal if the window goes while a token is still awaited.
    if (mTokenHandlerAdded)
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgWebAuthToken,
                                  Zo::Messaging::kPriorityAny);
    if (mMaterial)
        mMaterial->Release();
    WipeToken();
}

int32_t cUIWebWindow::Release()
{
    // The count is copied first because the members are gone once delete has run.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// On failure mView is null again, and the other methods then take their no-view paths. The mArea
// position is still zero for a new window, so SetSize makes the area (0, 0, width, height).
bool cUIWebWindow::InitWebWindow(const std::u16string& name, int32_t width, int32_t height, bool transparent)
{
    mView = new cWebView(width, height, transparent);
    mView->AddRef();
    if (!mView->Init(true))
    {
        ZO_TRACE("WebWindow", Zo::Trace::kLevelWarn, "WebWindow(88): creating a new web view failed");
        mView->Release();
        mView = nullptr;
        return false;
    }
    mView->SetName("WebWindow");
    mName = name;
    SetSize(float(width), float(height));
    mPageDrawable = sUIImageDrawable{};
    mPageDrawable.mImage = mView->GetTexture();
    mPageDrawable.mWidth = float(width);
    mPageDrawable.mHeight = float(height);

    if (IUIWindowManager* windows = WindowManager())
        if (IUIMaterial* material = windows->TakeMaterial())
        {
            material->SetPass(0);
            material->SetMaterial(transparent ? "ui_web_browser_transparent" : "ui_web_browser_opaque");
            material->SetTexture(1, mView->GetTexture());
            SetMaterial(material);
            // Gives back the reference from TakeMaterial; mMaterial holds its own, which the
            // destructor releases.
            material->Release();
        }

    for (const char* scriptName : kWebWindowScriptNames)
        mView->BindScriptFunction(scriptName, this);
    mRegistration.Register(Zo::Messaging::GetMessageServer(), this, kViewMessages,
                           uint32_t(std::size(kViewMessages)));
    return true;
}

void cUIWebWindow::SetVisible(bool visible)
{
    // Recorded even without a view, so IsShown reports what was last asked for.
    mVisible = visible;
    if (!mView)
        return;
    if (visible)
        mView->Show();
    else
        mView->Hide();
}

// Moves without resizing: an area of (10, 20, 110, 70) put at (0, 0) becomes (0, 0, 100, 50).
// Going through SetArea keeps the view's position in step.
void cUIWebWindow::SetPosition(float left, float top)
{
    const float width = mArea[2] - mArea[0];
    const float height = mArea[3] - mArea[1];
    const float area[4] = {left, top, left + width, top + height};
    SetArea(area);
}

void cUIWebWindow::RemoveFromRoot()
{
    if (mParent)
        mParent->RemoveChild(this);
    mParent = nullptr;
}

void cUIWebWindow::GetArea(float area[4])
{
    std::memcpy(area, mArea, sizeof mArea);
}

void cUIWebWindow::SetArea(const float area[4])
{
    std::memcpy(mArea, area, sizeof mArea);
    if (mView)
        mView->SetPosition(area[0], area[1]);
}

// Changes only the window's area; the view and mPageDrawable keep the size given to InitWebWindow.
void cUIWebWindow::SetSize(float width, float height)
{
    mArea[2] = mArea[0] + width;
    mArea[3] = mArea[1] + height;
}

void cUIWebWindow::SetFlag(uint32_t flag, bool on)
{
    mFlags = on ? mFlags | flag : mFlags & ~flag;
}

void cUIWebWindow::SetMaterial(IUIMaterial* material)
{
    zostl::IntrusivePtrAssign(mMaterial, material);
}

bool cUIWebWindow::OnKeyDown(uint32_t key, uint32_t modifiers) { return mView && mView->KeyDown(key, modifiers); }
bool cUIWebWindow::OnKeyUp(uint32_t key, uint32_t modifiers) { return mView && mView->KeyUp(key, modifiers); }
bool cUIWebWindow::OnChar(char16_t character) { return mView && mView->Char(character); }

// The mouse capture begun here is ended by OnMouseUp, so a press has to be followed by its
// release.
bool cUIWebWindow::OnMouseDown(const WebViewMouseEvent& event)
{
    if (!mView)
        return false;
    if (IUIWindowManager* windows = WindowManager())
        windows->CaptureMouse(this, true);
    return mView->MouseDown(event);
}

bool cUIWebWindow::OnMouseUp(const WebViewMouseEvent& event)
{
    if (!mView)
        return false;
    if (IUIWindowManager* windows = WindowManager())
        windows->CaptureMouse(this, false);
    return mView->MouseUp(event);
}

bool cUIWebWindow::OnMouseMove(const WebViewMouseEvent& event) { return mView && mView->MouseMove(event); }
bool cUIWebWindow::OnMouseWheel(const WebViewMouseEvent& event) { return mView && mView->MouseWheel(event); }

bool cUIWebWindow::OnUpdate()
{
    if (!mView)
        return false;
    mView->UpdateTexture();
    RequestRedraw();
    return true;
}

bool cUIWebWindow::OnDraw(IUIDrawContext& context)
{
    if (!mView)
        return false;
    // The view makes a new texture when it is shown again or resized: draw the current one.
    mPageDrawable.mImage = mView->GetTexture();
    if (mDrawingObject)
        if (IUIMaterial* entry = mDrawingObject->GetEntry(kWebWindowPageEntry))
            entry->SetTexture(1, mPageDrawable.mImage);
    // The destination is in pixels from the window's own corner and the source is in fractions of
    // the texture, so (0, 0, 1, 1) takes the whole page image.
    const float destination[4] = {0.0f, 0.0f, mPageDrawable.mWidth, mPageDrawable.mHeight};
    const float source[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    context.DrawImage(mPageDrawable, destination, source);
    return true;
}

bool cUIWebWindow::LoadPage(const char* pathOrUrl)
{
    if (!mView || !pathOrUrl)
        return false;
    if (std::strncmp(pathOrUrl, "data", 4) == 0 || std::strncmp(pathOrUrl, "user", 4) == 0)
        return mView->LoadFile(pathOrUrl);
    return mView->LoadURL(pathOrUrl);
}

bool cUIWebWindow::ExecuteScript(const char* text) { return mView && mView->ExecuteScript(text); }

bool cUIWebWindow::EvaluateScript(const char* text, ZoWebKit::WebJSValue& result)
{
    return mView && mView->EvaluateScript(text, result);
}

// The old token is wiped before the assignment, which could otherwise free its buffer or leave the
// tail of a longer token in it. A null token counts as none.
void cUIWebWindow::SetAuthToken(const char* token)
{
    WipeToken();
    mToken = token ? token : "";
}

const std::string& cUIWebWindow::GetURL() const
{
    // The result is a reference, so the empty string has to outlive the call.
    static const std::string kNone;
    return mView ? mView->GetURL() : kNone;
}

void cUIWebWindow::WipeToken() { Wipe(mToken); }

std::string cUIWebWindow::PageAddress() const
{
    return mNavigatedUrl.empty() ? GetURL() : ConvertToString8FromString16(mNavigatedUrl);
}

// A refused repeat does not move mLastTime. An address accepted at 1,000 ms is refused at 20,000
// and accepted again at 31,000, when the difference is exactly 30,000. This also stops the reload
// in OnAuthToken, which visits the same address, from asking for yet another token. Only one
// address is kept, so going from A to B and back to A passes each time.
bool cUIWebWindow::ShouldRequestWebToken(const std::u16string& url)
{
    const int64_t now = NowMilliseconds();
    if (!mLastUrl.empty() && mLastUrl == url && now - mLastTime < kWebTokenRetryMilliseconds)
        return false;
    mLastUrl = url;
    mLastTime = now;
    return true;
}

bool cUIWebWindow::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId)
    {
    case kMsgWebViewNavigate:
        return OnNavigate(message);
    case kMsgWebAuthToken:
        return OnAuthToken(message);
    case kMsgWebViewRequestHeaders:
        return OnRequestHeaders(message);
    default:
        return false;
    }
}

bool cUIWebWindow::OnNavigate(Zo::Messaging::IMessageRC* message)
{
    auto* navigate = dynamic_cast<cWebViewNavigateMessage*>(message);
    // Messages about another window's view are left unanswered.
    if (!navigate || !mView || navigate->mView != mView || !navigate->mJob)
        return false;
    const std::u16string& url = navigate->mJob->uri.text;
    SetPageAddress(url);
    // Only the web service's own hosts, over https, are trusted with the player's token.
    if (IsRegisteredWebAddress(ConvertToString8FromString16(url)) && ShouldRequestWebToken(url))
    {
        nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
        // A second request made before the token arrives still reaches the platform, but the
        // handler is not added twice.
        if (platform && platform->RequestWebToken() && !mTokenHandlerAdded)
            if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
                mTokenHandlerAdded = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgWebAuthToken);
    }
    // Set for unregistered hosts too; for them only the token request is skipped.
    navigate->mResult = true;
    return true;
}

bool cUIWebWindow::OnAuthToken(Zo::Messaging::IMessageRC* message)
{
    // The id is shared with the account reply, which carries a record: only a text is a token.
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    const char* token = basic ? basic->GetStringParam(0) : nullptr;
    if (!token)
        return false;
    // The handler serves one token; the next successful request in OnNavigate adds it again.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgWebAuthToken,
                              Zo::Messaging::kPriorityAny);
    mTokenHandlerAdded = false;
    SetAuthToken(token);
    if (mView)
    {
        // The token is already stored, since the reload's request reads it. The address is copied
        // because GetURL returns a reference to the view's string, which LoadURL may change while
        // reading it.
        const std::string url = mView->GetURL();
        mView->LoadURL(url.c_str());
    }
    return false;
}

bool cUIWebWindow::OnRequestHeaders(Zo::Messaging::IMessageRC* message)
{
    auto* request = dynamic_cast<cWebViewNavigateMessage*>(message);
    // With no token pending, a request gets neither header, the session key included.
    if (!request || !mView || request->mView != mView || !request->mJob || mToken.empty())
        return false;
    // A token is for the web service only; a request elsewhere leaves it for the next one.
    if (!IsRegisteredWebAddress(ConvertToString8FromString16(request->mJob->uri.text)))
        return false;
    cWebKitHost& host = GetWebKitHost();
    std::u16string value = ConvertToString16FromString8(mToken);
    host.SetRequestHeader(request->mJob->requestHeaders, u"X-Pellwin-Auth-Token", value.c_str());
    std::fill(value.begin(), value.end(), u'\0');
    // The answer travels in mResult; the return value stays false even when headers were set.
    request->mResult = true;
    // The next request finds mToken empty and leaves at the first test, so one token signs one
    // request.
    WipeToken();
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    if (const char* key = platform ? platform->GetSessionKey() : nullptr)
    {
        std::u16string wideKey = ConvertToString16(key);
        host.SetRequestHeader(request->mJob->requestHeaders, u"X-Varda-Session-Key", wideKey.c_str());
        std::fill(wideKey.begin(), wideKey.end(), u'\0');
    }
    return false;
}
