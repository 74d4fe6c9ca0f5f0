/*
 * Builds a palette item from its window, two layouts, an icon and an optional badge, and keeps its
 * pick state in step with other items by broadcast. Init comes first, as it gathers the windows
 * the event handlers show and hide. A release selects this item and sends the pick, which
 * OnGroupPick judges in each listening item. Update covers what no event delivers: a press let go
 * elsewhere, and the badge's way from made to armed to running. ReleaseOwn undoes Init.
 */
#include "editor/ui/PaletteGroupItem.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteItemWindows.h"
#include "editor/ui/PalettePanelContext.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUISwatchLayer.h"

namespace {

// The layout's frame window, fitted to its parent, scaled down (a reference kept).
IUIWindow* TakeFrame(IUILayout* layout)
{
    IUIWindow* frame = layout ? layout->FindWindowByID(cPaletteGroupItem::kFrameWindow, true) : nullptr;
    if (!frame)
        return nullptr;
    frame->AddRef();
    FitItemWindowToParent(frame);
    if (IUISwatchLayer* layer = EditorUINeighbours().mpLayer)
        layer->SetScale(frame, cPaletteGroupItem::kFrameScale);
    return frame;
}

} // namespace

cPaletteGroupItem::~cPaletteGroupItem()
{
    ReleaseOwn();
}

void* cPaletteGroupItem::Cast(uint32_t id)
{
    return id == kKind ? this : cPaletteGroupItemWinProc::Cast(id);
}

uint32_t cPaletteGroupItem::GetEntryId() const
{
    const cPaletteItemRecord* entry = GetItem();
    return entry ? entry->GetItemKey().mInstance : 0;
}

void cPaletteGroupItem::Init(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container,
                             cPalettePanelContext* context)
{
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    zostl::IntrusivePtrAssign(mpItemWindow, window);
    zostl::IntrusivePtrAssign(mpContainer, container);

    mpBaseLayout = LoadItemLayout(kBaseLayout, window);
    mpOverlayLayout = LoadItemLayout(kOverlayLayout, nullptr);
    mpSelectionFrame = TakeFrame(mpBaseLayout);
    if (mpSelectionFrame)
    {
        // The back window is sent back after the frame and so ends up below it; the other order
        // would put the frame underneath.
        mpSelectionFrame->SendToBack();
        if (IUIWindow* back = window ? window->FindChild(kBackWindow) : nullptr)
            back->SendToBack();
        ShowItemWindow(mpSelectionFrame, false);
    }

    // An icon found in the window gets a reference here, while a created one is kept without
    // AddRef; ReleaseOwn drops one reference either way. mIconMade records the case, because only
    // a created icon is taken out of its parent.
    mpIcon = window ? window->FindChild(kIconWindow) : nullptr;
    if (mpIcon)
        mpIcon->AddRef();
    else if (layer && window && item)
    {
        mpIcon = layer->CreateImageWindow(item->GetPictureKey(), window);
        mIconMade = mpIcon != nullptr;
        if (mpIcon)
        {
            FitItemWindowToParent(mpIcon);
            mpIcon->SetFlag(2, false);
            mpIcon->SetFlag(16, true);
        }
    }

    if (layer && window && item && context && context->HasEntry(item->GetItemKey()))
    {
        // The badge is a sibling of the item window, so the item's area can be copied unchanged
        // and SendToBack can put the badge behind it. It stays transparent until UpdateBadge runs
        // it.
        mpBadge = layer->CreateImageWindow(kBadgeImage, window->GetParent());
        if (mpBadge)
        {
            float area[4];
            window->GetArea(area);
            mpBadge->SetArea(area);
            layer->SetOpacity(mpBadge, 0.0f);
            mpBadge->SetFlag(2, false);
            mpBadge->SetFlag(16, true);
            mpBadge->SetShadeColor(0xFFFFFFFFu);
            mBadgeClock.Stop();
            mBadgeRunning = false;
            mpBadge->SendToBack();
            mBadgeMade = true;
        }
    }

    if (mpOverlayLayout && mpIcon)
        mpOverlayLayout->AttachToParent(mpIcon, false, 0);
    mpHoverFrame = TakeFrame(mpOverlayLayout);
    ShowItemWindow(mpHoverFrame, false);

    InitInGroup(item, window, container, context, mGroup);
    // mbHandlersAdded keeps a repeated Init from registering twice and tells ReleaseOwn whether to
    // unregister.
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && !mbHandlersAdded)
    {
        auto* handler = static_cast<Zo::Messaging::IHandler*>(this);
        mbHandlersAdded = server->AddHandler(handler, kMsgPaletteGroupPick);
        server->AddHandler(handler, kMsgPaletteBadgeStart);
    }
}

