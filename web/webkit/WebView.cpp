/*
 * Ties one engine view to a texture, a screen or world quad, and the program's input and script
 * callbacks. Init loads the engine if needed, creates the engine view and enters it in a map
 * through which engine notifications find their cWebView; Shutdown undoes this in reverse.
 * UpdateTexture ticks the engine and copies its surface into the texture, and DrawQuad draws the
 * last texture that received a copy. Input is turned into page coordinates by Pick before it goes
 * to the engine. Image updates gather in one changed rectangle, which the copying methods consume.
 */
#include "web/webkit/WebView.h"

#include "AxlNetwork/AxlInternet/URIParser.h"
#include "compat/webengine/WebEngine.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "web/webkit/WebKitHost.h"
#include "web/webkit/WebJSValueNode.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/materials/MaterialManager.h"
#include "app/kernel/DirectPropertyList.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "graphics/world/IViewer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace ZoWebKit;

namespace {

constexpr size_t kWebPathCapacity = 260;

// When set, this manager is used in place of the graphics system's.
cTextureManager* gTextureManager = nullptr;

cTextureManager* TextureManager()
{
    if (gTextureManager)
        return gTextureManager;
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetTextureManager() : nullptr;
}

// Init adds a view's entry and Shutdown erases it, so a lookup finds just the views that are
// running.
std::map<const IWebEngineView*, cWebView*>& ViewMap()
{
    static std::map<const IWebEngineView*, cWebView*> map;
    return map;
}

// Bit 0x8 has no counterpart here and is ignored: 0x13 gives shift, control and command.
WebModifiers ToModifiers(uint32_t bits)
{
    WebModifiers m;
    m.shift = (bits & 0x1) != 0;
    m.control = (bits & 0x2) != 0;
    m.alt = (bits & 0x4) != 0;
    m.command = (bits & 0x10) != 0;
    return m;
}

} // namespace

// Empties the view's changed rectangle on each clock-advance message. It returns false whatever
// the message was.
class cWebView::ClockHandler final : public Zo::Messaging::IHandler
{
public:
    ClockHandler(cWebView& view, Zo::Messaging::MessageServer* server) : mView(view), mServer(server) {}
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*) override
    {
        if (messageId == kMsgWebViewClockAdvance)
            mView.ClearChangedRect();
        return false;
    }
    cWebView& mView;
    Zo::Messaging::MessageServer* mServer; // the one it was added to
};

namespace {
IViewer* gPickViewer = nullptr;
} // namespace

void SetWebViewPickViewer(IViewer* viewer)
{
    gPickViewer = viewer;
}

// Negative sizes become 0, which CreateTexture later refuses. The engine is not touched until
// Init.
cWebView::cWebView(int32_t width, int32_t height, bool transparent)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)), mTransparent(transparent)
{
}

cWebView::~cWebView()
{
    Shutdown();
}

