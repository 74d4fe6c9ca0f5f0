/*
 * Gives the game a layer of free functions over framework windows: creating them with common
 * defaults, measuring, moving and aligning them, walking their trees and converting the cursor
 * between pixels and UI units. Alignment and popup placement measure in root coordinates, then
 * write the result as a layout area. Apart from the two scale factors, state lives in the windows
 * and the window manager, which is looked up anew on each call and may be absent.
 */
#include "ui/windows/core/WindowCreation.h"

#include "ui/windows/core/IUIRootWindow.h"

#include "app/kernel/IMainWindow.h"
#include "compat/win32/windows.h"
#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/text/WinText.h"

#include <algorithm>
#include <cmath>
#include <deque>

using namespace Zo::AxlWin;

float UIScaleX = 1.0f;
float UIScaleY = 1.0f;

namespace {

// The standard defaults of a new window; the area is the caller's.
void ApplyStandardDefaults(IWindow* window, const WinRect& area, IWindow* parent)
{
    window->SetCommandID(0);
    window->SetControlID(0);
    window->SetArea(area);
    // The top byte is the alpha that SetWindowAlpha edits, so a new window starts at alpha 1.
    window->SetShadeColor(0xFFFFFFFFu);
    window->SetFillColor(0x00FFFFFFu);
    window->SetFlags(kWinVisible, true);
    window->SetFlags(kWinIgnoresMouse, false);
    window->SetFlags(kWinEnabled, true);
    // Added only once its area, colours and flags are set, so the window joins its parent fully
    // prepared.
    if (parent)
        parent->AddChild(window);
    window->Invalidate();
}

WinRect AreaUnder(IWindow* parent)
{
    if (!parent)
        return {0.0f, 0.0f, 100.0f, 100.0f};
    const WinRect& area = parent->GetArea();
    // A child's area is relative to its parent, so the parent's own position is left out.
    return {0.0f, 0.0f, area.Width(), area.Height()};
}

WinRect Union(const WinRect& a, const WinRect& b)
{
    return {std::min(a.mLeft, b.mLeft), std::min(a.mTop, b.mTop), std::max(a.mRight, b.mRight),
            std::max(a.mBottom, b.mBottom)};
}

IUIRootWindow* Root()
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    // Null also when the main window exists but does not implement the root interface.
    return manager ? dynamic_cast<IUIRootWindow*>(manager->GetMainWindow()) : nullptr;
}

HWND MainWindowHandle()
{
    IMainWindow* main = MainWindowInterface();
    return main ? main->GetHandle() : nullptr;
}

} // namespace

IWindow* CreateUIWindow(IWindow* parent)
{
    IWindow* window = NewAllocated<Window>("OV_UI/Window", GetAllocator());
    if (!window)
        return nullptr;
    ApplyStandardDefaults(window, AreaUnder(parent), parent);
    return window;
}

IWindow* CreateUITextWindow(IWindow* parent)
{
    IWindow* window = NewAllocated<WinText>("OV_UI/WinText", GetAllocator());
    if (!window)
        return nullptr;
    ApplyStandardDefaults(window, AreaUnder(parent), parent);
    return window;
}

WinRect GetMainWindowArea()
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    Window* main = manager ? manager->GetMainWindow() : nullptr;
    return main ? main->GetArea() : WinRect{};
}

void GetWindowLocation(float out[2], IWindow* window)
{
    out[0] = window ? window->GetArea().mLeft : 0.0f;
    out[1] = window ? window->GetArea().mTop : 0.0f;
}

void CenterWindowAt(IWindow* window, float x, float y)
{
    if (!window)
        return;
    const WinRect& area = window->GetArea();
    window->SetPosition(x - area.Width() / 2.0f, y - area.Height() / 2.0f);
}

void CenterWindowInRect(IWindow* window, const WinRect& rect)
{
    if (!window)
        return;
    // Measures the real area, where CenterWindowAt takes the plain one. The floor puts the window
    // on whole units: a width of 25 in a rectangle from 0 to 100 gives 37.5, placed at 37.
    const WinRect& real = window->GetRealArea();
    window->SetPosition(std::floor(rect.mLeft + (rect.Width() - real.Width()) / 2.0f),
                        std::floor(rect.mTop + (rect.Height() - real.Height()) / 2.0f));
}