// Shutdown and the destructor both come here, so it must bear running twice: flags are cleared and
// pointers reset on the way. Handlers go first, before the windows they act on.
void cPaletteGroupItem::ReleaseOwn()
{
    if (mbHandlersAdded)
    {
        mbHandlersAdded = false;
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
        {
            auto* handler = static_cast<Zo::Messaging::IHandler*>(this);
            server->RemoveHandler(handler, kMsgPaletteGroupPick, Zo::Messaging::kPriorityAny);
            server->RemoveHandler(handler, kMsgPaletteBadgeStart, Zo::Messaging::kPriorityAny);
        }
    }
    // The windows the item made leave their parents with it (an icon of its window's layout
    // stays there).
    if (mIconMade)
        RemoveUIWindowFromParent(mpIcon);
    RemoveUIWindowFromParent(mpBadge);
    mIconMade = false;
    zostl::IntrusivePtrReset(mpSelectionFrame);
    zostl::IntrusivePtrReset(mpHoverFrame);
    zostl::IntrusivePtrReset(mpIcon);
    zostl::IntrusivePtrReset(mpBadge);
    zostl::IntrusivePtrReset(mpItemWindow);
    zostl::IntrusivePtrReset(mpContainer);
    mbPressed = false;
    DropItemLayout(mpOverlayLayout);
    DropItemLayout(mpBaseLayout);
    mBadgeMade = mBadgeArmed = mBadgeRunning = false;
}

void cPaletteGroupItem::Shutdown()
{
    ReleaseOwn();
    cPaletteGroupItemWinProc::Shutdown();
}

// mbPressed is cleared first so that Update does not also take this press for a drop. The item is
// already selected when its own pick comes back, so SetSelected then finds nothing to change.
void cPaletteGroupItem::OnRelease()
{
    mbPressed = false;
    SetSelected(true);
    Activate();
    SendEditorMessageNow(kMsgPaletteGroupPick, new cPaletteGroupPickMessage(GetEntryId(), mGroup));
}

void cPaletteGroupItem::SetSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    if (selected)
        OnSelected();
    else
        OnDeselected();
}

void cPaletteGroupItem::OnSelected()
{
    ShowItemWindow(mpSelectionFrame, true);
    ShowItemWindow(mpHoverFrame, false);
}

// The hover frame is not brought back here; if the pointer is still over the item, it shows again
// only at the next OnHoverBegin.
void cPaletteGroupItem::OnDeselected()
{
    ShowItemWindow(mpSelectionFrame, false);
}

void cPaletteGroupItem::OnHoverBegin()
{
    if (!mSelected)
        ShowItemWindow(mpHoverFrame, true);
    cPaletteGroupItemWinProc::OnHoverBegin();
}

void cPaletteGroupItem::OnHoverEnd()
{
    if (!mSelected)
        ShowItemWindow(mpHoverFrame, false);
    cPaletteGroupItemWinProc::OnHoverEnd();
}

void cPaletteGroupItem::OnGroupPick(uint32_t entryId, uint32_t group)
{
    // After a pick of entry 7 in group 5, an item of group 5 is selected only if its id is 7, an
    // item of group 3 keeps its state, and an item of kAnyGroup is deselected.
    if (group != mGroup && group != kAnyGroup)
    {
        if (mGroup == kAnyGroup)
            SetSelected(false);
        return;
    }
    SetSelected(entryId == GetEntryId());
}

