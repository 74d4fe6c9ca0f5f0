/*
 * Connects the input-method server to the two windows that show its state. IMESetUp builds the
 * server and one proxy; after that, bus messages make the proxy create or destroy the windows,
 * while Update polls the focus and opens or closes the server to match. Both windows draw with one
 * shared style, refreshed whenever either is created. IMEShutDown takes everything down in
 * reverse, the proxy before the server it uses.
 */
#include "ui/windows/ime/IMEProxy.h"

#include "app/kernel/AppServiceTables.h"
#include "app/shell/window/ime/ImeMessage.h"
#include "app/shell/window/ime/InputMethod.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextContext.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/textedit/WinTextEdit.h"
#include "ui/windows/ime/IMECandidateList.h"
#include "ui/windows/ime/WinComposition.h"

namespace OV::UI {

using namespace Zo::AxlWin;

// Zero means that no shared style has been made yet; UpdateTextStyle then asks the style manager
// for an id.
uint32_t IMEProxy::sTextStyleId = 0;

namespace {

// One per program. The server is owned here and deleted in IMEShutDown; the proxy is held by one
// counted reference.
struct IMEState
{
    IMEServerFactory mFactory = nullptr;
    InputMethod* mpServer = nullptr;
    IMEProxy* mpProxy = nullptr;
};
IMEState gIME;

constexpr uint32_t kIMEMessages[] = {kImeMsgCompositionStart, kImeMsgCompositionEnd, kImeMsgCandidateOpen,
                                     kImeMsgCandidateClose};

bool IsTextControl(IWindow* window)
{
    return window && window->AsInterface(kCastTextControl);
}

} // namespace

void SetIMEServerFactory(IMEServerFactory factory)
{
    gIME.mFactory = factory;
}

IMEProxy* GetIMEProxy()
{
    return gIME.mpProxy;
}

// Returns true at once when a proxy exists. Without a factory, a message server or a made server
// it returns false and stores nothing, so it can be called again later.
bool IMESetUp()
{
    if (gIME.mpProxy)
        return true;
    Zo::Messaging::MessageServer* messages = Zo::Messaging::GetMessageServer();
    if (!gIME.mFactory || !messages)
        return false;
    InputMethod* server = gIME.mFactory();
    if (!server)
        return false;
    // The server gets its window and message bus before Init runs.
    server->SetWindowInterface(static_cast<CanvasWindow*>(GetMainWindow()));
    server->SetMessageServer(messages);
    server->Init();
    auto* proxy = new IMEProxy;
    // The count starts at 0, so this first reference is the one IMEShutDown releases.
    proxy->AddRef();
    proxy->Start(server, messages);
    gIME.mpServer = server;
    gIME.mpProxy = proxy;
    return true;
}

// The proxy stops first because Stop still calls the server. Its destructor calls Stop again,
// which does nothing once the started flag is cleared.
void IMEShutDown()
{
    if (gIME.mpProxy) {
        gIME.mpProxy->Stop();
        gIME.mpProxy->Release();
        gIME.mpProxy = nullptr;
    }
    if (gIME.mpServer) {
        gIME.mpServer->Shutdown();
        delete gIME.mpServer;
        gIME.mpServer = nullptr;
    }
}

void IMEUpdate()
{
    if (gIME.mpProxy)
        gIME.mpProxy->Update();
}

// An unknown style id falls back to kIMEFallbackStyle. Either output pointer may be null.
float MeasureIMEText(uint32_t styleId, std::u16string_view text, float* ascent, float* descent)
{
    ZoText::TextStyle style;
    if (!ZoText::GetStyleManager(true)->GetStyle(styleId, &style))
        ZoText::GetStyleManager(true)->GetStyle(kIMEFallbackStyle, &style);
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    ZoText::Typesetter* typesetter = manager ? manager->GetTextLayout() : nullptr;
    ZoText::FontServer* server = typesetter ? typesetter->UsedFontServer() : ZoText::GetFontServer(true);
    ZoText::TextContext context;
    context.SetFontsFromStyle(&style, nullptr, server);
    if (ascent)
        *ascent = context.GetLineAscent(nullptr);
    if (descent)
        *descent = context.GetLineDescent(nullptr);
    // Ascent and descent are already written here, so an empty text still yields the line metrics,
    // which the candidate list uses for its row height.
    if (text.empty())
        return 0.0f;
    return context.MeasureText(text.data(), uint32_t(text.size()), &style, nullptr);
}

IMEProxy::~IMEProxy()
{
    Stop();
}

int32_t IMEProxy::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// The window manager is fetched once, here. If there is none yet, the pointer stays null, and
// Update and both Show methods do nothing.
bool IMEProxy::Start(InputMethod* server, Zo::Messaging::MessageServer* messages)
{
    if (mStarted)
        return false;
    mStarted = true;
    mpMessages = messages;
    mpServer = server;
    mpWindows = Zo::AxlWin::GetWindowManager();
    if (mpMessages)
        for (uint32_t id : kIMEMessages)
            mpMessages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
    return true;
}

void IMEProxy::Stop()
{
    if (!mStarted)
        return;
    // The candidate list goes first: its Detach may hand the focus back to its anchor, and if that
    // is the composition window, it must still have its parent.
    HideCandidates();
    HideComposition();
    if (mpServer)
        mpServer->SetEnabled(false);
    if (mpMessages)
        for (uint32_t id : kIMEMessages)
            mpMessages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    mStarted = false;
}

bool IMEProxy::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId) {
    case kImeMsgCompositionStart: {
        Window* focus = mpWindows ? mpWindows->GetFocus(0) : nullptr;
        const auto* ime = static_cast<const ImeMessage*>(message);
        // The message value carries the address of an integer for the sender's answer: 1 for a
        // focused text control, 2 for one that shows compositions itself. With no text control in
        // focus it is left untouched.
        auto* reply = ime ? reinterpret_cast<int32_t*>(ime->GetValue()) : nullptr;
        if (auto* control = focus ? static_cast<WinTextEdit*>(focus->AsInterface(kCastTextControl)) : nullptr)
            if (reply)
                *reply = control->TestFlags(kTextOptionOwnComposition) ? 2 : 1;
        ShowComposition();
        break;
    }
    case kImeMsgCompositionEnd:
        HideComposition();
        break;
    case kImeMsgCandidateOpen:
        // No list is opened when the composition's target shows compositions itself.
        if (!(mpComposition && mpComposition->GetTarget() &&
              mpComposition->GetTarget()->TestFlags(kTextOptionOwnComposition)))
            ShowCandidates();
        break;
    case kImeMsgCandidateClose:
        HideCandidates();
        break;
    default:
        break;
    }
    return true;
}

