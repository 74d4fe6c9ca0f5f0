/*
 * Implements the window tree: each window owns references to its children, its procedures, its
 * attachments and what it draws with. Run offers a message to the procedures in list order and
 * then to the window's own HandleMessage, and it keeps the window and the procedure list valid
 * when handlers remove things meanwhile. Changes to area, effect or shade only set marks on the
 * window and its ancestors; TransformPass later goes down the marked branches and recomputes the
 * matrices and shades. Hidden and clipped state is pushed down to children as it changes, so each
 * window can answer from its own bits. Most outward effects, such as redraws, focus and
 * notifications, need a host and are skipped without one. The type record at the end lets a layout
 * read and write the fields, with Refresh repairing derived state after a load.
 */
#include "ui/controls/framework/Window.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "text/layout/Typesetter.h"
#include "ui/controls/framework/IDrawContext2D.h"
#include "ui/controls/framework/IRenderHook.h"
#include "ui/controls/framework/IRenderState.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

void IWindowHost::AttachSubtree(Window& window)
{
    window.SetHostTree(this);
}

void IWindowHost::DetachSubtree(Window& window)
{
    window.SetHostTree(nullptr);
}

bool IWindowHost::DeliverMessage(WinMessage& message)
{
    Window* target = ToWindow(message.mpTarget);
    return target && target->ContinueMessage(message);
}

// The source itself offers the message to its procedures only; its ancestors get the full
// treatment, nearest first, until one handles it. The target stays the direct parent all the way
// up.
bool IWindowHost::SendNotification(Window& window, WinMessage& message)
{
    message.mpSource = &window;
    message.mpTarget = window.GetParent();
    if (window.RunProcedures(message))
        return true;
    for (Window* w = window.GetParent(); w; w = w->GetParent())
        if (w->RunMessage(message))
            return true;
    return false;
}

// The whole subtree gets the same host pointer, so a window can test its own mpHost without
// climbing to the root.
void Window::SetHostTree(IWindowHost* host)
{
    mpHost = host;
    for (Window* child : mChildren)
        child->SetHostTree(host);
}

Window* Window::Create(ICoreAllocator* allocator)
{
    return NewAllocated<Window>("AxlWin/Window", allocator ? allocator : GetAllocator());
}

Window::Window()
{
    // Property functions are handed the address of mF, and OwnerOf uses this pointer to get from
    // there back to the window.
    mF.mpOwner = this;
    mAttachments.max_load_factor(1.0f);
}

// Dispose may already have run through DestroyChild; running it again finds empty lists and null
// pointers. Attachments are not part of Dispose and last until here.
Window::~Window()
{
    Window::Dispose();
    ReleaseAttachments();
}

void Window::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_Window;
}

// A window whose count reaches 0 inside an open Run is not destroyed yet. The holds are added to
// the answer, so with one open walk the caller sees 1, and Run destroys the window when the last
// walk closes.
int32_t Window::Release()
{
    const int32_t result = mCount.Decrement();
    if (result != 0 || mWalkHolds != 0)
        return result + mWalkHolds;
    mCount.Revive();
    DestroyAllocated(this);
    return 0;
}

void* Window::AsInterface(uint32_t id)
{
    if (id == kIID_ISerializable)
        return static_cast<ISerializable*>(this);
    if (id == kIID_IWindow || id == kIID_RefCounted)
        return static_cast<IWindow*>(this);
    return nullptr;
}

void Window::RemoveAllProcedures()
{
    while (!mProcedures.empty())
    {
        // The search starts afresh each time, because removing a procedure runs its handler, which
        // may change the list.
        auto it = std::find_if(mProcedures.begin(), mProcedures.end(),
                               [](const ProcEntry& entry) { return entry.mpProcedure != nullptr; });
        if (it == mProcedures.end())
        {
            // Only emptied entries are left. An open walk may still have iterators to them, so the
            // list is cleared only outside one; otherwise the end of the outermost walk unlinks
            // them.
            if (mWalkDepth == 0)
                mProcedures.clear();
            break;
        }
        RemoveWinProc(it->mpProcedure);
    }
}

bool Window::Dispose()
{
    // Procedures go first, so their removal handlers still find the children and the drawable in
    // place.
    RemoveAllProcedures();
    DestroyAllChildren();
    if (IDrawable* drawable = mpDrawable)
    {
        // Cleared before the release, so code run by the release cannot reach the drawable or
        // release it twice.
        mpDrawable = nullptr;
        drawable->Release();
    }
    SetRenderHook(nullptr);
    SetRenderState(nullptr);
    return true;
}

// The first parameter tells what changed; in the calls here 1 is the flags, 2 the caption, 4 the
// fill color or the drawable, and -1 a whole refresh. Only the flags pass their old and new
// values.
void Window::SendPropertyChanged(int32_t what, uint32_t old, uint32_t now)
{
    if (!mpHost)
        return;
    WinMessage message = MakeMessage(kMsgPropertyChanged, this, this);
    message.SetInt(0, what).SetUInt(1, old).SetUInt(2, now);
    RunMessage(message);
}

// ---- handlers --------------------------------------------------------------------------

