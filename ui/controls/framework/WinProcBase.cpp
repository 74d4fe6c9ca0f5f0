/*
 * Turns the raw messages of a window into typed calls: HandleMessage unpacks the numbered
 * parameters of a WinMessage and passes them to one virtual operation per message type, so a
 * derived procedure overrides just what it needs. The owner window is taken from the added
 * message, lent to the operations through WindowOf, and dropped again by the matching removed
 * message. The rest gives the procedure its reference count, its interface views and an empty type
 * record that derived records can link to.
 */
#include "ui/controls/framework/WinProcBase.h"

#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin {

namespace {

const TypeRecord kWinProcBaseRecord{kRecordClass, 0, 0, nullptr, 0, nullptr, nullptr, nullptr};

// The base has no properties of its own, so it is located at the derived object's own address, as
// a single element.
bool LocateWinProcBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    out = {&kWinProcBaseRecord, object.mpAddress, 1};
    return true;
}

} // namespace

const PropertyAccessor kWinProcBaseLink{nullptr, nullptr, &LocateWinProcBase};

const TypeRecord& WinProcBase::Record()
{
    return kWinProcBaseRecord;
}

// Destroy runs through the virtual call, so a derived class can replace how its memory is given
// back.
int32_t WinProcBase::Release()
{
    return ReleaseReference(mCount, [this] { Destroy(); });
}

// The two views are different base subobjects and may have different addresses. The caller must
// cast the void pointer back to exactly the interface the id names.
void* WinProcBase::AsInterface(uint32_t id)
{
    if (id == kIID_IWinProc)
        return static_cast<IWinProc*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    return nullptr;
}

void WinProcBase::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = this;
    out.mCount = 1;
    out.mClassId = GetClassID();
}

bool WinProcBase::HandleMessage(WinMessage& m)
{
    // Recorded before WindowOf is asked, so that the added message itself already reports the new
    // owner.
    if (m.mType == kMsgWinProcAdded && m.mpTarget)
        mpOwner = m.mpTarget;
    IWindow* w = WindowOf(m);
    switch (m.mType)
    {
    case kMsgPreviewKeyDown:
        return OnPreviewKeyDown(w, m.GetUInt(0), m.GetUInt(1), m.GetUInt(2));
    case kMsgPreviewKeyUp:
        return OnPreviewKeyUp(w, m.GetUInt(0), m.GetUInt(1), m.GetUInt(2));
    case kMsgKeyDown:
        return OnKeyDown(w, m.GetUInt(0), m.GetUInt(1), m.GetUInt(2));
    case kMsgKeyUp:
        return OnKeyUp(w, m.GetUInt(0), m.GetUInt(1), m.GetUInt(2));
    case kMsgChar:
        // Keeps the low 16 bits as one UTF-16 unit: 0x00010041 becomes 0x0041.
        return OnChar(w, m.GetUInt(0), static_cast<char16_t>(m.GetUInt(1) & 0xFFFFu));
    case kMsgMouseDown:
        // Parameters 2 and 3 are swapped on purpose: the operation takes the button before the
        // modifiers.
        return OnMouseDown(w, m.GetFloat(0), m.GetFloat(1), m.GetUInt(3), m.GetUInt(2));
    case kMsgMouseUp:
        return OnMouseUp(w, m.GetFloat(0), m.GetFloat(1), m.GetUInt(3), m.GetUInt(2));
    case kMsgMouseMove:
        return OnMouseMove(w, m.GetFloat(0), m.GetFloat(1), m.GetUInt(2));
    case kMsgMouseWheel:
        return OnMouseWheel(w, m.GetFloat(0), m.GetFloat(1), m.GetUInt(2), m.GetInt(3));
    case kMsgFocusChanged:
        return OnFocusChanged(w, m.GetUInt(0), WindowParam(m, 3));
    case kMsgCaptureChanged:
        return OnCaptureChanged(w, m.GetUInt(0), WindowParam(m, 3));
    case kMsgUpdate:
        return OnUpdate(w);
    case kMsgHitTest:
        return OnHitTest(w, m.GetFloat(0), m.GetFloat(1), m.Get<bool>(3));
    case kMsgAttached:
        return OnAttached(w);
    case kMsgDetached:
        return OnDetached(w);
    case kMsgComputeArea:
        // Answering false keeps the walk in Window::Run going, so several layouts can adjust the
        // same rectangle in turn.
        OnComputeArea(w, m.Get<WinRect>(3));
        return false;
    case kMsgApplyTransform:
        OnApplyTransform(w, m.Get<WinTransform>(3));
        return false;
    case kMsgWinProcAdded:
        OnWinProcAdded(w);
        return true;
    case kMsgWinProcRemoved:
        // The operation runs while the owner is still set. The owner is then cleared only if the
        // removal comes from that same window, so a removal from an earlier window leaves a newer
        // owner alone.
        OnWinProcRemoved(w);
        if (mpOwner == m.mpTarget)
            mpOwner = nullptr;
        return true;
    case kMsgCommand:
        return OnCommand(w, m.mpSource, m.GetUInt(0));
    case kMsgToggleCommand:
        return OnToggleCommand(w, m.mpSource, m.GetUInt(0), m);
    case kMsgInput24:
        return OnInput24(w, m.GetUInt(0), m.GetUInt(1));
    case kMsgInput25:
        return OnInput25(w, m.GetUInt(0), m.GetUInt(1));
    case kMsgGainedFocus:
        return OnGainedFocus(w, m.GetUInt(0), WindowParam(m, 3));
    case kMsgLostFocus:
        return OnLostFocus(w, m.GetUInt(0), WindowParam(m, 3));
    default:
        return false;
    }
}

} // namespace Zo::AxlWin
