#pragma once
// WinProcBase: the base of window procedures (effects, layouts, navigators). HandleMessage
// calls one operation per message type, each given the window the message is for first; every
// operation here returns false or does nothing. ComputeArea and ApplyTransform count as not
// handled whatever their operation answers; WinProcAdded and WinProcRemoved as handled.
//
// The window of a message is the one the procedure was added to (recorded at WinProcAdded,
// not counted), or the message's target when it was never added: notifications that pass a
// window's procedures are addressed to its parent.
//
// Views: IWinProc (cast id 0x2F009DD0) and the serializable view (0xEEC58382, 0xEE3F516E).
// The count is plain (not atomic), 0 after construction.

#include <cstdint>

#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::AxlWin {

class WinTransform;

// The base link of a procedure class's record to the procedure base's record (no properties).
extern const PropertyAccessor kWinProcBaseLink;

class WinProcBase : public IWinProc, public ISerializable
{
public:
    // The type record of the procedure base: class id 0, no properties.
    static const TypeRecord& Record();

    WinProcBase() = default;
    ~WinProcBase() override = default;
    WinProcBase(const WinProcBase&) = delete;
    WinProcBase& operator=(const WinProcBase&) = delete;

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return 0; }

    int32_t GetPriority() override { return 0; }
    uint32_t GetEventMask() override { return 0; }
    bool HandleMessage(WinMessage& message) override;

    virtual bool OnPreviewKeyDown(IWindow*, uint32_t, uint32_t, uint32_t) { return false; }
    virtual bool OnPreviewKeyUp(IWindow*, uint32_t, uint32_t, uint32_t) { return false; }
    virtual bool OnKeyDown(IWindow*, uint32_t, uint32_t, uint32_t) { return false; }
    virtual bool OnKeyUp(IWindow*, uint32_t, uint32_t, uint32_t) { return false; }
    virtual bool OnChar(IWindow*, uint32_t, char16_t) { return false; }
    // x, y, p3 (the button), p2 (modifiers and held buttons).
    virtual bool OnMouseDown(IWindow*, float, float, uint32_t, uint32_t) { return false; }
    virtual bool OnMouseUp(IWindow*, float, float, uint32_t, uint32_t) { return false; }
    virtual bool OnMouseMove(IWindow*, float, float, uint32_t) { return false; }
    // x, y, p2, p3 (the wheel delta).
    virtual bool OnMouseWheel(IWindow*, float, float, uint32_t, int32_t) { return false; }
    // p0 (the focus index), p3 (the window now holding it).
    virtual bool OnFocusChanged(IWindow*, uint32_t, IWindow*) { return false; }
    virtual bool OnCaptureChanged(IWindow*, uint32_t, IWindow*) { return false; }
    virtual bool OnUpdate(IWindow*) { return false; }
    // x, y, p3 (bool out).
    virtual bool OnHitTest(IWindow*, float, float, bool*) { return false; }
    virtual bool OnAttached(IWindow*) { return false; }
    virtual bool OnDetached(IWindow*) { return false; }
    virtual bool OnComputeArea(IWindow*, WinRect*) { return false; }
    virtual bool OnApplyTransform(IWindow*, WinTransform*) { return false; }
    virtual void OnWinProcAdded(IWindow*) {}
    virtual void OnWinProcRemoved(IWindow*) {}
    virtual bool OnCommand(IWindow*, IWindow*, uint32_t) { return false; }
    virtual bool OnToggleCommand(IWindow*, IWindow*, uint32_t, WinMessage&) { return false; }
    virtual bool OnInput24(IWindow*, uint32_t, uint32_t) { return false; }
    virtual bool OnInput25(IWindow*, uint32_t, uint32_t) { return false; }
    virtual bool OnGainedFocus(IWindow*, uint32_t, IWindow*) { return false; }
    virtual bool OnLostFocus(IWindow*, uint32_t, IWindow*) { return false; }

    // The window the procedure was last added to (null once removed).
    IWindow* GetOwnerWindow() const { return mpOwner; }

protected:
    // The deleting destructor (placement-constructed objects give their memory back).
    virtual void Destroy() { DestroyAllocated(this); }
    IWindow* WindowOf(const WinMessage& message) const { return mpOwner ? mpOwner : message.mpTarget; }

private:
    tRefCount<false> mCount;
    IWindow* mpOwner = nullptr;
};

} // namespace Zo::AxlWin
