/*
 * Lets a callout manager work on framework windows through its own interfaces. The layer wraps a
 * window in a view on first request and caches it, and calls that receive a view turn it back into
 * the window before acting. Boxes load a layout, hand out views of its windows, and have the layer
 * forget those windows before the layout is unloaded. Highlight effects are stored per window and
 * push their colour through the layer when their values change. Views, boxes and effects keep an
 * uncounted pointer to the layer, so it must outlive them.
 */
#include "ui/windows/root/CalloutLayer.h"

#include "ui/windows/core/WindowTransform.h"
#include "ui/windows/layouts/UILayout.h"
#include "ui/windows/layouts/UILayoutManager.h"

#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinProcBase.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "graphics/core/maths/UnitByte.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace Zo::AxlWin {

// A framework window as the callout manager sees it; holds a reference to the window.
class cCalloutWindowView final : public IUIWindow
{
public:
    cCalloutWindowView(cCalloutLayer* layer, IWindow* window) : mpLayer(layer), mpWindow(window) { mpWindow->AddRef(); }
    cCalloutWindowView(const cCalloutWindowView&) = delete;
    cCalloutWindowView& operator=(const cCalloutWindowView&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    void GetArea(float area[4]) override
    {
        const WinRect& rect = mpWindow->GetArea();
        area[0] = rect.mLeft, area[1] = rect.mTop, area[2] = rect.mRight, area[3] = rect.mBottom;
    }
    void SetArea(const float area[4]) override { mpWindow->SetArea({area[0], area[1], area[2], area[3]}); }
    void SetSize(float width, float height) override { mpWindow->SetSize(width, height); }
    void SetFlag(uint32_t flag, bool on) override { mpWindow->SetFlags(flag, on); }
    uint32_t GetWindowFlags() override { return mpWindow->GetFlags(); }
    void SetCaption(const std::u16string& text) override { mpWindow->SetCaption(text); }
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    bool AddChild(IUIWindow* child) override
    {
        // A null view or one of another implementation yields no window, and the call then returns
        // false without touching the tree.
        IWindow* window = cCalloutLayer::WindowOf(child);
        return window && mpWindow->AddChild(window);
    }
    bool RemoveChild(IUIWindow* child) override
    {
        IWindow* window = cCalloutLayer::WindowOf(child);
        if (!window)
            return false;
        mpWindow->RemoveChild(window);
        return true;
    }
    void RequestRedraw() override { mpWindow->Invalidate(); }
    void SetFillColor(uint32_t argb) override { mpWindow->SetFillColor(argb); }
    void SetShadeColor(uint32_t argb) override { mpWindow->SetShadeColor(argb); }
    uint32_t GetShadeColor() override { return mpWindow->GetShadeColor(); }
    // The window's own space starts at its top left corner.
    void GetScreenArea(float area[4]) override
    {
        // Only the corner is converted, and the size comes from the window's area unchanged. A 200
        // by 40 window whose corner is at screen 100, 50 gives 100, 50, 300, 90.
        float at[2];
        mpWindow->LocalToScreen(0.0f, 0.0f, at);
        const WinRect& rect = mpWindow->GetArea();
        area[0] = at[0], area[1] = at[1], area[2] = at[0] + rect.Width(), area[3] = at[1] + rect.Height();
    }
    void SetScreenArea(const float area[4]) override
    {
        // The corner is converted to the parent's space and the size is kept. With a parent merely
        // offset to screen 100, 50, the area 150, 80, 250, 120 becomes 50, 30, 150, 70. Without a
        // parent the screen values are used as they are.
        float at[2] = {area[0], area[1]};
        if (IWindow* parent = mpWindow->GetParent())
            parent->ScreenToLocal(area[0], area[1], at);
        mpWindow->SetArea({at[0], at[1], at[0] + area[2] - area[0], at[1] + area[3] - area[1]});
    }
    uint32_t GetControlID() override { return mpWindow->GetControlID(); }
    IUIWindow* GetParent() override { return mpLayer->ViewOf(mpWindow->GetParent()); }
    IUIWindow* FindChild(uint32_t controlId) override
    {
        return mpLayer->ViewOf(mpWindow->FindChildByControlID(controlId, true));
    }

    IWindow* GetWindow() const { return mpWindow; }

private:
    ~cCalloutWindowView() { mpWindow->Release(); }

    // Starts at zero, unlike the other counted classes here, because ViewOf takes the first
    // reference for the layer's map.
    int32_t mRefCount = 0;
    cCalloutLayer* mpLayer;
    IWindow* mpWindow;
};

namespace {

constexpr float kTwoPi = 6.28318531f;

// Four values the manager pulses; the windows it is put on take them as their shade colour.
class cHighlightEffect final : public IUIHighlightEffect
{
public:
    cHighlightEffect(cCalloutLayer* layer, const float values[4]) : mpLayer(layer)
    {
        std::copy(values, values + 4, mValues);
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    void GetValues(float values[4]) override { std::copy(mValues, mValues + 4, values); }
    void SetValues(const float values[4]) override
    {
        // The values must be stored before the layer is called, since ApplyEffect reads them back
        // through GetValues.
        std::copy(values, values + 4, mValues);
        mpLayer->ApplyEffect(this);
    }

private:
    ~cHighlightEffect() = default;

    // Starts at one, so whoever asks the layer for an effect owns that reference and must release
    // it.
    int32_t mRefCount = 1;
    cCalloutLayer* mpLayer;
    float mValues[4];
};

class cEaseInOutInterpolator final : public IUIInterpolator
{
public:
    cEaseInOutInterpolator(float easeIn, float easeOut, float duration)
        : mEaseIn(easeIn), mEaseOut(easeOut), mDuration(duration)
    {
    }
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    void Reset() override { mElapsed = 0.0f; }
    void Advance(float seconds) override { mElapsed += seconds; }
    bool IsRunning() override { return mElapsed < mDuration; }
    float GetValue() override
    {
        // Elapsed time may run past the duration, so the fraction is clamped: 0.25 s of 0.5 s
        // gives 0.5, and 0.8 s gives 1. A duration of zero or less avoids the division and sits at
        // the end of the curve at once, matching IsRunning, which is then false from the start.
        const float t = mDuration > 0.0f ? std::clamp(mElapsed / mDuration, 0.0f, 1.0f) : 1.0f;
        return EaseInOut(t, mEaseIn, mEaseOut);
    }

private:
    ~cEaseInOutInterpolator() = default;