int32_t cWebView::Release()
{
    // The count is kept in a local because the object may be gone by the time it is returned.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

cWebView* cWebView::FromEngineView(const IWebEngineView* view)
{
    auto it = ViewMap().find(view);
    return it == ViewMap().end() ? nullptr : it->second;
}

// Cuts all views loose from their engine views without destroying those through the host. A later
// Shutdown then finds no engine view and stops after Hide. The map is cleared after the loop,
// since erasing entries inside it would upset the iteration.
void cWebView::ForgetEngineViews()
{
    for (auto& [engineView, view] : ViewMap())
    {
        view->FreeValuePool();
        view->mEngineView = nullptr;
        view->mCallbacks.clear();
        view->mChanged = {};
        view->StopClockHandler();
    }
    ViewMap().clear();
}

bool cWebView::Init(bool show)
{
    // A second call on a running view succeeds at once and does not look at show.
    if (mEngineView)
        return true;
    mPlacement = Transform();
    mOffset = Transform();
    bool loadedNow = false;
    if (!IsWebEngineLoaded())
    {
        if (!LoadWebEngine())
            return false;
        loadedNow = true;
    }
    WebViewParameters parameters;
    parameters.width = mWidth;
    parameters.height = mHeight;
    parameters.transparent = mTransparent;
    mEngineView = GetWebKitHost().CreateView(parameters);
    if (mEngineView == nullptr)
    {
        // The engine is unloaded again only if this call loaded it and no other view is live, so a
        // failed view does not take the engine from working ones.
        mCallbacks.clear();
        if (loadedNow && GetLiveWebViewCount() == 0)
            UnloadWebEngine();
        return false;
    }
    // The pool may stay null; ValuePool then reports size 0 and EvaluateToNode uses a local value.
    if (IWebEngine* engine = GetWebKitHost().Engine())
        mValuePool = engine->AllocateValues(kValuePoolSize);
    mEngineView->SetClientText("Client");
    // From here on, FromEngineView can lead the engine's notifications to this view.
    ViewMap()[mEngineView] = this;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        mClockHandler = new ClockHandler(*this, server);
        server->AddHandler(mClockHandler, kMsgWebViewClockAdvance);
    }
    WebViewStarted(loadedNow);
    if (show)
        Show();
    return true;
}

bool cWebView::Shutdown()
{
    // Hide comes before the engine check, so the textures are released even when the engine view
    // is already gone.
    Hide();
    if (mEngineView == nullptr)
        return true;
    StopClockHandler();
    FreeValuePool();
    // The map entry goes before the engine view is destroyed, so a notification raised during the
    // destruction finds no view to call.
    ViewMap().erase(mEngineView);
    GetWebKitHost().DestroyView(mEngineView);
    mEngineView = nullptr;
    mCallbacks.clear();
    mChanged = {};
    WebViewStopped();
    return true;
}

WebJSValuePool cWebView::ValuePool() const
{
    return {GetWebKitHost().Engine(), mValuePool, mValuePool ? kValuePoolSize : 0};
}

void cWebView::FreeValuePool()
{
    IWebEngine* engine = GetWebKitHost().Engine();
    // The values go back to the engine that allocated them, so this has to run while the host
    // still has it. The pointer is cleared either way, which makes a second call harmless.
    if (engine && mValuePool)
        engine->FreeValues(mValuePool, kValuePoolSize);
    mValuePool = nullptr;
}

void cWebView::StopClockHandler()
{
    if (mClockHandler == nullptr)
        return;
    // The handler leaves the server it was added to before it is deleted, so the server is not
    // left with a dangling pointer.
    mClockHandler->mServer->RemoveHandler(mClockHandler, kMsgWebViewClockAdvance, Zo::Messaging::kPriorityAny);
    delete mClockHandler;
    mClockHandler = nullptr;
}

void SetWebViewTextureManager(cTextureManager* manager)
{
    gTextureManager = manager;
}

void cWebView::Show()
{
    if (mVisible)
        return;
    mVisible = true;
    CreateTexture();
}

void cWebView::Hide()
{
    if (!mVisible)
        return;
    mVisible = false;
    ReleaseTextures();
}

bool cWebView::CreateTexture()
{
    cTextureManager* manager = TextureManager();
    // A failure here or below leaves the present texture in place.
    if (manager == nullptr || mWidth <= 0 || mHeight <= 0)
        return false;
    // 32-bit ARGB, one level; dynamic usage when asked.
    cTexture* texture = manager->CreateTexture(uint32_t(mWidth), uint32_t(mHeight), 1, mDynamicTexture ? 24u : 8u, 21u, 0u);
    if (texture == nullptr)
        return false;
    TexturePtrAssign(mTexture, texture);
    manager->LoadTextureNamed(texture, "WebView");
    return true;
}

void cWebView::ReleaseTextures()
{
    TexturePtrAssign(mTexture, nullptr);
    TexturePtrAssign(mShownTexture, nullptr);
}