bool Window::HandleMessage(WinMessage& message)
{
    // When Run leads here, no procedure has handled the message, so a procedure can replace any of
    // these answers.
    switch (message.mType)
    {
    case kMsgPaint:
        return Paint(message.Get<PaintContext>(3));
    case kMsgPreferredSize:
        if (message.GetInt(0) == 0 && mpDrawable)
            return mpDrawable->GetDimensions(message.Get<float>(3), 0, 0);
        return false;
    case kMsgHitTest:
        if ((mSummary & kSummaryDrawableHitTest) && mpDrawable)
        {
            // The drawable is asked in the window's own coordinates, with its top-left corner at
            // (0, 0). The point is cut to whole numbers, so 12.9 becomes 12.
            const WinRect area{0.0f, 0.0f, mRealArea.Width(), mRealArea.Height()};
            const int32_t point[2] = {static_cast<int32_t>(message.GetFloat(0)),
                                      static_cast<int32_t>(message.GetFloat(1))};
            const DrawState state{0, 0, 0, 0xFFFFFFFFu};
            // The message counts as handled even when no result pointer was given.
            if (bool* result = message.Get<bool>(3))
                *result = mpDrawable->HitTest(area, point, state);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool Window::Paint(PaintContext* context)
{
    if (!context)
        return true;
    const float w = mRealArea.Width();
    const float h = mRealArea.Height();
    // The top byte is the alpha: 0x00FFFFFF fills nothing, while 0x80FFFFFF does.
    if ((mF.mFillColor >> 24) != 0)
        if (IDrawContext2D* draw = context->GetDrawContext(nullptr))
        {
            draw->SetColor(mF.mFillColor);
            draw->FillRect(0.0f, 0.0f, w, h);
        }
    // Painted after the fill, so the drawable lies on top of it.
    if (mpDrawable)
        mpDrawable->Paint(context, WinRect{0.0f, 0.0f, w, h},
                          DrawState{static_cast<uint32_t>(mF.mVisualState), 0, mF.mFillColor, mF.mShadeColor});
    return true;
}

void Window::ReleaseAttachments()
{
    // The map is emptied before the releases, so an object that looks up or sets attachments while
    // it is being destroyed does not disturb the loop.
    auto attachments = std::move(mAttachments);
    mAttachments.clear();
    for (auto& [key, object] : attachments)
        object->Release();
}

// ---- area ------------------------------------------------------------------------------

void Window::SetArea(const WinRect& area)
{
    if (area == mF.mArea)
        return;
    mF.mArea = area;
    RecalcArea();
}

void Window::SetPosition(float x, float y)
{
    // Keeps the stored size: moving the area (0, 0, 100, 20) to (10, 5) gives (10, 5, 110, 25).
    SetArea({x, y, x + mF.mArea.Width(), y + mF.mArea.Height()});
}

void Window::SetSize(float width, float height)
{
    SetArea({mF.mArea.mLeft, mF.mArea.mTop, mF.mArea.mLeft + width, mF.mArea.mTop + height});
}

// The wanted rectangle is the one the window should end up with after layout. Each layout
// procedure takes its own effect out of it, and what remains is stored as the plain area, from
// which ComputeRealArea can apply the layouts again. Without a parent there is nothing to lay out
// against and the rectangle is stored as given.
void Window::SetLayoutArea(const WinRect& wanted)
{
    WinRect rect = wanted;
    if (mpParent)
    {
        const WinRect parentArea = mpParent->mRealArea;
        // Layouts are applied from the front of the list, so they are undone from the back: if A
        // ran before B, B is removed first.
        for (auto it = mProcedures.rbegin(); it != mProcedures.rend(); ++it)
        {
            IWinProc* procedure = it->mpProcedure;
            if (!procedure)
                continue;
            auto* layout = static_cast<ILayout*>(procedure->AsInterface(kIID_Layout));
            if (!layout)
                continue;
            // Holds the procedure during the call, in case the call makes the window drop it.
            procedure->AddRef();
            layout->RemoveLayout(parentArea, rect);
            procedure->Release();
        }
    }
    SetArea(rect);
}

// Works from the real area, the one seen after layout, whereas SetPosition works from the stored
// one.
void Window::MoveTo(float x, float y)
{
    SetLayoutArea({x, y, x + mRealArea.Width(), y + mRealArea.Height()});
}

void Window::Resize(float width, float height)
{
    SetLayoutArea({mRealArea.mLeft, mRealArea.mTop, mRealArea.mLeft + width, mRealArea.mTop + height});
}

// Starts from the stored area and lets the procedures change mRealArea in place through the
// pointer in parameter 3.
void Window::ComputeRealArea()
{
    mRealArea = mF.mArea;
    WinMessage message = MakeMessage(kMsgComputeArea, this, this);
    message.SetPointer(3, &mRealArea);
    RunMessage(message);
    // Rounds down rather than towards zero, so negative edges move the same way as positive ones:
    // 10.7 becomes 10 and -0.5 becomes -1.
    mRealArea = {std::floor(mRealArea.mLeft), std::floor(mRealArea.mTop), std::floor(mRealArea.mRight),
                 std::floor(mRealArea.mBottom)};
}

void Window::RecalcArea()
{
    // Without a host no layout message is sent; Refresh computes the real area once the window has
    // a host.
    if (!mpHost)
    {
        mRealArea = mF.mArea;
        return;
    }
    const WinRect old = mRealArea;
    ComputeRealArea();
    MarkTransformOld();
    // A pure move needs only new transforms. Going from (0, 0, 100, 50) to (10, 0, 110, 50) keeps
    // the size, so there is no redraw and the children are not laid out again.
    if (old.Width() != mRealArea.Width() || old.Height() != mRealArea.Height())
    {
        if (!(mState & kStateHidden))
            Invalidate();
        // Only children that depend on the parent's size are recomputed: those flagged to follow
        // it and those with a layout procedure.
        for (Window* child : mChildren)
            if ((child->mF.mFlags & kWinFollowsParent) || (child->mSummary & kSummaryLayout))
                child->RecalcArea();
    }
}

// For changes outside the effect, such as a new area. mbPlaceOld makes the pass recompute the
// matrices even when the procedures return the same effect as before.
void Window::MarkTransformOld()
{
    mbPlaceOld = true;
    MarkEffectOld();
}

// The climb stops at the first ancestor already marked, relying on those above it being marked
// too. Without the marks a pass started further up would not come down to this window.
void Window::MarkEffectOld()
{
    mState |= kStateTransformOld;
    for (Window* w = mpParent; w && !(w->mState & kStateDescendantOld); w = w->mpParent)
        w->mState |= kStateDescendantOld;
}

// The shade has its own bit, so a color change does not make the procedures compute the effect
// again.
void Window::MarkShadeOld()
{
    mState |= kStateShadeOld;
    for (Window* w = mpParent; w && !(w->mState & kStateDescendantOld); w = w->mpParent)
        w->mState |= kStateDescendantOld;
}

// Leaves mbPlaceOld alone, so that the pass can compare the new effect with the old one and stop
// if they are equal.
void Window::InvalidateTransform()
{
    if (mpHost)
        MarkEffectOld();
}

// ---- simple properties -----------------------------------------------------------------

void Window::SetState(uint32_t state)
{
    const uint32_t old = static_cast<uint32_t>(mF.mVisualState);
    if (state == old)
        return;
    // Stored before the notification, so handlers that read the window see the new state. The
    // message carries the new state first and the old one second.
    mF.mVisualState = static_cast<int32_t>(state);
    WinMessage message = MakeMessage(kMsgStateChanged);
    message.SetUInt(0, state).SetUInt(1, old);
    SendNotification(message);
    // The visual state reaches the screen only through the drawable, so a window without one needs
    // no redraw.
    if (mpDrawable)
        Invalidate();
}

// No redraw is queued: the color is combined with the parents' shades in TransformPass, which then
// hands the result to the host.
void Window::SetShadeColor(uint32_t argb)
{
    if (argb == mF.mShadeColor)
        return;
    mF.mShadeColor = argb;
    if (mpHost)
        MarkShadeOld();
}

void Window::SetCursorID(uint32_t id)
{
    if (id == mF.mCursorId)
        return;
    mF.mCursorId = id;
    if (mpHost)
        mpHost->CursorChanged(*this);
}

void Window::SetFillColor(uint32_t argb)
{
    if (argb == mF.mFillColor)
        return;
    mF.mFillColor = argb;
    Invalidate();
    SendPropertyChanged(4);
}

// Caches the drawable's answer in a summary bit, so HandleMessage need not ask for each hit test.
// A drawable that changes its mind is noticed only at the next SetDrawable or Refresh.
void Window::UpdateDrawableSummary()
{
    uint32_t value = 0;
    const bool hits = mpDrawable && mpDrawable->GetAttribute(kAttrDrawableHitTests, value) && value != 0;
    mSummary = static_cast<uint8_t>(hits ? mSummary | kSummaryDrawableHitTest : mSummary & ~kSummaryDrawableHitTest);
}

void Window::SetDrawable(IDrawable* drawable)
{
    // The new reference is taken before the old one is dropped; otherwise setting the same
    // drawable again could destroy it.
    if (drawable)
        drawable->AddRef();
    IDrawable* old = mpDrawable;
    mpDrawable = drawable;
    if (old)
        old->Release();
    UpdateDrawableSummary();
    SendPropertyChanged(4);
}

void Window::SetRenderHook(IRenderHook* hook)
{
    // Referenced before the old hook is released, since both may be the same object. Null removes
    // the hook.
    if (hook)
        hook->AddRef();
    IRenderHook* old = mpRenderHook;
    mpRenderHook = hook;
    if (old)
        old->Release();
    // The children's world transforms go through this window's only while it has no hook.
    if ((old != nullptr) != (hook != nullptr))
        MarkTransformOld();
    Invalidate();
}

void Window::SetRenderState(IRenderState* state)
{
    if (state)
        state->AddRef();
    IRenderState* old = mpRenderState;
    mpRenderState = state;
    if (old)
        old->Release();
}

// Makes the window count as visible although its own flag says otherwise, until ReleaseVisible. It
// does not override a hidden ancestor, as IsHidden tests that bit first.
void Window::KeepVisible()
{
    if (mState & kStateKeptVisible)
        return;
    mState |= kStateKeptVisible;
    if (!(mF.mFlags & kWinVisible) && mpHost)
        mpHost->RequestFullRebuild();
    // The children's hidden bits must be right before the redraws are queued, because Invalidate
    // skips hidden windows.
    RecomputeHidden();
    InvalidateSubtree();
}

void Window::ReleaseVisible()
{
    if (!(mState & kStateKeptVisible))
        return;
    mState = static_cast<uint8_t>(mState & ~kStateKeptVisible);
    RecomputeHidden();
    if (mpHost)
        mpHost->RequestFullRebuild();
}

// ---- flags, hidden and clip state ------------------------------------------------------

bool Window::IsHidden() const
{
    // kStateHidden speaks of the ancestors; the second part speaks of this window alone. A window
    // is shown only if no ancestor hides it and it is either kept visible or flagged visible.
    return (mState & kStateHidden) || !((mState & kStateKeptVisible) || (mF.mFlags & kWinVisible));
}

// Sets or clears the child's record that something above it is hidden. If the bit is already
// right, the subtree below is right too and the descent ends here.
void Window::PassHiddenTo(Window& child, bool hidden)
{
    if (hidden)
    {
        if (child.mState & kStateHidden)
            return;
        // A hidden window must not stay queued for drawing, so the queued bit and the host's
        // request go together. Leaving the bit set would make Invalidate refuse to queue the
        // window once it is shown again.
        child.mState = static_cast<uint8_t>((child.mState | kStateHidden) & ~kStateRedrawQueued);
        if (mpHost)
            mpHost->CancelRedraw(child);
        child.RecomputeHidden();
    }
    else if (child.mState & kStateHidden)
    {
        child.mState = static_cast<uint8_t>(child.mState & ~kStateHidden);
        child.RecomputeHidden();
    }
}

// Calls itself through PassHiddenTo, level by level, and goes no deeper where a child's bit does
// not change. A child hidden by its own flag keeps its subtree hidden when this window is shown.
void Window::RecomputeHidden()
{
    const bool hidden = IsHidden();
    for (Window* child : mChildren)
        PassHiddenTo(*child, hidden);
}

// The clip counterpart of PassHiddenTo: an unchanged bit ends the descent.
void Window::PassClipTo(Window& child, bool clipped)
{
    const bool had = (child.mState & kStateClipped) != 0;
    if (had == clipped)
        return;
    child.mState = static_cast<uint8_t>(clipped ? child.mState | kStateClipped : child.mState & ~kStateClipped);
    child.RecomputeClip();
}

void Window::RecomputeClip()
{
    // The clipped bit of a child means that some ancestor clips, so either this window's own flag
    // or its inherited bit is enough.
    const bool clipped = (mF.mFlags & kWinClips) || (mState & kStateClipped);
    for (Window* child : mChildren)
        PassClipTo(*child, clipped);
}

// The queued bit limits the host to one request per window, however many changes come before the
// next drawing. Hidden windows are never queued.
void Window::Invalidate()
{
    if (mpHost && !(mState & (kStateHidden | kStateRedrawQueued)) &&
        ((mState & kStateKeptVisible) || (mF.mFlags & kWinVisible)))
    {
        mState |= kStateRedrawQueued;
        mpHost->QueueRedraw(*this);
    }
}

void Window::InvalidateSubtree()
{
    Invalidate();
    // A child that is not visible by itself is passed over with its whole subtree, as nothing in
    // it can be seen.
    for (Window* child : mChildren)
        if ((child->mState & kStateKeptVisible) || (child->mF.mFlags & kWinVisible))
            child->InvalidateSubtree();
}

// Runs after a window became invisible or disabled and handles each focus index on its own. If the
// focus lies on this window or below it, it goes to the nearest suitable ancestor, or to none when
// the search passes the root.
void Window::MoveFocusAway()
{
    if (!mpHost)
        return;
    for (uint32_t index = 0; index < IWindowHost::kFocusIndexCount; ++index)
    {
        Window* focus = mpHost->GetFocus(index);
        if (!focus || (focus != this && !IsAncestorOf(focus)))
            continue;
        // Focus index 1 may rest on a disabled window; the other indices also need the enabled
        // flag.
        const uint32_t required = index == 1 ? kWinVisible : kWinVisible | kWinEnabled;
        Window* ancestor = mpParent;
        while (ancestor && (ancestor->mF.mFlags & required) != required)
            ancestor = ancestor->mpParent;
        mpHost->SetFocus(index, ancestor);
    }
}

// The side effects are chosen by the whole mask, so they run only for a single flag per call. A
// mask of several flags still changes them all and sends the property message.
void Window::SetFlags(uint32_t mask, bool on)
{
    const uint32_t old = mF.mFlags;
    const uint32_t flags = on ? old | mask : old & ~mask;
    if (flags == old)
        return;
    // Written before the switch, because the helpers below read the new flags: MoveFocusAway and
    // RecomputeHidden would otherwise act on the old ones.
    mF.mFlags = flags;
    switch (mask)
    {
    case kWinVisible:
        // Under a hidden ancestor the children already carry the hidden bit, and this flag cannot
        // change that.
        if (!(mState & kStateHidden))
            RecomputeHidden();
        if (!on)
            MoveFocusAway();
        InvalidateSubtree();
        if (mpHost)
            mpHost->RequestFullRebuild();
        break;
    case kWinEnabled:
        if (!on)
            MoveFocusAway();
        RecomputeClip();
        InvalidateSubtree();
        break;
    case kWinUpdates:
        // While a procedure asks for updates the window stays registered anyway, so the flag makes
        // no difference to the host.
        if (!(mSummary & kSummaryUpdates) && mpHost)
            mpHost->SetUpdating(*this, on);
        break;
    case kWinClips:
        RecomputeClip();
        InvalidateSubtree();
        break;
    default:
        break;
    }
    SendPropertyChanged(1, old, flags);
}

void Window::SetCaption(std::u16string_view caption)
{
    // An unchanged caption costs no redraw and no message. If the new text cannot be stored, the
    // method also ends without either.
    if (caption == mF.mCaption.View())
        return;
    if (caption.empty())
        mF.mCaption.Clear();
    else if (!mF.mCaption.Assign(caption))
        return;
    Invalidate();
    SendPropertyChanged(2);
}

// ---- attachments -----------------------------------------------------------------------

IClassObject* Window::GetAttachment(uint32_t key) const
{
    // The pointer is lent: no reference is added for the caller.
    const auto it = mAttachments.find(key);
    return it == mAttachments.end() ? nullptr : it->second;
}

// The map holds one reference for each stored object. Null removes the key, the same object again
// changes nothing, and another object replaces the old one.
void Window::SetAttachment(uint32_t key, IClassObject* object)
{
    const auto it = mAttachments.find(key);
    if (!object)
    {
        if (it != mAttachments.end())
        {
            IClassObject* old = it->second;
            // Taken out of the map before the release, so code run by the release no longer finds
            // the key. The pointer is saved first because erasing ends the iterator.
            mAttachments.erase(it);
            old->Release();
        }
        return;
    }
    if (it == mAttachments.end())
    {
        object->AddRef();
        mAttachments.emplace(key, object);
        return;
    }
    if (it->second == object)
        return;
    object->AddRef();
    IClassObject* old = it->second;
    // The entry is complete before the old object goes, as its release may run code that uses this
    // map; the iterator is not touched afterwards.
    it->second = object;
    old->Release();
}

// ---- hit testing -----------------------------------------------------------------------

bool Window::GetClipRect(WinRect& out) const
{
    // The result is in this window's own coordinates and is written only when the answer is true.
    // It is the window's own rectangle, if it clips, cut by that of each clipping ancestor.
    const float w = mRealArea.Width();
    const float h = mRealArea.Height();
    bool have = false;
    if (mF.mFlags & kWinClips)
    {
        out = {0.0f, 0.0f, w, h};
        have = true;
    }
    if (!(mState & kStateClipped))
        return have;

    // The window's top-left corner carried into each ancestor's coordinates.
    const float corner[3] = {-w / 2.0f, -h / 2.0f, 0.0f};
    float moved[3];
    mEffect.TransformPoint(moved, corner);
    // d and f are where the top-left corner lies in the parent. A 40 by 20 window at (30, 20) with
    // no effect gives -20 + 50 = 30 and -10 + 30 = 20.
    float d = moved[0] + (mRealArea.mLeft + mRealArea.mRight) / 2.0f;
    float f = moved[1] + (mRealArea.mTop + mRealArea.mBottom) / 2.0f;
    for (const Window* ancestor = mpParent; ancestor; ancestor = ancestor->mpParent)
    {
        const float aw = ancestor->mRealArea.Width();
        const float ah = ancestor->mRealArea.Height();
        if (ancestor->mF.mFlags & kWinClips)
        {
            // The ancestor's rectangle seen from this window: with d 30 and f 20, a 100 by 80
            // ancestor becomes (-30, -20, 70, 60).
            const WinRect theirs{-d, -f, aw - d, ah - f};
            if (!have)
            {
                out = theirs;
                have = true;
            }
            else
            {
                WinRect cut{std::max(out.mLeft, theirs.mLeft), std::max(out.mTop, theirs.mTop),
                            std::min(out.mRight, theirs.mRight), std::min(out.mBottom, theirs.mBottom)};
                // Rectangles that do not overlap give an all-zero result. It stays empty when cut
                // further, so HitTest then refuses every point.
                out = (cut.mLeft < cut.mRight && cut.mTop < cut.mBottom) ? cut : WinRect{};
            }
        }
        // No clipping window exists above this one, so the climb can end early.
        if (!(ancestor->mState & kStateClipped))
            break;
        const float next[3] = {d - aw / 2.0f, f - ah / 2.0f, 0.0f};
        ancestor->mEffect.TransformPoint(moved, next);
        d = moved[0] + (ancestor->mRealArea.mLeft + ancestor->mRealArea.mRight) / 2.0f;
        f = moved[1] + (ancestor->mRealArea.mTop + ancestor->mRealArea.mBottom) / 2.0f;
    }
    return have;
}

bool Window::HitTest(float x, float y)
{
    const float w = mRealArea.Width();
    const float h = mRealArea.Height();
    // Measures the distance from the centre, which lets both edges count as inside: for width 100,
    // x 0 and x 100 both pass.
    if (std::fabs(x - w / 2.0f) > w / 2.0f || std::fabs(y - h / 2.0f) > h / 2.0f)
        return false;
    if ((mF.mFlags & kWinClips) || (mState & kStateClipped))
    {
        WinRect clip;
        GetClipRect(clip);
        // Here the right and bottom edges are outside, so touching clip areas do not both claim a
        // point on their border.
        const WinRect cut{std::max(clip.mLeft, 0.0f), std::max(clip.mTop, 0.0f), std::min(clip.mRight, w),
                          std::min(clip.mBottom, h)};
        if (!(cut.mLeft <= x && x < cut.mRight && cut.mTop <= y && y < cut.mBottom))
            return false;
    }
    // The result starts as a hit, so a window whose handlers write no answer is hit anywhere
    // inside its rectangle.
    bool result = true;
    if (mpHost && ((mF.mFlags & kWinAsksHitTest) || (mSummary & (0x4 | 0x8))))
    {
        WinMessage message = MakeMessage(kMsgHitTest, this, this);
        message.SetFloat(0, x).SetFloat(1, y).SetPointer(3, &result);
        RunMessage(message);
    }
    return result;
}

// ---- transforms -----------------------------------------------------------------------

void Window::SetEffectTransform(const WinTransform& transform)
{
    // The given effect lasts until the next pass that finds the effect marked old; TransformPass
    // then rebuilds it from the procedures. If it cannot be inverted, the inverse is tagged
    // singular and ComputeFromChain carries that on.
    mEffect = transform;
    mInverseEffect = transform;
    mInverseEffect.Invert();
    mbPlaceOld = true; // the world transform no longer follows from the effect it holds
}

namespace {

void Centre(const WinRect& r, float out[3])
{
    out[0] = (r.mLeft + r.mRight) / 2.0f;
    out[1] = (r.mTop + r.mBottom) / 2.0f;
    out[2] = 0.0f;
}

// A record of kind 4 holding the given matrix.
void MakeSingular(WinTransform& out, const WinTransform& from)
{
    out.Set(from.m, WinTransform::kSingular);
}

} // namespace

// Uses the parent's matrices as they stand, so they must be up to date first; TransformPass and
// UpdateTransforms both work from the top down. For a real area (10, 20, 110, 70) without an
// effect, the shift by (-50, -25) and then by the centre (60, 45) adds up to the expected (10,
// 20).
void Window::ComputeFromChain()
{
    // World: local p lands in the parent at (p - half size) * effect + centre of the real
    // area, then goes on through the parent's world unless the parent has a render hook.
    const float half[3] = {-mRealArea.Width() / 2.0f, -mRealArea.Height() / 2.0f, 0.0f};
    float centre[3];
    Centre(mRealArea, centre);
    // Only the world matrix stops at a render hook. The screen-to-local matrix below goes through
    // every parent, so hit positions stay right inside a hooked window.
    const bool followsParent = mpParent && !mpParent->mpRenderHook;
    mWorld.SetIdentity();
    mWorld.Translate(half);
    mWorld.Multiply(mEffect);
    mWorld.Translate(centre);
    if (followsParent)
        mWorld.Multiply(mpParent->mWorld);

    // Screen to local: the parent's, moved by minus the centre, through the inverse effect,
    // then moved by half the size so that points come out relative to the top-left corner.
    const bool singular = mInverseEffect.GetKind() == WinTransform::kSingular ||
                          (mpParent && mpParent->mScreenToLocal.GetKind() == WinTransform::kSingular);
    if (mpParent)
        mScreenToLocal = mpParent->mScreenToLocal;
    else
        mScreenToLocal.SetIdentity();
    const float minusCentre[3] = {-centre[0], -centre[1], 0.0f};
    mScreenToLocal.Translate(minusCentre);
    if (mInverseEffect.GetKind() != WinTransform::kIdentity)
        mScreenToLocal.Multiply(mInverseEffect);
    const float plusHalf[3] = {-half[0], -half[1], 0.0f};
    mScreenToLocal.Translate(plusHalf);
    // A transform that cannot be inverted would map points to plausible but wrong places.
    if (singular)
        MakeSingular(mScreenToLocal, mScreenToLocal);
}


// The two flags say that the parent's transform or shade has changed, which forces the same step
// here even if this window has no mark. Parents are finished before their children, because both
// results build on the parent's.
void Window::TransformPass(bool transformChanged, bool shadeChanged)
{
    if (mState & kStateTransformOld)
    {
        // Cleared before the message, so a procedure that marks the effect old again while it runs
        // gets another pass.
        mState = static_cast<uint8_t>(mState & ~kStateTransformOld);
        const WinTransform before = mEffect;
        // The procedures build on each other's result starting from identity; starting from the
        // last effect would add it up again on each pass.
        mEffect.SetIdentity();
        WinMessage message = MakeMessage(kMsgApplyTransform, this, this);
        message.SetPointer(3, &mEffect);
        RunMessage(message);
        // Procedures asking again for the effect they gave last time change nothing: the
        // window and its subtree keep their transforms (its inverse is still the one held).
        if (mbPlaceOld || !mEffect.IsSameAs(before))
        {
            mInverseEffect = mEffect;
            mInverseEffect.Invert();
            transformChanged = true;
        }
        mbPlaceOld = false;
    }
    if (mState & kStateShadeOld)
    {
        mState = static_cast<uint8_t>(mState & ~kStateShadeOld);
        shadeChanged = true;
    }
    // Single updates are queued only for a window that has a display list, and not while a full
    // rebuild is pending.
    const bool queue = mpHost && mpDisplayList && !mpHost->IsFullRebuildPending();
    if (transformChanged)
        ComputeFromChain();
    // The parent's shade already includes those above it, so one multiplication covers the whole
    // chain.
    if (shadeChanged)
        mEffectiveShade = mpParent ? ModulateColor(mF.mShadeColor, mpParent->mEffectiveShade) : mF.mShadeColor;
    if (queue && (transformChanged || shadeChanged))
        mpHost->QueueTransform(*this);
    // With only the descendant mark set, the children are visited with both flags false, and
    // branches without marks return at once.
    bool visit = transformChanged || shadeChanged;
    if (mState & kStateDescendantOld)
    {
        mState = static_cast<uint8_t>(mState & ~kStateDescendantOld);
        visit = true;
    }
    if (visit)
        for (Window* child : mChildren)
            child->TransformPass(transformChanged, shadeChanged);
}

// Brings this window's matrices up to date on demand, for example before a coordinate is mapped.
void Window::UpdateTransforms()
{
    if (!mpHost)
    {
        // Outside a manager's tree nothing runs a pass: the chain is computed as it stands.
        if (mpParent)
            mpParent->UpdateTransforms();
        ComputeFromChain();
        return;
    }
    Window* top = nullptr;
    // Finds the topmost marked window on the way to the root. Starting the pass there means that
    // its parent is current and that the pass comes down through each stale ancestor. Without a
    // mark, nothing is recomputed.
    for (Window* w = this; w; w = w->mpParent)
        if (w->mState & (kStateTransformOld | kStateShadeOld))
            top = w;
    if (top)
        top->TransformPass(false, false);
}

void Window::LocalToScreen(float x, float y, float out[2])
{
    UpdateTransforms();
    float point[3] = {x, y, 0.0f};
    // Climbs by effect and real area instead of using mWorld, since mWorld leaves out what lies
    // above a parent with a render hook. The depth is carried along, because an ancestor's
    // rotation can turn it into x or y.
    for (const Window* w = this; w; w = w->mpParent)
    {
        const float moved[3] = {point[0] - w->mRealArea.Width() / 2.0f, point[1] - w->mRealArea.Height() / 2.0f,
                                point[2]};
        float mapped[3];
        w->mEffect.TransformPoint(mapped, moved);
        float centre[3];
        Centre(w->mRealArea, centre);
        point[0] = mapped[0] + centre[0];
        point[1] = mapped[1] + centre[1];
        point[2] = mapped[2];
    }
    out[0] = point[0];
    out[1] = point[1];
}

// For callers that need no failure report: when the point cannot be mapped they get (0, 0).
void Window::ScreenToLocal(float x, float y, float out[2])
{
    ScreenToLocalChecked(x, y, out);
}

// Sends a ray through the screen point along the z axis, maps it into the window's space and
// returns where it meets the window's plane z = 0. This finds the right spot on a window that is
// tilted in depth.
bool Window::ScreenToLocalChecked(float x, float y, float out[2])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    UpdateTransforms();
    if (mScreenToLocal.GetKind() == WinTransform::kSingular)
        return false;
    const float point[3] = {x, y, 0.0f};
    const float direction[3] = {0.0f, 0.0f, -1.0f};
    float p[3];
    float d[3];
    mScreenToLocal.TransformPoint(p, point);
    mScreenToLocal.TransformVector(d, direction);
    // The ray runs almost parallel to the window's plane, as when the window is seen edge-on, so
    // there is no usable crossing point.
    if (std::fabs(d[2]) <= 1.1920929e-7f)
        return false;
    // With p (10, 5, 2) and d (0.5, 0, -1), t is 2 and the result is (11, 5).
    const float t = -p[2] / d[2];
    out[0] = p[0] + t * d[0];
    out[1] = p[1] + t * d[1];
    return true;
}

// ---- children --------------------------------------------------------------------------

Window::ChildList::iterator Window::FirstOrdinaryChild()
{
    // Always-on-top children come before the ordinary ones in the list. With no ordinary child
    // this is the end of the list, which is still the right place to insert.
    return std::find_if(mChildren.begin(), mChildren.end(),
                        [](const Window* child) { return !(child->mF.mFlags & kWinAlwaysOnTop); });
}

// The child remembers its own place, so no search is needed. The end iterator stands for null or
// for a window with another parent.
IWindow::ChildIteratorType Window::ChildIterator(const IWindow* child) const
{
    const Window* window = ToWindow(child);
    if (!window || window->mpParent != this)
        return mChildren.end();
    return window->mPlace;
}

namespace {

// True when a tree of the window's depth (its level, the root's 1) with child's subtree
// below it stays within kMaxWindowDepth. The subtree's levels are walked without recursion
// and only as far as the limit.
bool FitsBelow(const Window& parent, const Window& child)
{
    // Counts this window's level from the root, which is 1; the child would then sit one level
    // lower.
    int32_t depth = 1;
    for (const Window* w = parent.GetParent(); w; w = w->GetParent())
        ++depth;
    std::vector<std::pair<const Window*, int32_t>> pending{{&child, depth + 1}};
    while (!pending.empty())
    {
        const auto [window, level] = pending.back();
        pending.pop_back();
        // One window beyond the limit decides the answer, so the rest of a large subtree need not
        // be visited.
        if (level > kMaxWindowDepth)
            return false;
        for (const Window* grandchild : window->GetChildren())
            pending.emplace_back(grandchild, level + 1);
    }
    return true;
}

} // namespace

bool Window::AddChild(IWindow* view)
{
    Window* child = ToWindow(view);
    // A window joins one parent, never one of its own descendants, and never so deep that
    // the tree passes the depth limit.
    if (!child || child->mpParent || child == this || child->IsAncestorOf(this) || !FitsBelow(*this, *child))
        return false;
    // This reference belongs to the child list; RemoveChild gives it back.
    child->AddRef();
    // Parent and place are set before the host and OnAttach run, so their handlers see a complete
    // tree.
    child->mpParent = this;
    // The newcomer goes in front of the other ordinary children, behind those that are always on
    // top.
    child->mPlace = mChildren.insert(FirstOrdinaryChild(), child);
    if (mpHost)
        mpHost->AttachSubtree(*child);
    // A child that refuses is taken out again and disposed, not just unlinked.
    if (!child->OnAttach())
    {
        DestroyChild(child);
        return false;
    }
    // Only the new child takes this window's hidden and clipped state: its siblings already
    // follow it (each took it on joining and every change since passed it on), so adding many
    // children stays linear.
    PassHiddenTo(*child, IsHidden());
    PassClipTo(*child, (mF.mFlags & kWinClips) || (mState & kStateClipped));
    // Comes after the hidden state has been passed on, since a hidden window must not be queued.
    child->InvalidateSubtree();
    return true;
}

void Window::RemoveChild(IWindow* view)
{
    Window* child = ToWindow(view);
    if (!child || child->mpParent != this)
        return;
    // The host is told first, while the child still has its parent and its place, so detach
    // handlers can use both.
    if (mpHost)
        mpHost->DetachSubtree(*child);
    // A handler of the detachment may have taken the child away already.
    if (child->mpParent != this)
        return;
    mChildren.erase(child->mPlace);
    child->mPlace = {};
    child->mpParent = nullptr;
    // May destroy the child, so it comes last and nothing touches the child after it.
    child->Release();
}

void Window::DestroyChild(IWindow* view)
{
    Window* child = ToWindow(view);
    if (!child || child->mpParent != this)
        return;
    // RemoveChild drops the list's reference, which may be the last one; this extra one keeps the
    // child alive until Dispose has run.
    child->AddRef();
    RemoveChild(child);
    child->Dispose();
    child->Release();
}

void Window::DestroyAllChildren()
{
    // Looks at the front again each time instead of iterating, because handlers run by the removal
    // may change the list.
    while (!mChildren.empty())
        DestroyChild(mChildren.front());
}

void Window::BringToFront(IWindow* view)
{
    Window* child = ToWindow(view);
    if (!child || child->mpParent != this)
        return;
    // Moved within the list, so its place stays valid; before the first ordinary child
    // other than itself.
    if (child->mF.mFlags & kWinAlwaysOnTop)
        mChildren.splice(mChildren.begin(), mChildren, child->mPlace);
    else
        mChildren.splice(FirstOrdinaryChild(), mChildren, child->mPlace);
    // Drawing order follows the list, so a changed order asks the host for a full rebuild.
    if (mpHost)
        mpHost->RequestFullRebuild();
}

void Window::SendToBack(IWindow* view)
{
    Window* child = ToWindow(view);
    if (!child || child->mpParent != this)
        return;
    // Stays within the child's own group. With A and B on top and C and D ordinary, sending A back
    // gives B, A, C, D, and sending C back gives A, B, D, C.
    if (child->mF.mFlags & kWinAlwaysOnTop)
        mChildren.splice(FirstOrdinaryChild(), mChildren, child->mPlace);
    else
        mChildren.splice(mChildren.end(), mChildren, child->mPlace);
    if (mpHost)
        mpHost->RequestFullRebuild();
}

// Searches from the front, testing each child before its own subtree. If several windows share the
// id, the first one met wins.
Window* Window::FindChildByControlID(uint32_t id, bool recursive) const
{
    for (Window* child : mChildren)
    {
        if (child->mF.mControlId == id)
            return child;
        if (recursive)
            if (Window* found = child->FindChildByControlID(id, true))
                return found;
    }
    return nullptr;
}

// The void pointer must be cast to the interface that castId names. Null means that no window was
// found or that it lacks the interface.
void* Window::FindChildAndCast(uint32_t id, uint32_t castId, bool recursive) const
{
    Window* found = FindChildByControlID(id, recursive);
    return found ? found->AsInterface(castId) : nullptr;
}

// Strict: a window is not its own ancestor, and null gives false.
bool Window::IsAncestorOf(const IWindow* view) const
{
    const Window* other = ToWindow(view);
    for (const Window* w = other ? other->mpParent : nullptr; w; w = w->mpParent)
        if (w == this)
            return true;
    return false;
}

bool Window::HasFocus(uint32_t index) const
{
    return mpHost && mpHost->GetFocus(index) == this;
}

bool Window::HasCapture(uint32_t index) const
{
    return mpHost && mpHost->GetCapture(index) == this;
}

// ---- messages --------------------------------------------------------------------------

bool Window::DeliverMessage(WinMessage& message)
{
    // Without a host the message is left untouched, including its target.
    if (!mpHost)
        return false;
    message.mpTarget = this;
    return mpHost->DeliverMessage(message);
}

bool Window::SendNotification(WinMessage& message)
{
    return mpHost && mpHost->SendNotification(*this, message);
}

ZoText::Typesetter* Window::GetManagerTextLayout() const
{
    return mpHost ? mpHost->GetTextLayout() : nullptr;
}

// Prefers the host's layout engine. Otherwise one is created on first use and kept in own, so the
// reference is valid only as long as the caller keeps own.
ZoText::Typesetter& Window::ManagerOrOwnTextLayout(std::unique_ptr<ZoText::Typesetter>& own) const
{
    if (ZoText::Typesetter* layout = GetManagerTextLayout())
        return *layout;
    if (!own)
        own = std::make_unique<ZoText::Typesetter>();
    return *own;
}

// A load writes the fields directly, past the setters, so everything derived from them is computed
// again here. Both hooks of the type record end up in this method.
bool Window::Refresh()
{
    mInverseEffect = mEffect;
    mInverseEffect.Invert();
    UpdateDrawableSummary();
    // The remaining steps need a host, so the stored area simply serves as the real one.
    if (!mpHost)
    {
        mRealArea = mF.mArea;
        return true;
    }
    // Loaded flags did not go through SetFlags: bring what they decide up to date.
    RecomputeHidden();
    RecomputeClip();
    // Either source is enough: a procedure that wants updates or the window's own flag.
    mpHost->SetUpdating(*this, (mSummary & kSummaryUpdates) || (mF.mFlags & kWinUpdates));
    if (mF.mFlags & kWinVisible)
        InvalidateSubtree();
    else
        Invalidate();
    MarkTransformOld();
    mpHost->RequestFullRebuild();
    RecalcArea();
    // Sent last, so handlers find the area, the flags and the marks already settled.
    SendPropertyChanged(-1);
    return true;
}

// ---- procedures ------------------------------------------------------------------------

void Window::RecomputeSummary()
{
    // Folds the event masks of all procedures into three bits, so frequent checks need not walk
    // the list. The old update bit is kept to notice a change.
    const bool updated = (mSummary & kSummaryUpdates) != 0;
    // Just these three bits are cleared; the drawable's hit-test bit has another source and must
    // survive.
    mSummary = static_cast<uint8_t>(mSummary & ~(kSummaryUpdates | kSummaryLayout | kSummaryHitTest));
    for (const ProcEntry& entry : mProcedures)
    {
        if (entry.mMask & kMaskLayout)
            mSummary |= kSummaryLayout;
        if (entry.mMask & kMaskHitTest)
            mSummary |= kSummaryHitTest;
        if (entry.mMask & kMaskUpdate)
            mSummary |= kSummaryUpdates;
    }
    const bool updates = (mSummary & kSummaryUpdates) != 0;
    // The host hears only of a real change, and not while the window's own flag keeps updates on
    // anyway.
    if (updates != updated && !(mF.mFlags & kWinUpdates) && mpHost)
        mpHost->SetUpdating(*this, updates);
}

// Keeps the list ordered from high to low priority, with the newest first among equals. Adding 3
// to the priorities 5, 3, 3, 1 puts it right after the 5.
void Window::AddWinProc(IWinProc* procedure)
{
    if (!procedure)
        return;
    const int32_t priority = procedure->GetPriority();
    auto before = mProcedures.end();
    int32_t beforePriority = 0;
    for (auto it = mProcedures.begin(); it != mProcedures.end(); ++it)
    {
        if (!it->mpProcedure)
            continue;
        // Adding a procedure again only reads its mask anew: there is no second entry, no second
        // reference and no message, and its place stays the same.
        if (it->mpProcedure == procedure)
        {
            const uint32_t old = it->mMask;
            it->mMask = procedure->GetEventMask();
            if ((old ^ it->mMask) & kMaskUpdate)
                RecomputeSummary();
            return;
        }
        const int32_t p = it->mpProcedure->GetPriority();
        // Looks for the first entry of the highest priority that does not exceed the new one. If
        // there is none, the new procedure goes to the end.
        if (p <= priority && (before == mProcedures.end() || p > beforePriority))
        {
            before = it;
            beforePriority = p;
        }
    }
    procedure->AddRef();
    // The mask is stored here and not asked for again per message, so a procedure whose mask
    // changes must be added again to be noticed.
    mProcedures.insert(before, ProcEntry{procedure, procedure->GetEventMask()});
    RecomputeSummary();
    WinMessage added = MakeMessage(kMsgWinProcAdded, this, this);
    // Sent straight to the procedure, so the others do not see it. The added message comes before
    // the attached one, which is sent only when the window already has a host.
    procedure->HandleMessage(added);
    if (mpHost)
    {
        WinMessage attached = MakeMessage(kMsgAttached, this, this);
        procedure->HandleMessage(attached);
    }
}

void Window::RemoveWinProc(IWinProc* procedure)
{
    if (!procedure)
        return;
    auto it = std::find_if(mProcedures.begin(), mProcedures.end(),
                           [procedure](const ProcEntry& entry) { return entry.mpProcedure == procedure; });
    if (it == mProcedures.end())
        return;
    WinMessage removed = MakeMessage(kMsgWinProcRemoved, this, this);
    // The procedure is told while it is still listed and referenced.
    procedure->HandleMessage(removed);
    if (mWalkDepth > 0)
    {
        // An open walk may hold an iterator to this entry, so it is only emptied. Run skips it and
        // unlinks it when the outermost walk ends.
        it->mpProcedure = nullptr;
        it->mMask = 0;
        mbProceduresLeft = true;
    }
    else
    {
        mProcedures.erase(it);
    }
    // Comes after the entry is gone, since the release may destroy the procedure.
    procedure->Release();
    RecomputeSummary();
}

// Null asks for the first procedure, and null is also the answer at the end or for a procedure not
// in the list. Entries emptied during a walk are skipped, and the pointer is lent without a
// reference.
IWinProc* Window::GetNextWinProc(IWinProc* procedure) const
{
    auto it = mProcedures.begin();
    if (procedure)
    {
        it = std::find_if(mProcedures.begin(), mProcedures.end(),
                          [procedure](const ProcEntry& entry) { return entry.mpProcedure == procedure; });
        if (it == mProcedures.end())
            return nullptr;
        ++it;
    }
    for (; it != mProcedures.end(); ++it)
        if (it->mpProcedure)
            return it->mpProcedure;
    return nullptr;
}

// One record per open Run, living on that call's stack. mNext is the entry that comes next, which
// lets a nested Run on the same window take over from there.
struct Window::Walk
{
    Walk* mpOuter = nullptr;
    const Window* mpWindow = nullptr;
    std::list<ProcEntry>::iterator mNext;
    bool mbProceduresOnly = false;
};

namespace {
// The innermost open procedure walk of the UI thread.
thread_local void* tInnermostWalk = nullptr;
} // namespace

// Hides the open walk, so that messages run in between start from the first procedure rather than
// continuing it. The returned pointer must go back through ResumeWalk before the hidden Run ends,
// since it points into that call's stack.
void* Window::SuspendWalk()
{
    void* walk = tInnermostWalk;
    tInnermostWalk = nullptr;
    return walk;
}

void Window::ResumeWalk(void* walk)
{
    tInnermostWalk = walk;
}

// Offers the message to each interested procedure until one handles it, then to the window itself
// unless only procedures were asked for. With continueWalk, a handler can pass the message to the
// rest of the chain: with procedures A, B and C, a call from within A starts at B. This applies
// only if the innermost walk is on this window and of the same sort; otherwise the call starts
// from the beginning.
bool Window::Run(WinMessage& message, bool continueWalk, bool proceduresOnly)
{
    auto* outer = static_cast<Walk*>(tInnermostWalk);
    Walk walk{outer, this, mProcedures.begin(), proceduresOnly};
    if (continueWalk && outer && outer->mpWindow == this && outer->mbProceduresOnly == proceduresOnly)
        walk.mNext = outer->mNext;
    tInnermostWalk = &walk;
    // Two counters with different spans: the depth protects the procedure list and ends with the
    // loop, while the hold protects the window itself and lasts until the own handler has run.
    ++mWalkHolds;
    ++mWalkDepth;
    bool handled = false;
    // Entries are only unlinked when no walk is open, so the iterators stay valid.
    while (!handled && walk.mNext != mProcedures.end())
    {
        // Moved on before the call, so that a nested walk continues after the current procedure
        // and not with it again.
        const auto it = walk.mNext++;
        IWinProc* procedure = it->mpProcedure;
        if (!procedure || !MaskAccepts(it->mMask, message.mType))
            continue;
        // A procedure may remove itself while it handles the message; this reference keeps it
        // alive until the call returns.
        procedure->AddRef();
        handled = procedure->HandleMessage(message);
        procedure->Release();
    }
    // Only the outermost walk unlinks the emptied entries, as an inner one would invalidate the
    // iterators of those around it.
    if (--mWalkDepth == 0 && mbProceduresLeft)
    {
        mbProceduresLeft = false;
        mProcedures.remove_if([](const ProcEntry& entry) { return entry.mpProcedure == nullptr; });
    }
    if (!handled && !proceduresOnly)
        handled = HandleMessage(message);
    // Restored before the window may be destroyed, so handlers run by the destruction do not see a
    // walk that has ended.
    tInnermostWalk = outer;
    // The last reference may have gone during the walk: the walk's hold was then the last.
    if (--mWalkHolds == 0 && mCount.Get() == 0)
    {
        mCount.Revive();
        DestroyAllocated(this);
    }
    // The window may be gone by now, so only the local result is read.
    return handled;
}

// ---- loading ---------------------------------------------------------------------------

bool Window::ReplaceChildren(IClassObject* const* objects, uint32_t count)
{
    // Every current child leaves the list (held here meanwhile).
    std::vector<Window*> old(mChildren.begin(), mChildren.end());
    // The copy is needed because RemoveChild changes mChildren. The added reference keeps each
    // child alive after the list has given up its own.
    for (Window* child : old)
    {
        child->AddRef();
        RemoveChild(child);
    }
    std::vector<Window*> loaded;
    for (uint32_t i = 0; i < count; ++i)
    {
        IClassObject* object = objects ? objects[i] : nullptr;
        auto* view = object ? static_cast<IWindow*>(object->AsInterface(kIID_IWindow)) : nullptr;
        Window* window = ToWindow(view);
        // Passes over windows that cannot join: this window, one that has a parent, one of this
        // window's ancestors, and a second mention of the same window. Former children have no
        // parent at this point, so a layout may list them again.
        if (window && window != this && !window->mpParent && !window->IsAncestorOf(this) &&
            std::find(loaded.begin(), loaded.end(), window) == loaded.end())
            loaded.push_back(window);
    }
    bool joined = true;
    // AddChild puts each newcomer in front, so adding from the back restores the given order: for
    // X, Y first Y joins, then X lands before it. AddChild stands first in the condition so that
    // one failure does not keep the rest from joining.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        joined = AddChild(*it) && joined;
    // Old children kept across loads go back in front, in their old order.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
    {
        Window* child = *it;
        const bool reloaded = std::find(loaded.begin(), loaded.end(), child) != loaded.end();
        // A child that was loaded again, or that a handler has meanwhile put under another parent,
        // is neither added nor disposed here.
        if (!reloaded && !child->mpParent)
        {
            if (child->mF.mFlags & kWinKeptOnLoad)
                AddChild(child);
            else
                child->Dispose();
        }
        // Gives back the reference taken at the start; for a disposed child it may be the last.
        child->Release();
    }
    return joined;
}

void Window::ReplaceProcedures(IClassObject* const* objects, uint32_t count)
{
    RemoveAllProcedures();
    // Counts down because AddWinProc puts the newest first among equal priorities, so the listed
    // order survives. Testing before the decrement makes count 0 run no step and keeps the
    // unsigned index from wrapping.
    for (uint32_t i = count; i-- > 0;)
    {
        IClassObject* object = objects ? objects[i] : nullptr;
        if (auto* procedure = object ? static_cast<IWinProc*>(object->AsInterface(kIID_IWinProc)) : nullptr)
            AddWinProc(procedure);
    }
}

// ---- type record -----------------------------------------------------------------------

namespace {

// Works only for values that point at a window's fields, which is the address GetClassDescriptor
// gives out.
Window* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WindowFields*>(object.mpAddress)->mpOwner : nullptr;
}

// The value points at an object pointer. A null object clears the drawable; an object without the
// drawable interface fails the property and leaves the old one in place.
bool SetDrawableProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&,
                         LayoutDeserializer*)
{
    Window* window = OwnerOf(object);
    if (!window || value.mCount != 1 || !value.mpAddress)
        return false;
    IClassObject* given = *static_cast<IClassObject* const*>(value.mpAddress);
    auto* drawable = given ? static_cast<IDrawable*>(given->AsInterface(kIID_IDrawable)) : nullptr;
    if (given && !drawable)
        return false;
    window->SetDrawable(drawable);
    return true;
}

// Follows the same rules as the drawable: null clears, and an object of the wrong sort is refused
// without a change.
bool SetRenderStateProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&,
                            LayoutDeserializer*)
{
    Window* window = OwnerOf(object);
    if (!window || value.mCount != 1 || !value.mpAddress)
        return false;
    IClassObject* given = *static_cast<IClassObject* const*>(value.mpAddress);
    auto* state = given ? static_cast<IRenderState*>(given->AsInterface(kIID_IRenderState)) : nullptr;
    if (given && !state)
        return false;
    window->SetRenderState(state);
    return true;
}

