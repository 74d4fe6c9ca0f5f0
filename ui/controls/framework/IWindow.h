#pragma once
// IWindow: the window view of the framework's windows (cast id 0xEEEE8218), the one every
// framework object and the manager call. Window is its only implementation. Areas and points
// are in the window's parent's coordinates unless said otherwise; operations that need the
// manager do nothing while the window is not in its tree.

#include <cstdint>
#include <list>
#include <string_view>

#include "Core/AxlKernel/system/IClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WinRect.h"

namespace Zo::AxlWin {

class Window;
class IWindowHost;
class IWinProc;
class IDrawable;
class IRenderHook;
class IRenderState;

class IWindow : public IClassObject
{
public:
    using ChildList = std::list<Window*>;
    using ChildIteratorType = ChildList::const_iterator;

    virtual IWindow* GetParent() const = 0;
    virtual IWindowHost* GetWindowManager() const = 0;
    virtual uint32_t GetSerial() const = 0;

    virtual uint32_t GetControlID() const = 0;
    virtual uint32_t GetCommandID() const = 0;
    virtual uint32_t GetCursorID() const = 0;
    virtual uint32_t GetFlags() const = 0;
    // The visual state handed to the drawable.
    virtual uint32_t GetState() const = 0;
    virtual uint32_t GetShadeColor() const = 0;
    virtual const WinRect& GetArea() const = 0;
    virtual const WinRect& GetRealArea() const = 0;
    virtual std::u16string_view GetCaption() const = 0;
    virtual uint32_t GetTextStyleID() const = 0;
    // Empty in every framework class.
    virtual std::u16string_view GetSecondaryText() const = 0;
    virtual IRenderHook* GetRenderHook() const = 0;
    virtual IRenderState* GetRenderState() const = 0;

    virtual void SetControlID(uint32_t id) = 0;
    virtual void SetCommandID(uint32_t id) = 0;
    // A change sends StateChanged (p0 new, p1 old) as a notification, then redraws a window
    // with a drawable.
    virtual void SetState(uint32_t state) = 0;
    virtual void SetShadeColor(uint32_t argb) = 0;
    // A change of any value stores it and recomputes the real area.
    virtual void SetArea(const WinRect& area) = 0;
    // SetArea keeping the area's width and height.
    virtual void SetPosition(float x, float y) = 0;
    virtual void SetSize(float width, float height) = 0;
    // The area that makes the layout procedures produce the wanted real area.
    virtual void SetLayoutArea(const WinRect& wanted) = 0;
    virtual void MoveTo(float x, float y) = 0;
    virtual void Resize(float width, float height) = 0;
    virtual void SetCursorID(uint32_t id) = 0;
    virtual void SetFlags(uint32_t mask, bool on) = 0;
    virtual void SetCaption(std::u16string_view caption) = 0;
    virtual void SetTextStyleID(uint32_t id) = 0;
    virtual void SetRenderHook(IRenderHook* hook) = 0;
    virtual void SetRenderState(IRenderState* state) = 0;
    // Queues a redraw when attached and shown.
    virtual void Invalidate() = 0;
    virtual void RecalcArea() = 0;
    virtual void InvalidateTransform() = 0;
    // The window stays drawn while its visible flag is off, until ReleaseVisible.
    virtual void KeepVisible() = 0;
    virtual void ReleaseVisible() = 0;
    virtual uint32_t GetFillColor() const = 0;
    virtual IDrawable* GetDrawable() const = 0;
    virtual void SetFillColor(uint32_t argb) = 0;
    virtual void SetDrawable(IDrawable* drawable) = 0;
    virtual IClassObject* GetAttachment(uint32_t key) const = 0;
    // Null erases the key; the new object is referenced before the old one is released.
    virtual void SetAttachment(uint32_t key, IClassObject* object) = 0;
    // x, y in the window's local coordinates.
    virtual bool HitTest(float x, float y) = 0;
    // (x, y) in the window's local coordinates to the root's.
    virtual void LocalToScreen(float x, float y, float out[2]) = 0;
    // (0, 0) when ScreenToLocalChecked fails.
    virtual void ScreenToLocal(float x, float y, float out[2]) = 0;
    // The point of the window's plane under root point (x, y); false and (0, 0) when the
    // transform cannot be inverted or the plane is seen edge-on.
    virtual bool ScreenToLocalChecked(float x, float y, float out[2]) = 0;
    virtual ChildIteratorType ChildrenBegin() const = 0;
    virtual ChildIteratorType ChildrenEnd() const = 0;
    // At the child, or the end when it is not a child of this window.
    virtual ChildIteratorType ChildIterator(const IWindow* child) const = 0;
    // False (and the child destroyed) when the child's OnAttach refuses.
    virtual bool AddChild(IWindow* child) = 0;
    virtual void RemoveChild(IWindow* child) = 0;
    virtual void DestroyChild(IWindow* child) = 0;
    virtual void DestroyAllChildren() = 0;
    virtual void BringToFront(IWindow* child) = 0;
    virtual void SendToBack(IWindow* child) = 0;
    virtual IWindow* FindChildByControlID(uint32_t id, bool recursive) const = 0;
    virtual void* FindChildAndCast(uint32_t id, uint32_t castId, bool recursive) const = 0;
    // False for itself and for null.
    virtual bool IsAncestorOf(const IWindow* other) const = 0;
    virtual bool HasFocus(uint32_t index) const = 0;
    virtual bool HasCapture(uint32_t index) const = 0;
    virtual void AddWinProc(IWinProc* procedure) = 0;
    virtual void RemoveWinProc(IWinProc* procedure) = 0;
    // The procedure after the given one in list order (the first for null); null after the
    // last or when the given one is not in the list.
    virtual IWinProc* GetNextWinProc(IWinProc* procedure) const = 0;
    // The message to this window (its procedures, then its handler), going on with an open
    // procedure walk of this window.
    virtual bool DeliverMessage(WinMessage& message) = 0;
    // This window's procedures, then its parent, grandparent... until one handles it.
    virtual bool SendNotification(WinMessage& message) = 0;
    virtual const char* GetDebugTypeName() const = 0;
};

// A window procedure (effect, layout, navigator): sees a window's messages before it does.
class IWinProc : public IClassObject
{
public:
    virtual int32_t GetPriority() = 0;
    virtual uint32_t GetEventMask() = 0;
    virtual bool HandleMessage(WinMessage& message) = 0;
};

// The layout view of a procedure (cast id 0xCF3DF10B). Areas are left, top, right, bottom in
// the parent's coordinates; the parent area is the parent's real area.
class ILayout : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    // Adjusts the area for a parent whose own area is parentArea.
    virtual void ApplyLayout(const WinRect& parentArea, WinRect& area) = 0;
    // The exact inverse of ApplyLayout: turns a wanted real area back into the area that
    // produces it. True when it did.
    virtual bool RemoveLayout(const WinRect& parentArea, WinRect& area) = 0;
};

} // namespace Zo::AxlWin
