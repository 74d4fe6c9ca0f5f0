/*
 * Hosts the Flash user interface: it loads the container movie, advances and draws it on each
 * Render, feeds input into it and routes the movie's calls to registered functions. Start builds
 * the loader, its services and the renderer and then calls Init, which binds the container; Stop
 * detaches those services before destroying them. Init sets mpKit and mContainer and Shutdown
 * drops them; much of the rest returns early without them. Callbacks and movies are both found
 * through the hash from CallbackId. Device-lost and device-reset messages release and rebuild what
 * depends on the Direct3D device.
 */
#include "ui/flash/host/FlashUI.h"

#include "ui/flash/host/FlashFileOpener.h"
#include "ui/flash/host/FlashFonts.h"
#include "ui/flash/host/FlashGlyphs.h"
#include "ui/flash/host/FlashImageLoader.h"
#include "ui/flash/host/FlashLog.h"
#include "ui/flash/host/FlashMapPath.h"
#include "ui/flash/host/FlashTranslator.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/host/SwfFactory.h"
#include "ui/flash/host/SwfResource.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/ResourceManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraManager.h"
#include "compat/d3d9/d3d9.h"
#include "compat/flashkit/DisplayWalk.h"
#include "compat/flashkit/KitRenderer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "ui/flash/host/renderer/FlashRendererD3D9.h"

#include "graphics/core/materials/RenderTime.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "text/TextEngine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <string>

namespace {

// Points at the most recently constructed host. The destructor clears it only when it still points
// at the dying object, so the end of an older host does not unhook a newer one.
cFlashUI* gFlashUI = nullptr;
// The window layer's main-window area in the UI's units (null: not handed in).
cFlashUI::UIAreaFunction gUIArea = nullptr;

// The Flash 3D perspective and view come from the mode manager's active camera.
bool ModeManagerCamera(Matrix4& view, Matrix4& projection)
{
    // False when there is no mode manager or no camera manager yet. ChooseRenderer hands this
    // function to the game's renderer instead of matrices, so the camera is looked up at the time
    // of the call.
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    ICameraManager* cameras = modes ? modes->GetCameraManager() : nullptr;
    return cameras && cameras->GetViewMatrices(view, projection);
}

} // namespace

cFlashUI* cFlashUI::Get() { return gFlashUI; }

void cFlashUI::SetUIArea(UIAreaFunction area) { gUIArea = area; }

cFlashUI::cFlashUI()
{
    mCallbacks.max_load_factor(1.0f);
    gFlashUI = this;
}

cFlashUI::~cFlashUI()
{
    // A set mpLoader marks a host that was started and not stopped. The order below matters: Stop
    // and Shutdown let go of the kit while the game's renderer still exists, the message handlers
    // are removed before the members they touch, and only then does that renderer go.
    if (mpLoader)
        Stop();
    Shutdown();
    if (mpDeviceMessages)
    {
        mpDeviceMessages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgDeviceLost,
                                        Zo::Messaging::kPriorityAny);
        mpDeviceMessages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgDeviceReset,
                                        Zo::Messaging::kPriorityAny);
    }
    DropStateBlock();
    mpWalk.reset();
    mpGameRenderer.reset();
    if (gFlashUI == this)
        gFlashUI = nullptr;
}

bool cFlashUI::Init(FlashKit::cMovieStore& kit, int32_t viewportWidth, int32_t viewportHeight)
{
    // Any earlier binding is dropped first. mpKit is set only after the container variable proved
    // to be an object, so a failed Init leaves the host without a kit.
    Shutdown();
    mContainer = kit.GetVariable(FlashKit::cMovieStore::kContainerName);
    if (!mContainer.IsObject())
        return false;
    mpKit = &kit;
    kit.SetCallbackSink(this);
    FlashKit::cMovieView& view = kit.View();
    view.Advance(0.0f);
    view.SetBackgroundAlpha(0.0f);
    FitStage(viewportWidth, viewportHeight);
    // The size at Init is kept apart from the back buffer's size, which FitStage changes after a
    // device reset. ToDisplay scales by the ratio of the two.
    mInputWidth = viewportWidth;
    mInputHeight = viewportHeight;
    mContainerFlags = kDisplayFlag;
    mContainerScalar = 0.0f;
    // Makes the next Render step by 0 seconds rather than by the time since the last frame of an
    // earlier container.
    mRendered = false;
    // The renderer comes before the state block, because ChooseRenderer may set mpDeviceMessages
    // and MakeStateBlock refuses to work without a message source. EnableAdvance adds its bit to
    // the display flag set above.
    ChooseRenderer();
    MakeStateBlock();
    EnableAdvance();
    return true;
}

void cFlashUI::FitStage(int32_t width, int32_t height)
{
    // The display the movies are drawn on and the one the mouse is read against are one size:
    // the container's view and the draw target both take it.
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    // Without a kit only the size is recorded; Init passes a size again when it binds one.
    if (!mpKit)
        return;
    FlashKit::cMovieView& view = mpKit->View();
    view.SetViewport(FlashKit::cViewport{0, 0, width, height});
    view.SetScaleMode(FlashKit::kScaleExactFit);
    view.SetAlignment(FlashKit::kAlignTopLeft);
}

void cFlashUI::MakeStateBlock()
{
    IDirect3DDevice9* device = tz::graphics::Driver().device;
    // The block must go before the device resets: it is made only where the device-lost
    // message reaches the host.
    if (mpStateBlock || !device || (!mpMessages && !mpDeviceMessages))
        return;
    // A failure here is not fatal: Render tests the pointer and then draws without capturing and
    // restoring the device state.
    if (Failed(device->CreateStateBlock(D3DSBT_ALL, &mpStateBlock)))
        mpStateBlock = nullptr;
}

void cFlashUI::DropStateBlock()
{
    if (mpStateBlock)
        mpStateBlock->Release();
    mpStateBlock = nullptr;
}