// Works on calls 4, 8, 12 and so on, and only when the focus differs from the one last seen. That
// pointer is compared and never followed, so the window behind it may be gone.
void IMEProxy::Update()
{
    ++mUpdateCount;
    if (mUpdateCount % 4 != 0 || !mpWindows || !mpServer)
        return;
    Window* focus = mpWindows->GetFocus(0);
    if (static_cast<void*>(focus) == mpLastFocus)
        return;
    // Closing comes before the opening test below, so moving from one text control to another can
    // end the old input and start anew in the same pass.
    if (mpServer->IsOpen()) {
        if ((mpComposition && focus != static_cast<Window*>(mpComposition)) ||
            (mpCandidates && focus != static_cast<Window*>(mpCandidates)))
            mpServer->SetOpen(false);
    }
    bool openedNow = false;
    if (!mpServer->IsOpen() && IsTextControl(focus)) {
        mpServer->SetOpen(true);
        openedNow = true;
    }
    mpLastFocus = focus;
    // Forgets the caret of the previous focus, so ShowComposition cannot place a window there.
    mCaretX = mCaretY = kCaretNotSet;
    if (focus && (focus->AsInterface(kCastTextControl) || focus->AsInterface(kCastWinComposition) ||
                  focus->AsInterface(kCastIMECandidateList)))
        return;
    if (openedNow)
        return;
    // Reached when the focus is neither a text control nor one of the two input windows, including
    // no focus at all. The slots are read straight after Send, so a handler has to answer during
    // the call. With slot 0 still zero, an open server is closed unless mKeepOpenForAnyFocus is
    // set.
    auto* query = new MessageBasicRC(kMsgIMECaretQuery, 3);
    query->AddRef();
    query->SetUInt32(0, 0);
    query->SetUInt32(1, 2);
    query->SetUInt32(2, 2);
    if (mpMessages)
        mpMessages->Send(kMsgIMECaretQuery, query);
    if (query->GetUInt32(0) != 0) {
        mCaretX = query->GetInt32(1);
        mCaretY = query->GetInt32(2);
    } else if (mpServer->IsOpen() && !mKeepOpenForAnyFocus) {
        mpServer->SetOpen(false);
    }
    query->Release();
}