bool SetChildrenProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&,
                         LayoutDeserializer*)
{
    Window* window = OwnerOf(object);
    if (!window)
        return false;
    // A window the tree cannot take (too deep, or failing its attach) fails the property.
    return window->ReplaceChildren(static_cast<IClassObject* const*>(value.mpAddress),
                                   value.mpAddress ? value.mCount : 0);
}

bool SetProceduresProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&,
                           LayoutDeserializer*)
{
    Window* window = OwnerOf(object);
    if (!window)
        return false;
    // A missing array counts as an empty list, so the property then removes all procedures.
    window->ReplaceProcedures(static_cast<IClassObject* const*>(value.mpAddress),
                              value.mpAddress ? value.mCount : 0);
    return true;
}

// Copies object pointers (each referenced) into an array from the allocator.
bool CopyObjects(ValueRef& out, const std::vector<IClassObject*>& objects, ICoreAllocator* allocator)
{
    // An empty list is a success with a null address and count 0; nothing is allocated.
    out = {BuiltInTypeRecord(kTypeObject), nullptr, static_cast<uint32_t>(objects.size())};
    if (objects.empty())
        return true;
    void* memory = Allocate(sizeof(IClassObject*) * objects.size(), alignof(IClassObject*), "AxlWin/Window",
                            allocator ? allocator : GetAllocator());
    // Fails before any reference is taken, so there is nothing to undo.
    if (!memory)
        return false;
    auto* array = static_cast<IClassObject**>(memory);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        array[i] = objects[i];
        // Each copied pointer carries a reference of its own, so whoever receives the array must
        // release the objects as well as free the memory.
        array[i]->AddRef();
    }
    out.mpAddress = array;
    return true;
}

