/*
 * Builds and drives the card shown over a palette item's window. Init hands the item to the base
 * swatch and, for a loot entry, looks up the details key and calls SetupCard, which loads the
 * layouts, finds their windows and colours them from mState. Update then refreshes markers and
 * count from the inventory through mEntry, a copy of the entry's ids, so the palette record is not
 * needed after setup. ReleaseCard undoes the setup and runs before a new one, on Shutdown and on
 * destruction.
 */
#include "editor/mode/game/LootCardItem.h"

#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/LootInventory.h"
#include "editor/mode/game/LootPaletteItemData.h"
#include "editor/ui/EditorUINeighbours.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <cstdio>

namespace {

// One reader shared by all cards. While it is null, SetupCard uses rarity 0, which gives the
// default frame.
LootCardItem::RarityReader gRarityReader = nullptr;

std::u16string Decimal(uint32_t value)
{
    // The longest result, "-2147483648", takes 11 characters and a terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%i", int32_t(value));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

} // namespace

void LootCardItem::SetRarityReader(RarityReader reader) { gRarityReader = reader; }

LootCardItem::~LootCardItem() { ReleaseCard(); }

void* LootCardItem::Cast(uint32_t id)
{
    // The card's own ids are tried first; any other id is left to the base class.
    for (uint32_t own : kCastIds)
        if (id == own)
            return this;
    return cPaletteSwatchItem::Cast(id);
}

void LootCardItem::Init(const Zo::ResourceKey& itemKey, IUIWindow* window, IUIWindow* paletteWindow,
                        uint32_t activationId, cPaletteItemRecord* record, cPalettePanelContext* context,
                        bool draggable)
{
    // Without a record or a window even the base set-up is skipped.
    if (!record || !window)
        return;
    cPaletteSwatchItem::Init(itemKey, window, paletteWindow, activationId, record, context, draggable);
    // A record of another kind stays a plain swatch: the base part is set up, but no card is made.
    auto* entry = dynamic_cast<cLootPaletteItemData*>(record);
    if (!entry)
        return;
    Zo::ResourceKey details;
    bool hasDetails = false;
    // The part's property list is read just for entries whose copies are counted, since SetupCard
    // makes no details layout for others.
    if (IPropertyManager* properties = GetPropertyManager(); properties && entry->mCountFlag)
    {
        cPropertyList* list = nullptr;
        if (properties->GetPropertyList(entry->mPartKey.mInstance, entry->mPartKey.mGroup, list) && list)
        {
            // The key is copied into a local before the list is released, so the pointer passed on
            // does not depend on the list.
            hasDetails = cPropertyList::GetKey(list, kDetailsProperty, details);
            list->Release();
        }
    }
    SetupCard(*entry, window, EditorLootInventory(), hasDetails ? &details : nullptr);
}

void LootCardItem::SetupCard(const cLootPaletteItemData& entry, IUIWindow* window, const LootInventory* inventory,
                             const Zo::ResourceKey* detailsKey)
{
    // Lets a second setup start clean: the old layouts are unloaded and the window pointers into
    // them are cleared before new ones are looked up.
    ReleaseCard();
    mpWindow = window;
    mEntry.mTemplateId = entry.mTemplateId;
    mEntry.mItemId = entry.mItemId;
    mEntry.mCountFlag = entry.mCountFlag;
    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    // A layout instance of 0 means the entry has no card. The window pointers then stay null,
    // while the state below is still set up.
    if (entry.mLayoutKey.mInstance != 0 && layouts && window)
        if (IUILayout* card = layouts->CreateLayout(kAllocationTag))
        {
            mpCard = card;
            card->Load(entry.mLayoutKey.mInstance, kLayoutType, kLayoutGroup, true, kLayoutGroup);
            card->AttachToParent(window, false, kLayoutGroup);
            card->SetVisible(true);
            if (IUIWindow* frame = card->FindWindowByID(kCardFrame, true))
            {
                // The area is left, top, right, bottom, so {10, 20, 110, 80} sizes the frame to
                // 100 by 60.
                float area[4] = {};
                window->GetArea(area);
                frame->SetSize(area[2] - area[0], area[3] - area[1]);
            }
            mpName = card->FindWindowByID(kNameWindow, true);
            mpNewMarker = card->FindWindowByID(kNewMarker, true);
            mpFittedMarker = card->FindWindowByID(kFittedMarker, true);
            mpExcludedMarker = card->FindWindowByID(kExcludedMarker, true);
        }
    // The reader takes the inventory by reference, so it is not called without one.
    const int32_t rarity = inventory && gRarityReader ? gRarityReader(*inventory, entry.mTemplateId) : 0;
    // Must come before the name, markers and frame below, which all read mState.
    mState.Setup(inventory, mEntry, rarity);
    if (mpName)
    {
        mpName->SetTextColor(mState.mNameColour);
        ShowUIWindow(mpName, true);
    }
    // Only the new marker takes the name's colour; the other two keep their own. After Setup mNew
    // and mNewMarker are equal, so either would do here.
    ShowMarker(mpNewMarker, mState.mNew, true);
    ShowMarker(mpFittedMarker, mState.mFittedMarker, false);
    ShowMarker(mpExcludedMarker, mState.mExcludedMarker, false);
    if (mpCard && layouts)
        if (IUIWindow* frame = mpCard->FindWindowByID(kFrameWindow, true))
            frame->SetDrawableImage(layouts->LoadUIImage({mState.mFrameStyle, kFrameType, kFrameGroup}));
    // The details layout depends on the window and inventory but not on the card, so it can appear
    // for an entry without a card layout.
    if (detailsKey && entry.mCountFlag && inventory && layouts && window)
        if (IUILayout* details = layouts->CreateLayout(kAllocationTag))
        {
            mpDetails = details;
            // A key whose type is 0 falls back to the ordinary layout type.
            details->Load(detailsKey->mInstance, detailsKey->mType ? detailsKey->mType : kLayoutType, kLayoutGroup,
                          true, kLayoutGroup);
            ShowUIWindow(window, true);
            details->AttachToParent(window, false, kLayoutGroup);
            details->SetVisible(true);
        }
}

void LootCardItem::ShowMarker(IUIWindow* marker, bool on, bool tinted)
{
    // Markers are null when there is no card or the layout lacks that window.
    if (!marker)
        return;
    ShowUIWindow(marker, on);
    if (tinted)
        marker->SetTextColor(mState.mNameColour);
}

void LootCardItem::Update(uint32_t elapsedMs)
{
    cPaletteSwatchItem::Update(elapsedMs);
    UpdateCard(EditorLootInventory());
}

void LootCardItem::UpdateCard(const LootInventory* inventory)
{
    // Without an inventory the card keeps what it last showed.
    if (!inventory)
        return;
    // Recomputes the free count and markers first; the windows below just copy them.
    mState.Update(inventory, mEntry);
    ShowUIWindow(mpNewMarker, mState.mNewMarker);
    // The fitted and excluded markers are refreshed while the item is still listed. For an entry
    // without an item, or one whose item has gone, they stay as they were.
    if (mEntry.mItemId != 0 && inventory->FindItem(mEntry.mItemId))
    {
        ShowUIWindow(mpFittedMarker, mState.mFittedMarker);
        ShowUIWindow(mpExcludedMarker, mState.mExcludedMarker);
    }
    // The count window is looked up in the details layout on each update, so no pointer to it has
    // to be cleared in ReleaseCard.
    if (mpDetails)
        if (IUIWindow* count = mpDetails->FindWindowByID(kDetailsCount, true))
            count->SetCaption(Decimal(mState.mFreeCount));
}

void LootCardItem::OnHoverBegin()
{
    // The details are hidden while the pointer is over the item and return in OnHoverEnd, which
    // runs the two steps in the opposite order.
    cPaletteSwatchItem::OnHoverBegin();
    HideDetails();
}

void LootCardItem::OnHoverEnd()
{
    ShowDetails();
    cPaletteSwatchItem::OnHoverEnd();
}

void LootCardItem::ShowDetails()
{
    if (mpDetails)
        mpDetails->SetVisible(true);
}

void LootCardItem::HideDetails()
{
    if (mpDetails)
        mpDetails->SetVisible(false);
}

void LootCardItem::SetWindowVisible(bool visible)
{
    ShowUIWindow(mpWindow, visible);
}

void LootCardItem::ReleaseCard()
{
    // Each pointer is nulled after its release, so calling this from Shutdown and again from the
    // destructor releases nothing twice.
    for (IUILayout** layout : {&mpDetails, &mpCard})
        if (*layout)
        {
            (*layout)->Unload();
            (*layout)->Release();
            *layout = nullptr;
        }
    // These windows were found inside the card layout, so they must not be used once it is
    // unloaded.
    mpName = mpNewMarker = mpFittedMarker = mpExcludedMarker = nullptr;
}

void LootCardItem::Shutdown()
{
    // The card goes before the base class shuts down, as it was attached to the window the base
    // was set up with.
    ReleaseCard();
    cPaletteSwatchItem::Shutdown();
}
