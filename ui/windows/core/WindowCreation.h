#pragma once
// Free functions through which the game builds and arranges framework windows: plain and text
// windows with the standard defaults, geometry and alignment, opacity, walks over a window
// tree, the UI cursor and the UI clock. Every function accepts null windows and then does
// nothing (getters answer zero, null, false or 1.0). Objects come from the framework
// allocator under tags naming their class. Images, drawables, materials, buttons, scroll
// frames and tooltips come with the UI rendering and the UI widgets.

#include "ui/controls/framework/WinRect.h"

#include <cstdint>

namespace Zo {
class IClassObject;
}
namespace Zo::AxlWin {
class IWindow;
class IWinProc;
class IDrawable;
} // namespace Zo::AxlWin

// The UI scale (UI units per main-window pixel), 1 until the root computes it.
extern float UIScaleX;
extern float UIScaleY;

using Zo::AxlWin::IWindow;
using Zo::AxlWin::WinRect;

// Alignment flags of AlignWindowToRect: vertical first match of 0x800 keep, 0x200 centre,
// 0x1 tops, 0x2 above, 0x4 below, 0x8 bottoms; horizontal of 0x400 keep, 0x100 centre,
// 0x10 lefts, 0x20 to the left, 0x40 to the right, 0x80 rights.
enum : uint32_t
{
    kAlignTops = 0x1,
    kAlignAbove = 0x2,
    kAlignBelow = 0x4,
    kAlignBottoms = 0x8,
    kAlignLefts = 0x10,
    kAlignLeftOf = 0x20,
    kAlignRightOf = 0x40,
    kAlignRights = 0x80,
    kAlignCentreX = 0x100,
    kAlignCentreY = 0x200,
    kAlignKeepX = 0x400,
    kAlignKeepY = 0x800,
};

// A plain window {0, 0, 100, 100}, or the parent's size under a parent; null on failure.
IWindow* CreateUIWindow(IWindow* parent);
// The same for a text window.
IWindow* CreateUITextWindow(IWindow* parent);

// The UI root's area; all zero without one.
WinRect GetMainWindowArea();
void GetWindowLocation(float out[2], IWindow* window);
void CenterWindowAt(IWindow* window, float x, float y);
void CenterWindowInRect(IWindow* window, const WinRect& rect);
void FitWindowToParent(IWindow* window);
// The bounds of the window's subtree in its parent's coordinates.
WinRect GetSubtreeBounds(IWindow* window, bool visibleOnly);
// The window's rectangle in root coordinates; with descendants, united with those of every
// shown descendant.
WinRect GetWindowRootRect(IWindow* window, bool includeShownDescendants);
WinRect GetWindowRootRectOrEmpty(IWindow* window);
void AlignWindowToRect(const WinRect& target, IWindow* window, uint32_t flags, IWindow* moved);
void AlignWindowToWindow(IWindow* target, IWindow* window, uint32_t flags, IWindow* moved);
// The offset AlignWindowToRect moves by, for the window's root rectangle S.
void AlignmentOffset(const WinRect& target, const WinRect& source, uint32_t flags, float out[2]);
// Above the anchor with a gap of 5, or below it near the top of the screen.
void PlacePopupNearWindow(IWindow* anchor, IWindow* popup, bool includeShownDescendants);

// Fits a text window to its text (mode non-zero: the height too); with keepRightEdge its right
// edge stays where it was. Nothing for windows without the text view.
void FitTextWindow(IWindow* window, bool keepRightEdge, int32_t mode);

// Alpha is clamped to 0..1 before it becomes the shade colour's alpha byte (truncated); the
// same byte again changes nothing.
void SetWindowAlpha(IWindow* window, float alpha);
float GetWindowAlpha(IWindow* window);

bool IsWindowShown(IWindow* window);
bool IsSameOrAncestor(IWindow* candidate, IWindow* window);
// The first procedure of the window answering the interface id.
Zo::AxlWin::IWinProc* FindWinProc(IWindow* window, uint32_t interfaceId);
using WindowVisitor = bool (*)(IWindow* window, void* data);
bool VisitWindowTreeDepthFirst(IWindow* window, WindowVisitor visitor, void* data);
bool VisitWindowTreeBreadthFirst(IWindow* window, WindowVisitor visitor, void* data);
bool RectIsEmpty(const WinRect& rect);
bool RectEquals(const WinRect& a, const WinRect& b);
Zo::AxlWin::IDrawable* CastToDrawable(Zo::IClassObject* object);

// The cursor and the clock of the UI: the first three use only the UI scale and the main
// window, so they answer also without a UI root.
void GetUICursorPosition(float& x, float& y);
void SetUICursorPosition(float x, float y);
void ConvertPixelsToUI(float x, float y, float& outX, float& outY);
// A position in UI units as the modes take it: whole units (cut towards zero), held inside the
// 32-bit range (a raw event may carry any pixel values), NaN as 0.
int32_t WholeUnits(float value);
void RequestMouseOverRefresh(bool deferred);
// The root's clock in seconds; 0 without a root.
float GetUITime();
