/*
 * Runs the launcher window shown before the game: a web page displays patch progress, and its
 * buttons start the game or close the program. RunLauncher gathers the folders and services, opens
 * a cLauncher and turns the result of its loop into an eLauncherResult. Each pass of that loop
 * sleeps briefly, calls Step and handles one window message; Step drives the sharing client, the
 * message queue, the web view and the patcher, in that order. The page is loaded once, on the
 * bootstrap reply or after a wait, and the patcher is not updated until that load has finished.
 * Data reaches the page as script text through CallPage and comes back through ScriptBridge into
 * OnScriptCall, while WindowProcedure forwards keys and mouse to the view.
 */
#include "app/shell/patch/Launcher.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/shell/App.h"
#include "app/kernel/AppLog.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppMain.h"
#include "app/shell/LoadingMode.h"
#include "compat/webengine/WebEngine.h"
#include "web/webkit/WebJSValueNode.h"
#include "web/webkit/WebKitViewNotification.h"
#include "web/webkit/WebView.h"

#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/input/VirtualKeys.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/system/ShellOpen.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/LocaleId.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <cstdio>

namespace {

constexpr uint32_t kAppPropertyWebApiHost = 0x0AB1C3E8u;
constexpr const char* kVersionText = kAppVersionText;
constexpr int32_t kAnyPriority = -9999;
// Open registers exactly these ids and Close removes them, so a new case in HandleMessage also
// needs its id here.
constexpr uint32_t kHandledIds[] = {kMsgWebViewLoadFinished, kMsgLauncherPump, kMsgLauncherInfo};
// The web view's button ids.
constexpr int32_t kButtonLeft = 1000;
constexpr int32_t kButtonMiddle = 1001;
constexpr int32_t kButtonRight = 1002;

// The launcher constructed last; its destructor clears the entry, and an older launcher's
// destructor leaves a newer one's entry alone.
cLauncher* gCurrent = nullptr;
bool gStickyShown = false; // once per process
uint32_t Modifiers(WPARAM keys)
{
    // Shift gives 1 and Control gives 2, so both held give 3; other key bits, such as held mouse
    // buttons, are dropped.
    return ((keys & MK_SHIFT) != 0 ? 1u : 0u) | ((keys & MK_CONTROL) != 0 ? 2u : 0u);
}

WebViewMouseEvent MouseEvent(int32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    WebViewMouseEvent event;
    event.button = button;
    event.x = float(x);
    event.y = float(y);
    event.modifiers = modifiers;
    return event;
}

// The screen point of a message, in the window's client coordinates.
POINT ClientPoint(HWND window, LPARAM lParam)
{
    // The GET_ macros keep the sign, which matters on a monitor left of or above the primary one,
    // where screen coordinates are negative.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &point);
    return point;
}

// Compares whole strings without regard to ASCII case: the loop needs a match for each character
// of b, and the final size test rejects an a that goes on after b has ended.
bool SameNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; b[i] != 0; ++i)
        if (i >= a.size() || Zo::StdC::ToLowerAscii(a[i]) != Zo::StdC::ToLowerAscii(b[i]))
            return false;
    return i == a.size();
}

bool IsWebAddress(const std::string& address)
{
    auto starts = [&](const char* scheme) {
        const std::string prefix(scheme);
        return address.size() > prefix.size() && SameNoCase(address.substr(0, prefix.size()), scheme);
    };
    return starts("http://") || starts("https://");
}

std::string Utf8(const std::u16string& text)
{
    return ConvertToString8FromString16(text);
}

// The text of a script value: a string as it is, anything else empty.
std::u16string NodeText(const WebJSValueNode& node)
{
    const void* data = node.value.GetData();
    if (node.array || data == nullptr)
        return {};
    // The exact type is required because the data is then read as UTF-16 text; Call builds its
    // answers with the same type value.
    if (node.value.GetType() == (cVariant::kTypeString | 3))
        return static_cast<const char16_t*>(data);
    return {};
}

} // namespace

