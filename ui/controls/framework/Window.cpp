#include "ui/controls/framework/Window.h"

#include <algorithm>
#include <cmath>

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
    mAttachments.max_load_factor(1.0f);
}

Window::~Window()
{
    Window::Dispose();
    ReleaseAttachments();
}

int32_t Window::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* Window::AsInterface(uint32_t id)
{
    // The serializable view comes with the window's type record; until then a layout must not
    // take a window for a serializable object.
    if (id == kIID_IWindow || id == kIID_RefCounted)
        return this;
    return nullptr;
}

bool Window::Dispose()
{
    while (!mProcedures.empty())
    {
        auto it = std::find_if(mProcedures.begin(), mProcedures.end(),
                               [](const ProcEntry& entry) { return entry.mpProcedure != nullptr; });
        if (it == mProcedures.end())
        {
            if (mWalkDepth == 0)
                mProcedures.clear();
            break;
        }
        RemoveWinProc(it->mpProcedure);
    }
    DestroyAllChildren();
    return true;
}

void Window::ReleaseAttachments()
{
    auto attachments = std::move(mAttachments);
    mAttachments.clear();
    for (auto& [key, object] : attachments)
        object->Release();
}

// ---- area ------------------------------------------------------------------------------

void Window::SetArea(const WinRect& area)
{
    if (area == mArea)
        return;
    mArea = area;
    RecalcArea();
}

void Window::SetPosition(float x, float y)
{
    SetArea({x, y, x + mArea.Width(), y + mArea.Height()});
}

void Window::SetSize(float width, float height)
{
    SetArea({mArea.mLeft, mArea.mTop, mArea.mLeft + width, mArea.mTop + height});
}

void Window::RecalcArea()
{
    const WinRect old = mRealArea;
    mRealArea = mArea;
    if (!mpHost)
        return;
    mState |= kStateTransformOld;
    if (old.Width() != mRealArea.Width() || old.Height() != mRealArea.Height())
    {
        if (!(mState & kStateHidden))
            Invalidate();
        for (Window* child : mChildren)
            if ((child->mFlags & kWinFollowsParent) || (child->mSummary & 0x2))
                child->RecalcArea();
    }
}

// ---- flags, hidden and clip state ------------------------------------------------------

bool Window::IsHidden() const
{
    return (mState & kStateHidden) || !((mState & kStateKeptVisible) || (mFlags & kWinVisible));
}

void Window::RecomputeHidden()
{
    const bool hidden = IsHidden();
    for (Window* child : mChildren)
    {
        if (hidden)
        {
            if (child->mState & kStateHidden)
                continue;
            child->mState = static_cast<uint8_t>((child->mState | kStateHidden) & ~kStateRedrawQueued);
            if (mpHost)
                mpHost->CancelRedraw(*child);
            child->RecomputeHidden();
        }
        else if (child->mState & kStateHidden)
        {
            child->mState = static_cast<uint8_t>(child->mState & ~kStateHidden);
            child->RecomputeHidden();
        }
    }
}

void Window::RecomputeClip()
{
    const bool clipped = (mFlags & kWinClips) || (mState & kStateClipped);
    for (Window* child : mChildren)
    {
        const bool had = (child->mState & kStateClipped) != 0;
        if (had == clipped)
            continue;
        child->mState = static_cast<uint8_t>(clipped ? child->mState | kStateClipped : child->mState & ~kStateClipped);
        child->RecomputeClip();
    }
}

void Window::Invalidate()
{
    if (mpHost && !(mState & kStateHidden) && ((mState & kStateKeptVisible) || (mFlags & kWinVisible)))
    {
        mState |= kStateRedrawQueued;
        mpHost->QueueRedraw(*this);
    }
}

void Window::InvalidateSubtree()
{
    Invalidate();
    for (Window* child : mChildren)
        if ((child->mState & kStateKeptVisible) || (child->mFlags & kWinVisible))
            child->InvalidateSubtree();
}

void Window::MoveFocusAway()
{
    if (!mpHost)
        return;
    for (uint32_t index = 0; index < IWindowHost::kFocusIndexCount; ++index)
    {
        Window* focus = mpHost->GetFocus(index);
        if (!focus || (focus != this && !IsAncestorOf(focus)))
            continue;
        const uint32_t required = index == 1 ? kWinVisible : kWinVisible | kWinEnabled;
        Window* ancestor = mpParent;
        while (ancestor && (ancestor->mFlags & required) != required)
            ancestor = ancestor->mpParent;
        mpHost->SetFocus(index, ancestor);
    }
}

void Window::SetFlags(uint32_t mask, bool on)
{
    const uint32_t old = mFlags;
    const uint32_t flags = on ? old | mask : old & ~mask;
    if (flags == old)
        return;
    mFlags = flags;
    switch (mask)
    {
    case kWinVisible:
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
    case kWinClips:
        RecomputeClip();
        InvalidateSubtree();
        break;
    default:
        break;
    }
    if (mpHost)
    {
        WinMessage message = MakeMessage(kMsgPropertyChanged, this, this);
        message.SetInt(0, 1).SetUInt(1, old).SetUInt(2, flags);
        RunMessage(message);
    }
}

