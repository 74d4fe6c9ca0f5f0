/*
 * Runs one palette entry's tile: it loads a layout into the item's window, fills the pictures,
 * count, buttons and swatch preview from the entry's property list, and updates them when bus
 * messages arrive. Init works in a fixed order, because the later steps read what the earlier ones
 * stored: restriction, layout, properties, current key, swatch. Afterwards messages and hovering
 * go through SetCurrentKey and RefreshButtons, which work out window states again from the stored
 * fields. ReleaseOwn undoes Init and serves both Shutdown and the destructor.
 */
#include "editor/ui/PaletteModelItem.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/NumberFormat.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/IPaletteEntryChecks.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteItemWindows.h"
#include "editor/ui/PaletteItemRollover.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/SwatchItem.h"
#include "editor/ui/SwatchManager.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUISwatchLayer.h"

namespace {

// Does nothing when the window, the layer or the property is missing, so the picture from the
// layout stays in place.
void SetImage(IUIWindow* window, const cPropertyList* list, uint32_t property)
{
    Zo::ResourceKey key;
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    if (window && layer && cPropertyList::GetKey(list, property, key))
        layer->SetImageKey(window, key);
}

} // namespace

cPaletteModelItem::~cPaletteModelItem()
{
    ReleaseOwn();
}

// The answer is a bare void pointer, so a caller that asks for kKind must cast it back to
// cPaletteModelItem and not to one of its bases. kKind has the same value as the layout page's
// kClassButton.
void* cPaletteModelItem::Cast(uint32_t id)
{
    return id == kKind ? this : cPaletteItemWinProc::Cast(id);
}

IUIWindow* cPaletteModelItem::Find(uint32_t id) const
{
    // Searches only the item's own layout, and answers null until Init has loaded it.
    return mpLayout ? mpLayout->FindWindowByID(id, true) : nullptr;
}

void cPaletteModelItem::Init(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container,
                             cPalettePanelContext* context)
{
    // Decided before anything else, since the pictures, the buttons and the current key all depend
    // on mRestricted. Without a context or its checks, no entry is restricted.
    IPaletteEntryChecks* checks = context ? context->mpEntryChecks : nullptr;
    mRestricted = item && checks && checks->IsRestricted(item->GetItemKey());
    // Despite its name, mpPage holds the panel context. The item keeps it because the count tint
    // and the buttons consult its entry checks long after Init has returned.
    zostl::IntrusivePtrAssign(mpPage, context);

    mpLayout = LoadItemLayout(kLayout, window);
    IUIWindow* root = Find(kRoot);
    if (root && window)
    {
        // The root is placed in the window's own coordinates, so only the size carries over: a
        // window area of (10, 20, 110, 80) gives the root (0, 0, 100, 60).
        float area[4];
        window->GetArea(area);
        const float fitted[4] = {0.0f, 0.0f, area[2] - area[0], area[3] - area[1]};
        root->SetArea(fitted);
    }
    cPaletteItemWinProc::Init(item, root ? root : window, container, context);

    // ReadProperties must come before SetCurrentKey, which takes the key array from mpProperties
    // and, through RefreshButtons, reads mActions.
    ReadProperties();
    SetCurrentKey(item ? item->GetPictureKey() : Zo::ResourceKey{});

    // The swatch needs a preview window to draw in, so a layout without one gets no swatch at all.
    if (cSwatchManager* manager = GetSwatchManager(); manager && item && Find(kPreview))
    {
        mpSwatch = manager->AddItem(new cSwatchItem);
        if (mpSwatch)
        {
            // This is the item's own reference, apart from the manager's list; ReleaseOwn gives it
            // back after removing the swatch from the manager.
            mpSwatch->AddRef();
            mpSwatch->mKind = mPreviewKind;
            mpSwatch->SetTurntable(mPreviewOn);
            mpSwatch->AttachOne(item->GetItemKey(), Find(kPreview), false, mPreviewOn, 2, false, -1);
            if (mColourKey.mInstance != 0)
                mpSwatch->SetModelKey(mColourKey);
        }
    }
    // SetCurrentKey has already run RefreshButtons while mHasColour was still unset, so the call
    // below is needed to bring the extra button's flag up to date.
    if (mColourKey.mInstance != 0)
        mHasColour = true;
    ShowItemWindow(Find(kExtraButton), !mRestricted && mPreviewKind == kPreviewKindExtraShown);
    RefreshCountColour();
    RefreshButtons();

    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && !mbHandlersAdded)
    {
        // IHandler is the second base class, so its pointer differs from the item's. ReleaseOwn
        // makes the same cast so that the server is given the same address on removal.
        auto* handler = static_cast<Zo::Messaging::IHandler*>(this);
        mbHandlersAdded = server->AddHandler(handler, kMsgPaletteModelItemKeys);
        server->AddHandler(handler, kMsgPaletteCountersChanged);
    }
    // Set last, because OnHoverBegin ignores the pointer until the item is complete.
    mInitialised = true;
}

