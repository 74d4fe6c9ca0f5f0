#pragma once
// cWebView: one HTML page inside the game. It owns an engine view (made through the web
// engine host, which loads the engine on the first Init and unloads it after the last
// Shutdown), turns mouse and keyboard input into engine events after picking the page on the
// screen, loads addresses and App files, runs script in the page and dispatches the page's
// calls of bound names to their callbacks. The engine's image updates grow the view's
// changed rectangle, which the copy operations use and clear.
//
// Main thread only. Every operation that needs the engine view does nothing and returns
// false (or null) without one.

#include "graphics/core/maths/Transform.h"
#include "graphics/core/renderer/RenderLayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZoWebKit {
class IWebEngineView;
struct WebJSValue;
struct WebModifiers;
} // namespace ZoWebKit

// Messages the views send.
inline constexpr uint32_t kMsgWebViewLoadFinished = 0x95452D3u; // message object: the cWebView
inline constexpr uint32_t kMsgWebViewClockAdvance = 0x44EDD9Cu;
// The App property switch that lets 2-D views draw their own quads.
inline constexpr uint32_t kWebViewDraw2DProperty = 2;

// The UI drawing code's share of a 2-D view's screen quad: its 2-D drawing mode, set to 3 for
// the draw and restored after it (set2DMode sets a mode and returns the one it replaced), and
// its screen offset, added to the quad's corners. The game UI installs them; until it does (or
// with empty functions) the mode is left alone and the offset is (0, 0).
struct WebViewUIDrawing
{
    int32_t (*set2DMode)(int32_t mode) = nullptr;
    void (*screenOffset)(float& x, float& y) = nullptr;
};
void SetWebViewUIDrawing(const WebViewUIDrawing& drawing);

// The target of a page's call of a bound name.
struct WebJSValueNode;
struct WebJSValuePool;

class IWebJavaScriptCallback
{
public:
    virtual ~IWebJavaScriptCallback() = default;
    // result starts empty; what it holds goes back to the page.
    virtual void Call(const std::string& name, const std::vector<WebJSValueNode>& arguments,
                      WebJSValueNode& result) = 0;
};

struct WebViewRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return left == right && top == bottom; }
    bool operator==(const WebViewRect&) const = default;
};

// A mouse event: button ids from 1000 (left), x, y on the screen, modifier bits.
struct WebViewMouseEvent
{
    int32_t button = 1000;
    float x = 0.0f, y = 0.0f;
    uint32_t modifiers = 0;
    int32_t wheelDelta = 0;
};

class cTexture;
class cTextureManager;
class IViewer;
struct cDrawStatistics;
namespace Materials {
struct cMaterial;
}

// The texture manager web views make their page textures with: the one set here, else the
// graphics system's.
void SetWebViewTextureManager(cTextureManager* manager);
// The viewer 3-D views pick through: the one set here, else the mode manager's.
void SetWebViewPickViewer(IViewer* viewer);

// A view is also a render layer: Render draws its quad through the frame's first viewer.
class cWebView : public IRenderLayer
{
public:
    // Script-call events carry at most this many arguments; more are refused.
    static constexpr size_t kMaxScriptArguments = 10;
    // Engine values taken at Init for building script results; arrays beyond them take engine
    // values for the one conversion.
    static constexpr size_t kValuePoolSize = 20;