void cFlashUI::ChooseRenderer()
{
    // A renderer is already there, made or received by Start or left from an earlier Init. The
    // walk may still be missing, since a renderer handed to Start does not pass through the
    // creation code below.
    if (mpDrawRenderer)
    {
        if (!mpWalk)
            mpWalk = std::make_unique<FlashKit::cDisplayWalk>();
        return;
    }
    bool game = false;
    cPropertyList::GetBool(&AppPropertyList(), kPropertyGameRenderer, game);
    mpWalk = std::make_unique<FlashKit::cDisplayWalk>();
    if (!game)
    {
        mpStockRenderer = std::make_unique<FlashKit::cStockRenderer>();
        mpDrawRenderer = mpStockRenderer.get();
        AppLog("Flash renderer: the kit's");
        return;
    }
    mpGameRenderer = std::make_unique<cFlashRendererD3D9>(ModeManagerCamera);
    mpDrawRenderer = mpGameRenderer.get();
    // When Start was given a message manager, Start adds the handlers itself. Only without one
    // does the host register here, with the global manager. mpDeviceMessages stays unset in the
    // first case, so the destructor removes just the handlers that were added here.
    if (!mpMessages && (mpDeviceMessages = GetMessageManager()))
    {
        mpDeviceMessages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgDeviceLost);
        mpDeviceMessages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgDeviceReset);
    }
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    // The render pass brackets the scene; the renderer draws inside it.
    if (mpGameRenderer->SetDependentVideoMode(driver.device, &driver.present, cFlashRendererD3D9::kBindOwnScene,
                                              driver.window))
        AppLog("Flash renderer: the game's own, bound (%u declarations, %u vertex and %u pixel programs)",
               mpGameRenderer->GetDeclarationCount(), mpGameRenderer->GetVertexProgramCount(),
               mpGameRenderer->GetPixelProgramCount());
    else
        AppLog("Flash renderer: the game's own: binding to the device failed (%s); the UI draws nothing",
               driver.device ? "its objects could not be made" : "no device");
}

void cFlashUI::DrawContainer()
{
    // An unbound renderer is left alone, which is what makes a failed bind in ChooseRenderer end
    // in an undrawn UI and not in calls on missing device objects.
    if (!mpDrawRenderer || !mpWalk || !mpDrawRenderer->IsBound())
        return;
    const tz::graphics::DriverData& driver = tz::graphics::Driver();
    FlashKit::cDisplayTarget target;
    // The sizes are signed members; a negative one becomes 0 here, where a bare cast would turn -1
    // into 4294967295.
    target.width = uint32_t(std::max(mBackBufferWidth, 0));
    target.height = uint32_t(std::max(mBackBufferHeight, 0));
    // Without the game's renderer the target is declared to have a depth-stencil surface; with it
    // the device's present parameters decide.
    target.hasDepthStencil = !mpGameRenderer || driver.present.EnableAutoDepthStencil != 0;
    // The container draws above the pipeline's picture, into the back buffer with its
    // depth-stencil surface (the masks need the stencil), whatever target the scene left bound.
    if (driver.device)
        tz::graphics::BindBackBuffer();
    // The walk draws the kit's display lists and receives a function that lets the kit draw its
    // players through the same renderer at the same size.
    mpWalk->Draw(*mpDrawRenderer, mpKit->DisplayLists(), target, [&](FlashKit::IRenderer& renderer) {
        mpKit->DrawPlayers(renderer, target.width, target.height);
    });
    if (!mFirstFrameLogged)
    {
        mFirstFrameLogged = true;
        FlashKit::cRenderStats stats;
        mpDrawRenderer->GetRenderStats(stats, false);
        AppLog("Flash renderer: the container's first frame drawn through %s renderer: %u draw calls, %u triangles, "
               "%u lines, %u masks",
               mpDrawRenderer->GetName(), stats.primitives, stats.triangles, stats.lines, stats.masks);
    }
}

void cFlashUI::Render() { Render(GetRenderTimeSeconds()); }

void cFlashUI::PassRenderOptions()
{
    // Read again on each Render, so a changed property takes effect with the next frame and needs
    // no notification.
    uint8_t switches[7] = {};
    for (int i = 0; i < 7; ++i)
    {
        bool on = false;
        cPropertyList::GetBool(&AppPropertyList(), kDrawSwitchProperties[i], on);
        switches[i] = on ? 1 : 0;
    }
    if (mpDrawRenderer)
        mpDrawRenderer->SetDrawSwitches(switches);
    // The first switch is the render configuration's too.
    if (mpRenderConfig)
        mpRenderConfig->SetFlag(FlashKit::cRenderConfig::kFlagSwitch, switches[0] != 0);
}

FlashKit::cKitTexture* cFlashUI::MakeDisplayTarget()
{
    IDirect3DDevice9* device = tz::graphics::Driver().device;
    if (!device)
        return nullptr;
    // Direct3D adds a reference to each surface these getters return. The Release calls further
    // down give them back, so a path that returns early must not be holding one.
    IDirect3DSurface9* colour = nullptr;
    if (Failed(device->GetRenderTarget(0, &colour)) || !colour)
        return nullptr;
    // This call fails on a device with no depth-stencil surface set. That is accepted: the target
    // is then made with a null depth surface.
    IDirect3DSurface9* depth = nullptr;
    if (Failed(device->GetDepthStencilSurface(&depth)))
        depth = nullptr;
    D3DSURFACE_DESC desc{};
    colour->GetDesc(&desc);
    auto* target = new FlashKit::cKitTexture(colour, desc.Width, desc.Height);
    target->SetDepthSurface(depth);
    // The device keeps the surfaces while they are bound; the target lives for the frame.
    colour->Release();
    if (depth)
        depth->Release();
    // The caller owns the returned target; Render releases it once the container is drawn.
    return target;
}