bool GetChildrenProperty(ValueRef& out, const ValueRef& object, const PropertyDescriptor&,
                         ICoreAllocator* allocator)
{
    Window* window = OwnerOf(object);
    if (!window)
        return false;
    std::vector<IClassObject*> objects;
    for (Window* child : window->GetChildren())
        objects.push_back(static_cast<IWindow*>(child));
    return CopyObjects(out, objects, allocator);
}

bool GetProceduresProperty(ValueRef& out, const ValueRef& object, const PropertyDescriptor&,
                           ICoreAllocator* allocator)
{
    Window* window = OwnerOf(object);
    if (!window)
        return false;
    std::vector<IClassObject*> objects;
    // Goes through GetNextWinProc, which leaves out entries emptied during a walk.
    for (IWinProc* p = window->GetNextWinProc(nullptr); p; p = window->GetNextWinProc(p))
        objects.push_back(p);
    return CopyObjects(out, objects, allocator);
}

bool LocateEffect(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    Window* window = OwnerOf(object);
    // The stored value is rebuilt by the transform pass; a layout's value leaves it as it is.
    out = {BuiltInTypeRecord(kTypeTransform),
           window ? const_cast<WinTransform*>(&window->GetEffectTransform()) : nullptr, 1};
    return true;
}

// The cast is valid because this hook stands only in the window's record, so the object must be a
// Window.
bool RefreshHook(ISerializable* object, void*)
{
    return static_cast<Window*>(object)->Refresh();
}