void FitWindowToParent(IWindow* window)
{
    IWindow* parent = window ? window->GetParent() : nullptr;
    if (!parent)
        return;
    const WinRect& real = parent->GetRealArea();
    window->SetLayoutArea({0.0f, 0.0f, real.Width(), real.Height()});
}

// Works from the leaves up: each level unites its children's bounds, shifts them by its own
// position and adds its own area. A window {10, 10, 60, 60} with a child {40, 0, 80, 20} moves the
// child to {50, 10, 90, 30} and returns {10, 10, 90, 60}.
WinRect GetSubtreeBounds(IWindow* window, bool visibleOnly)
{
    // With visibleOnly a hidden window cuts off its whole subtree, even children whose own flag is
    // set.
    if (!window || (visibleOnly && !(window->GetFlags() & kWinVisible)))
        return {};
    WinRect children{};
    bool any = false;
    for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it) {
        const WinRect child = GetSubtreeBounds(*it, visibleOnly);
        if (RectIsEmpty(child))
            continue;
        // The first child's bounds are taken as they are, since a union with the zero rectangle
        // would pull in the origin.
        children = any ? Union(children, child) : child;
        any = true;
    }
    const WinRect& area = window->GetArea();
    if (!any)
        return area;
    const WinRect moved{children.mLeft + area.mLeft, children.mTop + area.mTop, children.mRight + area.mLeft,
                        children.mBottom + area.mTop};
    return Union(moved, area);
}

namespace {

// Converts both corners, so whatever LocalToScreen applies reaches the size as well as the
// position.
WinRect RootRect(IWindow* window)
{
    const WinRect& real = window->GetRealArea();
    float a[2], b[2];
    window->LocalToScreen(0.0f, 0.0f, a);
    window->LocalToScreen(real.Width(), real.Height(), b);
    return {a[0], a[1], b[0], b[1]};
}

} // namespace

WinRect GetWindowRootRect(IWindow* window, bool includeShownDescendants)
{
    if (!window)
        return {};
    if (!includeShownDescendants)
        return RootRect(window);
    struct Collect
    {
        WinRect mRect{};
        bool mAny = false;
        static bool Visit(IWindow* w, void* data)
        {
            auto* self = static_cast<Collect*>(data);
            // Tests the window's own flag only and goes on below hidden windows, unlike
            // GetSubtreeBounds. The starting window is tested too; if none is visible the result
            // is all zero.
            if (w->GetFlags() & kWinVisible) {
                const WinRect r = RootRect(w);
                self->mRect = self->mAny ? Union(self->mRect, r) : r;
                self->mAny = true;
            }
            return true;
        }
    } collect;
    VisitWindowTreeDepthFirst(window, &Collect::Visit, &collect);
    return collect.mRect;
}

WinRect GetWindowRootRectOrEmpty(IWindow* window)
{
    return window ? GetWindowRootRect(window, false) : WinRect{};
}

// The two axes are worked out separately, from t (the target) and s (the rectangle to move). With
// t {100, 100, 200, 150}, s {0, 0, 40, 20} and kAlignBelow | kAlignCentreX, dy = 150 - 0 = 150 and
// dx = 150 - 20 = 130, which puts s at {130, 150, 170, 170}.
void AlignmentOffset(const WinRect& t, const WinRect& s, uint32_t flags, float out[2])
{
    float dy = 0.0f;
    // The keep flag is tested first, so it wins over other flags of its axis. An axis with no flag
    // does not move either.
    if (flags & kAlignKeepY)
        dy = 0.0f;
    else if (flags & kAlignCentreY)
        dy = (t.mTop + t.mBottom) / 2.0f - (s.mTop + s.mBottom) / 2.0f;
    else if (flags & kAlignTops)
        dy = t.mTop - s.mTop;
    else if (flags & kAlignAbove)
        dy = t.mTop - s.mBottom;
    else if (flags & kAlignBelow)
        dy = t.mBottom - s.mTop;
    else if (flags & kAlignBottoms)
        dy = t.mBottom - s.mBottom;
    float dx = 0.0f;
    if (flags & kAlignKeepX)
        dx = 0.0f;
    else if (flags & kAlignCentreX)
        dx = (t.mLeft + t.mRight) / 2.0f - (s.mLeft + s.mRight) / 2.0f;
    else if (flags & kAlignLefts)
        dx = t.mLeft - s.mLeft;
    else if (flags & kAlignLeftOf)
        dx = t.mLeft - s.mRight;
    else if (flags & kAlignRightOf)
        dx = t.mRight - s.mLeft;
    else if (flags & kAlignRights)
        dx = t.mRight - s.mRight;
    out[0] = dx;
    out[1] = dy;
}