void cFlashUI::Render(float now)
{
    PassRenderOptions();
    // The step is the time since the previous call: 10.00 followed by 10.25 gives 0.25. The time
    // is stored before the container check below, so calls without a container do not pile up into
    // one large step.
    const float step = mRendered ? now - mLastRenderTime : 0.0f;
    mLastRenderTime = now;
    mRendered = true;
    if (!HasContainer())
        return;
    // The block covers the whole device state. It is captured before anything of the UI is drawn
    // and applied after the last draw, so the scene finds its states as it left them.
    if (mpStateBlock)
        mpStateBlock->Capture();
    FlashKit::cKitTexture* target = MakeDisplayTarget();
    if (target && mpDrawRenderer)
        mpDrawRenderer->SetDisplayRenderTarget(target);
    FlashKit::cMovieView& view = mpKit->View();
    // Advancing and displaying are separate bits: a container whose advance is disabled is still
    // drawn, standing still. The paused time is not caught up later, because the step always
    // counts from the last Render.
    if (mContainerFlags & kAdvanceFlag)
    {
        view.Advance(step);
        mpKit->AdvancePlayers(step);
    }
    if (mContainerFlags & kDisplayFlag)
    {
        view.Display();
        DrawContainer();
    }
    if (target)
        target->Release();
    if (mpImageLoader)
        mpImageLoader->Prune(false);
    if (mpStateBlock)
        mpStateBlock->Apply();
    // The game's renderer set device states behind the driver's back, and the state block's
    // Apply sets the captured ones behind it again: the driver forgets what it knew of the
    // device only now, so that its record matches the device until the next frame.
    if (mpGameRenderer && tz::graphics::Driver().device)
        tz::graphics::InvalidateDeviceShadow();
}

bool cFlashUI::EnableAdvance()
{
    if (!HasContainer())
        return false;
    mContainerFlags |= kAdvanceFlag;
    return true;
}

bool cFlashUI::DisableAdvance()
{
    if (!HasContainer())
        return false;
    mContainerFlags &= ~kAdvanceFlag;
    return true;
}

bool cFlashUI::SetContainerScalar(float value)
{
    if (!HasContainer())
        return false;
    mContainerScalar = value;
    return true;
}

bool cFlashUI::IsAdvancing() const { return HasContainer() && (mContainerFlags & kAdvanceFlag) != 0; }

bool cFlashUI::HitTest(float x, float y) const
{
    // The container is asked by bounds first; the players are asked only when it was not hit.
    return HasContainer() && (mpKit->View().HitTest(x, y, FlashKit::kHitTestBounds) || mpKit->PlayersHit(x, y));
}

bool cFlashUI::LocalToScreen(float point[2]) const { return HasContainer() && point != nullptr; }

bool cFlashUI::GetViewport(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const
{
    if (!HasContainer())
        return false;
    // Each output pointer may be null to leave that value out. Without a container nothing is
    // written.
    const FlashKit::cViewport& viewport = mpKit->View().GetViewport();
    if (left)
        *left = viewport.mLeft;
    if (top)
        *top = viewport.mTop;
    if (width)
        *width = viewport.mWidth;
    if (height)
        *height = viewport.mHeight;
    return true;
}

void cFlashUI::Shutdown()
{
    // Focus goes first, which takes this object off the text input list. Registered callbacks,
    // movie records and renderers are kept, so Init, which begins with this call, does not lose
    // functions registered before it. Calling it twice does no harm, as the second call finds
    // everything already dropped.
    SetTextFocus(false);
    mContainerFlags = 0;
    mContainer.SetNull();
    if (mpKit)
    {
        mpKit->SetCallbackSink(nullptr);
        // The players' textures go back to the renderer while it is here.
        mpKit->ReleasePlayerTextures();
    }
    mpKit = nullptr;
}

// The hash ignores case, so "Hud.Open" and "HUD.open" share one entry and the later registration
// replaces the earlier. The tables store no names, only these ids.
uint32_t cFlashUI::CallbackId(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name ? name : ""); }

bool cFlashUI::LoadMovie(const char* file, const char* movieName, double depth, FlashCallbackFunction onLoaded,
                         void* handler)
{
    if (!file || !movieName)
        return false;
    // For the movie "Hud" the callback is "Hud.OnLoadComplete". It is registered before the
    // invoke, so it is in place even if the load completes inside that call. With a null onLoaded
    // nothing is registered and an earlier entry of the same name stays.
    const std::string callback = std::string(movieName) + ".OnLoadComplete";
    RegisterCallback(handler, callback.c_str(), onLoaded);
    // The texts stay alive and unchanged until the invoke returns.
    const std::string fileText = file;
    const std::string nameText = movieName;
    FlashValue arguments[3] = {FlashValue(fileText.c_str()), FlashValue(nameText.c_str()), FlashValue(depth)};
    return mContainer.Invoke("LoadMovie", nullptr, arguments, 3);
}

void cFlashUI::UnloadMovie(const char* movieName)
{
    if (!movieName)
        return;
    // The callback must go before the movie record, because MovieLoaded receives a raw pointer to
    // that record. The lines after the erase use the copied name, so movieName may even point into
    // the record being erased.
    const std::string nameText = movieName;
    UnregisterCallback((nameText + ".OnLoadComplete").c_str());
    mMovies.erase(CallbackId(movieName));
    FlashValue argument(nameText.c_str());
    mContainer.Invoke("UnloadMovie", nullptr, &argument, 1);
}

void cFlashUI::RegisterCallback(void* handler, const char* name, FlashCallbackFunction function)
{
    if (!name || !function)
        return;
    const uint32_t id = CallbackId(name);
    mCallbacks[id] = cEntry{function, handler};
    // A plain function that replaces a text callback takes the matching text entry out as well, or
    // that entry would linger with nothing leading to it. The text overload passes TextCallback
    // itself and so skips this.
    if (function != &TextCallback)
        mTextCallbacks.erase(id);
}

void cFlashUI::RegisterCallbacks(void* handler, const FlashCallbackEntry* entries, uint32_t count)
{
    // A null table counts as empty, and RegisterCallback skips an entry without a name or a
    // function.
    for (uint32_t i = 0; entries && i < count; ++i)
        RegisterCallback(handler, entries[i].mName, entries[i].mFunction);
}

bool cFlashUI::UnregisterCallback(const char* name)
{
    if (!name)
        return false;
    // The text entry leaves together with the main one; the result tells only whether the main one
    // existed.
    const uint32_t id = CallbackId(name);
    mTextCallbacks.erase(id);
    return mCallbacks.erase(id) != 0;
}

void cFlashUI::UnregisterCallbacks(const FlashCallbackEntry* entries, uint32_t count)
{
    for (uint32_t i = 0; entries && i < count; ++i)
        UnregisterCallback(entries[i].mName);
}