void cWebView::UpdateTexture()
{
    if (mEngineView == nullptr || !mVisible)
        return;
    // The engine is ticked before the texture is looked at, so a visible view's page keeps running
    // even when it has no texture to fill.
    const bool changed = Tick();
    tz::graphics::Raster* raster = mTexture ? mTexture->GetRaster() : nullptr;
    IWebEngineSurface& surface = mEngineView->Surface();
    if (raster == nullptr || surface.Pixels() == nullptr)
        return;
    const bool rectangleOnly = GetWebKitSwitches().changedRectUpload;
    // In rectangle mode a tick that reports a change still copies nothing until an image update
    // has marked an area.
    if (!changed || (rectangleOnly && mChanged.IsEmpty()))
        return;
    const size_t pixelBytes = raster->bitsPerPixel / 8;
    // Rows and columns both images have.
    const int32_t width = std::min<int32_t>(surface.Width(), raster->width);
    const int32_t height = std::min<int32_t>(surface.Height(), raster->height);
    WebViewRect r{0, 0, width, height};
    if (rectangleOnly)
    {
        r = {std::max(mChanged.left, 0), std::max(mChanged.top, 0), std::min(mChanged.right, width),
             std::min(mChanged.bottom, height)};
        mChanged = {};
    }
    // Formats under 8 bits per pixel give pixelBytes 0 and are skipped, as are rectangles that
    // clipping left empty.
    if (pixelBytes == 0 || r.left >= r.right || r.top >= r.bottom)
        return;
    // A whole-image copy may discard the old contents of a dynamic texture; a rectangle may not.
    const uint32_t mode = !rectangleOnly && (raster->flags & 0x10) ? (tz::graphics::kLockDiscard | tz::graphics::kLockWrite)
                                                                  : tz::graphics::kLockWrite;
    tz::graphics::RasterLock lock{};
    if (raster->Lock(mode, 0, &lock) == nullptr || lock.pixels == nullptr)
        return;
    const size_t rowBytes = size_t(r.right - r.left) * pixelBytes;
    const size_t sourceStride = size_t(surface.Stride());
    // One copy is possible only when both images have the same row pitch and the copied rows fill
    // it entirely. Otherwise the rows go one by one, each at its own image's pitch.
    if (!rectangleOnly && lock.rowPitch == sourceStride && rowBytes == sourceStride)
        std::memcpy(lock.pixels, surface.Pixels(), rowBytes * size_t(r.bottom));
    else
        for (int32_t row = r.top; row < r.bottom; ++row)
            std::memcpy(lock.pixels + size_t(row) * lock.rowPitch + size_t(r.left) * pixelBytes,
                        surface.Pixels() + size_t(row) * sourceStride + size_t(r.left) * pixelBytes, rowBytes);
    raster->Unlock(&lock);
    // DrawQuad uses mShownTexture, so a texture new from Resize is not drawn until it has been
    // filled; the earlier picture stays up meanwhile.
    TexturePtrCopy(mShownTexture, mTexture);
}

bool cWebView::Tick()
{
    if (mEngineView == nullptr)
        return false;
    // Sends at most one move per tick, however often the mouse moved. SendMove sets the last
    // position to the current one, so the next tick sends nothing unless the mouse moves again.
    if (GetWebKitSwitches().mouseMovesPerTick && (mCurrentX != mLastX || mCurrentY != mLastY))
        SendMove(mCurrentX, mCurrentY);
    return mEngineView->Tick();
}

