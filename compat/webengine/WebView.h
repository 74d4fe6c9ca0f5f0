#pragma once
// WebView: an HTML page drawn off-screen, headless. No HTML is read or run: the view keeps
// the address it was sent to, records every navigation, page call and input event as one
// line of its call log ("Navigate(game:///x.html)", "Evaluate(setPlayButtonActive())",
// "MouseMove(10,20,1)"), and fills its pixels from a hash of the address and the number of
// page calls, so a render is deterministic and changes when the page would. Tests (and an
// embedding program) fire "page loaded" and the page's script calls by name.
//
// "Page loaded" is sent through the current message server as kMsgWebPageLoaded with the
// view as its message object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zo::Messaging {
class IMessageRC;
}

inline constexpr uint32_t kMsgWebPageLoaded = 0x95452D3u;

// Mouse button codes of the view's button events.
inline constexpr int32_t kWebButtonLeft = 1000;
inline constexpr int32_t kWebButtonMiddle = 1001;
inline constexpr int32_t kWebButtonRight = 1002;

struct WebRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The target of a page's script call.
class IWebScriptCallback
{
public:
    virtual ~IWebScriptCallback() = default;
    // name as the page called it; the result goes back to the page.
    virtual void OnScriptCall(const std::string& name, const std::vector<std::u16string>& arguments,
                              std::u16string& result) = 0;
};

class WebView
{
public:
    // (width, height, transparent, option) as the engine takes them.
    WebView(int32_t width, int32_t height, bool transparent, int32_t option);
    virtual ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    bool Start(int32_t mode);
    void SetName(const char* name);
    const std::string& GetName() const { return mName; }
    void Update();
    // Draws the page into bits (32-bit pixels, rows of width); changed receives the part
    // that differs from the last render (empty when nothing does).
    bool Render(uint32_t* bits, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags, WebRect& changed);
    bool Navigate(const char* address);
    // Calls of name from the page go to target (replacing an earlier one; null removes it).
    void RegisterScriptCallback(const char* name, IWebScriptCallback* target);
    bool EvaluatePageCall(std::string_view text);
    bool EvaluatePageCall(std::u16string_view text);
    void KeyDown(uint32_t key, uint32_t modifiers);
    void KeyUp(uint32_t key, uint32_t modifiers);
    void Character(uint32_t code, uint32_t modifiers);
    void MouseMove(int32_t x, int32_t y, uint32_t modifiers);
    void ButtonDown(int32_t button, int32_t x, int32_t y, uint32_t modifiers);
    void ButtonUp(int32_t button, int32_t x, int32_t y, uint32_t modifiers);
    void Wheel(int32_t delta, int32_t x, int32_t y);
    void Shutdown();

    // The headless side.
    const std::vector<std::string>& CallLog() const { return mCallLog; }
    void ClearCallLog() { mCallLog.clear(); }
    const std::string& GetAddress() const { return mAddress; }
    bool IsStarted() const { return mStarted; }
    // Sends kMsgWebPageLoaded; false when no message server is current.
    bool FirePageLoaded();
    // The page calls name; false when nothing is registered under it.
    bool FireScriptCall(const std::string& name, const std::vector<std::u16string>& arguments, std::u16string& result);

private:
    void Record(std::string line);
    uint32_t PageColour() const;

    int32_t mRefCount = 0;
    int32_t mWidth;
    int32_t mHeight;
    bool mTransparent;
    bool mStarted = false;
    std::string mName;
    std::string mAddress;
    uint32_t mPageCalls = 0;
    uint32_t mRenderedColour = 0;
    bool mRenderedOnce = false;
    std::vector<std::pair<std::string, IWebScriptCallback*>> mCallbacks;
    std::vector<std::string> mCallLog;
};