void Window::SetCaption(const std::u16string& caption)
{
    if (caption == mCaption)
        return;
    mCaption = caption;
    Invalidate();
    if (mpHost)
    {
        WinMessage message = MakeMessage(kMsgPropertyChanged, this, this);
        message.SetInt(0, 2);
        RunMessage(message);
    }
}

// ---- attachments -----------------------------------------------------------------------

IClassObject* Window::GetAttachment(uint32_t key) const
{
    const auto it = mAttachments.find(key);
    return it == mAttachments.end() ? nullptr : it->second;
}

void Window::SetAttachment(uint32_t key, IClassObject* object)
{
    const auto it = mAttachments.find(key);
    if (!object)
    {
        if (it != mAttachments.end())
        {
            IClassObject* old = it->second;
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
    it->second = object;
    old->Release();
}

// ---- hit testing -----------------------------------------------------------------------

bool Window::GetClipRect(WinRect& out) const
{
    const float w = mRealArea.Width();
    const float h = mRealArea.Height();
    bool have = false;
    if (mFlags & kWinClips)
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
    float d = moved[0] + (mRealArea.mLeft + mRealArea.mRight) / 2.0f;
    float f = moved[1] + (mRealArea.mTop + mRealArea.mBottom) / 2.0f;
    for (const Window* ancestor = mpParent; ancestor; ancestor = ancestor->mpParent)
    {
        const float aw = ancestor->mRealArea.Width();
        const float ah = ancestor->mRealArea.Height();
        if (ancestor->mFlags & kWinClips)
        {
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
                out = (cut.mLeft < cut.mRight && cut.mTop < cut.mBottom) ? cut : WinRect{};
            }
        }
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
    if (std::fabs(x - w / 2.0f) > w / 2.0f || std::fabs(y - h / 2.0f) > h / 2.0f)
        return false;
    if ((mFlags & kWinClips) || (mState & kStateClipped))
    {
        WinRect clip;
        GetClipRect(clip);
        const WinRect cut{std::max(clip.mLeft, 0.0f), std::max(clip.mTop, 0.0f), std::min(clip.mRight, w),
                          std::min(clip.mBottom, h)};
        if (!(cut.mLeft <= x && x < cut.mRight && cut.mTop <= y && y < cut.mBottom))
            return false;
    }
    bool result = true;
    if (mpHost && ((mFlags & kWinAsksHitTest) || (mSummary & (0x4 | 0x8))))
    {
        WinMessage message = MakeMessage(kMsgHitTest, this, this);
        message.SetFloat(0, x).SetFloat(1, y).SetPointer(3, &result);
        RunMessage(message);
    }
    return result;
}

// ---- transforms -----------------------------------------------------------------------

const WinTransform& Window::UpdateWorldTransform()
{
    // Local point p lands in the parent at (p - half size) * effect + centre of the real area.
    const float half[3] = {-mRealArea.Width() / 2.0f, -mRealArea.Height() / 2.0f, 0.0f};
    const float centre[3] = {(mRealArea.mLeft + mRealArea.mRight) / 2.0f, (mRealArea.mTop + mRealArea.mBottom) / 2.0f,
                             0.0f};
    mWorld.SetIdentity();
    mWorld.Translate(half);
    mWorld.Multiply(mEffect);
    mWorld.Translate(centre);
    if (mpParent)
        mWorld.Multiply(mpParent->UpdateWorldTransform());
    mScreenToLocal = mWorld;
    mScreenToLocal.Invert();
    mState = static_cast<uint8_t>(mState & ~kStateTransformOld);
    return mWorld;
}

void Window::LocalToScreen(float x, float y, float out[2])
{
    const float point[3] = {x, y, 0.0f};
    float mapped[3];
    UpdateWorldTransform().TransformPoint(mapped, point);
    out[0] = mapped[0];
    out[1] = mapped[1];
}

bool Window::ScreenToLocalChecked(float x, float y, float out[2])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    UpdateWorldTransform();
    // A transform that could not be inverted still holds the forward matrix: mapping through
    // it would give a plausible but wrong point.
    if (mScreenToLocal.GetKind() == WinTransform::kSingular)
        return false;
    const float point[3] = {x, y, 0.0f};
    const float direction[3] = {0.0f, 0.0f, -1.0f};
    float p[3];
    float d[3];
    mScreenToLocal.TransformPoint(p, point);
    mScreenToLocal.TransformVector(d, direction);
    if (std::fabs(d[2]) <= 1.1920929e-7f)
        return false;
    const float t = -p[2] / d[2];
    out[0] = p[0] + t * d[0];
    out[1] = p[1] + t * d[1];
    return true;
}

// ---- children --------------------------------------------------------------------------

Window::ChildList::iterator Window::FirstOrdinaryChild()
{
    return std::find_if(mChildren.begin(), mChildren.end(),
                        [](const Window* child) { return !(child->mFlags & kWinAlwaysOnTop); });
}

bool Window::AddChild(Window* child)
{
    if (!child || child->mpParent)
        return false;
    child->AddRef();
    child->mpParent = this;
    mChildren.insert(FirstOrdinaryChild(), child);
    if (mpHost)
        mpHost->AttachSubtree(*child);
    if (!child->OnAttach())
    {
        DestroyChild(child);
        return false;
    }
    RecomputeHidden();
    RecomputeClip();
    child->InvalidateSubtree();
    return true;
}

void Window::RemoveChild(Window* child)
{
    if (!child || child->mpParent != this)
        return;
    if (mpHost)
        mpHost->DetachSubtree(*child);
    mChildren.remove(child);
    child->mpParent = nullptr;
    child->Release();
}

void Window::DestroyChild(Window* child)
{
    if (!child || child->mpParent != this)
        return;
    child->AddRef();
    RemoveChild(child);
    child->Dispose();
    child->Release();
}

void Window::DestroyAllChildren()
{
    while (!mChildren.empty())
        DestroyChild(mChildren.front());
}

void Window::BringToFront(Window* child)
{
    if (!child || child->mpParent != this)
        return;
    mChildren.remove(child);
    if (child->mFlags & kWinAlwaysOnTop)
        mChildren.push_front(child);
    else
        mChildren.insert(FirstOrdinaryChild(), child);
    if (mpHost)
        mpHost->RequestFullRebuild();
}

void Window::SendToBack(Window* child)
{
    if (!child || child->mpParent != this)
        return;
    mChildren.remove(child);
    if (child->mFlags & kWinAlwaysOnTop)
        mChildren.insert(FirstOrdinaryChild(), child);
    else
        mChildren.push_back(child);
    if (mpHost)
        mpHost->RequestFullRebuild();
}

Window* Window::FindChildByControlID(uint32_t id, bool recursive) const
{
    for (Window* child : mChildren)
    {
        if (child->mControlId == id)
            return child;
        if (recursive)
            if (Window* found = child->FindChildByControlID(id, true))
                return found;
    }
    return nullptr;
}

bool Window::IsAncestorOf(const Window* other) const
{
    for (const Window* w = other ? other->mpParent : nullptr; w; w = w->mpParent)
        if (w == this)
            return true;
    return false;
}

// ---- procedures ------------------------------------------------------------------------

void Window::RecomputeSummary()
{
    mSummary = static_cast<uint8_t>(mSummary & ~(0x1 | 0x2 | 0x4));
    for (const ProcEntry& entry : mProcedures)
    {
        if (entry.mMask & kMaskLayout)
            mSummary |= 0x2;
        if (entry.mMask & kMaskHitTest)
            mSummary |= 0x4;
        if (entry.mMask & kMaskUpdate)
            mSummary |= 0x1;
    }
}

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
        if (it->mpProcedure == procedure)
        {
            const uint32_t old = it->mMask;
            it->mMask = procedure->GetEventMask();
            if ((old ^ it->mMask) & kMaskUpdate)
                RecomputeSummary();
            return;
        }
        const int32_t p = it->mpProcedure->GetPriority();
        if (p <= priority && (before == mProcedures.end() || p > beforePriority))
        {
            before = it;
            beforePriority = p;
        }
    }
    procedure->AddRef();
    mProcedures.insert(before, ProcEntry{procedure, procedure->GetEventMask()});
    RecomputeSummary();
    WinMessage added = MakeMessage(kMsgWinProcAdded, this, this);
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
    procedure->HandleMessage(removed);
    if (mWalkDepth > 0)
    {
        it->mpProcedure = nullptr;
        it->mMask = 0;
    }
    else
    {
        mProcedures.erase(it);
    }
    procedure->Release();
    RecomputeSummary();
}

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

