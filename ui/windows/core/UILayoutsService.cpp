/*
 * Adapts framework windows and layouts to the UI interfaces: a view forwards its calls to one
 * window, and a layout handle forwards to its holder and wraps the windows it finds in views. The
 * handle caches one view per window and owns a reference to it, and the view keeps its window
 * referenced. Load, unload and destruction drop the cached views, so a caller that keeps a view
 * longer needs its own reference.
 */
#include "ui/windows/core/UILayoutsService.h"

#include <algorithm>

#include "ui/controls/framework/IWindow.h"

namespace Zo::AxlWin {

cUIWindowView::cUIWindowView(IWindow* window) : mpWindow(window)
{
    mpWindow->AddRef();
}

cUIWindowView::~cUIWindowView()
{
    mpWindow->Release();
}

int32_t cUIWindowView::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cUIWindowView::GetArea(float area[4])
{
    const WinRect& rect = mpWindow->GetArea();
    area[0] = rect.mLeft;
    area[1] = rect.mTop;
    area[2] = rect.mRight;
    area[3] = rect.mBottom;
}

void cUIWindowView::SetArea(const float area[4])
{
    mpWindow->SetArea({area[0], area[1], area[2], area[3]});
}

void cUIWindowView::SetSize(float width, float height)
{
    mpWindow->SetSize(width, height);
}

void cUIWindowView::SetFlag(uint32_t flag, bool on)
{
    mpWindow->SetFlags(flag, on);
}

void cUIWindowView::SetCaption(const std::u16string& text)
{
    mpWindow->SetCaption(text);
}

bool cUIWindowView::AddChild(IUIWindow* child)
{
    // Only this adapter's own views can be unwrapped to a framework window; null or another
    // implementation gives false.
    auto* view = dynamic_cast<cUIWindowView*>(child);
    return view && mpWindow->AddChild(view->GetWindow());
}

bool cUIWindowView::RemoveChild(IUIWindow* child)
{
    auto* view = dynamic_cast<cUIWindowView*>(child);
    if (!view || view->GetWindow()->GetParent() != mpWindow)
        return false;
    mpWindow->RemoveChild(view->GetWindow());
    return true;
}

void cUIWindowView::RequestRedraw()
{
    mpWindow->Invalidate();
}

cUILayoutHandle::~cUILayoutHandle()
{
    DropViews();
}

void cUILayoutHandle::DropViews()
{
    for (auto& [window, view] : mViews)
        view->Release();
    mViews.clear();
}

bool cUILayoutHandle::Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId)
{
    // Comes before the holder's load, since cached views would keep the old windows referenced.
    // The views are gone even when the load then fails.
    DropViews();
    if (!mHolder.Load({key, type, group}, true, parentId))
        return false;
    mHolder.SetVisible(visible);
    return true;
}

void cUILayoutHandle::Unload()
{
    DropViews();
    mHolder.Unload(true);
}

void cUILayoutHandle::SetVisible(bool visible)
{
    mHolder.SetVisible(visible);
}

void cUILayoutHandle::AddWindowProcedure(IWindowProcedure* procedure)
{
    // Repeats are ignored, so one removal undoes any number of adds.
    if (procedure && std::find(mProcedures.begin(), mProcedures.end(), procedure) == mProcedures.end())
        mProcedures.push_back(procedure);
}

void cUILayoutHandle::RemoveWindowProcedure(IWindowProcedure* procedure)
{
    mProcedures.erase(std::remove(mProcedures.begin(), mProcedures.end(), procedure), mProcedures.end());
}

void cUILayoutHandle::Release()
{
    // There is no count: the first Release destroys the handle.
    delete this;
}

bool cUILayoutHandle::AttachToParent(IUIWindow* parent, bool mainWindow, uint32_t parentId)
{
    auto* view = dynamic_cast<cUIWindowView*>(parent);
    // A null parent is passed on as null; only a parent of a foreign type fails.
    if (parent && !view)
        return false;
    return mHolder.AttachToParent(view ? view->GetWindow() : nullptr, mainWindow, parentId);
}

IUIWindow* cUILayoutHandle::FindWindowByID(uint32_t windowId, bool recursive)
{
    IWindow* window = mHolder.FindWindowByID(windowId, recursive);
    if (!window)
        return nullptr;
    // The first lookup creates an empty slot that is filled below; later ones return the same
    // view. The reference added belongs to the cache, not to the caller.
    cUIWindowView*& view = mViews[window];
    if (!view)
    {
        view = new cUIWindowView(window);
        view->AddRef();
    }
    return view;
}

IUILayout* cUILayouts::CreateLayout(const char*)
{
    return new cUILayoutHandle;
}

} // namespace Zo::AxlWin
