#include "ui/flash/host/FlashUI.h"

#include "ui/flash/host/FlashValueHelpers.h"

#include "graphics/core/materials/RenderTime.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <string>

namespace {

cFlashUI* gFlashUI = nullptr;

} // namespace

cFlashUI* cFlashUI::Get() { return gFlashUI; }

cFlashUI::cFlashUI()
{
    mCallbacks.max_load_factor(1.0f);
    gFlashUI = this;
}

cFlashUI::~cFlashUI()
{
    Shutdown();
    if (gFlashUI == this)
        gFlashUI = nullptr;
}

bool cFlashUI::Init(FlashKit::cMovieStore& kit, int32_t viewportWidth, int32_t viewportHeight)
{
    Shutdown();
    mContainer = kit.GetContainer();
    if (!mContainer.IsObject())
        return false;
    mpKit = &kit;
    kit.SetCallbackSink(this);
    FlashKit::cMovieView& view = kit.View();
    view.Advance(0.0f);
    view.SetBackgroundAlpha(0.0f);
    view.SetViewport(FlashKit::cViewport{0, 0, viewportWidth, viewportHeight});
    view.SetScaleMode(FlashKit::kScaleExactFit);
    view.SetAlignment(FlashKit::kAlignTopLeft);
    mContainerFlags = kDisplayFlag;
    mContainerScalar = 0.0f;
    mRendered = false;
    EnableAdvance();
    return true;
}

void cFlashUI::Render() { Render(GetRenderTimeSeconds()); }

void cFlashUI::Render(float now)
{
    const float step = mRendered ? now - mLastRenderTime : 0.0f;
    mLastRenderTime = now;
    mRendered = true;
    if (!HasContainer())
        return;
    FlashKit::cMovieView& view = mpKit->View();
    if (mContainerFlags & kAdvanceFlag)
        view.Advance(step);
    if (mContainerFlags & kDisplayFlag)
        view.Display();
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
    return HasContainer() && mpKit->View().HitTest(x, y, FlashKit::kHitTestBounds);
}

bool cFlashUI::LocalToScreen(float point[2]) const { return HasContainer() && point != nullptr; }

bool cFlashUI::GetViewport(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const
{
    if (!HasContainer())
        return false;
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
    SetTextFocus(false);
    mContainerFlags = 0;
    mContainer.SetNull();
    if (mpKit)
        mpKit->SetCallbackSink(nullptr);
    mpKit = nullptr;
}

uint32_t cFlashUI::CallbackId(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name ? name : ""); }

bool cFlashUI::LoadMovie(const char* file, const char* movieName, double depth, FlashCallbackFunction onLoaded,
                         void* handler)
{
    if (!file || !movieName)
        return false;
    const std::string callback = std::string(movieName) + ".OnLoadComplete";
    RegisterCallback(handler, callback.c_str(), onLoaded);
    // The texts stay alive and unchanged until the invoke returns.
    const std::string fileText = file;
    const std::string nameText = movieName;
    FlashValue arguments[3] = {FlashValue(fileText.c_str()), FlashValue(nameText.c_str()), FlashValue(depth)};
    return mContainer.Invoke("LoadMovie", nullptr, arguments, 3);
}

bool cFlashUI::UnloadMovie(const char* movieName)
{
    if (!movieName)
        return false;
    const std::string nameText = movieName;
    UnregisterCallback((nameText + ".OnLoadComplete").c_str());
    FlashValue argument(nameText.c_str());
    return mContainer.Invoke("UnloadMovie", nullptr, &argument, 1);
}

void cFlashUI::RegisterCallback(void* handler, const char* name, FlashCallbackFunction function)
{
    if (!name || !function)
        return;
    mCallbacks[CallbackId(name)] = cEntry{function, handler};
}

void cFlashUI::RegisterCallbacks(void* handler, const FlashCallbackEntry* entries, uint32_t count)
{
    for (uint32_t i = 0; entries && i < count; ++i)
        RegisterCallback(handler, entries[i].mName, entries[i].mFunction);
}

void cFlashUI::UnregisterCallback(const char* name)
{
    if (name)
        mCallbacks.erase(CallbackId(name));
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
    const auto found = mCallbacks.find(id);
    if (found == mCallbacks.end())
        return;
    // A copy: the function may unregister its own entry.
    const cEntry entry = found->second;
    entry.mFunction(entry.mHandler, name, arguments, count);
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
    out.Clear();
    return mpKit && mpKit->CreateArray(out);
}

bool cFlashUI::CreateObject(FlashValue& out)
{
    out.Clear();
    return mpKit && mpKit->CreateObject(out);
}

void cFlashUI::SetTextFocus(bool focus)
{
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
    return (modifiers & 0x7u) | ((modifiers >> 2) & 0x38u);
}

bool cFlashUI::SendKey(uint32_t type, uint32_t keyCode, uint32_t modifiers)
{
    if (!mActive || !mTextFocus || !HasContainer())
        return false;
    const uint32_t code = TranslateKeyCode(keyCode);
    if (code == 0)
        return false;
    FlashKit::cInputEvent event;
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
    if (!mActive || !mTextFocus || !HasContainer())
        return false;
    FlashKit::cInputEvent event;
    event.mType = FlashKit::kEventChar;
    event.mCharacter = character;
    event.mKeyboard = 0;
    mpKit->View().HandleEvent(event);
    return true;
}

bool cFlashUI::SendMouse(uint32_t type, float x, float y)
{
    if (!HasContainer())
        return false;
    FlashKit::cMovieView& view = mpKit->View();
    const bool onShape = view.HitTest(x, y, FlashKit::kHitTestShapes);
    FlashKit::cInputEvent event;
    event.mType = type;
    event.mX = x;
    event.mY = y;
    event.mButton = 0;
    view.HandleEvent(event);
    if (onShape)
        return true;
    return view.HitTest(x, y, FlashKit::kHitTestButtonEvents);
}

bool cFlashUI::OnMouseDown(uint32_t, float x, float y, uint32_t) { return SendMouse(FlashKit::kEventMouseDown, x, y); }

bool cFlashUI::OnMouseUp(uint32_t, float x, float y, uint32_t) { return SendMouse(FlashKit::kEventMouseUp, x, y); }

bool cFlashUI::OnMouseMove(uint32_t, float x, float y, uint32_t) { return SendMouse(FlashKit::kEventMouseMove, x, y); }

bool cFlashUI::OnMouseWheel(int32_t, float, float, uint32_t) { return false; }
