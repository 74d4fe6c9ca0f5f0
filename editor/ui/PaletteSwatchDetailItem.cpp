/*
 * Builds a palette entry's cell from a loaded layout and switches it between a plain picture and a
 * live swatch as keys for the entry arrive by message. Init finds the windows, creates the swatch
 * in the swatch manager, reads the entry's properties and starts in the active state.
 * HandleMessage then stores each key that carries this entry's id and drives SetActive and the
 * swatch from it, while a button press sends the stored key back out. Update pauses the swatch
 * while its window is hidden. ReleaseOwn gives up what Init took, from Shutdown or from the
 * destructor.
 */
#include "editor/ui/PaletteSwatchDetailItem.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PaletteItemWindows.h"
#include "editor/ui/PaletteItemRollover.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/SwatchItem.h"
#include "editor/ui/SwatchManager.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUISwatchLayer.h"


cPaletteSwatchDetailItem::~cPaletteSwatchDetailItem()
{
    ReleaseOwn();
}

void* cPaletteSwatchDetailItem::Cast(uint32_t id)
{
    // The pointer leaves as void*, so a caller that asked for kKind has to cast it back to
    // cPaletteSwatchDetailItem itself and not to one of its two bases, which cannot both lie at
    // the same address.
    return id == kKind ? this : cPaletteItemWinProc::Cast(id);
}

IUIWindow* cPaletteSwatchDetailItem::Find(uint32_t id) const
{
    return mpLayout ? mpLayout->FindWindowByID(id, true) : nullptr;
}

uint32_t cPaletteSwatchDetailItem::AnimationForStyle(uint32_t styleKind)
{
    switch (styleKind)
    {
    case 0x372E2C04u:
        return 0x05D6A7CCu;
    case 0x65672ADEu:
        return 0x05DA8E76u;
    case 0xCCC35C46u:
        return 0x05D6A7D0u;
    // Style 0, which stays when the entry names no style, ends here too.
    default:
        return 0x05D6A7BEu;
    }
}

void cPaletteSwatchDetailItem::Init(cPaletteItemRecord* item, IUIWindow* window, IUIWindow* container,
                                    cPalettePanelContext* context)
{
    zostl::IntrusivePtrAssign(mpPage, context);
    mpLayout = LoadItemLayout(kLayout, window);
    mpButton = Find(kButton);
    if (mpButton)
        mpButton->AddRef();
    mpSwatchWindow = Find(kSwatchWindow);
    if (mpSwatchWindow)
    {
        mpSwatchWindow->AddRef();
        if (cSwatchManager* manager = GetSwatchManager())
        {
            mpSwatch = manager->AddItem(new cSwatchItem);
            if (mpSwatch)
            {
                // This reference is the item's own; ReleaseOwn gives it back after RemoveItem.
                mpSwatch->AddRef();
                mpSwatch->AttachOne(Zo::ResourceKey{}, mpSwatchWindow, true, true, 2, false, -1);
                mpSwatch->PlayAnimation(kIdleAnimation, true);
                mpSwatch->SetPlaying(true);
            }
        }
    }
    // The base is given the item here and ReadProperties asks GetItem() for it, so the two calls
    // keep this order. The icon loop below in turn needs the mStyleKind that ReadProperties sets.
    cPaletteItemWinProc::Init(item, window, container, context);
    ReadProperties();
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && !mbHandlerAdded)
        mbHandlerAdded = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgSwatchDetailKey);
    // At most one icon shows, the one whose style matches. While mStyleKind is 0 none matches and
    // all three are hidden.
    for (int i = 0; i < 3; ++i)
        ShowItemWindow(Find(kKindIcons[i]), mStyleKind == kStyleKinds[i]);
    // No key has been chosen yet, which is the same state as a message whose key has instance 0.
    SetActive(true);
}

void cPaletteSwatchDetailItem::ReadProperties()
{
    const cPaletteItemRecord* entry = GetItem();
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!entry || !properties ||
        !properties->GetPropertyList(entry->GetItemKey().mInstance, entry->GetItemKey().mGroup, list) || !list)
        return;
    // From here the list has to be released, so the reads below skip a missing property instead of
    // returning early.
    cPropertyList::GetUInt32(list, kPropertyEntryId, mEntryId);
    cLocalizedAssetString caption;
    if (IUIWindow* window = Find(kCaption); window && cPropertyList::GetText(list, kPropertyCaption, caption) &&
                                            caption.GetText())
        window->SetCaption(caption.GetText());
    Zo::ResourceKey image;
    if (IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
        layer && cPropertyList::GetKey(list, kPropertyColourImage, image))
        for (uint32_t id : {kColourA, kColourB})
            if (IUIWindow* window = Find(id))
                layer->SetImageKey(window, image);
    cPropertyList::GetKeyInstance(list, kPropertyTarget, mTarget);
    uint32_t style = 0;
    if (cPropertyList::GetKeyInstance(list, kPropertyStyleKind, style) && style != 0)
        mStyleKind = style;
    list->Release();
}