    cWebView(int32_t width, int32_t height, bool transparent);
    virtual ~cWebView();
    cWebView(const cWebView&) = delete;
    cWebView& operator=(const cWebView&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    // When the first viewer's BeginUpdate succeeds: DrawQuad at the position, then EndUpdate.
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override;
    // Draws the shown texture through the immediate-draw object. A 3-D view: the quad of the
    // frame (placement after offset) with the "WebView3D" material, local corners (0, 0, -h),
    // (-w, 0, -h), (-w, 0, 0), (0, 0, 0) with texture coordinates (0, 1), (1, 1), (1, 0),
    // (0, 0). Otherwise, only while the App property switch kWebViewDraw2DProperty is set:
    // the screen quad (x, y) to (x + width, y + height) plus the UI's screen offset with the
    // "WebView" material, in the UI's 2-D drawing mode 3 (WebViewUIDrawing).
    void DrawQuad(cDrawStatistics* statistics, float x, float y);

    bool Init(bool show);
    bool Shutdown();
    void Show();
    void Hide();
    // Ticks the page and, when it changed, copies its image into the texture (with the
    // changed-rectangle switch only the changed rectangle).
    void UpdateTexture();
    bool CreateTexture();
    void ReleaseTextures();
    cTexture* GetTexture() const { return mTexture; }
    cTexture* GetShownTexture() const { return mShownTexture; }
    // Selects the texture's usage (dynamic) and lock flags; set before Show.
    void SetTextureUsage(bool dynamic) { mDynamicTexture = dynamic; }
    // Sends a deferred mouse move, then ticks the engine view: true when the page changed.
    bool Tick();
    // Copies the changed rectangle (or, with force, (x, y, x + width, y + height)) of the page
    // into pixels (32-bit, stride in pixels, height rows, rows upside down), clipped to the
    // page and to the buffer; reports the rectangle copied and clears the kept one. False when
    // nothing was copied.
    bool CopyChangedRect(uint32_t* pixels, int32_t x, int32_t y, int32_t stride, int32_t height, bool force,
                         WebViewRect* copied);
    bool LoadURL(const char* url);
    // An "appData:", "user:" or "data:" path; false (URL kept) when it does not map.
    bool LoadFile(const char* path);
    const std::string& GetURL() const { return mURL; }
    void Purge();
    void Resize(int32_t width, int32_t height);
    bool ExecuteScript(const char16_t* text);
    bool ExecuteScript(const char* text);
    bool EvaluateScript(const char16_t* text, ZoWebKit::WebJSValue& result);
    bool EvaluateScript(const char* text, ZoWebKit::WebJSValue& result);
    // The script's value, received in the first pool value, as a node (the node keeps its own
    // copies).
    bool EvaluateScript(const char16_t* text, WebJSValueNode& result);
    bool EvaluateScript(const char* text, WebJSValueNode& result);
    bool BindScriptFunction(const char* name, IWebJavaScriptCallback* callback);
    bool UnbindScriptFunction(const char* name);

    // Input; true when the view took the event.
    bool KeyDown(uint32_t key, uint32_t modifiers);
    bool KeyUp(uint32_t key, uint32_t modifiers);
    bool Char(uint32_t character);
    bool MouseDown(const WebViewMouseEvent& event);
    bool MouseUp(const WebViewMouseEvent& event);
    bool MouseMove(const WebViewMouseEvent& event);
    bool MouseWheel(const WebViewMouseEvent& event);

    // The 2-D quad's place; a page position for a screen point, or false. On a 3-D view the
    // point's view segment (through the viewer) meets the quad's plane: the plane through the
    // frame's position (placement applied after offset) with the frame's local y axis as its
    // normal; the quad spans local x from 0 to -width3D and z from 0 to -height3D, page (0, 0)
    // at the frame's origin.
    void SetPosition(float x, float y) { mX = x, mY = y; }
    bool Pick(float x, float y, int32_t& pageX, int32_t& pageY) const;
    // Draw and pick in the world instead of on the screen (Init resets both transforms).
    void Set3D(bool on) { m3D = on; }
    bool Is3D() const { return m3D; }
    Transform& Placement() { return mPlacement; }
    Transform& Offset() { return mOffset; }
    void Set3DSize(float width, float height) { mWidth3D = width, mHeight3D = height; }
    void SetName(const char* name) { mName = name; }
    const char* GetName() const { return mName; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    bool IsVisible() const { return mVisible; }
    ZoWebKit::IWebEngineView* EngineView() const { return mEngineView; }
    const WebViewRect& ChangedRect() const { return mChanged; }
    void ClearChangedRect() { mChanged = {}; }

    // From the engine's notifications.
    // kind 2 grows the changed rectangle by (x, y, x + width, y + height) (an empty one counts
    // as the corner (0, 0)); every kind then clips it to the page.
    void ImageUpdated(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind);
    // Dispatches a page call; false when the name is not bound or the call is malformed.
    bool ScriptCall(const std::string& name, const std::vector<ZoWebKit::WebJSValue>& arguments,
                    ZoWebKit::WebJSValue& result);

    // The view of an engine view, or null.
    static cWebView* FromEngineView(const ZoWebKit::IWebEngineView* view);
    // The engine goes away under the live views: each forgets its engine view (and works as
    // not initialised until its next Init).
    static void ForgetEngineViews();

private:
    class ClockHandler;
    bool Pick3D(float x, float y, int32_t& pageX, int32_t& pageY) const;
    // The 3-D page's frame: the offset followed by the placement (the quad is drawn and
    // picked in it).
    Transform Frame() const;
    void StopClockHandler();
    WebJSValuePool ValuePool() const;
    void FreeValuePool();
    void SendMove(int32_t x, int32_t y);
    void SendButton(int32_t button, bool down, int32_t x, int32_t y);
    bool SendKey(uint32_t code, bool isCharacter, bool down);

    int32_t mRefCount = 0;
    ZoWebKit::IWebEngineView* mEngineView = nullptr;
    int32_t mWidth;
    int32_t mHeight;
    bool mTransparent;
    bool mVisible = false;
    bool mHover = false;
    bool mPressed = false;
    float mX = 0.0f, mY = 0.0f;
    const char* mName = "";
    int32_t mLastX = 0, mLastY = 0;
    int32_t mCurrentX = 0, mCurrentY = 0;
    uint32_t mModifiers = 0;
    WebViewRect mChanged;
    cTexture* mTexture = nullptr;
    cTexture* mShownTexture = nullptr;
    bool mDynamicTexture = false;
    std::string mURL;
    std::unordered_map<std::string, IWebJavaScriptCallback*> mCallbacks;
    ZoWebKit::WebJSValue* mValuePool = nullptr; // kValuePoolSize values of the engine's
    bool m3D = false;
    Transform mPlacement;
    Transform mOffset;
    float mWidth3D = 0.0f, mHeight3D = 0.0f;
    Materials::cMaterial* mMaterial2D = nullptr; // looked up on first draw
    Materials::cMaterial* mMaterial3D = nullptr;
    // Clears the changed rectangle on each App clock advance while the view is initialised.
    ClockHandler* mClockHandler = nullptr;
};

// The system's wheel-scroll line count (1 when the query fails) and the lines of a delta:
// delta × lines ÷ 120, halved toward zero.
int32_t WebWheelLines(int32_t delta, int32_t systemLines);
int32_t SystemWheelLines();