bool cFlashUI::IsRegistered(const char* name) const { return name && mCallbacks.count(CallbackId(name)) != 0; }

void cFlashUI::DispatchCallback(const char* name, const FlashValue* arguments, uint32_t count)
{
    if (!name)
        return;
    const uint32_t id = CallbackId(name);
    // A focus call without a boolean leaves the focus as it was.
    if (id == kTextInputFocusId)
    {
        const FlashValue& focus = FlashArgument(arguments, count, 0);
        if (focus.IsBoolean())
            SetTextFocus(focus.GetBool());
    }
    // Handling the focus call above does not consume it: a function registered under the same name
    // still runs. A call nobody registered for is dropped silently.
    const auto found = mCallbacks.find(id);
    if (found == mCallbacks.end())
        return;
    // A copy: the function may unregister its own entry.
    const cEntry entry = found->second;
    // The arguments are published for GetCallbackArray while the function runs. A callback can set
    // off another movie call, which comes through here again, so the outer arguments are saved and
    // put back. Without that, the outer callback would read the inner call's array after the inner
    // call had ended.
    const FlashValue* outerArguments = mpCallArguments;
    const uint32_t outerCount = mCallCount;
    mpCallArguments = arguments;
    mCallCount = count;
    entry.mFunction(entry.mHandler, name, arguments, count);
    mpCallArguments = outerArguments;
    mCallCount = outerCount;
}

void cFlashUI::OnMovieCall(const char* name, const FlashValue* arguments, uint32_t count)
{
    DispatchCallback(name, arguments, count);
}

void cFlashUI::SetCallbackResult(const FlashValue& value)
{
    if (mpKit)
        mpKit->SetCallbackResult(value);
}

bool cFlashUI::CreateArray(FlashValue& out)
{
    // Cleared before the test, so a failure leaves an empty value and not the caller's old one.
    // Both CreateObject overloads do the same.
    out.Clear();
    return mpKit && mpKit->CreateArray(out);
}

bool cFlashUI::CreateObject(FlashValue& out)
{
    out.Clear();
    return mpKit && mpKit->CreateObject(out);
}

bool cFlashUI::CreateObject(FlashValue& out, const char* className, const FlashValue* arguments, uint32_t count)
{
    out.Clear();
    return HasContainer() && mpKit->CreateObject(out, className, arguments, count);
}

bool cFlashUI::ReplaceImage(const char* exportName, uint32_t instance, uint32_t group)
{
    if (!HasContainer() || !exportName || !mpImageLoader)
        return false;
    // Three things are needed before the loader is asked: the export exists, it is an image, and
    // the kit has an image object for it to bind to.
    const FlashKit::cMovieResource* resource = mpKit->FindExport(exportName);
    FlashKit::cKitImage* image = mpKit->GetExportImage(exportName);
    if (!resource || !resource->IsImage() || !image)
        return false;
    FlashKit::cKitImage* bound = mpImageLoader->Lookup(instance, group, exportName, image);
    if (!bound)
        return false;
    // Only the success of the lookup matters here, so the reference it returned is given back at
    // once.
    bound->Release();
    return true;
}

bool cFlashUI::VisitResources()
{
    if (!HasContainer())
        return false;
    for (const uint32_t mask : kResourceWalks)
        mpKit->VisitResources(mask);
    return true;
}

bool cFlashUI::FindObjectsAt(cObjectsAt& record)
{
    record.mAny.Clear();
    record.mButton.Clear();
    if (!HasContainer())
        return false;
    // SWF coordinates count in twentieths of a pixel, so a point of (10, 5) is asked for as (200,
    // 100).
    const float x = record.mX * 20.0f, y = record.mY * 20.0f;
    mpKit->GetTopMostEntity(x, y, true, record.mAny);
    // The result speaks for the second query alone: mAny may hold an object even when this returns
    // false.
    return mpKit->GetTopMostEntity(x, y, false, record.mButton);
}

void cFlashUI::SetTextFocus(bool focus)
{
    // Repeating the current focus does nothing, which keeps this object from being added to the
    // listener list twice by two focus calls in a row.
    if (focus == mTextFocus)
        return;
    mTextFocus = focus;
    if (!mpTextListeners)
        return;
    if (focus)
        mpTextListeners->AddTextInputListener(this);
    else
        mpTextListeners->RemoveTextInputListener(this);
}

uint32_t cFlashUI::TranslateKeyCode(uint32_t keyCode)
{
    const auto in = [keyCode](uint32_t first, uint32_t last) { return keyCode >= first && keyCode <= last; };
    // Digits, letters, the numeric pad's digits and F1 to F15 keep their Windows virtual-key code.
    // The cases and ranges below add single keys, and every other code becomes 0: 0x41 stays 0x41,
    // while 0x5B lies in no range and gives 0.
    if (in(0x30, 0x39) || in(0x41, 0x5A) || in(0x60, 0x69) || in(0x70, 0x7E))
        return keyCode;
    switch (keyCode)
    {
    case 8: case 9: case 12: case 13: case 16: case 17: case 18: case 19: case 20: case 27:
    case 45: case 46: case 47: case 144: case 145:
        return keyCode;
    default:
        break;
    }
    return in(32, 40) || in(186, 192) || in(219, 222) ? keyCode : 0;
}

uint32_t cFlashUI::TranslateModifiers(uint32_t modifiers)
{
    // The low three bits stay, bits 5 to 7 move down to bits 3 to 5, and bits 3 and 4 of the input
    // are dropped. For example 0x21 keeps its 0x01, its 0x20 becomes 0x08, and the result is 0x09.
    return (modifiers & 0x7u) | ((modifiers >> 2) & 0x38u);
}

bool cFlashUI::SendKey(uint32_t type, uint32_t keyCode, uint32_t modifiers)
{
    // Keys reach the movie only while the host is active, a movie has claimed the text focus and a
    // container is bound. Otherwise false reports the key as not taken.
    if (!mActive || !mTextFocus || !HasContainer())
        return false;
    const uint32_t code = TranslateKeyCode(keyCode);
    // TranslateKeyCode uses 0 for a key the movie is not to see; no event is sent and the key
    // counts as not taken.
    if (code == 0)
        return false;
    FlashKit::cViewEvent event;
    event.mType = type;
    event.mKeyCode = code;
    event.mModifiers = TranslateModifiers(modifiers);
    mpKit->View().HandleEvent(event);
    return true;
}