void cPaletteSwatchDetailItem::SetActive(bool active)
{
    // The windows switch even without a page or an item; only the page's entry set needs both.
    // Active shows kColourB and hides kColourA, the swatch and the button; inactive does the
    // reverse.
    mActive = active;
    ShowItemWindow(Find(kColourB), active);
    for (uint32_t id : {kColourA, kSwatchWindow, kButton})
        ShowItemWindow(Find(id), !active);
    const cPaletteItemRecord* entry = GetItem();
    if (!mpPage || !entry)
        return;
    if (active)
        mpPage->AddEntry(entry->GetItemKey());
    else
        mpPage->RemoveEntry(entry->GetItemKey());
}

bool cPaletteSwatchDetailItem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kMsgSwatchDetailKey || !mpSwatch)
        return false;
    const auto* chosen = dynamic_cast<const cSwatchDetailKeyMessage*>(message);
    // Items of this class all listen for the same message id, so the entry id decides whom the key
    // is for.
    if (!chosen || chosen->mEntryId != mEntryId)
        return false;
    mLastKey = chosen->mKey;
    SetActive(mLastKey.mInstance == 0);
    // An empty key reaches the swatch as well, but SetActive(true) has just hidden its window, so
    // the next Update pauses it.
    mpSwatch->SetModelKey(mLastKey);
    mpSwatch->PlayAnimation(AnimationForStyle(mStyleKind), true);
    return false;
}

bool cPaletteSwatchDetailItem::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    // The sender or the control id is enough to recognise the button. The key sent can have
    // instance 0 when the last message cleared the choice. The base gets the message in either
    // case.
    if (message.mType == kButtonMessage && mpSwatch && mpButton &&
        (message.mpSender == mpButton || message.mControl == kButton))
        SendEditorMessageNow(kMsgSwatchDetailPick, new cSwatchDetailPickMessage(mLastKey, mTarget, mEntryId));
    return cPaletteItemWinProc::HandleUIMessage(window, message);
}

void cPaletteSwatchDetailItem::Update(float elapsed)
{
    (void)elapsed; // the swatch manager advances the swatch with its other swatches
    if (!mpSwatch)
        return;
    const bool shown = IsItemWindowShown(mpSwatchWindow);
    if (mpSwatch->IsPlaying() && !shown)
        mpSwatch->SetPlaying(false);
    else if (!mpSwatch->IsPlaying() && shown)
        mpSwatch->SetPlaying(true);
}

bool cPaletteSwatchDetailItem::GetRolloverPoint(float point[2]) const
{
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    float main[4];
    if (!mpSwatchWindow || !layer || !layer->GetMainWindowArea(main))
        return false;
    float area[4];
    mpSwatchWindow->GetScreenArea(area);
    // Only the width counts: a main window from 0 to 1600 puts the point 1600 * 0.1875 = 300 to
    // the right of the swatch window's left edge.
    point[0] = area[0] + (main[2] - main[0]) * kRolloverOffset;
    point[1] = area[1];
    return true;
}

void cPaletteSwatchDetailItem::OnHoverBegin()
{
    cSwatchManager* manager = GetSwatchManager();
    cPaletteItemRollover* rollover = manager ? manager->GetRollover() : nullptr;
    float point[2];
    if (rollover && GetRolloverPoint(point))
    {
        rollover->Fill(GetItem(), mpPage, true);
        rollover->ShowNear(point[0], point[1], 0.0f, 0.0f);
    }
    if (mpSwatch)
        mpSwatch->PlayAnimation(kHoverAnimation, false);
    cPaletteItemWinProc::OnHoverBegin();
}

void cPaletteSwatchDetailItem::OnHoverEnd()
{
    if (cSwatchManager* manager = GetSwatchManager(); manager && manager->GetRollover())
        manager->GetRollover()->Hide();
    cPaletteItemWinProc::OnHoverEnd();
}

void cPaletteSwatchDetailItem::ReleaseOwn()
{
    // Runs once from Shutdown and again from the destructor; the cleared flag and the nulled
    // mpSwatch keep the second pass from removing or releasing twice.
    if (mbHandlerAdded)
    {
        mbHandlerAdded = false;
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgSwatchDetailKey,
                                  Zo::Messaging::kPriorityAny);
    }
    if (mpSwatch)
    {
        // The manager lets go first, while the item's own reference still keeps the swatch alive.
        if (cSwatchManager* manager = GetSwatchManager())
            manager->RemoveItem(mpSwatch);
        mpSwatch->Release();
        mpSwatch = nullptr;
    }
    zostl::IntrusivePtrReset(mpButton);
    zostl::IntrusivePtrReset(mpSwatchWindow);
    DropItemLayout(mpLayout);
    zostl::IntrusivePtrReset(mpPage);
}

void cPaletteSwatchDetailItem::Shutdown()
{
    ReleaseOwn();
    cPaletteItemWinProc::Shutdown();
}
