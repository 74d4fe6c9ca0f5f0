/*
 * Turns a layout of a few windows into a scrolling area and keeps it laid out. Load finds the
 * parts and measures the margins the layout was drawn with; Relayout applies these to the frame's
 * current size, measures the content and decides whether the bar is needed. Scrolling runs through
 * the bar: a wheel turn changes its value, and its value message moves the content window. The
 * free functions at the end find the object again through the frame window's attachment, so
 * callers handle only window pointers.
 */
#include "ui/windows/widgets/ScrollFrameVertical.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

namespace OV::UI {

using namespace Zo::AxlWin;

ScrollFrameVertical::~ScrollFrameVertical()
{
    Drop();
    mLayout.Unload(true);
}

void* ScrollFrameVertical::AsInterface(uint32_t id)
{
    if (id == kCID_ScrollFrameVertical)
        return this;
    return WinProcBase::AsInterface(id);
}

void ScrollFrameVertical::Drop()
{
    zostl::IntrusivePtrReset(mpFrame);
    zostl::IntrusivePtrReset(mpClip);
    zostl::IntrusivePtrReset(mpContent);
    zostl::IntrusivePtrReset(mpBar);
}

bool ScrollFrameVertical::LoadByName(const std::u16string& name, bool option, IScrollExtentProvider* extent)
{
    return Load(Zo::HashKeyName(name), option, extent);
}

bool ScrollFrameVertical::Load(uint32_t layoutInstance, bool option, IScrollExtentProvider* extent)
{
    if (!mLayout.Load(Zo::ResourceKey{layoutInstance, kLayoutResourceType, kLayoutGroup}, true, 0))
        return option;
    IWindow* frame = mLayout.FindWindowByID(kScrollFrameWindow, false);
    IWindow* clip = frame ? frame->FindChildByControlID(kScrollFrameClip, true) : nullptr;
    IWindow* content = frame ? frame->FindChildByControlID(kScrollFrameContent, true) : nullptr;
    IWindow* barWindow = frame ? frame->FindChildByControlID(kScrollFrameBar, true) : nullptr;
    auto* bar = barWindow ? static_cast<WinScrollbar*>(barWindow->AsInterface(kIID_IWinScrollbar)) : nullptr;
    // The parts are kept all or none: the members are assigned only after this check, so Relayout
    // can test two of them and use all four.
    if (!frame || !clip || !content || !bar) {
        mLayout.Unload(true);
        return option;
    }
    zostl::IntrusivePtrAssign(mpFrame, frame);
    zostl::IntrusivePtrAssign(mpClip, clip);
    zostl::IntrusivePtrAssign(mpContent, content);
    zostl::IntrusivePtrAssign(mpBar, bar);
    bar->SetValue(0, false);
    const WinRect c = clip->GetArea();
    content->SetArea({0, 0, c.Width(), c.Height()});
    const WinRect f = frame->GetArea();
    const WinRect b = bar->GetArea();
    // Distances come from the layout as drawn. With a 400 by 300 frame, a clip of (10, 10, 370,
    // 290) and a bar of (374, 10, 390, 290), the right and bottom margins are 10 and the gap is 4.
    mLeftMargin = c.mLeft;
    mTopMargin = c.mTop;
    mBottomMargin = f.Height() - c.mBottom;
    mRightMargin = f.Width() - b.mRight;
    mBarGap = b.mLeft - c.mRight;
    mLastRange = mLastPage = 0;
    for (IWindow* w : {frame, clip, content})
        w->SetFillColor(0);
    mLayout.AttachToParent(nullptr, false, kLayerGeneric);
    // Set before AddWinProc, so that GetEventMask already answers with the right mask when the
    // frame takes this proc.
    mEventMask = option ? kMaskWithWheel : kMaskNotificationsOnly;
    frame->AddWinProc(this);
    // Kept as a plain pointer without a reference, so the provider must outlive the last Relayout.
    mpExtent = extent;
    return true;
}

void ScrollFrameVertical::Relayout(bool reset)
{
    if (!mpFrame || !mpBar)
        return;
    const WinRect& real = mpFrame->GetRealArea();
    WinRect v{mLeftMargin, mTopMargin, real.Width() - mRightMargin, real.Height() - mBottomMargin};
    const float barWidth = mpBar->GetArea().Width();
    mpBar->SetLayoutArea({v.mRight - barWidth, v.mTop, v.mRight, v.mBottom});

    float h1 = 0.0f, h2 = 0.0f;
    // Content may grow taller when the bar takes some of its width, so two heights are needed: h1,
    // without the bar, decides whether it shows, and h2 is the height used beside it.
    if (mpExtent) {
        h1 = mpExtent->GetContentHeight(v.Width());
        h2 = mpExtent->GetContentHeight(v.Width() - barWidth - mBarGap);
    } else {
        WinRect bounds{};
        bool any = false;
        for (auto it = mpContent->ChildrenBegin(); it != mpContent->ChildrenEnd(); ++it) {
            IWindow* child = *it;
            if (!child || !(child->GetFlags() & kWinVisible))
                continue;
            const WinRect r = GetSubtreeBounds(child, true);
            bounds = any ? WinRect{std::min(bounds.mLeft, r.mLeft), std::min(bounds.mTop, r.mTop),
                                   std::max(bounds.mRight, r.mRight), std::max(bounds.mBottom, r.mBottom)}
                         : r;
            any = true;
            // Wheel turns over a child reach the frame too.
            if (mEventMask == kMaskWithWheel)
                child->AddWinProc(this);
        }
        // No visible children, or empty bounds, count as exactly the view's height and so bring no
        // bar.
        h1 = h2 = (!any || RectIsEmpty(bounds)) ? v.Height() : bounds.Height();
    }
    const bool needBar = h1 > v.Height();
    if (needBar)
        v.mRight -= barWidth + mBarGap;
    const float height = needBar ? h2 : h1;

    const bool wasVisible = (mpBar->GetFlags() & kWinVisible) != 0;
    mpBar->SetFlags(kWinVisible, needBar);
    mpClip->SetLayoutArea(v);
    mpClip->SetFlags(kWinClips, needBar);
    // The top left corner is passed back unchanged, so the content keeps its scroll position while
    // its size follows the view.
    const WinRect& content = mpContent->GetArea();
    mpContent->SetLayoutArea({content.mLeft, content.mTop, content.mLeft + v.Width(), content.mTop + height});

    const int32_t range = int32_t(height), page = int32_t(v.Height());
    if (needBar) {
        // The limits are written only when the bar has just appeared or its numbers changed. A
        // value still within the new limits is kept, so a plain relayout does not jump to the top.
        if (!wasVisible || range != mLastRange || page != mLastPage) {
            mpBar->SetMinimum(0, false);
            mpBar->SetMaximum(range, false);
            mpBar->SetPageSize(page, false);
            mLastRange = range;
            mLastPage = page;
            const int32_t value = mpBar->GetValue();
            if (reset || value < mpBar->GetMinimum() || value > mpBar->GetMaximum())
                mpBar->SetValue(mpBar->GetMinimum(), true);
        } else if (reset) {
            mpBar->SetValue(mpBar->GetMinimum(), true);
        }
    } else {
        if (wasVisible)
            mpBar->SetValue(mpBar->GetMinimum(), true);
        mpBar->SetMaximum(0, false);
        mpBar->SetPageSize(0, false);
    }
    mpBar->Invalidate();
}

// The proc leaves the frame, and the frame its parent, while mpFrame is still set. Drop then
// clears the pointers, which makes a later Relayout do nothing.
void ScrollFrameVertical::Shutdown()
{
    if (mpFrame) {
        mpFrame->RemoveWinProc(this);
        if (IWindow* parent = mpFrame->GetParent())
            parent->RemoveChild(mpFrame);
    }
    Drop();
    mLayout.Unload(true);
}

bool ScrollFrameVertical::HandleMessage(WinMessage& message)
{
    switch (message.mType) {
    case kMsgWinProcAdded:
    case kMsgWinProcRemoved:
        return WinProcBase::HandleMessage(message);
    case kMsgMouseWheel:
        // The integer division counts whole notches: 120 gives -1 and moves the value back by two
        // line steps, while a turn smaller than 120 gives 0.
        if (mpBar)
            mpBar->SetValue(mpBar->GetValue() + 2 * mpBar->GetLineStep() * (message.GetInt(3) / -120), true);
        break;
    case kMsgScrollbarValue:
        // The source check ignores value messages from other scroll bars. A value of 40 puts the
        // content's top at -40 with its height unchanged.
        if (mpContent && message.mpSource == mpBar) {
            const WinRect& a = mpContent->GetArea();
            const float top = -float(message.GetInt(2));
            mpContent->SetLayoutArea({a.mLeft, top, a.mRight, top + a.Height()});
        }
        break;
    default:
        break;
    }
    return false;
}

IWindow* CreateVerticalScrollFrame(const std::u16string& layoutName, IWindow*& content, bool option)
{
    content = nullptr;
    auto* frame = NewAllocated<ScrollFrameVertical>("OV_UI/ScrollFrameVertical", nullptr);
    if (!frame)
        return nullptr;
    frame->AddRef();
    // Load answers a failure with the option itself, so true alone does not prove that there is a
    // frame.
    if (!frame->LoadByName(layoutName, option) || !frame->GetFrame()) {
        frame->Release();
        return nullptr;
    }
    IWindow* window = frame->GetFrame();
    window->SetAttachment(kScrollFrameKey, static_cast<IWinProc*>(frame));
    content = frame->GetContent();
    // The caller owns this reference to the content; the returned frame window carries none.
    content->AddRef();
    frame->Release();
    return window;
}

namespace {

ScrollFrameVertical* FrameOf(IWindow* window)
{
    Zo::IClassObject* held = window ? window->GetAttachment(kScrollFrameKey) : nullptr;
    return held ? static_cast<ScrollFrameVertical*>(held->AsInterface(kCID_ScrollFrameVertical)) : nullptr;
}

} // namespace

bool RelayoutScrollFrame(IWindow* frame, bool reset)
{
    ScrollFrameVertical* scroll = FrameOf(frame);
    if (!scroll)
        return false;
    scroll->Relayout(reset);
    return true;
}

bool DestroyScrollFrame(IWindow* frame)
{
    ScrollFrameVertical* scroll = FrameOf(frame);
    if (!scroll)
        return false;
    // Clearing the attachment and removing the win proc may give up the last other references, so
    // one is held until Shutdown has returned.
    scroll->AddRef();
    frame->SetAttachment(kScrollFrameKey, nullptr);
    scroll->Shutdown();
    scroll->Release();
    return true;
}

} // namespace OV::UI
