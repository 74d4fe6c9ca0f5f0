/*
 * Keeps one web view on screen and passes input to it. Create makes the view and centres it, Show
 * turns drawing and text input on or off together, and Destroy gives the view up. The input
 * methods check the visible flag and the view before they forward anything, except OnInput, which
 * needs only the view.
 */
#include "graphics/renderers/weblayer/WebLayer.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "web/webkit/WebView.h"

#include <new>

namespace {

WebLayer* gWebLayer = nullptr;

AppModeManager* Modes()
{
    // The cast keeps a null manager null, so callers test the result.
    return static_cast<AppModeManager*>(GetModeManager());
}

void ScreenSize(int32_t& width, int32_t& height)
{
    // Without a renderer the size stays 0 x 0, and centring then gives negative positions.
    width = height = 0;
    if (cRenderer* renderer = RenderPipeline::ServiceRenderer())
    {
        width = int32_t(renderer->GetBackBufferSize()[0]);
        height = int32_t(renderer->GetBackBufferSize()[1]);
    }
}

WebViewMouseEvent MouseEvent(uint32_t button, float x, float y, uint32_t modifiers, int32_t delta = 0)
{
    WebViewMouseEvent event;
    event.button = int32_t(button);
    event.x = x;
    event.y = y;
    event.modifiers = modifiers;
    event.wheelDelta = delta;
    return event;
}

} // namespace

WebLayer* GetWebLayer()
{
    return gWebLayer;
}

WebLayer::WebLayer()
{
    gWebLayer = this;
}

WebLayer::~WebLayer()
{
    // The mode manager holds a pointer to a member of this object, so it must let go first.
    // Destroy leaves the visible flag set, so this still works when Shutdown has already removed
    // the view.
    if (IsVisible())
        if (AppModeManager* modes = Modes())
            modes->RemoveListEntry(&mListener);
    Destroy();
    // A layer made later has taken the pointer over and must keep it.
    if (gWebLayer == this)
        gWebLayer = nullptr;
}

bool WebLayer::cListener::OnChar(uint32_t character)
{
    if (!mLayer.IsVisible() || !mLayer.mView)
        return false;
    return mLayer.mView->Char(character);
}

void WebLayer::OnInput(uint32_t character)
{
    if (mView)
        mView->Char(character);
}

bool WebLayer::OnKey(uint32_t key, uint32_t modifiers)
{
    return IsVisible() && mView && mView->KeyDown(key, modifiers);
}

bool WebLayer::OnKeyEvent(uint32_t key, uint32_t modifiers)
{
    return IsVisible() && mView && mView->KeyUp(key, modifiers);
}

bool WebLayer::OnMouseButton(uint32_t button, float x, float y, uint32_t modifiers)
{
    return IsVisible() && mView && mView->MouseDown(MouseEvent(button, x, y, modifiers));
}

bool WebLayer::OnMouseButton2(uint32_t button, float x, float y, uint32_t modifiers)
{
    return IsVisible() && mView && mView->MouseUp(MouseEvent(button, x, y, modifiers));
}

bool WebLayer::OnMouseMove(float x, float y, uint32_t modifiers)
{
    if (!IsVisible() || !mView)
        return false;
    const float width = float(mView->Width()), height = float(mView->Height());
    // The right and bottom edges are outside: at mX 0 and width 800, 799.5 is in and 800 is out.
    // The negated test also turns away NaN positions.
    if (!(x >= mX && x < mX + width && y >= mY && y < mY + height))
        return false;
    mView->MouseMove(MouseEvent(1000, x, y, modifiers));
    return true;
}

bool WebLayer::OnMouseWheel(int32_t delta, float x, float y, uint32_t modifiers)
{
    return IsVisible() && mView && mView->MouseWheel(MouseEvent(1000, x, y, modifiers, delta));
}

void WebLayer::Create()
{
    if (mView)
        return;
    mView = new (std::nothrow) cWebView(kDefaultWidth, kDefaultHeight, true);
    if (!mView)
        return;
    // This reference is the layer's own; Destroy releases it.
    mView->AddRef();
    mView->Init(true);
    mView->SetName("WebLayer");
    // Must follow the creation, since SetRect does nothing without a view.
    SetCentred(kDefaultWidth, kDefaultHeight, 0, 0);
}

void WebLayer::Destroy()
{
    if (!mView)
        return;
    mView->Shutdown();
    mView->Release();
    mView = nullptr;
}

void WebLayer::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!mView)
        return;
    mView->Resize(width, height);
    // Kept here as well because OnMouseMove tests points against them.
    mX = float(x);
    mY = float(y);
    mView->SetPosition(mX, mY);
}

void WebLayer::SetCentred(int32_t width, int32_t height, int32_t dx, int32_t dy)
{
    int32_t screenWidth = 0, screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    // On a 1280 x 720 back buffer, 800 x 600 lands at (240, 60); on 640 x 480 it lands at (-80,
    // -60).
    SetRect((screenWidth - width) / 2 + dx, (screenHeight - height) / 2 + dy, width, height);
}

void WebLayer::Show(bool visible)
{
    // Leaving when nothing changes keeps the listener from being added or removed twice.
    if (!mView || IsVisible() == visible)
        return;
    AppModeManager* modes = Modes();
    // The mode at the time of the call picks the pipeline; with no mode manager it is the game's.
    const uint32_t pipelineId =
        modes && modes->GetCurrentModeId() == kFrontEndModeId ? kFrontEndPipelineId : kGamePipelineId;
    if (RenderPipeline::IGameRenderPipeline* pipeline = RenderPipeline::FindRenderPipeline(pipelineId))
        pipeline->SetOption(kOptionDrawWebView, visible);
    if (visible)
    {
        // Set before the listener is added, because OnChar refuses characters while the flag is
        // clear.
        mFlags |= kVisible;
        mView->Show();
        if (modes)
            modes->AddListEntry(&mListener);
    }
    else
    {
        if (modes)
            modes->RemoveListEntry(&mListener);
        mFlags &= ~kVisible;
        mView->Hide();
    }
}

void WebLayer::Update()
{
    if (mView)
        mView->UpdateTexture();
}

IRenderLayer* WebLayer::GetView()
{
    return mView;
}