bool cPaletteGroupItem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId)
    {
    case kMsgPaletteGroupPick:
        if (const auto* pick = dynamic_cast<const cPaletteGroupPickMessage*>(message))
            OnGroupPick(pick->GetEntryId(), pick->GetGroup());
        return false;
    case kMsgPaletteBadgeStart:
        if (mBadgeMade)
            mBadgeArmed = true;
        return false;
    default:
        // The group's selection notice is not this item's way of picking.
        return false;
    }
}

bool cPaletteGroupItem::ItemInView()
{
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    if (!layer || !mpItemWindow)
        return false;
    float screen[4];
    mpItemWindow->GetScreenArea(screen);
    float main[4];
    if (!layer->GetMainWindowArea(main))
        return false;
    // The item's horizontal centre is compared with the main window's width: at 1920, an item from
    // 1900 to 1960 has its centre at 1930 and is out of view. So is an item at most 2 units high,
    // or one whose great-grandparent is missing or hidden.
    const float centreX = (screen[0] + screen[2]) * 0.5f;
    IUIWindow* parent = mpItemWindow->GetParent();
    IUIWindow* grandparent = parent ? parent->GetParent() : nullptr;
    IUIWindow* greatGrandparent = grandparent ? grandparent->GetParent() : nullptr;
    const bool visible = greatGrandparent && (greatGrandparent->GetWindowFlags() & 1u) != 0;
    return centreX < main[2] - main[0] && visible && screen[3] - screen[1] > 2.0f;
}

void cPaletteGroupItem::UpdateBadge()
{
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    if (!layer)
        return;
    // An armed badge waits here, transparent, from update to update until the item is in view;
    // clock and sound start together then.
    if (mBadgeArmed && !mBadgeRunning)
    {
        layer->SetOpacity(mpBadge, 0.0f);
        if (ItemInView())
        {
            mBadgeClock.Restart();
            mBadgeRunning = true;
            StartEditorSound(kBadgeSound);
        }
    }
    if (!mBadgeRunning)
        return;
    // Turns milliseconds into progress: 500 ms gives 0.25 and 2000 ms gives 1.0.
    const sNewEntryBadgeStep step = NewEntryBadgeStep(float(mBadgeClock.GetElapsedTime()) * 0.0005f);
    layer->SetOpacity(mpItemWindow, step.mItemAlpha);
    layer->SetOpacity(mpBadge, step.mBadgeAlpha);
    layer->SetScale(mpBadge, step.mBadgeScale);
    if (step.mDone)
    {
        mBadgeArmed = false;
        mBadgeRunning = false;
        mBadgeClock.Stop();
    }
}

bool cPaletteGroupItem::PointerOutsideContainer() const
{
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    if (!layer || !mpContainer)
        return false;
    float area[4], x = 0, y = 0;
    mpContainer->GetScreenArea(area);
    layer->GetCursorPosition(x, y);
    // With a container from 100 to 300, x at 99 or 301 is outside while 100 and 300 are inside; y
    // is not looked at.
    return x < area[0] || x > area[2];
}

void cPaletteGroupItem::Drop()
{
    SendEditorMessageNow(kMsgPaletteItemActivated,
                         new cPaletteActivationMessage(int32_t(kKind), Zo::ResourceKey{}, GetItem()));
}

void cPaletteGroupItem::Update(float elapsed)
{
    (void)elapsed;
    // A release over another window does not reach OnRelease, so the button is polled. The press
    // ends at the first update that finds the button up, whether or not it becomes a drop.
    if (mbPressed && !IsEditorMouseButtonDown(kLeftButton))
    {
        mbPressed = false;
        if (PointerOutsideContainer())
            Drop();
    }
    if (mpBadge)
        UpdateBadge();
}