// Copies the changed area into a caller's bottom-up buffer of 32-bit pixels. The stride counts
// pixels, not bytes, and is also taken as the buffer's width. It returns false, with copied
// untouched, when there is nothing to copy.
bool cWebView::CopyChangedRect(uint32_t* pixels, int32_t x, int32_t y, int32_t stride, int32_t height, bool force,
                               WebViewRect* copied)
{
    if (mEngineView == nullptr || pixels == nullptr || stride <= 0 || height <= 0)
        return false;
    // Forcing replaces the gathered rectangle with one of the buffer's size at (x, y): x 10 and
    // stride 100 give columns 10 to 110, which the clipping below cuts to 100.
    if (force)
        mChanged = {x, y, x + stride, y + height};
    if (mChanged.IsEmpty())
        return false;
    IWebEngineSurface& surface = mEngineView->Surface();
    // Clip to the page surface and to the caller's buffer.
    WebViewRect r = mChanged;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min({r.right, surface.Width(), stride});
    r.bottom = std::min({r.bottom, surface.Height(), height});
    // The changes count as consumed from here, even if clipping left nothing to copy.
    mChanged = {};
    if (r.left >= r.right || r.top >= r.bottom || surface.Pixels() == nullptr)
        return false;
    for (int32_t row = r.top; row < r.bottom; ++row)
    {
        const uint8_t* from = surface.Pixels() + size_t(row) * size_t(surface.Stride()) + size_t(r.left) * 4;
        // Rows are flipped: with height 100, page row 0 lands in buffer row 99 and page row 99 in
        // buffer row 0. Columns keep their place.
        uint32_t* to = pixels + size_t(height - row - 1) * size_t(stride) + size_t(r.left);
        std::memcpy(to, from, size_t(r.right - r.left) * 4);
    }
    if (copied)
        *copied = r;
    return true;
}

bool cWebView::LoadURL(const char* url)
{
    if (mEngineView == nullptr || url == nullptr)
        return false;
    mURL = url;
    mEngineView->NavigationURL().text = ConvertToString16FromString8(mURL);
    mEngineView->BeforeLoad();
    return mEngineView->LoadURL(url);
}

bool cWebView::LoadFile(const char* path)
{
    if (mEngineView == nullptr)
        return false;
    char mapped[kWebPathCapacity];
    if (!MapWebPath(mapped, sizeof mapped, path))
        return false;
    std::string urlPath;
    URIParser::FilePathToURLPath(mapped, urlPath);
    // Mapped paths are absolute: "file://" and the path give the three slashes.
    mURL = (!urlPath.empty() && urlPath.front() == '/' ? "file://" : "file:///") + urlPath;
    return mEngineView->LoadURL(mURL.c_str());
}

void cWebView::Purge()
{
    GetWebKitHost().Purge();
}

void cWebView::Resize(int32_t width, int32_t height)
{
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    // A hidden view has no texture to replace; Show makes one later from the new size.
    if (mTexture)
        CreateTexture();
    if (mEngineView)
        mEngineView->Resize(mWidth, mHeight);
}

bool cWebView::ExecuteScript(const char16_t* text)
{
    if (mEngineView == nullptr || text == nullptr)
        return false;
    return mEngineView->Evaluate(text, std::char_traits<char16_t>::length(text), nullptr);
}

bool cWebView::ExecuteScript(const char* text)
{
    if (mEngineView == nullptr || text == nullptr)
        return false;
    return mEngineView->Evaluate(text, std::strlen(text), nullptr);
}

bool cWebView::EvaluateScript(const char16_t* text, WebJSValue& result)
{
    if (mEngineView == nullptr || text == nullptr)
        return false;
    return mEngineView->Evaluate(text, std::char_traits<char16_t>::length(text), &result);
}

bool cWebView::EvaluateScript(const char* text, WebJSValue& result)
{
    if (mEngineView == nullptr || text == nullptr)
        return false;
    return mEngineView->Evaluate(text, std::strlen(text), &result);
}

namespace {

// The script's value arrives in the first pool value (or, without a pool, a value of our own).
template <typename Char>
bool EvaluateToNode(IWebEngineView* view, WebJSValue* pool, const Char* text, WebJSValueNode& result)
{
    if (view == nullptr || text == nullptr)
        return false;
    WebJSValue own;
    WebJSValue& value = pool ? pool[0] : own;
    // The pool value is shared by successive calls, so it is reset first to keep an earlier result
    // from showing through. The caller's node is written only after the script succeeds.
    value = WebJSValue{};
    if (!view->Evaluate(text, std::char_traits<Char>::length(text), &value))
        return false;
    EngineValueToNode(value, result);
    return true;
}

} // namespace