void PostLoadHook(ISerializable* object)
{
    static_cast<Window*>(object)->Refresh();
}

const PropertyAccessor kDrawableAccessor{&SetDrawableProperty, nullptr, nullptr};
const PropertyAccessor kRenderStateAccessor{&SetRenderStateProperty, nullptr, nullptr};
const PropertyAccessor kChildrenAccessor{&SetChildrenProperty, &GetChildrenProperty, nullptr};
const PropertyAccessor kProceduresAccessor{&SetProceduresProperty, &GetProceduresProperty, nullptr};
const PropertyAccessor kEffectAccessor{nullptr, nullptr, &LocateEffect};

constexpr uint16_t kObjectList = uint16_t(kTypeObject | kTypeVariableCount);

// Entries without an accessor name a place inside WindowFields, counted from the address of mF,
// and are read and written there without a setter. Those with an accessor go through its functions
// and leave the offset at 0.
const PropertyDescriptor kWindowProperties[] = {
    {"ControlID", nullptr, kPropWinControlId, kTypeUInt32, offsetof(WindowFields, mControlId), 1},
    {"CommandID", nullptr, kPropWinCommandId, kTypeUInt32, offsetof(WindowFields, mCommandId), 1},
    {"Flags", nullptr, kPropWinFlags, kTypeUInt32, offsetof(WindowFields, mFlags), 1},
    {"VisualState", nullptr, kPropWinVisualState, kTypeInt32, offsetof(WindowFields, mVisualState), 1},
    {"Area", nullptr, kPropWinArea, kTypeRectF, offsetof(WindowFields, mArea), 1},
    {"ShadeColor", nullptr, kPropWinShadeColor, kTypeUInt32, offsetof(WindowFields, mShadeColor), 1},
    {"FillColor", nullptr, kPropWinFillColor, kTypeUInt32, offsetof(WindowFields, mFillColor), 1},
    {"Drawable", &kDrawableAccessor, kPropWinDrawable, kTypeObject, 0, 1},
    {"Transform", &kEffectAccessor, kPropWinEffect, kTypeTransform, 0, 1},
    {"CursorID", nullptr, kPropWinCursorId, kTypeUInt32, offsetof(WindowFields, mCursorId), 1},
    {"Caption", nullptr, kPropWinCaption, kTypeString, offsetof(WindowFields, mCaption), 1},
    {"Children", &kChildrenAccessor, kPropWinChildren, kObjectList, 0, 1},
    {"Procedures", &kProceduresAccessor, kPropWinProcedures, kObjectList, 0, 1},
    {"RenderState", &kRenderStateAccessor, kPropWinRenderState, kTypeObject, 0, 1},
    {"TextStyleID", nullptr, kPropWinTextStyle, kTypeUInt32, offsetof(WindowFields, mTextStyleId), 1},
};

// Ties the table to the window's class id and field size. Both hooks lead to Refresh, which makes
// up for fields written directly.
const TypeRecord kWindowRecord{kRecordClass,    kCID_Window,  sizeof(WindowFields),
                               kWindowProperties, uint32_t(std::size(kWindowProperties)),
                               &RefreshHook,    nullptr,      &PostLoadHook};

} // namespace

const TypeRecord& Window::Record()
{
    return kWindowRecord;
}

} // namespace Zo::AxlWin