struct Window::Walk
{
    Walk* mpOuter = nullptr;
    const Window* mpWindow = nullptr;
    std::list<ProcEntry>::iterator mNext;
};

namespace {
// The innermost open procedure walk of the UI thread.
thread_local void* tInnermostWalk = nullptr;
} // namespace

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

bool Window::Run(WinMessage& message, bool continueWalk)
{
    auto* outer = static_cast<Walk*>(tInnermostWalk);
    Walk walk{outer, this, mProcedures.begin()};
    if (continueWalk && outer && outer->mpWindow == this)
        walk.mNext = outer->mNext;
    tInnermostWalk = &walk;
    ++mWalkDepth;
    bool handled = false;
    // Entries are only unlinked when no walk is open, so the iterators stay valid.
    while (!handled && walk.mNext != mProcedures.end())
    {
        const auto it = walk.mNext++;
        IWinProc* procedure = it->mpProcedure;
        if (!procedure || !MaskAccepts(it->mMask, message.mType))
            continue;
        procedure->AddRef();
        handled = procedure->HandleMessage(message);
        procedure->Release();
    }
    if (!handled)
        handled = HandleMessage(message);
    if (--mWalkDepth == 0)
        mProcedures.remove_if([](const ProcEntry& entry) { return entry.mpProcedure == nullptr; });
    tInnermostWalk = outer;
    return handled;
}

} // namespace Zo::AxlWin