void AlignWindowToRect(const WinRect& target, IWindow* window, uint32_t flags, IWindow* moved)
{
    if (!window)
        return;
    // window is what gets measured and moved is what gets shifted, so aligning an inner part can
    // carry its container along.
    if (!moved)
        moved = window;
    float offset[2];
    AlignmentOffset(target, GetWindowRootRect(window, false), flags, offset);
    WinRect real = moved->GetRealArea();
    real.mLeft += offset[0];
    real.mRight += offset[0];
    real.mTop += offset[1];
    real.mBottom += offset[1];
    moved->SetLayoutArea(real);
}

void AlignWindowToWindow(IWindow* target, IWindow* window, uint32_t flags, IWindow* moved)
{
    if (!target)
        return;
    AlignWindowToRect(GetWindowRootRect(target, false), window, flags, moved);
}

void PlacePopupNearWindow(IWindow* anchor, IWindow* popup, bool includeShownDescendants)
{
    // The parent is required because the final position is converted into its coordinates.
    if (!anchor || !popup || !popup->GetParent())
        return;
    const WinRect m = GetMainWindowArea();
    const WinRect a = GetWindowRootRect(anchor, includeShownDescendants);
    const WinRect size = includeShownDescendants ? GetWindowRootRect(popup, true) : popup->GetRealArea();
    const float w = size.Width(), h = size.Height();
    float x = a.mLeft;
    // A popup that would pass the right border lines up with the anchor's right edge instead, or
    // with the border if that is further left. With the border at 800, an anchor from 700 to 760
    // and a width of 200, x = 760 - 200 = 560.
    if (a.mLeft + w > m.mRight)
        x = std::min(m.mRight, a.mRight) - w;
    else
        x = std::max(x, 0.0f);
    float y = a.mTop - h - 5.0f;
    // An anchor top of 40 and a popup height of 50 give y = -15, so the popup goes below. With
    // descendants included, an anchor centred in the upper half of the main window also sends it
    // below, even if there is room above.
    if (y < 0.0f || (includeShownDescendants && (a.mTop + a.mBottom) / 2.0f < (m.mTop + m.mBottom) / 2.0f))
        y = a.mBottom + 5.0f;
    float local[2];
    popup->GetParent()->ScreenToLocal(x, y, local);
    // The popup keeps its own size; bounds that include descendants only influence the position.
    const WinRect& real = popup->GetRealArea();
    popup->SetLayoutArea({local[0], local[1], local[0] + real.Width(), local[1] + real.Height()});
}

void FitTextWindow(IWindow* window, bool keepRightEdge, int32_t mode)
{
    auto* text = window ? static_cast<WinText*>(window->AsInterface(kIID_IWinText)) : nullptr;
    if (!text)
        return;
    // Read before SizeToText changes the area. With a right edge at 300 and a new width of 80, the
    // left edge becomes 220.
    const float right = window->GetRealArea().mRight;
    text->SizeToText(mode != 0);
    if (keepRightEdge) {
        const WinRect& real = window->GetRealArea();
        window->SetLayoutArea({right - real.Width(), real.mTop, right, real.mBottom});
    }
}

void SetWindowAlpha(IWindow* window, float alpha)
{
    if (!window)
        return;
    // NaN counts as transparent; values outside 0..1 would wrap in the byte.
    const float clamped = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    // The cast cuts the fraction off: 0.5 becomes 127, which GetWindowAlpha reads back as about
    // 0.498.
    const uint32_t byte = uint32_t(clamped * 255.0f);
    const uint32_t shade = window->GetShadeColor();
    // Comparing bytes rather than floats spares a redraw for fade steps too small to change the
    // colour.
    if ((shade >> 24) == byte)
        return;
    window->SetShadeColor((shade & 0x00FFFFFFu) | (byte << 24));
    window->Invalidate();
}

float GetWindowAlpha(IWindow* window)
{
    return window ? float(window->GetShadeColor() >> 24) / 255.0f : 1.0f;
}