bool cFlashUI::OnKeyDown(uint32_t keyCode, uint32_t modifiers) { return SendKey(FlashKit::kEventKeyDown, keyCode, modifiers); }

bool cFlashUI::OnKeyUp(uint32_t keyCode, uint32_t modifiers) { return SendKey(FlashKit::kEventKeyUp, keyCode, modifiers); }

bool cFlashUI::OnChar(uint32_t character)
{
    // The same conditions as in SendKey apply, but the character is passed on untranslated and is
    // reported as taken even if no input field used it.
    if (!mActive || !mTextFocus || !HasContainer())
        return false;
    FlashKit::cViewEvent event;
    event.mType = FlashKit::kEventChar;
    event.mCharacter = character;
    event.mKeyboard = 0;
    mpKit->View().HandleEvent(event);
    // Into the movies' focused input field.
    mpKit->PlayerCharacter(char32_t(character));
    return true;
}

bool cFlashUI::SendMouse(uint32_t type, float x, float y)
{
    if (!HasContainer())
        return false;
    ToDisplay(x, y);
    FlashKit::cMovieView& view = mpKit->View();
    // Tested before the event is handled, because handling it may change what lies under the
    // point; the answer is to describe what the pointer met when the event arrived.
    const bool onShape = view.HitTest(x, y, FlashKit::kHitTestShapes);
    FlashKit::cViewEvent event;
    event.mType = type;
    event.mX = x;
    event.mY = y;
    event.mButton = 0;
    view.HandleEvent(event);
    // The movies' buttons hear every mouse event; one under the pointer takes it.
    const bool onButton = mpKit->PlayerMouse(type, x, y);
    if (onShape || onButton)
        return true;
    // Asked only when neither a shape nor a button claimed the event, and after the movie has
    // handled it.
    return view.HitTest(x, y, FlashKit::kHitTestButtonEvents);
}

void cFlashUI::ToDisplay(float& x, float& y) const
{
    // The window layer's main window spans the window, and so does the display: the device's
    // back buffer, at the window's client size after a resize's reset or stretched over the
    // window when the reset failed. A point's share of the area is its share of the display.
    float area[4] = {};
    if (gUIArea && gUIArea(area))
    {
        // An empty, reversed or infinite area would give useless factors, and a NaN fails the
        // comparison with 0 too; each falls through to the sizes below. With an area of 1280 by
        // 720 and a back buffer of 1920 by 1080, the point (640, 360) becomes (960, 540).
        const float width = area[2] - area[0], height = area[3] - area[1];
        if (width > 0.0f && height > 0.0f && std::isfinite(width) && std::isfinite(height))
        {
            x *= float(mBackBufferWidth) / width;
            y *= float(mBackBufferHeight) / height;
            return;
        }
    }
    // Without it the units are the display's size at Init; the display may have been reset to
    // another size since.
    if (mInputWidth > 0 && mInputHeight > 0)
    {
        // With 800 by 600 at Init and a display since reset to 1600 by 1200, an x of 100 becomes
        // 200. Until a reset changes the size, both factors are 1.
        x *= float(mBackBufferWidth) / float(mInputWidth);
        y *= float(mBackBufferHeight) / float(mInputHeight);
    }
}

// Button code and modifiers are not forwarded; SendMouse sends every press, release and move with
// button 0.
bool cFlashUI::OnMouseDown(uint32_t, float x, float y, uint32_t) { return SendMouse(FlashKit::kEventMouseDown, x, y); }

bool cFlashUI::OnMouseUp(uint32_t, float x, float y, uint32_t) { return SendMouse(FlashKit::kEventMouseUp, x, y); }

bool cFlashUI::OnMouseMove(uint32_t, float x, float y, uint32_t) { return SendMouse(FlashKit::kEventMouseMove, x, y); }

bool cFlashUI::OnMouseWheel(int32_t, float, float, uint32_t) { return false; }

bool cFlashUI::OnInput(const cInputEvent& event)
{
    const float x = float(event.mX), y = float(event.mY);
    // Every event kind goes through the same handlers that direct callers use, so both routes obey
    // the same focus and container checks. An unknown kind is reported as not taken.
    switch (event.mKind)
    {
    case cInputEvent::kKeyDown:
        return OnKeyDown(event.mCode, event.mModifiers);
    case cInputEvent::kKeyUp:
        return OnKeyUp(event.mCode, event.mModifiers);
    case cInputEvent::kMouseDown:
        return OnMouseDown(event.mCode, x, y, event.mModifiers);
    case cInputEvent::kMouseUp:
        return OnMouseUp(event.mCode, x, y, event.mModifiers);
    case cInputEvent::kMouseMove:
        return OnMouseMove(event.mCode, x, y, event.mModifiers);
    case cInputEvent::kMouseWheel:
        return OnMouseWheel(event.mDelta, x, y, event.mModifiers);
    default:
        return false;
    }
}

std::u16string cFlashUI::ValueText(const FlashValue& value)
{
    // A string value whose pointer is null gives an empty text, and so does any kind not tested
    // here, such as an object or an array.
    if (value.IsString())
        return ConvertToString16(value.GetString() ? value.GetString() : "");
    if (value.IsStringW())
        return value.GetStringW() ? std::u16string(value.GetStringW()) : std::u16string();
    if (value.IsBoolean())
        return value.GetBool() ? u"true" : u"false";
    if (value.IsNumber())
    {
        char buffer[32];
        // to_chars writes the shortest text that reads back as the same number, independent of the
        // locale: 0.5 gives "0.5" and 3 gives "3", but 100000 gives "1e+05". At most 24 characters
        // are needed, and no terminator is written, hence the string built from the end pointer.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.GetNumber());
        return ConvertToString16(std::string(buffer, result.ptr).c_str());
    }
    return {};
}