bool cWebView::EvaluateScript(const char16_t* text, WebJSValueNode& result)
{
    return EvaluateToNode(mEngineView, mValuePool, text, result);
}

bool cWebView::EvaluateScript(const char* text, WebJSValueNode& result)
{
    return EvaluateToNode(mEngineView, mValuePool, text, result);
}

bool cWebView::BindScriptFunction(const char* name, IWebJavaScriptCallback* callback)
{
    if (mEngineView == nullptr || name == nullptr)
        return false;
    // Binding a name again replaces its callback. A null callback is accepted, but ScriptCall then
    // answers false for that name.
    mCallbacks[name] = callback;
    return mEngineView->BindScriptName(name);
}

bool cWebView::UnbindScriptFunction(const char* name)
{
    if (mEngineView == nullptr || name == nullptr)
        return false;
    mCallbacks.erase(name);
    return mEngineView->UnbindScriptName(name);
}

// Finds the page pixel under a point. pageX and pageY are written only on a hit, in 3D too; the
// mouse handlers rely on this when they preload them with fallback coordinates.
bool cWebView::Pick(float x, float y, int32_t& pageX, int32_t& pageY) const
{
    if (m3D)
        return Pick3D(x, y, pageX, pageY);
    // The right and bottom edges lie outside: with mX 10 and width 100, x from 10 up to but not
    // including 110 hits, giving pageX 0 to 99.
    if (!(mX <= x && x < mX + float(mWidth) && mY <= y && y < mY + float(mHeight)))
        return false;
    pageX = int32_t(x - mX);
    pageY = int32_t(y - mY);
    return true;
}

void cWebView::Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics*)
{
    // Only the first viewer is drawn to, and EndUpdate is called only after a BeginUpdate that
    // succeeded.
    IViewer* viewer = viewers ? viewers[0] : nullptr;
    if (viewer == nullptr || !viewer->BeginUpdate())
        return;
    DrawQuad(nullptr, mX, mY);
    viewer->EndUpdate();
}

namespace {

Materials::cMaterial* WebViewMaterial(const char* name)
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    Materials::cMaterialManager* materials = graphics ? graphics->GetMaterialManager() : nullptr;
    // Gives null while the graphics system or its material manager is absent. DrawQuad keeps the
    // result only if it is not null, so the lookup is tried again on the next draw.
    return materials ? materials->FindMaterial(Zo::StdC::FNV1HashString8NoCase(name), 0) : nullptr;
}

// Locks four vertices of the format, copies the quad in, calls beforeDraw and draws it;
// nothing is called or drawn when the lock fails or its stride is not the vertex size (the
// lock is then released). True when drawn.
template <typename Vertex, typename BeforeDraw>
bool SubmitQuad(Materials::cBufferDraw* draw, uint32_t format, const Vertex (&quad)[4],
                Materials::cMaterial* material, cTexture* texture, cDrawStatistics* statistics,
                BeforeDraw&& beforeDraw)
{
    void* data = nullptr;
    uint32_t stride = 0;
    if (!draw->LockVertices(format, 4, &data, &stride))
        return false;
    // A different stride would mean another vertex layout, and the copy below would put fields in
    // the wrong places.
    if (stride != sizeof(Vertex))
    {
        draw->Unlock();
        return false;
    }
    std::memcpy(data, quad, sizeof quad);
    beforeDraw();
    draw->Draw(Materials::kDrawQuads, material, texture, statistics);
    return true;
}

} // namespace

namespace {
WebViewUIDrawing gUIDrawing;
}

void SetWebViewUIDrawing(const WebViewUIDrawing& drawing) { gUIDrawing = drawing; }