// The page's calls of the seven callbacks, from the web view's script values to texts and back.
class cLauncher::ScriptBridge final : public IWebJavaScriptCallback
{
public:
    explicit ScriptBridge(cLauncher& launcher) : mLauncher(launcher) {}
    void Call(const std::string& name, const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result) override
    {
        // Each argument keeps its position: one that is not a string becomes an empty text instead
        // of being left out, so arguments[0] is still the page's first argument.
        std::vector<std::u16string> texts;
        texts.reserve(arguments.size());
        for (const WebJSValueNode& argument : arguments)
            texts.push_back(NodeText(argument));
        std::u16string answer;
        // False means there is nothing to hand back, and the page's result value stays untouched.
        if (!mLauncher.OnScriptCall(name, texts, answer))
            return;
        result.value = cVariant(cVariant::kTypeString | 3, 2, answer.c_str());
        // The text lives in the local answer, which ends with this call, so the variant has to own
        // its text before returning.
        result.value.MakeOwned();
    }

private:
    cLauncher& mLauncher;
};

cLauncher::cLauncher(Patcher::Setup patcherSetup)
    : mPatcherSetup(std::move(patcherSetup)), mScriptBridge(std::make_unique<ScriptBridge>(*this))
{
    // The bridge made in the initializer list only stores the reference to this object, so it may
    // be created before the constructor body has run.
    gCurrent = this;
}

cLauncher::~cLauncher()
{
    // Close has already run when RunLoop ended normally; each of its steps checks what is still
    // there, so the second run finds nothing to do.
    Close();
    if (gCurrent == this)
        gCurrent = nullptr;
}

cLauncher* cLauncher::GetCurrent()
{
    return gCurrent;
}

