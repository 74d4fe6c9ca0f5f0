/*
 * Carries a pointer event from a window to the palette's listeners. HandleUIMessage filters the
 * raw messages and calls the press, release and hover hooks, whose base versions send editor
 * messages that carry the procedure or its item. A group item goes one step further: selecting it
 * only broadcasts a notice, and each registered item, the sender included, changes its own
 * selected state when that notice reaches HandleMessage. Selection therefore works only between
 * InitInGroup, which registers the handler, and Shutdown, which removes it.
 */
#include "editor/ui/PaletteItemWinProc.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePanelContext.h"
#include "ui/windows/IUISwatchLayer.h"

cPaletteItemWinProc::~cPaletteItemWinProc()
{
    zostl::IntrusivePtrReset(mpWindow);
    zostl::IntrusivePtrReset(mpContext);
    zostl::IntrusivePtrReset(mpItem);
}

int32_t cPaletteItemWinProc::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // The count is raised back to 1 before the delete, so a paired AddRef and Release made while
    // the destructor runs goes 2, then 1, and cannot start a second delete.
    mRefCount = 1;
    delete this;
    return 0;
}

void* cPaletteItemWinProc::Cast(uint32_t id)
{
    switch (id)
    {
    case kCastItemBase:
    case kCastItemProcedure:
    case kCastObject:
    case kCastWinProc:
        return this;
    default:
        return nullptr;
    }
}

void cPaletteItemWinProc::Init(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container,
                               cPalettePanelContext* context)
{
    (void)container;
    zostl::IntrusivePtrAssign(mpItem, item);
    zostl::IntrusivePtrAssign(mpWindow, window);
    zostl::IntrusivePtrAssign(mpContext, context);
    if (mpWindow)
        mpWindow->AddWindowProcedure(this);
}

void cPaletteItemWinProc::Shutdown()
{
    if (mpWindow)
    {
        // Detaching needs the window pointer, so it comes before the reset. A second Shutdown
        // finds no window and skips both steps.
        mpWindow->RemoveWindowProcedure(this);
        zostl::IntrusivePtrReset(mpWindow);
    }
    zostl::IntrusivePtrReset(mpItem);
    // The hover mark is cleared without sending kMsgPaletteItemLeft.
    mHover = 0;
}

void cPaletteItemWinProc::SetItem(cPaletteItemRecord* item)
{
    zostl::IntrusivePtrAssign(mpItem, item);
}

void cPaletteItemWinProc::Activate()
{
    auto* message = new cPaletteActivationMessage(mActionValue, Zo::ResourceKey{}, mpItem);
    SendEditorMessageNow(kMsgPaletteItemActivated, message);
}

void cPaletteItemWinProc::SendHover(uint32_t id)
{
    SendEditorMessageNow(id, new cPaletteItemHoverMessage(this));
}

void cPaletteItemWinProc::OnHoverBegin()
{
    SendHover(kMsgPaletteItemEntered);
}

void cPaletteItemWinProc::OnHoverEnd()
{
    SendHover(kMsgPaletteItemLeft);
}

void cPaletteItemWinProc::SetVisible(bool visible)
{
    if (mpWindow)
        mpWindow->SetFlag(1, visible);
}

bool cPaletteItemWinProc::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    switch (message.mType)
    {
    case kMessageButtonDown:
        if (message.mButton == kLeftButton)
            OnPress();
        break;
    case kMessageButtonUp:
        if (message.mButton == kLeftButton)
        {
            OnRelease();
            StartEditorSound(kClickSound);
        }
        break;
    case kMessagePointerEntered:
        // An entry with a mouse button held is ignored, so dragging across items raises no hover.
        // The mHover test keeps repeated entries down to one notice.
        if (message.mValue == 1 && !mHover && !IsAnyEditorMouseButtonDown())
        {
            mHover = 1;
            OnHoverBegin();
        }
        break;
    case kMessagePointerLeft:
        if (message.mValue == 1 && mHover)
        {
            IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
            IUIWindow* under = layer ? layer->GetWindowUnderCursor(1) : nullptr;
            // Moving onto a window inside this one also reports a leave. The hover then stays on,
            // and a later leave message repeats the test. Without a layer or a window under the
            // cursor, the hover ends.
            if (under && mpWindow && layer->IsWindowOrInside(under, mpWindow))
                break;
            mHover = 0;
            OnHoverEnd();
        }
        break;
    default:
        break;
    }
    return false;
}

void* cPaletteGroupItemWinProc::Cast(uint32_t id)
{
    return id == kCastGroupItem ? this : cPaletteItemWinProc::Cast(id);
}

void cPaletteGroupItemWinProc::InitInGroup(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container,
                                           cPalettePanelContext* context, uint32_t groupId)
{
    // The group id is stored before the handler is added, because HandleMessage compares it with
    // the sender's. The flag keeps a repeated call from registering twice.
    mGroupId = groupId;
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && !mbHandlerAdded)
        mbHandlerAdded = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgPaletteGroupSelected);
    // The base's own set-up: items that lay out more in their Init call this from it.
    cPaletteItemWinProc::Init(item, window, container, context);
}

void cPaletteGroupItemWinProc::Shutdown()
{
    if (mbHandlerAdded)
    {
        mbHandlerAdded = false;
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgPaletteGroupSelected,
                                  Zo::Messaging::kPriorityAny);
    }
    cPaletteItemWinProc::Shutdown();
}

void cPaletteGroupItemWinProc::OnRelease()
{
    // The notice is delivered at once, so the group's selection has already changed when the
    // activation message goes out.
    SetSelected(true);
    Activate();
}

void cPaletteGroupItemWinProc::SetSelected(bool selected)
{
    if (selected)
    {
        // mSelected is not touched here: the notice comes back to this item's own HandleMessage,
        // which sets it.
        SendEditorMessageNow(kMsgPaletteGroupSelected, new cPaletteGroupSelectedMessage(this));
        return;
    }
    if (mSelected)
    {
        mSelected = 0;
        OnDeselected();
    }
}

bool cPaletteGroupItemWinProc::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kMsgPaletteGroupSelected)
        return false;
    const auto* selection = dynamic_cast<const cPaletteGroupSelectedMessage*>(message);
    cPaletteGroupItemWinProc* sender = selection ? selection->GetSender() : nullptr;
    // A message of another type gives a null sender and is ignored, as is a notice from another
    // group: an item of group 7 keeps its state when one of group 5 is selected.
    if (!sender || sender->mGroupId != mGroupId)
        return false;
    if (sender == this)
    {
        // OnSelected runs while IsSelected still gives the old state, and runs again when a
        // selected item is selected once more.
        OnSelected();
        mSelected = 1;
    }
    else if (mSelected)
    {
        OnDeselected();
        mSelected = 0;
    }
    return false;
}