void cWebView::DrawQuad(cDrawStatistics* statistics, float x, float y)
{
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    if (draw == nullptr)
        return;
    if (m3D)
    {
        if (mMaterial3D == nullptr)
            mMaterial3D = WebViewMaterial("WebView3D");
        // Position, normal, colour, texture coordinates.
        struct Vertex
        {
            float position[3];
            float normal[3];
            uint32_t colour;
            float uv[2];
        };
        static_assert(sizeof(Vertex) == 36);
        const Transform frame = Frame();
        // The page lies in the frame's local y = 0 plane and runs from the origin towards negative
        // x and z, with its top left corner at the origin. Pick3D negates the same two axes to get
        // back to the page, so the two must change together.
        const float w = mWidth3D, h = mHeight3D;
        Vertex quad[4] = {{{0, 0, -h}, {}, 0xFFFFFFFFu, {0, 1}},
                          {{-w, 0, -h}, {}, 0xFFFFFFFFu, {1, 1}},
                          {{-w, 0, 0}, {}, 0xFFFFFFFFu, {1, 0}},
                          {{0, 0, 0}, {}, 0xFFFFFFFFu, {0, 0}}};
        // All four corners share the plane's normal, the frame's row 1, which Pick3D also uses for
        // its plane.
        for (Vertex& v : quad)
            std::copy(frame.mRotation.Row(1), frame.mRotation.Row(1) + 3, v.normal);
        Transform::TransformPoints(frame, 4, quad, sizeof(Vertex));
        SubmitQuad(draw, 4, quad, mMaterial3D, mShownTexture, statistics, [] {});
        return;
    }
    // This property switches off the screen quad only; the 3D branch has returned by now.
    if (!AppPropertyList().GetBool(kWebViewDraw2DProperty))
        return;
    if (mMaterial2D == nullptr)
        mMaterial2D = WebViewMaterial("WebView");
    struct Vertex
    {
        float position[3];
        float uv[2];
    };
    static_assert(sizeof(Vertex) == 20);
    float offsetX = 0.0f, offsetY = 0.0f;
    if (gUIDrawing.screenOffset)
        gUIDrawing.screenOffset(offsetX, offsetY);
    x += offsetX;
    y += offsetY;
    const float w = float(mWidth), h = float(mHeight);
    const Vertex quad[4] = {{{x, y, 0}, {0, 0}}, {{x, y + h, 0}, {0, 1}}, {{x + w, y + h, 0}, {1, 1}},
                            {{x + w, y, 0}, {1, 0}}};
    int32_t previousMode = 0;
    // The 2D mode is set after the vertex lock has succeeded, so a failed lock leaves the mode
    // alone and there is nothing to restore.
    const bool drawn = SubmitQuad(draw, 1, quad, mMaterial2D, mShownTexture, statistics, [&previousMode] {
        previousMode = gUIDrawing.set2DMode ? gUIDrawing.set2DMode(3) : 0;
    });
    if (drawn && gUIDrawing.set2DMode)
        gUIDrawing.set2DMode(previousMode);
}

// Combines placement and offset in one place, so drawing and picking work with the same transform.
Transform cWebView::Frame() const
{
    Transform frame;
    frame.Copy(mPlacement);
    frame.ConcatChild(mOffset);
    return frame;
}

// Intersects the segment under the screen point with the page's plane, then takes the hit into the
// frame's local space to read off the page position.
bool cWebView::Pick3D(float x, float y, int32_t& pageX, int32_t& pageY) const
{
    // A viewer given to SetWebViewPickViewer comes first; the mode manager's is the fallback.
    IViewer* viewer = gPickViewer;
    if (viewer == nullptr)
        if (auto* modes = static_cast<AppModeManager*>(GetModeManager()))
            viewer = modes->GetViewer();
    float p0[3], p1[3];
    if (viewer == nullptr || !(mWidth3D > 0.0f && mHeight3D > 0.0f) || !viewer->GetSegmentUnderPoint(x, y, p0, p1))
        return false;
    const Transform frame = Frame();
    const float* normal = frame.mRotation.Row(1);
    const float d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float toPlane[3] = {frame.mPosition[0] - p0[0], frame.mPosition[1] - p0[1], frame.mPosition[2] - p0[2]};
    const float denominator = Vector3Dot(normal, d);
    if (denominator == 0.0f)
        return false; // parallel
    // t is the fraction of the segment at which it meets the plane: starting 10 units on one side
    // and ending 30 on the other gives 10 / 40 = 0.25. Values outside 0 to 1 lie beyond the
    // segment's ends.
    const float t = Vector3Dot(normal, toPlane) / denominator;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    float hit[3] = {p0[0] + t * d[0], p0[1] + t * d[1], p0[2] + t * d[2]};
    frame.InverseTransformPoint(hit);
    const float u = -hit[0];
    const float v = -hit[2];
    if (!(u >= 0.0f && u <= mWidth3D && v >= 0.0f && v <= mHeight3D))
        return false;
    // Scales from world size to page pixels: with mWidth 800 and mWidth3D 2.0, u 0.5 gives column
    // 200.
    pageX = int32_t(float(mWidth) * u / mWidth3D);
    pageY = int32_t(float(mHeight) * v / mHeight3D);
    return true;
}