// Escapes a text for use inside a quoted script string, byte by byte: a"b<c becomes a\"b\x3Cc.
// Other UTF-8 bytes pass through unchanged. The quotes around the text are the caller's job.
std::string cLauncher::ScriptString(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Unsigned, because with a signed char the bytes above 0x7F would be negative, pass the c
        // < 0x20 test and break UTF-8 characters into single escapes.
        const auto c = uint8_t(utf8[i]);
        // Room for the four characters of an escape such as \x1F and the terminating zero.
        char escape[8];
        if (c == '"' || c == '\\' || c == '\'') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '<' || c == '>' || c == '&' || c < 0x20 || c == 0x7F) {
            // Markup characters too, so the text can never close a script block.
            std::snprintf(escape, sizeof(escape), "\\x%02X", c);
            out += escape;
        } else if (c == 0xE2 && i + 2 < utf8.size() && uint8_t(utf8[i + 1]) == 0x80 &&
                   (uint8_t(utf8[i + 2]) == 0xA8 || uint8_t(utf8[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line in script.
            out += uint8_t(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string cLauncher::ScriptString(const std::u16string& text)
{
    return ScriptString(Utf8(text));
}

// Builds the patcher first, then the web view, and registers the handlers last, when both exist. A
// missing message server or web engine makes it fail; a patcher that cannot start is only logged,
// and the page is still shown.
bool cLauncher::Open()
{
    mServer = Zo::Messaging::GetMessageServer();
    if (mServer == nullptr) {
        AppLog("launcher: no message server");
        return false;
    }
    if (mPatcherSetup.mServer == nullptr)
        mPatcherSetup.mServer = mServer;
    mPatcher = std::make_unique<Patcher>(mPatcherSetup);
    if (!mPatcher->Init())
        AppLog("launcher: patching is not available (no web service or content-sharing client)");
    mWebView = new cWebView(kWidth, kHeight, false);
    // This count is given back by the Release in Close.
    mWebView->AddRef();
    if (!mWebView->Init(false)) {
        AppLog("launcher: the web engine (%s beside the program) could not be started; no launcher",
               ZoWebKit::kWebEngineLibraryName);
        // Lets RunLauncher answer kUnavailable instead of kClose for this failure.
        mWebEngineMissing = true;
        // Takes down the patcher and the view made so far; the handlers are not registered yet,
        // which mHandlersRegistered tells Close.
        Close();
        return false;
    }
    mWebView->SetName("Launcher");
    for (uint32_t id : kHandledIds)
        mServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
    mHandlersRegistered = true;
    // Stays set until this view's first load has finished; meanwhile Step returns before it
    // touches the patcher or calls the page.
    mPagePending = true;
    mOpenedAt = Zo::Time::GetTickCount();
    return true;
}

// The window goes first, because its procedure reaches the launcher and the web view through the
// stored pointer and still receives messages while it is destroyed.
void cLauncher::Close()
{
    if (mWindow != nullptr) {
        HWND window = mWindow;
        // Cleared before the destruction, so code that runs from the window's last messages finds
        // no window to show or invalidate.
        mWindow = nullptr;
        DestroyWindow(window);
        // The quit that the window's end posts belongs to the launcher's loop, not to the
        // game's window that comes next.
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    mSurface.clear();
    if (mPatcher) {
        mPatcher->Shutdown();
        mPatcher.reset();
    }
    if (mHandlersRegistered && mServer != nullptr)
        for (uint32_t id : kHandledIds)
            mServer->RemoveHandler(this, id, kAnyPriority);
    mHandlersRegistered = false;
    if (mWebView != nullptr) {
        mWebView->Shutdown();
        mWebView->Release();
        mWebView = nullptr;
    }
}

// Runs the text as script in the page, without a view it does nothing. Any outside text in it must
// have gone through ScriptString, or a quote could end the string early.
void cLauncher::CallPage(const std::string& text)
{
    if (mWebView != nullptr)
        mWebView->ExecuteScript(text.c_str());
}

// Called for the bootstrap reply and for the timeout, whichever comes first; the second call
// returns at once.
void cLauncher::ShowPage()
{
    if (mPageShown)
        return;
    mPageShown = true;
    // The page gets the program's callbacks, so the reply may only name a web page.
    bool address = (mBootstrapFlags & kFlagTextIsAddress) != 0 && !mBootstrapText.empty();
    if (address && !IsWebAddress(mBootstrapText)) {
        AppLog("launcher: the page address '%s' is not an http or https address; the built-in page is shown",
               mBootstrapText.c_str());
        // Only the local choice changes. The address bit stays in mBootstrapFlags, so the refused
        // text is not sent to the built-in page as patch notes either.
        address = false;
    }
    // The engine may finish the load inside the navigation call, so the callbacks, the window
    // and the surface that the loaded page needs come first.
    for (const char* name : {"closeCurrentApp", "minCurrentApp", "playCurrentApp", "openBrowser", "getLocaleId",
                             "getOnApiHost", "retrieveLocaleString"})
        mWebView->BindScriptFunction(name, mScriptBridge.get());
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &WindowProcedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass); // 0 when an earlier launcher registered it
    // Starting values for a failed query: the area is then as large as the window, and x and y
    // come out as 0.
    RECT workArea{0, 0, kWidth, kHeight};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // Half of the free space goes on each side: with a work area 400 pixels wider than the window,
    // x is its left edge plus 200.
    const int x = workArea.left + (workArea.right - workArea.left - kWidth) / 2;
    const int y = workArea.top + (workArea.bottom - workArea.top - kHeight) / 2;
    const std::u16string title = PatcherTexts::Text(mPatcherSetup.mTexts, PatcherTexts::kLauncherTitle);
    // Created without WS_VISIBLE, so the window stays hidden until HandleMessage shows it once the
    // page has loaded.
    mWindow = CreateWindowExW(0, kClassName, title.c_str(), WS_POPUP, x, y, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    if (mWindow != nullptr)
        SetWindowLongPtrW(mWindow, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    // Step copies the view's pixels only into a surface that is not empty, so this allocation also
    // switches the copying on.
    mSurface.assign(size_t(kWidth) * size_t(kHeight), 0xFF000000u);
    const char* page = address ? mBootstrapText.c_str() : kBuiltInPage;
    if (!mWebView->LoadURL(page))
        AppLog("launcher: the page '%s' could not be loaded", page);
}

bool cLauncher::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId) {
    case kMsgLauncherInfo:
        {
            auto* info = dynamic_cast<cLauncherInfoMessage*>(message);
            // A reply counts only before the page is shown; one that comes after the timeout
            // leaves the flags and the text alone. An invalid reply still brings up the page, with
            // the values held so far.
            if (!mPageShown && info != nullptr && info->mReply && info->mReply->mValid) {
                mBootstrapFlags = info->mReply->mFlags;
                mBootstrapText = info->mReply->mText;
                AppLog("launcher: telemetry absent, the bootstrap values are not handed on");
            }
            // The Loading mode comes after the launcher and would otherwise wait for a reply
            // that has already been and gone.
            cLoadingMode::NoteBootstrapReply();
            ShowPage();
            return true;
        }
    case kMsgLauncherPump:
        {
            bool stop = false;
            // Up to three full passes per message, each with its own 10 ms sleep; a pass that sets
            // stop ends the series early.
            for (int i = 0; i < 3 && !stop; ++i)
                PagePass(stop);
            return true;
        }
    case kMsgWebViewLoadFinished:
        if (auto* loaded = dynamic_cast<cWebViewLoadedMessage*>(message); loaded == nullptr || loaded->mView != mWebView)
            return false; // another view's page
        // Only the first load shows the window and sends the texts; a later load in the same view
        // is accepted without repeating them.
        if (mPagePending) {
            mPagePending = false;
            if (mWindow != nullptr) {
                ShowWindow(mWindow, SW_SHOWNORMAL);
                SetForegroundWindow(mWindow);
            }
            CallPage("updateBottomrightProgressComment( \"" +
                     ScriptString(PatcherTexts::Text(mPatcherSetup.mTexts, PatcherTexts::kVersionLabel)) + ": " +
                     ScriptString(std::string(kVersionText)) + "\" )");
            // The text goes to the page only when it is not an address: with kFlagStickyText it
            // becomes the sticky message, otherwise the patch notes.
            if ((mBootstrapFlags & kFlagTextIsAddress) == 0 && !mBootstrapText.empty())
                CallPage(std::string((mBootstrapFlags & kFlagStickyText) != 0 ? "setStickyMessage" : "setPatchNotes") +
                         "( \"" + ScriptString(mBootstrapText) + "\" )");
        }
        return true;
    default:
        return false;
    }
}

// Does one round of work and returns false only when the patcher answers kAnswerRestarted, which
// ends the loop. The client and the queue come first, so a reply delivered now can still open the
// page in this round.
bool cLauncher::Step()
{
    if (mPatcherSetup.mClient != nullptr)
        mPatcherSetup.mClient->Update();
    if (mServer != nullptr)
        mServer->ProcessQueue();
    if (!mPageShown && Zo::Time::GetTickCount() - mOpenedAt >= kBootstrapWaitMs) {
        AppLog("launcher: no bootstrap reply after %u ms; the built-in page is shown, play stays disabled",
               kBootstrapWaitMs);
        ShowPage();
    }
    if (mWebView != nullptr) {
        mWebView->Tick();
        WebViewRect changed;
        if (!mSurface.empty() &&
            mWebView->CopyChangedRect(mSurface.data(), 0, 0, kWidth, kHeight, false, &changed) && mWindow != nullptr) {
            const RECT area{changed.left, changed.top, changed.right, changed.bottom};
            InvalidateRect(mWindow, &area, 0);
        }
    }
    if (mPagePending)
        return true;

    const int32_t answer = mPatcher->Update();
    if (answer == Patcher::kAnswerNothingToDo) {
        Zo::Input::IInputSource& input = Zo::Input::GetInputSource();
        // Both flags must be set for the key pair to count. With reply flags 9 (1 holds play, 8
        // allows the release) Ctrl+P leaves 8, and the test below then enables the button in the
        // same step.
        if ((mBootstrapFlags & (kFlagHoldPlay | kFlagCtrlPReleases)) == (kFlagHoldPlay | kFlagCtrlPReleases) &&
            (input.GetAsyncKeyState(Zo::Input::VK_CONTROL) & 0x8000) != 0 && (input.GetAsyncKeyState('P') & 0x8000) != 0)
            mBootstrapFlags &= ~kFlagHoldPlay;
        // mPlayEnabled keeps these calls to one time, although the patcher may give the same
        // answer in each step.
        if ((mBootstrapFlags & kFlagHoldPlay) == 0 && !mPlayEnabled) {
            CallPage("setPlayButtonActive()");
            CallPage("updateProgressBar(1.0)");
            mPlayEnabled = true;
        }
    } else if (answer == Patcher::kAnswerRestarted) {
        return false;
    }

    const float progress = mPatcher->GetProgress();
    // Exact comparison is enough here, since it only detects a new value and spares the page a
    // script call in each pass.
    if (progress != mLastProgress) {
        char text[64];
        std::snprintf(text, sizeof(text), "updateProgressBar(%f)", double(progress));
        CallPage(text);
        mLastProgress = progress;
    }
    const std::u16string& status = mPatcher->GetStatusText();
    // Hashes the bytes, hence the size times two for UTF-16. Only the hash of the last status is
    // kept; mStatusSent forces the first call, whatever mStatusHash holds at that time.
    const uint32_t hash = Zo::StdC::FNV1Hash(status.data(), status.size() * sizeof(char16_t));
    if (!mStatusSent || hash != mStatusHash) {
        CallPage("updateBottomleftProgressComment( \"" + ScriptString(status) + "\" )");
        mStatusHash = hash;
        mStatusSent = true;
    }
    // Just the first error text is sent; gStickyShown is never reset, so a second launcher in the
    // same process does not send one either.
    if (!mPatcher->GetErrorText().empty() && !gStickyShown) {
        CallPage("setStickyMessage( \"" + ScriptString(mPatcher->GetErrorText()) + "\" )");
        gStickyShown = true;
    }
    return true;
}

// One pass of the loop, shared by RunLoop and the pump message. It sets stop on a quit signal, on
// a false Step or on WM_QUIT, and otherwise leaves it as it was.
void cLauncher::PagePass(bool& stop)
{
    // The program's quit signal (SIGINT, SIGTERM) ends the launcher as a close does.
    if (App::TakeQuitSignal()) {
        // Overrides a play choice the page may already have made, so the signal does not start the
        // game.
        mPlayResult = 0;
        stop = true;
        return;
    }
    // Limits the loop to about 100 passes a second, and thereby the rate of window messages too,
    // as each pass takes one.
    Zo::Time::Sleep(10);
    if (!Step()) {
        stop = true;
        return;
    }
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Posted by the page's close and play calls and by WM_DESTROY; mPlayResult tells these
        // cases apart later.
        if (message.message == WM_QUIT) {
            stop = true;
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool cLauncher::RunLoop()
{
    bool stop = false;
    while (!stop)
        PagePass(stop);
    // Everything is torn down before the answer is given, so the launcher's window and view are
    // gone when the caller goes on to the game.
    Close();
    return mPlayResult == 1;
}

std::u16string cLauncher::LocaleString(const std::u16string& key) const
{
    // The table used for a key that names none itself; hashed once, at the first call.
    static const uint32_t kGameUITable = Zo::HashKeyName(u"GameUI");
    Zo::ResourceKey resource;
    if (!ResourceKeyFromString(resource, key.c_str(), 0, kGameUITable) || GetResourceManager() == nullptr)
        return {};
    cLocalizedAssetString text;
    if (!text.Set(resource.mGroup, resource.mInstance))
        return {};
    const char16_t* found = text.GetText();
    return found != nullptr ? std::u16string(found) : std::u16string();
}

// Returns true only for the calls that have an answer for the page, which may be an empty text.
// Actions and unknown names return false.
bool cLauncher::OnScriptCall(const std::string& name, const std::vector<std::u16string>& arguments,
                             std::u16string& result)
{
    if (SameNoCase(name, "closeCurrentApp") || SameNoCase(name, "playCurrentApp")) {
        mPlayResult = SameNoCase(name, "playCurrentApp") ? 1 : 0;
        // Only posts the quit, because this runs inside a call from the web view; closing here
        // would release the view while it is still working. PagePass picks the message up later.
        PostQuitMessage(0);
    } else if (SameNoCase(name, "minCurrentApp")) {
        if (mWindow != nullptr)
            ShowWindow(mWindow, SW_MINIMIZE);
    } else if (SameNoCase(name, "openBrowser")) {
        if (arguments.empty())
            return false;
        const std::string address = Utf8(arguments[0]);
        if (!IsWebAddress(address) || !Zo::IO::ShellOpenUrl(address.c_str()))
            AppLog("launcher: the page asked to open '%s', which is not an http or https address; refused",
                   address.c_str());
    } else if (SameNoCase(name, "getLocaleId")) {
        result = ConvertToString16FromString8(mPatcherSetup.mLocale);
        return true;
    } else if (SameNoCase(name, "getOnApiHost")) {
        ZoVariant* host = nullptr;
        const std::string* text = AppPropertyList().GetProperty(kAppPropertyWebApiHost, host) && host != nullptr
                                      ? host->GetString8Ptr()
                                      : nullptr;
        // A missing property gives the page an empty text, not a missing answer.
        result = text != nullptr ? ConvertToString16FromString8(*text) : std::u16string();
        return true;
    } else if (SameNoCase(name, "retrieveLocaleString")) {
        result = arguments.empty() ? std::u16string() : LocaleString(arguments[0]);
        return true;
    }
    return false;
}

LRESULT cLauncher::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for the messages sent during CreateWindowExW, since the pointer is stored only
    // afterwards; hence the null tests on view below.
    auto* launcher = reinterpret_cast<cLauncher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    cWebView* view = launcher != nullptr ? launcher->mWebView : nullptr;
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_PAINT:
        {
            PAINTSTRUCT paint;
            // The begin and end pair marks the area as painted; without it Windows would keep
            // sending WM_PAINT.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
    case WM_NCPAINT:
        return 0;
    case WM_WINDOWPOSCHANGING:
        {
            auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
            if (position != nullptr && (position->flags & SWP_NOSIZE) == 0 &&
                (position->cx > kWidth || position->cy > kHeight)) {
                // Drops the whole change, not just the size, so an attempt to maximize the window
                // neither enlarges nor moves it.
                position->flags |= SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
                return 0;
            }
            return DefWindowProcW(window, message, wParam, lParam);
        }
    case WM_NCHITTEST:
        {
            const POINT point = ClientPoint(window, lParam);
            // Windows treats HTCAPTION as a title bar, so this strip drags the frameless window.
            // Its mouse messages become non-client ones, which are not forwarded to the page: page
            // controls placed here would get no clicks.
            if (point.x >= 0 && point.x <= kCaptionRight && point.y >= 0 && point.y <= kCaptionBottom)
                return HTCAPTION;
            return DefWindowProcW(window, message, wParam, lParam);
        }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (view != nullptr) {
            if (message == WM_KEYDOWN)
                view->KeyDown(uint32_t(wParam), 0);
            else if (message == WM_KEYUP)
                view->KeyUp(uint32_t(wParam), 0);
            else
                view->Char(uint32_t(wParam));
        }
        return 0;
    case WM_MOUSEMOVE:
        if (view != nullptr)
            view->MouseMove(MouseEvent(kButtonLeft, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), Modifiers(wParam)));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (view != nullptr) {
            const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
            const int32_t button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP     ? kButtonLeft
                                   : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? kButtonRight
                                                                                          : kButtonMiddle;
            const WebViewMouseEvent event = MouseEvent(button, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), Modifiers(wParam));
            if (down)
                view->MouseDown(event);
            else
                view->MouseUp(event);
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (view != nullptr) {
            // Unlike the other mouse messages, the wheel message carries screen coordinates, so
            // they must be converted before the view gets them.
            const POINT point = ClientPoint(window, lParam);
            WebViewMouseEvent event = MouseEvent(kButtonLeft, point.x, point.y, 0);
            // Signed: 120 for one notch away from the user, -120 for one towards the user.
            event.wheelDelta = GET_WHEEL_DELTA_WPARAM(wParam);
            view->MouseWheel(event);
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Answers kUnavailable when a service or the web engine is missing, kPlay when the page asked to
// play, and kClose otherwise, including when the folders cannot be set up.
eLauncherResult RunLauncher(const CommandLine& commandLine)
{
    auto* client = static_cast<ISeedvaultClient*>(GetSeedvaultClient());
    IPatchWebRequests* web = PatchWebRequestsSlot();
    if (client == nullptr || web == nullptr || Zo::Messaging::GetMessageServer() == nullptr) {
        AppLog("launcher: no web service or content-sharing client; the game starts directly");
        return eLauncherResult::kUnavailable;
    }
    cAppFolders folders;
    if (!SetUpAppFolders(commandLine, u"Quillmoor", u"QuillmoorData", folders))
        return eLauncherResult::kClose;
    Patcher::Setup setup;
    setup.mClient = client;
    setup.mWeb = web;
    setup.mPatchesFolder = folders.mPatches;
    setup.mAppDataFolder = folders.mAppData;
    setup.mDataFolder = folders.mData;
    setup.mLocale = ConvertToString8FromString16(Zo::StdC::GetOsLocaleName());
    // Argument 0 is left out: of three arguments, numbers 1 and 2 are handed to the patcher's
    // setup.
    for (uint32_t i = 1; i < commandLine.GetArgumentCount(); ++i)
        setup.mArguments.push_back(ConvertToString8FromString16(commandLine.GetArgument(int32_t(i))));
    // A local object, so its destructor closes whatever is left on either return below.
    cLauncher launcher(setup);
    if (!launcher.Open())
        return launcher.IsWebEngineMissing() ? eLauncherResult::kUnavailable : eLauncherResult::kClose;
    return launcher.RunLoop() ? eLauncherResult::kPlay : eLauncherResult::kClose;
}
