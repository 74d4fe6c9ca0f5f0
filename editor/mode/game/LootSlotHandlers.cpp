/*
 * Attaches message procedures to slot windows and turns button, hover and refresh messages into
 * editor messages, tooltips and frame colours. The base class owns the window binding and the
 * reference count; the two derived classes bind through it and add their own message handling.
 * Hovering runs as a pair: OnEnter opens a tooltip under a stored name and marks it shown, and
 * OnLeave or the destructor closes it by that name. The tooltip view and the colour function are
 * shared by all tooltip handlers.
 */
#include "editor/mode/game/LootSlotHandlers.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootItemTooltip.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "editor/ui/EditorUINeighbours.h"
#include "simulator/assets/LootHelpers.h"

namespace {

ILootTooltipView* gView = nullptr;
cLootSlotTooltipHandler::RarityColour gRarityColour = nullptr;

} // namespace

cLootSlotProcedure::~cLootSlotProcedure()
{
    Unbind();
}

int32_t cLootSlotProcedure::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // The count goes back to 1 so that a reference taken and dropped during destruction runs 1, 2,
    // 1 and does not reach zero and delete the object again.
    mRefCount = 1;
    delete this;
    return 0;
}

void* cLootSlotProcedure::Cast(uint32_t id)
{
    return id == kCastWinProc || id == kCastObject ? static_cast<IUIWinProc*>(this) : nullptr;
}

void cLootSlotProcedure::BindWindow(IUIWindow* window)
{
    // The old window loses this procedure before the new one gets it, so a handler is attached to
    // at most one window. A null window just leaves it unbound.
    Unbind();
    zostl::IntrusivePtrAssign(mpWindow, window);
    if (mpWindow)
        mpWindow->AddWindowProcedure(this);
}

void cLootSlotProcedure::Unbind()
{
    if (!mpWindow)
        return;
    // Removal has to come first, while the pointer still names the window.
    mpWindow->RemoveWindowProcedure(this);
    zostl::IntrusivePtrReset(mpWindow);
}

void cLootSlotButtonHandler::Bind(IUIWindow* window, uint32_t value, void* data)
{
    mValue = value;
    mpData = data;
    BindWindow(window);
}

void* cLootSlotButtonHandler::Cast(uint32_t id)
{
    return id == kCast ? static_cast<IUIWinProc*>(this) : cLootSlotProcedure::Cast(id);
}

bool cLootSlotButtonHandler::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    if (message.mType == kButtonMessage && message.mControl == kButton)
        SendEditorMessageNow(kMsgLootSlotButton, new Zo::Messaging::MessageRC);
    return false;
}

void cLootSlotTooltipHandler::SetTooltipView(ILootTooltipView* view)
{
    gView = view;
}

void cLootSlotTooltipHandler::SetRarityColour(RarityColour colour)
{
    gRarityColour = colour;
}

uint32_t cLootSlotTooltipHandler::DefaultRarityColour(const LootInventory& inventory, uint64_t templateId)
{
    const cLootTemplate* record = inventory.FindTemplate(templateId);
    const uint32_t rarity = record ? ShownLootRarity(*record) : 0;
    // Quality 9 is capped to rarity 6, while a plain or unknown template uses 0. The OR forces
    // full alpha whatever colour comes back.
    return 0xFF000000u | OV::GetLootRarityColor(rarity, false);
}

cLootSlotTooltipHandler::cLootSlotTooltipHandler(IUIWindow* window, uint32_t value, const cLootSlot* slot)
    : mpSlot(slot)
{
    mValue = value;
    BindWindow(window);
}

cLootSlotTooltipHandler::~cLootSlotTooltipHandler()
{
    // Closes a tooltip that is still open when the handler goes. The slot is not read here,
    // because the panel may already have cleared it.
    if (mShown && gView)
        gView->CloseLootTooltip(mName);
}

void* cLootSlotTooltipHandler::Cast(uint32_t id)
{
    return id == kCast ? static_cast<IUIWinProc*>(this) : cLootSlotProcedure::Cast(id);
}

void cLootSlotTooltipHandler::OnEnter()
{
    // A repeated enter message ends here while the tooltip is up, so it opens no second tooltip
    // and sends no second start message.
    if (mShown || !mpSlot || mpSlot->mItems.empty() || !gView || !mpWindow)
        return;
    const LootInventory* inventory = EditorLootInventory();
    const uint64_t first = mpSlot->mItems.front();
    const cLootTemplate* record = inventory ? inventory->FindItemTemplate(first) : nullptr;
    const cLootItem* item = inventory ? inventory->FindItem(first) : nullptr;
    if (!record || !item)
        return;
    mShown = true;
    mName = NextSlotTooltipName();
    float area[4];
    mpWindow->GetScreenArea(area);
    // The sum comes to area[2]: an area of 10, 20, 74, 84 gives the anchor 74, 20.
    const float anchor[2] = {area[0] + (area[2] - area[0]), area[1]};
    float next[2] = {0.0f, 0.0f};
    gView->ShowEditorLootTooltip(*item, *record, nullptr, anchor, mName, nullptr, 0, false, next);
    SendEditorMessageNow(kMsgLootSlotHoverStart, new cLootSlotHoverMessage(record->mTemplateId));
}

void cLootSlotTooltipHandler::OnLeave()
{
    if (!mShown)
        return;
    mShown = false;
    if (gView)
        gView->CloseLootTooltip(mName);
    mName.clear();
    // The slot is looked at again, so the end message carries the template of whatever item is
    // first now.
    const LootInventory* inventory = EditorLootInventory();
    if (!mpSlot || mpSlot->mItems.empty() || !inventory)
        return;
    if (const cLootTemplate* record = inventory->FindItemTemplate(mpSlot->mItems.front()))
        SendEditorMessageNow(kMsgLootSlotHoverEnd, new cLootSlotHoverMessage(record->mTemplateId));
}

void cLootSlotTooltipHandler::Refresh()
{
    if (!mpWindow || !mpSlot)
        return;
    const bool hasItem = !mpSlot->mItems.empty();
    uint32_t colour = 0xFFFFFFFFu;
    if (hasItem)
    {
        const LootInventory* inventory = EditorLootInventory();
        const cLootTemplate* record = inventory ? inventory->FindItemTemplate(mpSlot->mItems.front()) : nullptr;
        // A record can only come from a non-null inventory, which makes the dereference below
        // valid. Without a record the colour stays white.
        if (record)
            colour = (gRarityColour ? gRarityColour : &DefaultRarityColour)(*inventory, record->mTemplateId);
    }
    if (IUIWindow* frame = mpWindow->FindChild(kFrame))
    {
        frame->SetFlag(1, hasItem || mpSlot->mHighlighted);
        frame->SetShadeColor(colour);
    }
    if (IUIWindow* highlight = mpWindow->FindChild(kHighlight))
        highlight->SetFlag(1, mpSlot->mHighlighted);
}

bool cLootSlotTooltipHandler::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    if (message.mType == kHoverMessage && message.mValue == 1)
    {
        // The window layer names the slot's window as the sender when the hover went to it,
        // and no sender when another window took it: the pointer left the slot.
        if (message.mpSender && message.mpSender == mpWindow)
            OnEnter();
        else
            OnLeave();
    }
    else if (message.mType == kRefreshMessage)
        Refresh();
    return false;
}