void cWebView::SendMove(int32_t x, int32_t y)
{
    if (mEngineView == nullptr)
        return;
    WebMouseMoveEvent move;
    move.x = x;
    move.y = y;
    // The deltas are measured from the last position recorded, which is why mLastX and mLastY are
    // updated only after the event is sent.
    move.dx = x - mLastX;
    move.dy = y - mLastY;
    move.modifiers = ToModifiers(mModifiers);
    mEngineView->MouseMove(move);
    mLastX = x;
    mLastY = y;
}

void cWebView::SendButton(int32_t button, bool down, int32_t x, int32_t y)
{
    WebMouseButtonEvent event;
    // The program's button codes start at 1000 and the engine's at 0, so 1002 becomes 2. The
    // callers have already checked mEngineView.
    event.button = button - 1000;
    event.down = down;
    event.x = x;
    event.y = y;
    event.modifiers = ToModifiers(mModifiers);
    mEngineView->MouseButton(event);
}

bool cWebView::MouseDown(const WebViewMouseEvent& event)
{
    if (mEngineView == nullptr)
        return false;
    int32_t x = 0, y = 0;
    mHover = Pick(event.x, event.y, x, y);
    if (!mHover)
        return false;
    // While this is set, moves, wheel turns and the release still reach the page after the mouse
    // has left it, so a drag can be finished outside.
    mPressed = true;
    mModifiers = event.modifiers;
    SendButton(event.button, true, x, y);
    if (GetWebKitSwitches().mouseMovesPerTick)
        SendMove(x, y);
    // Last and current are made equal, so the next Tick does not send this position a second time.
    mLastX = mCurrentX = x;
    mLastY = mCurrentY = y;
    return true;
}

bool cWebView::MouseUp(const WebViewMouseEvent& event)
{
    // A release is taken if the mouse was over the page or the press began there.
    if (mEngineView == nullptr || (!mHover && !mPressed))
        return false;
    mPressed = false;
    // Outside the page the event's own coordinates, relative to the page, are sent.
    int32_t x = int32_t(event.x - mX), y = int32_t(event.y - mY);
    // A hit overwrites x and y with page coordinates; a miss leaves the fallback values from the
    // line above.
    mHover = Pick(event.x, event.y, x, y);
    mModifiers = event.modifiers;
    SendButton(event.button, false, x, y);
    if (GetWebKitSwitches().mouseMovesPerTick)
        SendMove(x, y);
    mLastX = mCurrentX = x;
    mLastY = mCurrentY = y;
    return true;
}

// Returns false even when the page took the move, unlike the button and wheel handlers.
bool cWebView::MouseMove(const WebViewMouseEvent& event)
{
    if (mEngineView == nullptr)
        return false;
    int32_t x = int32_t(event.x - mX), y = int32_t(event.y - mY);
    mHover = Pick(event.x, event.y, x, y);
    if (!mHover && !mPressed)
        return false;
    mModifiers = event.modifiers;
    // With moves per tick on, only the position is stored and Tick sends it later: moves to 5, 8
    // and 12 between two ticks become one move to 12.
    if (!GetWebKitSwitches().mouseMovesPerTick)
        SendMove(x, y);
    mCurrentX = x;
    mCurrentY = y;
    return false;
}