namespace {

// The arguments of a callback as the front end's callbacks see them.
std::vector<std::u16string> ArgumentTexts(const FlashValue* arguments, uint32_t count)
{
    std::vector<std::u16string> texts;
    for (uint32_t i = 0; i < count; ++i)
        texts.push_back(cFlashUI::ValueText(FlashArgument(arguments, count, i)));
    return texts;
}

} // namespace

void cFlashUI::TextCallback(void* context, const char* name, const FlashValue* arguments, uint32_t count)
{
    auto* ui = static_cast<cFlashUI*>(context);
    // The context is the host and not the target, so the real function and target are looked up
    // again by name. The entry is copied because the function may unregister itself while it runs.
    const auto found = ui->mTextCallbacks.find(CallbackId(name));
    if (found == ui->mTextCallbacks.end())
        return;
    const cTextEntry entry = found->second;
    entry.mFunction(entry.mTarget, ArgumentTexts(arguments, count));
}

bool cFlashUI::RegisterCallback(void* target, const char* fullName, FlashCallback fn)
{
    if (!fullName || !fn)
        return false;
    const uint32_t id = CallbackId(fullName);
    // Asked before registering, since afterwards the entry would always be there. False therefore
    // has two meanings: bad arguments, or an existing entry that has now been replaced.
    const bool isNew = mCallbacks.count(id) == 0;
    // This puts TextCallback into the main table with the host as its context; the line after it
    // stores the function and target that TextCallback will look for under the same id.
    RegisterCallback(this, fullName, &TextCallback);
    mTextCallbacks[id] = cTextEntry{fn, target};
    return isNew;
}

void cFlashUI::MovieLoaded(void* context, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* movie = static_cast<cFrontEndMovie*>(context);
    // Argument 0 is kept for visibility and 3D placement, argument 1 for invoking methods. Both
    // are stored before the owner's function is called, so that function can already use Invoke
    // and SetMovieVisible on its movie.
    movie->mClip = FlashArgument(arguments, count, 0);
    movie->mObject = FlashArgument(arguments, count, 1);
    if (!movie->mOnLoaded)
        return;
    movie->mOnLoaded(movie->mTarget, ArgumentTexts(arguments, count));
}

bool cFlashUI::LoadMovie(const char* file, const char* instance, int32_t depth, FlashCallback onLoaded, void* target)
{
    if (!file || !instance)
        return false;
    auto movie = std::make_unique<cFrontEndMovie>();
    movie->mpUI = this;
    movie->mName = instance;
    movie->mOnLoaded = onLoaded;
    movie->mTarget = target;
    // The callback gets this raw pointer as its context. The map holds the record through a
    // unique_ptr, so the record keeps its address when other movies are added. Loading the same
    // instance name again frees the old record, and the LoadMovie call below then points the
    // callback at the new one.
    cFrontEndMovie* record = movie.get();
    mMovies[CallbackId(instance)] = std::move(movie);
    return LoadMovie(file, instance, double(depth), &MovieLoaded, record);
}

bool cFlashUI::Invoke(const char* movie, const char* method, const std::vector<std::u16string>& arguments)
{
    if (!movie || !method)
        return false;
    const auto found = mMovies.find(CallbackId(movie));
    // The object is filled in by MovieLoaded, so a movie that is still loading is refused just
    // like an unknown one.
    if (found == mMovies.end() || !found->second->mObject.IsObject())
        return false;
    std::vector<FlashValue> values;
    // The values refer to the caller's strings, which stay unchanged until the invoke has
    // returned.
    for (const std::u16string& argument : arguments)
        values.emplace_back(argument.c_str());
    return found->second->mObject.Invoke(method, nullptr, values.data(), uint32_t(values.size()));
}

bool cFlashUI::InvokeForNumbers(const char* movie, const char* method, const std::vector<const char*>& members,
                                std::vector<double>& values)
{
    // Sized and zeroed before any test, so values has one number per member on every path. A
    // member that is absent or not a number keeps its 0 without making the call fail.
    values.assign(members.size(), 0.0);
    if (!movie || !method)
        return false;
    const auto found = mMovies.find(CallbackId(movie));
    if (found == mMovies.end() || !found->second->mObject.IsObject())
        return false;
    FlashValue result;
    if (!found->second->mObject.Invoke(method, &result, nullptr, 0))
        return false;
    for (size_t i = 0; i < members.size(); ++i)
    {
        FlashValue member;
        if (members[i] && result.GetMember(members[i], &member) && member.IsNumber())
            values[i] = member.GetNumber();
    }
    return true;
}

void cFlashUI::SetMovieVisible(const char* instance, bool visible)
{
    // A null or unknown instance name ends up at the same end iterator and is ignored;
    // PlaceMovie3D uses the same form.
    const auto found = instance ? mMovies.find(CallbackId(instance)) : mMovies.end();
    if (found != mMovies.end())
        FlashSetVisible(found->second->mClip, visible);
}

void cFlashUI::PlaceMovie3D(const char* instance, const float position[3], const float rotation[3], float scale)
{
    const auto found = instance ? mMovies.find(CallbackId(instance)) : mMovies.end();
    if (found != mMovies.end() && position && rotation)
        FlashSet3DTransform(found->second->mClip, position, rotation, scale);
}

void cFlashUI::SetCallbackResult(bool value) { SetCallbackResult(FlashValue(value)); }

void cFlashUI::SetCallbackResultText(const std::u16string& value)
{
    const std::string text = ConvertToString8FromString16(value);
    SetCallbackResult(FlashValue(text.c_str()));
}

bool cFlashUI::GetCallbackArray(size_t index, std::vector<std::u16string>& elements)
{
    elements.clear();
    // This reads the arguments DispatchCallback published, so it is meant to be called from inside
    // a running callback. The output is emptied first, and an index past the arguments or one that
    // holds no array gives false.
    if (index >= mCallCount)
        return false;
    const FlashValue& array = FlashArgument(mpCallArguments, mCallCount, uint32_t(index));
    if (array.GetKind() != FlashKit::kValueArray)
        return false;
    const uint32_t size = array.GetArraySize();
    for (uint32_t i = 0; i < size; ++i)
    {
        FlashValue element;
        array.GetElement(i, &element);
        elements.push_back(ValueText(element));
    }
    return true;
}