    int32_t mRefCount = 1;
    float mEaseIn, mEaseOut, mDuration;
    float mElapsed = 0.0f;
};

class cCalloutBox;

// The player's dismissal of a box: a left press and release on its main window. The box is
// closed (and its owner told) by a callback the window manager runs after the message, never
// while the box's own windows are delivering it; a box closed meanwhile is forgotten.
class cDismissProc final : public WinProcBase
{
public:
    explicit cDismissProc(cCalloutBox* box) : mpBox(box) {}
    uint32_t GetEventMask() override { return kMaskInput; }
    bool OnMouseUp(IWindow*, float, float, uint32_t button, uint32_t) override;
    // Called by the box when it closes. A callback already posted then finds no box and does
    // nothing.
    void Forget() { mpBox = nullptr; }

private:
    static void Dismiss(IClassObject* object, WindowManager* manager);
    cCalloutBox* mpBox;
};

// A framework box: its layout on the editor's layer, its views from the layer. Its manager
// closes it, or the player does (a click on its main window), which tells its owner.
class cCalloutBox final : public ICalloutBox
{
public:
    cCalloutBox(cCalloutLayer* layer, ICalloutBoxOwner* owner) : mpLayer(layer), mpOwner(owner) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    bool Load(const ResourceKey& key) override
    {
        // A layout that loads but has no windows counts as a failure, because the rest of the box
        // treats the first window as its main one. Unload clears whatever the attempt left behind.
        if (!mHolder.Load(key, true, kLayerGeneric) || mHolder.GetWindows().empty())
        {
            mHolder.Unload(true);
            return false;
        }
        // The windows stay hidden until Open, so the caller can fill and place them first.
        mHolder.SetVisible(false);
        return true;
    }
    void Open() override
    {
        mHolder.SetVisible(true);
        // Windows are raised in list order, so among top windows with the same parent the last one
        // ends up in front.
        for (IWindow* top : mHolder.GetWindows())
            if (IWindow* parent = top->GetParent())
                parent->BringToFront(static_cast<Window*>(top));
        // Opening again while the box is still open keeps the existing handler, so a click is not
        // handled twice. If the allocation fails, the box still opens but a click does not dismiss
        // it.
        if (!mpDismiss && !mHolder.GetWindows().empty())
            if ((mpDismiss = NewAllocated<cDismissProc>("OV_UI/CalloutMessageBox", GetAllocator(), this)))
            {
                mpDismiss->AddRef();
                mHolder.GetWindows().front()->AddWinProc(mpDismiss);
            }
    }
    void Close() override
    {
        // The handler is cut off before anything else, so a dismissal still waiting in the window
        // manager cannot reach this box after it has closed.
        if (mpDismiss)
        {
            mpDismiss->Forget();
            if (!mHolder.GetWindows().empty())
                mHolder.GetWindows().front()->RemoveWinProc(mpDismiss);
            mpDismiss->Release();
            mpDismiss = nullptr;
        }
        // Makes a second Close harmless, since an unloaded holder has no layout.
        if (!mHolder.GetLayout())
            return;
        // The list is gathered while the layout still exists. The layer then restores shade
        // colours and drops its references, and only after that are the windows unloaded.
        // Unloading first would leave the layer's maps keyed by windows the box has given up.
        std::vector<IWindow*> windows;
        Collect(windows);
        mpLayer->Forget(windows);
        mHolder.Unload(true);
    }
    WindowManager* Windows() const { return mpLayer->Windows(); }
    // The player closed the box: it closes and its owner is told.
    void Dismissed()
    {
        AddRef(); // the owner may let the box go when told
        // The box closes before the owner hears of it, so the owner's callback already finds it
        // without windows. Close called directly by the manager does not notify the owner.
        Close();
        if (mpOwner)
            mpOwner->OnCalloutBoxClosed(this);
        Release();
    }
    IUIWindow* FindWindow(uint32_t controlId) override
    {
        // Each top window is tested itself before its descendants, and the first match in list
        // order wins.
        for (IWindow* top : mHolder.GetWindows())
        {
            if (top->GetControlID() == controlId)
                return mpLayer->ViewOf(top);
            if (IWindow* found = top->FindChildByControlID(controlId, true))
                return mpLayer->ViewOf(found);
        }
        return nullptr;
    }
    void GetWindows(std::vector<IUIWindow*>& windows) override
    {
        std::vector<IWindow*> all;
        Collect(all);
        for (IWindow* window : all)
            windows.push_back(mpLayer->ViewOf(window));
    }
    bool GetParentArea(float area[4]) override
    {
        // The main window's parent is used, and its area is given in screen coordinates. With
        // nothing loaded, or with a main window that has no parent, the result is false and the
        // area is left unwritten.
        IWindow* parent = mHolder.GetWindows().empty() ? nullptr : mHolder.GetWindows().front()->GetParent();
        IUIWindow* view = mpLayer->ViewOf(parent);
        if (!view)
            return false;
        view->GetScreenArea(area);
        return true;
    }

private:
    ~cCalloutBox()
    {
        // Releasing the last reference to a loaded box closes it, without telling the owner.
        if (mHolder.GetLayout())
            Close();
    }
    // The top windows (the main window first) and all their descendants.
    void Collect(std::vector<IWindow*>& out)
    {
        // Descendants are listed through the layer, which makes a view for each window that had
        // none. Close therefore passes the same list to Forget, which removes those views again.
        for (IWindow* top : mHolder.GetWindows())
        {
            out.push_back(top);
            std::vector<IUIWindow*> below;
            mpLayer->GetDescendants(mpLayer->ViewOf(top), below);
            for (IUIWindow* view : below)
                out.push_back(cCalloutLayer::WindowOf(view));
        }
    }