bool cWebView::MouseWheel(const WebViewMouseEvent& event)
{
    if (mEngineView == nullptr)
        return false;
    int32_t x = int32_t(event.x - mX), y = int32_t(event.y - mY);
    mHover = Pick(event.x, event.y, x, y);
    if (!mHover && !mPressed)
        return false;
    WebWheelEvent wheel;
    wheel.delta = event.wheelDelta;
    wheel.lines = float(WebWheelLines(event.wheelDelta, SystemWheelLines()));
    wheel.x = x;
    wheel.y = y;
    // The event's own modifiers are used and not stored, so a wheel turn does not change what
    // later characters are sent with.
    wheel.modifiers = ToModifiers(event.modifiers);
    mEngineView->Wheel(wheel);
    return true;
}

// Uses the modifiers stored by the latest key or mouse event, so KeyDown and KeyUp store theirs
// before calling. The engine view must exist.
bool cWebView::SendKey(uint32_t code, bool isCharacter, bool down)
{
    WebKeyEvent key;
    key.code = code;
    key.isCharacter = isCharacter;
    key.down = down;
    key.modifiers = ToModifiers(mModifiers);
    return mEngineView->Key(key);
}

bool cWebView::KeyDown(uint32_t key, uint32_t modifiers)
{
    // Keys go to the page only while the mouse was last seen over it. They then count as handled
    // whatever the engine answers.
    if (mEngineView == nullptr || !mHover)
        return false;
    mModifiers = modifiers;
    SendKey(key, false, true);
    return true;
}

bool cWebView::KeyUp(uint32_t key, uint32_t modifiers)
{
    if (mEngineView == nullptr || !mHover)
        return false;
    mModifiers = modifiers;
    SendKey(key, false, false);
    return true;
}

bool cWebView::Char(uint32_t character)
{
    if (mEngineView == nullptr)
        return false;
    // Characters do not depend on the mouse position, and the engine's own answer is returned.
    return SendKey(character, true, true);
}

void cWebView::ImageUpdated(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind)
{
    // Only kind 2 grows the rectangle; the clipping below runs for the other kinds too. Starting
    // empty, an update at (10, 20) of 30 by 40 gives {0, 0, 40, 60}.
    if (kind == 2)
    {
        // An empty rectangle counts as the corner (0, 0).
        mChanged.left = std::min(mChanged.left, x);
        mChanged.top = std::min(mChanged.top, y);
        mChanged.right = std::max(mChanged.right, x + width);
        mChanged.bottom = std::max(mChanged.bottom, y + height);
    }
    mChanged.left = std::max(mChanged.left, 0);
    mChanged.top = std::max(mChanged.top, 0);
    mChanged.right = std::min(mChanged.right, mWidth);
    mChanged.bottom = std::min(mChanged.bottom, mHeight);
    // A rectangle with no area is reset to the plain empty one, so the next update does not grow
    // from leftover edges.
    if (mChanged.left >= mChanged.right || mChanged.top >= mChanged.bottom)
        mChanged = {};
}

bool cWebView::ScriptCall(const std::string& name, const std::vector<WebJSValue>& arguments, WebJSValue& result)
{
    // Too many arguments, an unknown name or a null callback all return false with result
    // untouched.
    if (arguments.size() > kMaxScriptArguments)
        return false;
    auto it = mCallbacks.find(name);
    if (it == mCallbacks.end() || it->second == nullptr)
        return false;
    std::vector<WebJSValueNode> nodes(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i)
        EngineValueToNode(arguments[i], nodes[i]);
    WebJSValueNode answer;
    it->second->Call(name, nodes, answer);
    // The answer is converted with the view's value pool at hand, so that pool has to live until
    // the engine has been given its result.
    NodeToEngineValue(answer, result, ValuePool());
    return true;
}