void IMEProxy::UpdateTextStyle()
{
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    // The id is reused as long as the style manager knows it; the style stored under it is
    // overwritten below.
    if (sTextStyleId == 0 || !styles->GetStyle(sTextStyleId, nullptr))
        sTextStyleId = styles->AddStyle(ZoText::StyleManager::kChooseId, ZoText::TextStyle{});
    Window* focus = mpWindows ? mpWindows->GetFocus(0) : nullptr;
    uint32_t source = kIMEFallbackStyle;
    // The composition window is skipped as a source, since its own style is the shared one being
    // rebuilt; its target's style is taken instead.
    if (IsTextControl(focus) && focus != static_cast<Window*>(mpComposition))
        source = focus->GetTextStyleID();
    else if (mpComposition && mpComposition->GetTargetWindow())
        source = mpComposition->GetTargetWindow()->GetTextStyleID();
    ZoText::TextStyle style;
    if (!styles->GetStyle(source, &style) && !styles->GetStyle(kIMEFallbackStyle, &style))
        style = ZoText::TextStyle{};
    // The composition text runs left to right on one smooth line, without extra spacing.
    style.mTextAlign = 0;
    style.mSmooth = 1;
    style.mLetterSpacing = 0.0f;
    styles->AddStyle(sTextStyleId, style);
    if (mpComposition)
        mpComposition->SetStyleId(sTextStyleId);
    if (mpCandidates)
        mpCandidates->SetStyleId(sTextStyleId);
}

// Does nothing if a composition window already exists, so repeated start messages do not stack
// windows.
void IMEProxy::ShowComposition()
{
    if (!mCompositionAllowed || mpComposition || !mpWindows)
        return;
    Window* root = mpWindows->GetMainWindow();
    if (!root)
        return;
    mpComposition = NewAllocated<WinComposition>("UI/IME/mpWinComposition", nullptr, 0u);
    if (!mpComposition)
        return;
    mpComposition->AddRef();
    UpdateTextStyle();
    root->AddChild(mpComposition);
    root->BringToFront(mpComposition);
    // Only a caret answered by the query gives a place here: a caret at 100, 40 gives an area from
    // 100, 40 to 350, 60.
    if (mCaretX != kCaretNotSet && mCaretY != kCaretNotSet)
        mpComposition->SetLayoutArea({float(mCaretX), float(mCaretY), float(mCaretX) + 250.0f, float(mCaretY) + 20.0f});
    mpComposition->SetFlags(kWinFrontOnPress, false);
    mpComposition->Attach();
}

void IMEProxy::HideComposition()
{
    if (!mpComposition)
        return;
    WinComposition* composition = mpComposition;
    // The member is cleared before Dispose, so a nested call finds no window and returns. The
    // local pointer stays valid until the final Release, which must come last.
    mpComposition = nullptr;
    composition->Dispose();
    if (IWindow* parent = composition->GetParent())
        parent->RemoveChild(composition);
    composition->Release();
}

void IMEProxy::ShowCandidates()
{
    if (!mCandidatesAllowed || mpCandidates || !mpWindows)
        return;
    Window* root = mpWindows->GetMainWindow();
    if (!root)
        return;
    mpCandidates = NewAllocated<IMECandidateList>("UI/IME/IMECandidateList", nullptr, 0u);
    if (!mpCandidates)
        return;
    mpCandidates->AddRef();
    // Replaces the style id 0 passed at construction; it has to run before Attach, which copies
    // the id to the window and its grid.
    UpdateTextStyle();
    root->AddChild(mpCandidates);
    root->BringToFront(mpCandidates);
    mpCandidates->SetFlags(kWinFrontOnPress, false);
    mpCandidates->Attach();
}

void IMEProxy::HideCandidates()
{
    if (!mpCandidates)
        return;
    IMECandidateList* list = mpCandidates;
    mpCandidates = nullptr;
    // Dispose runs Detach while the list is still in the window tree; this gives back the focus
    // and removes the message handlers before the list leaves its parent.
    list->Dispose();
    if (IWindow* parent = list->GetParent())
        parent->RemoveChild(list);
    list->Release();
}

} // namespace OV::UI
