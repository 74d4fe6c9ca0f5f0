/*
 * Stands in for a browser page: calls and input become log lines, and drawing fills the buffer
 * with one flat colour. Navigate and the page calls change the address and the call count,
 * PageColour hashes those two, and Render repaints when the hash differs from the one last drawn.
 * In the other direction, FirePageLoaded and FireScriptCall play the page's part and reach the
 * program through the message server and the callbacks registered by name.
 */
#include "compat/webengine/WebView.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>

namespace {

// The message "page loaded" carries: the view.
class PageLoadedMessage : public Zo::Messaging::MessageRC
{
public:
    // Keeps a plain pointer and takes no reference, so a handler that holds on to the message must
    // not use mView after the view is gone.
    explicit PageLoadedMessage(WebView* view) : mView(view) {}
    WebView* mView;
};

} // namespace

WebView::WebView(int32_t width, int32_t height, bool transparent, int32_t)
    : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0), mTransparent(transparent)
{
}

WebView::~WebView() = default;

int32_t WebView::Release()
{
    // The count is copied to a local because the member no longer exists after the delete.
    // Counting starts at 0, so a view on the stack that nobody references is not deleted here.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

void WebView::Record(std::string line)
{
    mCallLog.push_back(std::move(line));
}

bool WebView::Start(int32_t mode)
{
    Record("Start(" + std::to_string(mode) + ")");
    mStarted = true;
    return true;
}

void WebView::SetName(const char* name)
{
    mName = name != nullptr ? name : "";
}

void WebView::Update() {}

uint32_t WebView::PageColour() const
{
    uint32_t hash = Zo::StdC::FNV1HashString8(mAddress.c_str());
    // The multiplier is odd, so for one address two call counts that differ in their low 24 bits
    // give different low 24 bits here. An opaque view therefore still changes colour after its top
    // byte is forced to FF.
    hash = (hash ^ mPageCalls) * 16777619u;
    return mTransparent ? hash : (hash | 0xFF000000u);
}

bool WebView::Render(uint32_t* bits, int32_t x, int32_t y, int32_t width, int32_t height, int32_t, WebRect& changed)
{
    // Cleared first so that each early return reports an empty rectangle.
    changed = WebRect();
    if (bits == nullptr || width <= 0 || height <= 0)
        return false;
    const uint32_t colour = PageColour();
    // An unchanged page leaves bits untouched, so the caller has to pass a buffer that still holds
    // the earlier pixels.
    if (mRenderedOnce && colour == mRenderedColour)
        return true;
    for (int64_t i = 0; i < int64_t(width) * int64_t(height); ++i)
        bits[i] = colour;
    mRenderedColour = colour;
    mRenderedOnce = true;
    changed = WebRect{x, y, x + std::min(width, mWidth), y + std::min(height, mHeight)};
    return true;
}

bool WebView::Navigate(const char* address)
{
    mAddress = address != nullptr ? address : "";
    Record("Navigate(" + mAddress + ")");
    return true;
}

void WebView::RegisterScriptCallback(const char* name, IWebScriptCallback* target)
{
    const std::string key = name != nullptr ? name : "";
    // Erasing before adding keeps at most one entry per name. The loop must stop after erase,
    // which invalidates the iterator. Targets are not owned and have to outlive their
    // registration.
    for (auto it = mCallbacks.begin(); it != mCallbacks.end(); ++it)
        if (it->first == key) {
            mCallbacks.erase(it);
            break;
        }
    if (target != nullptr)
        mCallbacks.emplace_back(key, target);
}

bool WebView::EvaluatePageCall(std::string_view text)
{
    Record("Evaluate(" + std::string(text) + ")");
    ++mPageCalls;
    return true;
}

bool WebView::EvaluatePageCall(std::u16string_view text)
{
    return EvaluatePageCall(std::string_view(ConvertToString8(text.data(), int32_t(text.size()))));
}

void WebView::KeyDown(uint32_t key, uint32_t modifiers)
{
    Record("KeyDown(" + std::to_string(key) + "," + std::to_string(modifiers) + ")");
}

void WebView::KeyUp(uint32_t key, uint32_t modifiers)
{
    Record("KeyUp(" + std::to_string(key) + "," + std::to_string(modifiers) + ")");
}

void WebView::Character(uint32_t code, uint32_t modifiers)
{
    Record("Character(" + std::to_string(code) + "," + std::to_string(modifiers) + ")");
}

void WebView::MouseMove(int32_t x, int32_t y, uint32_t modifiers)
{
    Record("MouseMove(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(modifiers) + ")");
}

void WebView::ButtonDown(int32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    Record("ButtonDown(" + std::to_string(button) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
           std::to_string(modifiers) + ")");
}

void WebView::ButtonUp(int32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    Record("ButtonUp(" + std::to_string(button) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
           std::to_string(modifiers) + ")");
}

void WebView::Wheel(int32_t delta, int32_t x, int32_t y)
{
    Record("Wheel(" + std::to_string(delta) + "," + std::to_string(x) + "," + std::to_string(y) + ")");
}

void WebView::Shutdown()
{
    Record("Shutdown()");
    mCallbacks.clear();
    mStarted = false;
}

bool WebView::FirePageLoaded()
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (server == nullptr)
        return false;
    auto* message = new PageLoadedMessage(this);
    // This reference keeps the message alive through Send, whatever the handlers take and drop;
    // the Release below gives it up.
    message->AddRef();
    server->Send(kMsgWebPageLoaded, message);
    message->Release();
    return true;
}

bool WebView::FireScriptCall(const std::string& name, const std::vector<std::u16string>& arguments,
                             std::u16string& result)
{
    result.clear();
    for (const auto& [key, target] : mCallbacks)
        if (key == name) {
            // Returning straight after the call means a target may change the registrations from
            // inside it without upsetting this loop.
            target->OnScriptCall(name, arguments, result);
            return true;
        }
    return false;
}