void cPaletteModelItem::ReadProperties()
{
    const cPaletteItemRecord* entry = GetItem();
    IPropertyManager* properties = GetPropertyManager();
    // The old list is let go first, so an early return below leaves mpProperties null and not
    // pointing at an earlier entry's list.
    zostl::IntrusivePtrReset(mpProperties);
    if (!entry || !properties ||
        !properties->GetPropertyList(entry->GetItemKey().mInstance, entry->GetItemKey().mGroup, mpProperties))
        return;
    const cPropertyList* list = mpProperties;
    cPropertyList::GetKeyInstance(list, kPropertyEntryId, mEntryId);
    cPropertyList::GetInt32(list, kPropertyCount, mCount);
    cPropertyList::GetBool(list, kPropertyActions, mActions);
    cPropertyList::GetBool(list, kPropertyPreview, mPreviewOn);
    // The alternative property is read only when the first one gives no key.
    if (!cPropertyList::GetKey(list, kPropertyColourKey, mColourKey))
        cPropertyList::GetKey(list, kPropertyColourKeyAlt, mColourKey);
    uint32_t kind = 0;
    // kPreviewKindExtra is stored as kPreviewKindExtraShown, so Init can decide on the extra
    // button with a single comparison.
    if (cPropertyList::GetKeyInstance(list, kPropertyPreviewKind, kind))
        mPreviewKind = kind == kPreviewKindExtra ? kPreviewKindExtraShown : kind;

    Zo::ResourceKey restrictedMain;
    // A restricted entry uses its special main picture only if the list has one; otherwise it
    // shows the ordinary main picture.
    const bool ownMain = mRestricted && cPropertyList::GetKey(list, kPropertyRestrictedMainImage, restrictedMain);
    SetImage(Find(kMainImage), list, ownMain ? kPropertyRestrictedMainImage : kPropertyMainImage);
    SetImage(Find(kFreeImage), list, kPropertyFreeImage);
    SetImage(Find(kRestrictedImage), list, kPropertyRestrictedImage);
    ShowItemWindow(Find(kFreeImage), !mRestricted);
    ShowItemWindow(Find(kRestrictedImage), mRestricted);
    // A restricted entry, or a count of zero or less, hides the whole count panel, and the text is
    // then left unformatted.
    const bool counted = !mRestricted && mCount > 0;
    ShowItemWindow(Find(kCountPanel), counted);
    if (IUIWindow* text = Find(kCountText); text && counted)
    {
        char16_t buffer[40] = {};
        if (Zo::StdC::FormatNumber16(double(mCount), buffer, 40, nullptr) >= 0)
            text->SetCaption(buffer);
    }
    // Index 0 is action A, 1 is action B and 2 is the open button, in the same order as
    // kPropertyTooltips. A button without a tooltip text is passed over.
    for (int i = 0; i < 3; ++i)
    {
        cLocalizedAssetString tooltip;
        IUIWindow* button = Find(i == 0 ? kActionA : i == 1 ? kActionB : kActionOpen);
        if (button && cPropertyList::GetText(list, kPropertyTooltips[i], tooltip) && tooltip.GetText())
            button->AddPlacedTooltip(tooltip.GetText(), sUITooltipPlace{100.0f, -100.0f, 0u});
    }
}

void cPaletteModelItem::RefreshCountColour()
{
    IPaletteEntryChecks* checks = mpPage ? mpPage->mpEntryChecks : nullptr;
    // Without checks, any count gets the accepted tint.
    if (IUIWindow* tint = Find(kCountTint))
        tint->SetShadeColor(!checks || checks->AcceptsCount(0, mCount) ? kTintAccepted : kTintRefused);
}