bool cFlashUI::Start(const cFlashStart& start)
{
    using FlashKit::eLoaderState;
    // A host that is already started must go through Stop first. This is the only failure that
    // leaves the host untouched.
    if (mpLoader || !start.mpKit)
        return false;
    mpResources = start.mpResources;
    if (start.mpTextListeners)
        mpTextListeners = start.mpTextListeners;
    if (mpResources)
    {
        // AddRef takes the host's own reference next to whatever the resource manager does with
        // the factory; Stop gives it back after unregistering.
        mpFactory = new cSwfFactory;
        mpFactory->AddRef();
        mpResources->RegisterFactory(true, mpFactory, 0);
    }
    // The system is initialised before the log, the loader and the services are made, and Stop
    // destroys it after they are gone.
    mpSystem = start.mpSystem;
    if (mpSystem)
        mpSystem->Init(FlashKit::cHeapDescription{});
    bool configSwitch = false, preferUnpacked = false;
    cPropertyList::GetBool(&AppPropertyList(), kPropertyRenderConfigFlag, configSwitch);
    cPropertyList::GetBool(&AppPropertyList(), kPropertyPreferUnpacked, preferUnpacked);

    mpLog = std::make_unique<cFlashLog>();
    mpLoader = std::make_unique<FlashKit::cLoader>();
    // The loader is given plain pointers to objects this host owns, so Stop has to detach every
    // state attached here before it resets those objects. A state added here needs its entry in
    // the list there.
    mpLoader->Attach(eLoaderState::kLog, mpLog.get());
    mpFileOpener = std::make_unique<cFlashFileOpener>(mpResources);
    mpImageLoader = std::make_unique<cFlashImageLoader>(start.mpTextures);
    mpTranslator = std::make_unique<cFlashTranslator>();
    // The image creator asks the image loader for images of files.
    mpLoader->Attach(eLoaderState::kImageCreator, mpImageLoader.get());
    mpLoader->Attach(eLoaderState::kParameter, this);
    mpLoader->Attach(eLoaderState::kFileOpener, mpFileOpener.get());
    mpLoader->Attach(eLoaderState::kImageLoader, mpImageLoader.get());
    mpLoader->Attach(eLoaderState::kTranslator, mpTranslator.get());

    // Font map and library are members that outlive a Stop, so they are emptied before being
    // filled for the language of this start.
    mFontMap = FlashKit::cFontMap{};
    FillFlashFontMap(mFontMap, start.mLanguage);
    mpLoader->Attach(eLoaderState::kFontMap, &mFontMap);
    mFontLibrary.Clear();
    mpLoader->Attach(eLoaderState::kFontLibrary, &mFontLibrary);
    // Every font of the language's font movie joins the library; a language without one keeps
    // the installed fonts.
    {
        // The font movie is chosen by the first two characters of the language, "en" for "en-us".
        // A path that cannot be mapped becomes empty and goes to the loader all the same. A font
        // movie that fails to load is only logged, and the start goes on.
        char16_t fontPath[260] = {};
        if (!FlashMapPath(FlashFontMoviePath(start.mLanguage.substr(0, 2)).c_str(), fontPath, 260))
            fontPath[0] = u'\0';
        FlashKit::cMovieDefinition fonts;
        std::string problem;
        if (FlashKit::LoadMovieDefinition(*mpFileOpener, ConvertToString8(fontPath).c_str(), fonts, &problem))
            mFontLibrary.AddFonts(fonts.mFonts);
        else
            mpLog->LogMessage(FlashKit::kLogMessage, "Flash UI: the font movie: %s\n", problem.c_str());
    }
    mpLoader->Attach(eLoaderState::kExternalInterface, this);

    // Set before ChooseRenderer runs, which would otherwise register with the global message
    // manager and have the same messages delivered a second time.
    mpMessages = start.mpMessages;
    mBackBufferWidth = start.mWidth;
    mBackBufferHeight = start.mHeight;
    if (start.mMakeRenderer)
    {
        ChooseRenderer();
        mpRenderer = mpDrawRenderer;
    }
    else
    {
        // A renderer passed in belongs to the caller and is only bound here. If it cannot draw,
        // mpDrawRenderer stays as it is and Init's ChooseRenderer call supplies one for the
        // container.
        mpRenderer = start.mpRenderer;
        // A renderer that draws is the container's too.
        if (auto* drawing = dynamic_cast<FlashKit::IRenderer*>(start.mpRenderer))
            mpDrawRenderer = drawing;
        if (mpRenderer)
            mpRenderer->Bind(uint32_t(std::max(start.mWidth, 0)), uint32_t(std::max(start.mHeight, 0)));
    }
    // From the creation of the loader on, a failed Start leaves mpLoader set and the services
    // attached. Stop must run before another Start is accepted; mStartProblem holds the reason.
    if (!mpRenderer)
    {
        mStartProblem = "no renderer";
        return false;
    }
    mpImageLoader->SetRenderer(mpRenderer);
    mpRenderConfig = std::make_unique<FlashKit::cRenderConfig>(mpRenderer);
    mpRenderConfig->SetFlag(FlashKit::cRenderConfig::kFlagSwitch, configSwitch);
    mpLoader->Attach(eLoaderState::kRenderConfig, mpRenderConfig.get());
    mStartProblem.clear();
    if (mpMessages)
    {
        mpMessages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgDeviceLost);
        mpMessages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgDeviceReset);
    }
    mpFileOpener->SetPreferUnpacked(preferUnpacked);
    mPreferUnpacked = preferUnpacked;

    const char* container =
        preferUnpacked ? "data:\\UI\\Scaleform\\Container.swf" : "data:\\UI\\Scaleform\\Packed\\Container.gfx";
    char16_t path[260] = {};
    // As with the font movie, a failed mapping gives an empty path and shows up as a load failure.
    // For the container that failure ends the start.
    if (!FlashMapPath(container, path, 260))
        path[0] = u'\0';
    FlashKit::cMovieDefinition definition;
    std::string problem;
    if (!FlashKit::LoadMovieDefinition(*mpFileOpener, ConvertToString8(path).c_str(), definition, &problem))
    {
        mStartProblem = std::string("the container ") + container + " cannot be loaded (" + problem + ")";
        mpLog->LogMessage(FlashKit::kLogMessage, "Flash UI: %s\n", mStartProblem.c_str());
        return false;
    }
    // The definition, load states, glyphs and images are all handed to the kit before Init,
    // because Init looks up the container variable and advances the view, and needs the movie and
    // its services in place.
    start.mpKit->UseContainerDefinition(definition, mpImageLoader.get());
    start.mpKit->SetLoadStates(mpFileOpener.get(), mpLog.get());
    // The movies' text draws with the game's glyphs, their bitmaps come through the image loader.
    ZoText::ITextEngine* engine = ZoText::GetTextEngine();
    // Without a text engine the glyph source is still made, with a null font server.
    mpGlyphs = std::make_unique<cFlashGlyphs>(&mFontMap, engine ? engine->GetCurrentFontServer() : nullptr);
    start.mpKit->SetGlyphs(mpGlyphs.get());
    start.mpKit->SetImages(mpImageLoader.get());
    if (!Init(*start.mpKit, start.mWidth, start.mHeight))
    {
        mStartProblem = std::string("the container ") + container + " has no root variable \"gContainer\"";
        return false;
    }
    return true;
}

