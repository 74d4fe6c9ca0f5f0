/*
 * Manages the references a callout request holds on its windows and box, so that requests can be
 * copied by value in and out of a queue. Copying takes a reference for each pointer that is set,
 * assignment trades references with a temporary copy, and both assignment and destruction give up
 * the old ones through ReleaseWindows. The close listener is copied as a plain pointer and is not
 * kept alive.
 */
#include "editor/ui/CalloutRequest.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/windows/ICalloutLayer.h"
#include "ui/windows/IUIWindow.h"

CalloutRequest::CalloutRequest(const CalloutRequest& other)
    : mShown(other.mShown), mKey(other.mKey), mpOnClose(other.mpOnClose), mHighlightWindows(other.mHighlightWindows),
      mpBox(other.mpBox), mpTarget(other.mpTarget), mpArrow(other.mpArrow), mpTargetWinProc(other.mpTargetWinProc),
      mX(other.mX), mY(other.mY), mExtra(other.mExtra), mLastX(other.mLastX), mLastY(other.mLastY),
      mDirX(other.mDirX), mDirY(other.mDirY), mText(other.mText), mHighlightDescendants(other.mHighlightDescendants),
      mpFindTarget(other.mpFindTarget)
{
    TakeReferences();
}

CalloutRequest& CalloutRequest::operator=(const CalloutRequest& other)
{
    if (this == &other)
        return *this;
    // The copy takes its references before ours are released, so an object held by both requests
    // cannot drop to zero in between. After the swaps the copy is left with null pointers and an
    // empty list, and its destructor releases nothing.
    CalloutRequest copy(other);
    ReleaseWindows();
    mShown = copy.mShown;
    mKey = copy.mKey;
    mpOnClose = copy.mpOnClose;
    std::swap(mHighlightWindows, copy.mHighlightWindows);
    std::swap(mpBox, copy.mpBox);
    std::swap(mpTarget, copy.mpTarget);
    std::swap(mpArrow, copy.mpArrow);
    std::swap(mpTargetWinProc, copy.mpTargetWinProc);
    mX = copy.mX;
    mY = copy.mY;
    mExtra = copy.mExtra;
    mLastX = copy.mLastX;
    mLastY = copy.mLastY;
    mDirX = copy.mDirX;
    mDirY = copy.mDirY;
    mText = copy.mText;
    mHighlightDescendants = copy.mHighlightDescendants;
    mpFindTarget = copy.mpFindTarget;
    return *this;
}

CalloutRequest::~CalloutRequest() { ReleaseWindows(); }

void CalloutRequest::TakeReferences()
{
    for (IUIWindow* window : mHighlightWindows)
        window->AddRef();
    for (IUIWindow* window : {mpTarget, mpArrow, mpTargetWinProc})
        if (window)
            window->AddRef();
    if (mpBox)
        mpBox->AddRef();
}

void CalloutRequest::ReleaseWindows()
{
    for (IUIWindow* window : mHighlightWindows)
        window->Release();
    mHighlightWindows.clear();
    zostl::IntrusivePtrReset(mpTarget);
    zostl::IntrusivePtrReset(mpArrow);
    zostl::IntrusivePtrReset(mpTargetWinProc);
    zostl::IntrusivePtrReset(mpBox);
}

void CalloutRequest::SetBox(ICalloutBox* box) { zostl::IntrusivePtrAssign(mpBox, box); }
void CalloutRequest::SetTarget(IUIWindow* window) { zostl::IntrusivePtrAssign(mpTarget, window); }
void CalloutRequest::SetArrow(IUIWindow* window) { zostl::IntrusivePtrAssign(mpArrow, window); }
void CalloutRequest::SetTargetWinProc(IUIWindow* window) { zostl::IntrusivePtrAssign(mpTargetWinProc, window); }

void CalloutRequest::AddHighlight(IUIWindow* window)
{
    // Null is dropped here because TakeReferences and ReleaseWindows call through the list entries
    // unchecked. A window added twice holds two references.
    if (!window)
        return;
    window->AddRef();
    mHighlightWindows.push_back(window);
}