void cPaletteModelItem::RefreshButtons()
{
    // Actions A and B need a current key, while the open button needs only mActions and an
    // unrestricted entry. So an entry with actions but no key shows the open button alone.
    const bool hasKey = mCurrentKey.mInstance != 0;
    if (!mActions || mRestricted)
    {
        ShowItemWindow(Find(kActionA), false);
        ShowItemWindow(Find(kActionB), false);
        ShowItemWindow(Find(kActionOpen), false);
    }
    else
    {
        ShowItemWindow(Find(kActionA), hasKey);
        ShowItemWindow(Find(kActionB), hasKey);
        ShowItemWindow(Find(kActionOpen), true);
    }
    // Only flag 2 changes here; whether the button is visible was settled in Init. The flag needs
    // both a colour key and an entry that the checks, if there are any, accept.
    if (IUIWindow* extra = Find(kExtraButton))
    {
        IPaletteEntryChecks* checks = mpPage ? mpPage->mpEntryChecks : nullptr;
        const cPaletteItemRecord* entry = GetItem();
        const bool accepted = entry && (!checks || checks->AcceptsKey(entry->GetItemKey()));
        extra->SetFlag(2, mHasColour && accepted);
    }
}

void cPaletteModelItem::SetCurrentKey(const Zo::ResourceKey& key)
{
    // Stored before the refresh, because RefreshButtons reads mCurrentKey to decide on actions A
    // and B.
    mCurrentKey = key;
    RefreshButtons();
    IUIWindow* preview = Find(kPreview);
    IUIWindow* states = Find(kKeyStates);
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    // A restricted entry shows neither picture, so HoverAnchor falls back to the root for it.
    if (mRestricted)
    {
        ShowItemWindow(preview, false);
        ShowItemWindow(states, false);
        return;
    }
    if (key.mInstance != 0)
    {
        if (preview && layer)
            layer->SetImageKey(preview, key);
        ShowItemWindow(preview, true);
        ShowItemWindow(states, false);
        return;
    }
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    // The position in the array is the state number: three keys fill states 0, 1 and 2.
    if (states && layer && cPropertyList::GetArrayKey(mpProperties, kPropertyKeyArray, count, keys))
        for (uint32_t i = 0; i < count; ++i)
            layer->SetStateImageKey(states, int32_t(i), keys[i]);
    ShowItemWindow(states, true);
    ShowItemWindow(preview, false);
}

bool cPaletteModelItem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMsgPaletteCountersChanged)
    {
        RefreshCountColour();
        RefreshButtons();
        return true;
    }
    if (messageId != kMsgPaletteModelItemKeys)
        return false;
    // The message reaches the items of other entries too, so each one compares the entry id. The
    // cast also gives null for a null message or one of another type, and both are left unhandled.
    const auto* keys = dynamic_cast<const cPaletteModelItemKeysMessage*>(message);
    if (!keys || keys->mEntryId != mEntryId)
        return false;
    if (mpSwatch)
        mpSwatch->SetModelKey(keys->mColourKey);
    // mHasColour is only ever switched on here; a later message with an empty colour key does not
    // clear it.
    if (keys->mColourKey.mInstance != 0)
    {
        mHasColour = true;
        RefreshButtons();
    }
    mColourKey = keys->mColourKey;
    SetCurrentKey(keys->mCurrentKey);
    return true;
}

// SetCurrentKey shows at most one of these two windows, so the anchor is whichever picture is
// visible, or the whole root when neither is.
IUIWindow* cPaletteModelItem::HoverAnchor()
{
    for (uint32_t id : {kPreview, kKeyStates})
        if (IUIWindow* window = Find(id); IsItemWindowShown(window))
            return window;
    return Find(kRoot);
}