    int32_t mRefCount = 1;
    cCalloutLayer* mpLayer;
    // Not counted, and may be null, in which case a dismissal simply closes the box.
    ICalloutBoxOwner* mpOwner;
    cDismissProc* mpDismiss = nullptr; // counted
    UILayout mHolder;
};

bool cDismissProc::OnMouseUp(IWindow*, float, float, uint32_t button, uint32_t)
{
    // Other buttons, and clicks after the box has closed, are reported as not handled.
    if (!mpBox || button != uint32_t(kMouseButtonPrimary))
        return false;
    if (WindowManager* windows = mpBox->Windows())
        windows->PostCallback(&cDismissProc::Dismiss, static_cast<IWinProc*>(this));
    return true;
}

void cDismissProc::Dismiss(IClassObject* object, WindowManager*)
{
    // Two releases may post two callbacks before the first one runs. The first closes the box,
    // which clears mpBox, so the second finds null and stops.
    auto* proc = dynamic_cast<cDismissProc*>(object);
    if (cCalloutBox* box = proc ? proc->mpBox : nullptr)
        box->Dismissed();
}

} // namespace

// Used both when an effect is put on a window and when its values change later, so the two paths
// give the same colour for the same values.
uint32_t HighlightShade(const float values[4])
{
    return Zo::Maths::UnitsToARGB(values[0], values[1], values[2], values[3], Zo::Maths::eByteRounding::kHalfUp);
}

float EaseInOut(float t, float easeIn, float easeOut)
{
    // The two ease portions may not add up to more than 1, and ease-in has priority. For example,
    // 0.7 and 0.6 become 0.7 and 0.3, and an ease-in of 1 leaves nothing for ease-out.
    const float a = std::clamp(easeIn, 0.0f, 1.0f);
    return EaseCurve(std::clamp(t, 0.0f, 1.0f), a, std::clamp(easeOut, 0.0f, 1.0f - a));
}

cCalloutLayer::~cCalloutLayer()
{
    DropWindows();
}

void cCalloutLayer::DropWindows()
{
    // Tints are keyed by plain window pointers, so the old shade colours are put back before the
    // views, which hold the window references, are released. The maps end up empty and the layer
    // can be used again afterwards.
    for (auto& [window, tint] : mTints)
    {
        window->SetShadeColor(tint.mShadeBefore);
        tint.mpEffect->Release();
    }
    for (auto& [key, effect] : mProperties)
        effect->Release();
    for (auto& [window, view] : mViews)
        view->Release();
    mTints.clear();
    mProperties.clear();
    mViews.clear();
}

WindowManager* cCalloutLayer::Windows() const
{
    // A manager set on the layer takes precedence over the global one. The result can be null, so
    // callers test it.
    return mpWindows ? mpWindows : GetWindowManager();
}

IUIWindow* cCalloutLayer::ViewOf(IWindow* window)
{
    if (!window)
        return nullptr;
    // Repeated calls give the same view, so views can be compared by pointer. The reference taken
    // here belongs to the map, and a caller that keeps a view beyond Forget or DropWindows needs
    // its own.
    cCalloutWindowView*& view = mViews[window];
    if (!view)
    {
        view = new cCalloutWindowView(this, window);
        view->AddRef();
    }
    return view;
}

IWindow* cCalloutLayer::WindowOf(IUIWindow* view)
{
    auto* own = dynamic_cast<cCalloutWindowView*>(view);
    return own ? own->GetWindow() : nullptr;
}

void cCalloutLayer::Forget(const std::vector<IWindow*>& windows)
{
    for (IWindow* window : windows)
    {
        // The shade colour is restored while the window is still held. The view goes last in this
        // loop because its release may drop the final reference to the window.
        if (auto tint = mTints.find(window); tint != mTints.end())
        {
            window->SetShadeColor(tint->second.mShadeBefore);
            tint->second.mpEffect->Release();
            mTints.erase(tint);
        }
        // Properties are keyed by window and property id, and one window can have several, so the
        // whole map is scanned. Taking the iterator from erase keeps the loop valid.
        for (auto it = mProperties.begin(); it != mProperties.end();)
            if (it->first.first == window)
            {
                it->second->Release();
                it = mProperties.erase(it);
            }
            else
                ++it;
        if (auto view = mViews.find(window); view != mViews.end())
        {
            view->second->Release();
            mViews.erase(view);
        }
    }
}

ICalloutBox* cCalloutLayer::CreateCalloutBox(ICalloutBoxOwner* owner)
{
    // The new box starts with one reference, which the caller owns. Without a layout manager no
    // layout could be loaded, so the result is null.
    return GetLayoutManager() ? new cCalloutBox(this, owner) : nullptr;
}

IUIWindow* cCalloutLayer::GetMainWindow()
{
    WindowManager* windows = Windows();
    return windows ? ViewOf(windows->GetMainWindow()) : nullptr;
}

IUIWindow* cCalloutLayer::FindDescendant(IUIWindow* root, uint32_t controlId, bool secondRule)
{
    IWindow* top = WindowOf(root);
    if (!top)
        return nullptr;
    // The rules can differ when an id occurs more than once. If it is on a grandchild under the
    // first child and also on the second child, the breadth-first search returns the second child.
    // That search does not test the root itself.
    if (!secondRule)
        return ViewOf(top->FindChildByControlID(controlId, true));
    // Breadth first: the nearest window of the id.
    std::deque<IWindow*> pending(top->ChildrenBegin(), top->ChildrenEnd());
    while (!pending.empty())
    {
        IWindow* window = pending.front();
        pending.pop_front();
        if (window->GetControlID() == controlId)
            return ViewOf(window);
        pending.insert(pending.end(), window->ChildrenBegin(), window->ChildrenEnd());
    }
    return nullptr;
}

void cCalloutLayer::SetRotation(IUIWindow* window, float radians)
{
    if (IWindow* own = WindowOf(window))
    {
        // The fourth value is the angle in degrees. Whole turns are removed first and the sign is
        // kept: 3π radians gives 180, and -π/2 gives -90.
        const float rotation[4] = {0.0f, 0.0f, 1.0f, std::fmod(radians, kTwoPi) * 360.0f / kTwoPi};
        SetWindowRotation(own, rotation);
    }
}

IUIWindow* cCalloutLayer::GetCapture()
{
    WindowManager* windows = Windows();
    return windows ? ViewOf(windows->GetCapture(0)) : nullptr;
}

void cCalloutLayer::SetCapture(IUIWindow* window)
{
    WindowManager* windows = Windows();
    // A null view, one of another implementation, or no window manager makes the call do nothing.
    if (auto* own = static_cast<Window*>(WindowOf(window)); windows && own)
        windows->SetCapture(0, own);
}

void cCalloutLayer::ReleaseCapture(IUIWindow* window)
{
    WindowManager* windows = Windows();
    if (auto* own = static_cast<Window*>(WindowOf(window)); windows && own)
        windows->ReleaseCapture(0, own);
}

IUIWindow* cCalloutLayer::FindWindowAt(float x, float y)
{
    WindowManager* windows = Windows();
    // The lookup also writes a local position, which is not needed here.
    float local[2];
    return windows ? ViewOf(windows->FindWindowAt(x, y, local)) : nullptr;
}

void cCalloutLayer::ResendInput(const sUIMessage& message)
{
    WindowManager* windows = Windows();
    if (!windows)
        return;
    // The message is rebuilt with x, y, modifiers and button in slots 0 to 3. This order is the
    // contract with whatever reads the input, so it must not be changed here alone.
    WinMessage input = MakeMessage(message.mType);
    input.SetFloat(0, message.mX).SetFloat(1, message.mY).SetUInt(2, message.mModifiers).SetUInt(3, message.mButton);
    windows->PostInput(input);
}

IUIInterpolator* cCalloutLayer::CreateInterpolator(const char*, float easeIn, float easeOut, float duration)
{
    return new cEaseInOutInterpolator(easeIn, easeOut, duration);
}

IUIHighlightEffect* cCalloutLayer::CreateHighlightEffect(const std::u16string* text)
{
    // Only the presence of the text matters, not its content: a null pointer selects the plain
    // values, and even an empty string selects the text values.
    return new cHighlightEffect(this, text ? kTextHighlight : kPlainHighlight);
}

void cCalloutLayer::GetDescendants(IUIWindow* window, std::vector<IUIWindow*>& descendants)
{
    IWindow* top = WindowOf(window);
    if (!top)
        return;
    // The list serves as queue and result order, so parents come before their children and the
    // window itself is left out. The loop uses an index because the insert can reallocate the
    // vector and invalidate iterators.
    std::vector<IWindow*> pending(top->ChildrenBegin(), top->ChildrenEnd());
    for (size_t i = 0; i < pending.size(); ++i)
    {
        descendants.push_back(ViewOf(pending[i]));
        pending.insert(pending.end(), pending[i]->ChildrenBegin(), pending[i]->ChildrenEnd());
    }
}

IUIHighlightEffect* cCalloutLayer::GetWindowEffect(IUIWindow* window)
{
    auto tint = mTints.find(WindowOf(window));
    // The returned effect is not counted for the caller and stays valid only while something holds
    // it, such as this tint entry.
    return tint == mTints.end() ? nullptr : tint->second.mpEffect;
}

void cCalloutLayer::SetWindowEffect(IUIWindow* window, IUIHighlightEffect* effect)
{
    IWindow* own = WindowOf(window);
    if (!own)
        return;
    auto tint = mTints.find(own);
    if (!effect)
    {
        if (tint != mTints.end())
        {
            own->SetShadeColor(tint->second.mShadeBefore);
            tint->second.mpEffect->Release();
            mTints.erase(tint);
        }
        return;
    }
    // The new reference is taken before the old one is released, so setting the same effect again
    // cannot destroy it in between.
    effect->AddRef();
    // The original shade is recorded only for the first effect. If a window shaded 0xFFFFFFFF gets
    // one effect, then another, then null, it returns to 0xFFFFFFFF and not to the first effect's
    // colour.
    if (tint == mTints.end())
        tint = mTints.emplace(own, sTint{nullptr, own->GetShadeColor()}).first;
    else
        tint->second.mpEffect->Release();
    tint->second.mpEffect = effect;
    float values[4];
    effect->GetValues(values);
    own->SetShadeColor(HighlightShade(values));
}

IUIHighlightEffect* cCalloutLayer::GetEffectProperty(IUIWindow* window, uint32_t propertyId)
{
    auto found = mProperties.find({WindowOf(window), propertyId});
    return found == mProperties.end() ? nullptr : found->second;
}

void cCalloutLayer::SetEffectProperty(IUIWindow* window, uint32_t propertyId, IUIHighlightEffect* effect)
{
    IWindow* own = WindowOf(window);
    if (!own)
        return;
    const std::pair<IWindow*, uint32_t> key{own, propertyId};
    // Counted before the old entry is released, in case both are the same effect. A null effect
    // only removes the entry. The property is stored for lookup and does not change the window's
    // shade colour.
    if (effect)
        effect->AddRef();
    if (auto found = mProperties.find(key); found != mProperties.end())
    {
        found->second->Release();
        mProperties.erase(found);
    }
    if (effect)
        mProperties.emplace(key, effect);
}

void cCalloutLayer::ApplyEffect(IUIHighlightEffect* effect)
{
    float values[4];
    effect->GetValues(values);
    // One effect can be on several windows, and all of them follow a single change of its values.
    // Effects stored only as properties are not in this map and recolour nothing.
    for (auto& [window, tint] : mTints)
        if (tint.mpEffect == effect)
            window->SetShadeColor(HighlightShade(values));
}

} // namespace Zo::AxlWin