bool IsWindowShown(IWindow* window)
{
    if (!window)
        return false;
    // One hidden ancestor is enough to hide the window. The walk ends at whichever window has no
    // parent, so a detached tree can count as shown.
    for (IWindow* w = window; w; w = w->GetParent())
        if (!(w->GetFlags() & kWinVisible))
            return false;
    return true;
}

bool IsSameOrAncestor(IWindow* candidate, IWindow* window)
{
    if (!candidate || !window)
        return false;
    // Starts at the window itself, which is why a window counts as its own ancestor.
    for (IWindow* w = window; w; w = w->GetParent())
        if (w == candidate)
            return true;
    return false;
}

IWinProc* FindWinProc(IWindow* window, uint32_t interfaceId)
{
    if (!window)
        return nullptr;
    for (IWinProc* procedure = window->GetNextWinProc(nullptr); procedure;
         procedure = window->GetNextWinProc(procedure))
        if (procedure->AsInterface(interfaceId))
            return procedure;
    return nullptr;
}

// Visits a window before its children. A false from the visitor ends the whole walk, not just the
// branch, and is passed up as the result; a null window or visitor counts as a completed walk.
bool VisitWindowTreeDepthFirst(IWindow* window, WindowVisitor visitor, void* data)
{
    if (!window || !visitor)
        return true;
    if (!visitor(window, data))
        return false;
    // The iterator stays live while the visitor runs on the children, so a visitor must not change
    // the child list being walked.
    for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it)
        if (!VisitWindowTreeDepthFirst(*it, visitor, data))
            return false;
    return true;
}

bool VisitWindowTreeBreadthFirst(IWindow* window, WindowVisitor visitor, void* data)
{
    if (!window || !visitor)
        return true;
    // Holds plain pointers without references, so a visitor must not destroy windows still waiting
    // in the queue.
    std::deque<IWindow*> queue{window};
    while (!queue.empty()) {
        IWindow* next = queue.front();
        queue.pop_front();
        if (!visitor(next, data))
            return false;
        for (auto it = next->ChildrenBegin(); it != next->ChildrenEnd(); ++it)
            queue.push_back(*it);
    }
    return true;
}

bool RectIsEmpty(const WinRect& rect)
{
    // Both width and height must be zero: {0, 0, 0, 50} is not empty and still counts in
    // GetSubtreeBounds.
    return rect.mLeft == rect.mRight && rect.mTop == rect.mBottom;
}

bool RectEquals(const WinRect& a, const WinRect& b)
{
    return a == b;
}

IDrawable* CastToDrawable(Zo::IClassObject* object)
{
    return object ? static_cast<IDrawable*>(object->AsInterface(kIID_IDrawable)) : nullptr;
}

void GetUICursorPosition(float& x, float& y)
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // Without a main window the position stays relative to the screen.
    if (HWND main = MainWindowHandle())
        ::ScreenToClient(main, &cursor);
    x = float(cursor.x) * UIScaleX;
    y = float(cursor.y) * UIScaleY;
}

int32_t WholeUnits(float value)
{
    // NaN is the only value unequal to itself. It is caught first because both range tests are
    // false for it and it would reach the cast.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31; casting anything from 2^31 up to int32_t is
    // undefined.
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

void SetUICursorPosition(float x, float y)
{
    // Reverses GetUICursorPosition, cutting to whole pixels: at a scale of 2, x = 101 becomes
    // pixel 50, which reads back as 100.
    POINT point{int32_t(x / UIScaleX), int32_t(y / UIScaleY)};
    if (HWND main = MainWindowHandle())
        ::ClientToScreen(main, &point);
    ::SetCursorPos(int(point.x), int(point.y));
}

void ConvertPixelsToUI(float x, float y, float& outX, float& outY)
{
    outX = x * UIScaleX;
    outY = y * UIScaleY;
}

void RequestMouseOverRefresh(bool deferred)
{
    if (IUIRootWindow* root = Root())
        root->RefreshMouseOver(deferred);
}

float GetUITime()
{
    IUIRootWindow* root = Root();
    // A float has 24 significant bits, so the steps grow coarser as the clock runs: about 8 ms
    // after 65536 seconds.
    return root ? float(root->GetClockSeconds()) : 0.0f;
}