bool cPaletteModelItem::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    switch (message.mType)
    {
    case kMessagePointerEntered:
        // Entering the item is not enough: the cursor must be on the anchor or a window inside it,
        // with no mouse button down, so dragging across the palette opens no rollover.
        if (message.mValue == 1 && !mHovered)
        {
            IUIWindow* anchor = HoverAnchor();
            IUIWindow* under = layer ? layer->GetWindowUnderCursor(1) : nullptr;
            if (anchor && under && layer->IsWindowOrInside(under, anchor) && !IsAnyEditorMouseButtonDown())
            {
                mHovered = true;
                OnHoverBegin();
            }
        }
        return true;
    case kMessagePointerLeft:
        if (message.mValue == 1 && mHovered)
        {
            IUIWindow* anchor = HoverAnchor();
            IUIWindow* under = layer ? layer->GetWindowUnderCursor(1) : nullptr;
            // The pointer can leave one window and still be over the anchor or a child of it, and
            // the hover then goes on. With no layer, under is null and the hover ends.
            if (!(anchor && under && layer->IsWindowOrInside(under, anchor)))
            {
                mHovered = false;
                OnHoverEnd();
            }
        }
        return cPaletteItemWinProc::HandleUIMessage(window, message);
    case kButtonMessage:
        switch (message.mControl)
        {
        // A press on the multi-state picture counts as action A, so both send action 0.
        case kActionA:
        case kKeyStates:
            SendEditorMessageNow(kMsgPaletteModelItemAction, new cPaletteModelItemActionMessage(mEntryId, 0));
            return false;
        case kActionB:
            SendEditorMessageNow(kMsgPaletteModelItemAction, new cPaletteModelItemActionMessage(mEntryId, 1));
            return false;
        case kActionOpen:
            SendEditorMessageNow(kMsgPaletteModelItemOpen, new cPaletteModelItemMessage(this));
            return false;
        case kExtraButton:
            SendEditorMessageNow(kMsgPaletteItemActivated, new cPaletteModelItemMessage(this));
            return false;
        default:
            return cPaletteItemWinProc::HandleUIMessage(window, message);
        }
    default:
        return cPaletteItemWinProc::HandleUIMessage(window, message);
    }
}

void cPaletteModelItem::OnHoverBegin()
{
    if (!mInitialised)
        return;
    RefreshButtons();
    cSwatchManager* manager = GetSwatchManager();
    cPaletteItemRollover* rollover = manager ? manager->GetRollover() : nullptr;
    float point[2];
    if (rollover && GetRolloverPoint(point))
    {
        // Filled before it is shown, so the shared rollover does not appear with another item's
        // contents. A restricted entry passes true whatever its colour key.
        rollover->Fill(GetItem(), mpPage, mRestricted ? true : mHasColour);
        rollover->ShowNear(point[0], point[1], 0.0f, 0.0f);
    }
    cPaletteItemWinProc::OnHoverBegin();
}

bool cPaletteModelItem::GetRolloverPoint(float point[2]) const
{
    IUIWindow* itemWindow = GetWindow();
    IUIWindow* parent = itemWindow ? itemWindow->GetParent() : nullptr;
    if (!parent)
        return false;
    // For a parent from x 200 to 320 with its top at 40, the point is (345, 40). When there is no
    // parent, point is left unset and OnHoverBegin opens nothing.
    float area[4];
    parent->GetScreenArea(area);
    point[0] = area[0] + (area[2] - area[0]) + 25.0f;
    point[1] = area[1];
    return true;
}

void cPaletteModelItem::OnHoverEnd()
{
    RefreshButtons();
    if (cSwatchManager* manager = GetSwatchManager(); manager && manager->GetRollover())
        manager->GetRollover()->Hide();
    cPaletteItemWinProc::OnHoverEnd();
}

void cPaletteModelItem::Update(float elapsed)
{
    (void)elapsed; // the swatch manager advances the preview with its other swatches
}

// Runs from Shutdown and again from the destructor, so the handler flag and the swatch pointer are
// cleared as they are dealt with, and a second run skips those steps.
void cPaletteModelItem::ReleaseOwn()
{
    mInitialised = false;
    if (mbHandlersAdded)
    {
        mbHandlersAdded = false;
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
        {
            auto* handler = static_cast<Zo::Messaging::IHandler*>(this);
            server->RemoveHandler(handler, kMsgPaletteModelItemKeys, Zo::Messaging::kPriorityAny);
            server->RemoveHandler(handler, kMsgPaletteCountersChanged, Zo::Messaging::kPriorityAny);
        }
    }
    zostl::IntrusivePtrReset(mpPage);
    if (mpSwatch)
    {
        // The manager lets go of the swatch before the item drops its own reference, so the
        // pointer passed to RemoveItem is still valid. If the manager is already gone, the
        // reference is released all the same.
        if (cSwatchManager* manager = GetSwatchManager())
            manager->RemoveItem(mpSwatch);
        mpSwatch->Release();
        mpSwatch = nullptr;
    }
    DropItemLayout(mpLayout);
    zostl::IntrusivePtrReset(mpProperties);
}

void cPaletteModelItem::Shutdown()
{
    ReleaseOwn();
    cPaletteItemWinProc::Shutdown();
}