bool cFlashUI::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    if (messageId == kMsgDeviceLost)
    {
        // A Direct3D 9 device cannot be reset while a state block or a default-pool resource is
        // still held, so both go at the loss, before the reset.
        DropStateBlock();
        if (mpRenderer)
            mpRenderer->ReleaseResources();
        // The game's renderer is often mpRenderer itself, and the comparison keeps it from being
        // released twice. It needs its own call when Start was given another renderer, or after
        // Stop, which clears mpRenderer but keeps this one.
        if (mpGameRenderer && mpRenderer != mpGameRenderer.get())
            mpGameRenderer->ReleaseResources();
        return true;
    }
    if (messageId == kMsgDeviceReset)
    {
        // A reset follows a change of the window's size: the stage is fitted to the back
        // buffer the device now has.
        const tz::graphics::DriverData& driver = tz::graphics::Driver();
        // The upper bound keeps the casts to int32_t in range. If the device reports no usable
        // size, the previous size stays in force. The stage is fitted before the renderers are
        // bound, since the bind sizes below are read from the members FitStage sets.
        const uint32_t backWidth = driver.present.BackBufferWidth, backHeight = driver.present.BackBufferHeight;
        if (driver.device && backWidth > 0 && backHeight > 0 && backWidth <= INT32_MAX && backHeight <= INT32_MAX)
            FitStage(int32_t(backWidth), int32_t(backHeight));
        const uint32_t width = uint32_t(std::max(mBackBufferWidth, 0)), height = uint32_t(std::max(mBackBufferHeight, 0));
        if (mpRenderer)
            mpRenderer->Bind(width, height);
        if (mpGameRenderer && mpRenderer != mpGameRenderer.get())
            mpGameRenderer->Bind(width, height);
        // The block dropped at the loss is made again only for a bound container; otherwise Init
        // makes it later.
        if (HasContainer())
            MakeStateBlock();
        return true;
    }
    return false;
}

bool cFlashUI::Stop()
{
    using FlashKit::eLoaderState;
    // Handlers go first, so no device message can arrive while the objects it would use are being
    // taken down.
    if (mpMessages)
    {
        mpMessages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgDeviceLost, Zo::Messaging::kPriorityAny);
        mpMessages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgDeviceReset, Zo::Messaging::kPriorityAny);
    }
    mpMessages = nullptr;
    mpRenderer = nullptr;
    // A renderer Start was given is not kept past the stop.
    if (mpDrawRenderer != mpStockRenderer.get() && mpDrawRenderer != mpGameRenderer.get())
        mpDrawRenderer = nullptr;
    // The kit is told to forget the opener, the log, the glyphs and the image loader while these
    // still exist. It has to happen before Shutdown, which drops the kit pointer.
    if (mpKit)
    {
        mpKit->SetLoadStates(nullptr, nullptr);
        mpKit->SetGlyphs(nullptr);
        mpKit->SetImages(nullptr);
    }
    Shutdown();
    DropStateBlock();
    if (mpImageLoader)
    {
        // The images are cleared while the loader still knows its renderer; only then is the
        // renderer taken away.
        mpImageLoader->Clear();
        mpImageLoader->SetRenderer(nullptr);
    }
    if (mpLoader)
    {
        // All ten states attached by Start are detached, since the loader keeps no ownership and
        // the objects behind most of them are destroyed just below.
        for (const eLoaderState state :
             {eLoaderState::kLog, eLoaderState::kImageCreator, eLoaderState::kParameter, eLoaderState::kFileOpener,
              eLoaderState::kImageLoader, eLoaderState::kTranslator, eLoaderState::kFontMap,
              eLoaderState::kFontLibrary, eLoaderState::kExternalInterface, eLoaderState::kRenderConfig})
            mpLoader->Detach(state);
        // Taken over now because the loader is destroyed on the next line.
        mStoppedLoaderCalls = mpLoader->Calls();
        mpLoader.reset();
    }
    mpFileOpener.reset();
    mpGlyphs.reset();
    mpImageLoader.reset();
    mpTranslator.reset();
    mpLog.reset();
    mpRenderConfig.reset();
    if (mpSystem)
        mpSystem->Destroy();
    mpSystem = nullptr;
    if (mpResources && mpFactory)
    {
        // Only this host's own factory: another one registered in front for the movies stays.
        IResourceFactory* registered = mpResources->FindFactory(kFlashTypeGfx, kFlashTypeGfx);
        // The front factory is unregistered only if it is this very object. If a different one
        // answers for the type, nothing is unregistered here.
        auto* ours = dynamic_cast<cSwfFactory*>(registered);
        if (ours && ours == mpFactory && ours->GetFactoryId() == cSwfFactory::kFactoryId)
            mpResources->RegisterFactory(false, ours, 0);
    }
    // Gives back the reference from Start. This follows the unregistering, which still needs the
    // pointer.
    if (mpFactory)
        mpFactory->Release();
    mpFactory = nullptr;
    mpResources = nullptr;
    return true;
}
