// The inventory screen's vendor: the upgrade and weapon tabs, the selection the movie reports
// and the trades (sell, buy back, buy an upgrade or a weapon, strip parts into flair).

#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "client/account/UpgradeShop.h"
#include "editor/mode/IInventoryManager.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/screens/DialogBoxUI.h"
#include "ui/flash/screens/InventoryLootData.h"
#include "ui/flash/screens/InventoryUI.h"
#include "ui/flash/screens/ItemCatalogs.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// Lets DrawCatalogPage skip a vendor panel the movie doesn't have, as InventoryMember gives
// undefined for a missing member.
bool IsAbsent(const FlashValue& value) { return value.IsUndefined() || value.IsNull(); }

// Looked up again for each dialog, so no pointer to the box is held here; null without a game UI
// manager.
cDialogBoxUI* DialogBox()
{
    IGameUIManager* manager = gFlashScreenServices.mGameUI;
    return manager ? manager->GetDialogBox() : nullptr;
}

std::u16string DialogText(uint32_t stringId)
{
    std::u16string text;
    LoadFrontEndText(cInventoryUI::kDialogTable, stringId, text);
    return text;
}

// Takes out one occurrence and keeps the order of the rest; a value that isn't in the list changes
// nothing.
void RemoveFirst(std::vector<int32_t>& list, int32_t value)
{
    const auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end())
        list.erase(found);
}

// The vendor panel's page of a catalog: "updateSlot" on each of its 15 slots with the
// arguments the caller writes for an index (-1 for an empty slot), then the page controls.
template <class tWrite>
void DrawCatalogPage(const FlashValue& vendor, int32_t page, size_t count, tWrite write)
{
    // Signed 64-bit arithmetic, because a page past the end makes this negative, which the clamp
    // then turns into no shown slots. With 20 items, page 1 leaves 5: slots 0 to 4 get indices 15
    // to 19 and slots 5 to 14 get -1.
    const int64_t left = int64_t(count) - int64_t(cInventoryUI::kVendorSlots) * page;
    const auto shown = int32_t(std::clamp<int64_t>(left, 0, cInventoryUI::kVendorSlots));
    if (IsAbsent(vendor))
        return;
    // Goes over all 15 slots and not just the filled ones, so that what an earlier page or tab
    // drew in the rest is replaced by the empty look.
    for (int32_t s = 0; s < cInventoryUI::kVendorSlots; ++s)
    {
        char slotName[16];
        std::snprintf(slotName, sizeof slotName, "slot%d", s);
        cFlashArguments arguments;
        write(arguments, s < shown ? cInventoryUI::kVendorSlots * page + s : -1);
        arguments.InvokeOn(InventoryMember(vendor, slotName), "updateSlot");
    }
    InventorySetPageControls(vendor, page, count, cInventoryUI::kVendorSlots);
}

} // namespace

// The slot bits of the entry's part. The mask stays 0 without the loot data service; the sciences
// are fetched only because the call returns both.
uint32_t cInventoryUI::SlotMask(const cInventoryEntry& entry)
{
    IInventoryLootData* data = gFlashScreenServices.mInventoryData;
    uint32_t slots = 0;
    uint32_t sciences = 0;
    if (data)
        data->GetPartMasks(entry.mLoot.mPartAssetId, slots, sciences);
    return slots;
}

// Half the part's value, with halves rounded away from zero: a value of 5 gives 3. False, with
// price untouched, when the loot data, the loot record or its value can't be had. The buy-back
// selection in OnItemSelect adds up the same figure.
bool cInventoryUI::SellPrice(const cInventoryEntry& entry, int32_t& price)
{
    IInventoryLootData* data = gFlashScreenServices.mInventoryData;
    const cLootRecord* loot = mInventory ? mInventory->FindLootRecord(entry.mLoot.mLootId) : nullptr;
    uint64_t lootId = 0;
    int32_t value = 0;
    if (!data || !loot || !data->GetPartValue(*loot, false, true, lootId, value))
        return false;
    price = int32_t(std::lround(double(value) / 2.0));
    return true;
}

// Sends two events for one part: event carries the loot id and the full value, local a single
// number, which is half the value when price is set. A value of 75 is logged as "valu=75" and then
// as 38 with price or 75 without. Nothing is sent when the value can't be found.
void cInventoryUI::LogPartTelemetry(const cInventoryEntry& entry, const char* event, const char* local, bool price)
{
    IInventoryLootData* data = gFlashScreenServices.mInventoryData;
    const cLootRecord* loot = mInventory ? mInventory->FindLootRecord(entry.mLoot.mLootId) : nullptr;
    uint64_t lootId = 0;
    int32_t value = 0;
    if (!data || !loot || !data->GetPartValue(*loot, false, true, lootId, value))
        return;
    char text[96];
    std::snprintf(text, sizeof text, "data=%" PRId64 "&valu=%d", int64_t(lootId), value);
    LogScreenTelemetry(event, text);
    std::snprintf(text, sizeof text, "%d", price ? int32_t(std::lround(double(value) / 2.0)) : value);
    LogScreenTelemetry(local, text);
}

// Keeps the selection lists in step with the movie. List 0 holds inventory entries, where the
// entry's own state decides which selection it joins; lists 1 and 2 index the upgrade and weapon
// catalogs. mVendorSelection therefore holds entry indices or catalog indices depending on the
// tab, and OnBuyClicked reads it by mVendorTab.
void cInventoryUI::OnItemSelect(int32_t index, bool selected, int32_t list)
{
    const cTarnAccountCatalogs* catalogs = ItemCatalogs();
    if (list == 0)
    {
        const cInventoryEntry* entry = Entry(index);
        if (!entry)
            return;
        // Market status 0 and no creature: the part can be sold or stripped. A part of status 0
        // that has a creature id falls through both branches and is never selected.
        if (entry->mMarketStatus == 0 && entry->mCreatureId == 0)
        {
            if (selected)
                mInventorySelection.push_back(index);
            else
                RemoveFirst(mInventorySelection, index);
        }
        else if (entry->mMarketStatus == 1 || entry->mMarketStatus == 2)
        {
            int32_t price = 0;
            if (selected)
            {
                // Buy-back parts can be selected several at a time, so the cost is a running sum.
                // The index is selected even when its price is unknown; it then adds nothing.
                mVendorSelection.push_back(index);
                if (SellPrice(*entry, price))
                {
                    mSelectionCost += price;
                    mDnaStale = true;
                }
            }
            else if (std::find(mVendorSelection.begin(), mVendorSelection.end(), index) != mVendorSelection.end())
            {
                RemoveFirst(mVendorSelection, index);
                if (SellPrice(*entry, price))
                {
                    mSelectionCost -= price;
                    mDnaStale = true;
                }
            }
        }
        return;
    }
    // Checked before the index is stored, since it comes from the movie: an unknown list, a
    // missing catalog or an index past the end changes nothing.
    if ((list != 1 && list != 2) || !catalogs || index < 0)
        return;
    const size_t count = list == 1 ? catalogs->mUnlocks.size() : catalogs->mWeapons.size();
    if (size_t(index) >= count)
        return;
    // Unlike buy-back, the catalog tabs work with one item, the front of the list. With 3 selected
    // and then 7, the list is 3, 7 until a deselect drops its front, whichever index that deselect
    // names, and leaves 7.
    if (selected)
    {
        mVendorSelection.push_back(index);
        cFlashArguments().Number(index).InvokeOn(mMovieScript, "clearVendorSelection");
    }
    else if (!mVendorSelection.empty())
        mVendorSelection.erase(mVendorSelection.begin());
    // Worked out anew from the front item instead of added up, so an empty selection costs 0. The
    // bounds are tested again because the front may have been stored earlier than the index
    // checked above.
    mSelectionCost = 0;
    if (!mVendorSelection.empty())
    {
        const auto first = size_t(mVendorSelection.front());
        if (list == 1 && first < catalogs->mUnlocks.size())
            mSelectionCost = catalogs->mUnlocks[first].mCost;
        else if (list == 2 && first < catalogs->mWeapons.size())
            mSelectionCost = catalogs->mWeapons[first].mCost;
    }
    mDnaStale = true;
}

// One request for each selected part, then a single refresh for them all. Indices that no longer
// name an entry are skipped.
void cInventoryUI::OnSellClicked()
{
    for (int32_t index : mInventorySelection)
        if (const cInventoryEntry* entry = Entry(index))
        {
            WebRequest("api.inventory.vendorPart", {{"part_id", std::to_string(int64_t(entry->mPartId))}, {"action", "sell"}});
            LogPartTelemetry(*entry, "TARN_SELL_ITEM", "TARN_local_DNA_EARNED", true);
        }
    // The selection holds positions in the part list, which the refresh is about to replace, so
    // old indices could name other parts.
    mInventorySelection.clear();
    RefreshPartsAndAccount(true);
}

// Buys what mVendorSelection means on the current tab. Buy-back sends its requests at once and
// clears the selection; an upgrade first goes through a dialog; a weapon is bought directly. The
// last two use only the front index and leave the selection as it is.
void cInventoryUI::OnBuyClicked()
{
    cTarnAccountCatalogs* catalogs = ItemCatalogs();
    switch (mVendorTab)
    {
    case 0:
        for (int32_t index : mVendorSelection)
            if (const cInventoryEntry* entry = Entry(index))
            {
                WebRequest("api.inventory.vendorPart", {{"part_id", std::to_string(int64_t(entry->mPartId))}, {"action", "buy"}});
                LogPartTelemetry(*entry, "TARN_BUYBACK_ITEM", "TARN_local_DNA_SPENT", true);
            }
        mVendorSelection.clear();
        RefreshPartsAndAccount(true);
        break;
    case 1:
        if (catalogs && !mVendorSelection.empty() && mVendorSelection.front() >= 0 &&
            size_t(mVendorSelection.front()) < catalogs->mUnlocks.size())
            ShowUpgradeDialog(mVendorSelection.front());
        break;
    case 2:
        if (catalogs && !mVendorSelection.empty())
            BuyWeapon(*catalogs, mVendorSelection.front(), gNeighbourServices.mWebServices);
        break;
    default:
        break;
    }
}

// Trades the one item clicked without reading or changing the selections. As in OnItemSelect, the
// entry's state picks between selling and buying back, and a part with a creature id and status 0
// does nothing. Upgrades still ask for confirmation, weapons don't.
void cInventoryUI::OnItemDoubleClick(int32_t index, int32_t list)
{
    cTarnAccountCatalogs* catalogs = ItemCatalogs();
    if (list == 0)
    {
        const cInventoryEntry* entry = Entry(index);
        if (!entry)
            return;
        const std::string id = std::to_string(int64_t(entry->mPartId));
        if (entry->mMarketStatus == 0 && entry->mCreatureId == 0)
        {
            WebRequest("api.inventory.vendorPart", {{"part_id", id}, {"action", "sell"}});
            RefreshPartsAndAccount(true);
        }
        else if (entry->mMarketStatus == 1 || entry->mMarketStatus == 2)
        {
            WebRequest("api.inventory.vendorPart", {{"part_id", id}, {"action", "buy"}});
            LogPartTelemetry(*entry, "TARN_BUYBACK_ITEM", "TARN_local_DNA_SPENT", true);
            RefreshPartsAndAccount(true);
        }
    }
    else if (list == 1 && catalogs && index >= 0 && size_t(index) < catalogs->mUnlocks.size())
        ShowUpgradeDialog(index);
    else if (list == 2 && catalogs)
        BuyWeapon(*catalogs, index, gNeighbourServices.mWebServices);
}

// Only asks the question, with the upgrade's localized name put in the text; the purchase is made
// in OnUpgradePurchaseConfirmed.
void cInventoryUI::ShowUpgradeDialog(int32_t index)
{
    const cTarnAccountCatalogs* catalogs = ItemCatalogs();
    if (!catalogs || index < 0 || size_t(index) >= catalogs->mUnlocks.size())
        return;
    const UpgradeEntry& upgrade = catalogs->mUnlocks[size_t(index)];
    std::u16string name;
    LoadFrontEndText(upgrade.mTitle.mGroup, upgrade.mTitle.mInstance, name);
    std::u16string text;
    DetokenizeFrontEndText(DialogText(kUpgradeText), {{kUpgradeNameToken, name}}, text);
    // The index travels as the user data; no pointer to the screen is kept by the dialog.
    ShowDialog(DialogBox(), DialogText(kUpgradeTitle), text, 1, false, true, &OnUpgradePurchaseConfirmed,
               reinterpret_cast<void*>(intptr_t(index)));
}

// Turns the user data back into the catalog index; it is never used as a pointer. The catalogs are
// fetched again because the game client may have gone while the dialog was open. Any result but 1
// buys nothing.
void cInventoryUI::OnUpgradePurchaseConfirmed(void* index, int32_t result)
{
    cTarnAccountCatalogs* catalogs = ItemCatalogs();
    if (result == 1 && catalogs)
        BuyUpgrade(*catalogs, int32_t(reinterpret_cast<intptr_t>(index)), gNeighbourServices.mWebServices);
}

// Chooses the warning text as soon as one selected part has a slot bit of kUnstrippableSlots (bits
// 4 to 6). The selection isn't changed here: StripSelectedParts applies the same test and passes
// those parts over.
void cInventoryUI::OnStripPartsClicked()
{
    bool warn = false;
    for (int32_t index : mInventorySelection)
        if (const cInventoryEntry* entry = Entry(index); entry && (SlotMask(*entry) & kUnstrippableSlots) != 0)
        {
            warn = true;
            break;
        }
    ShowDialog(DialogBox(), DialogText(kStripTitle), DialogText(warn ? kStripWarningText : kStripText), 1, false,
               true, &OnStripPartsConfirmed, this);
}

void cInventoryUI::OnStripPartsConfirmed(void* screen, int32_t result)
{
    // The dialog box outlives the screen: the pointer is only compared with the screen the
    // game UI manager holds now.
    IGameUIManager* manager = gFlashScreenServices.mGameUI;
    cInventoryUI* current = manager ? manager->GetInventoryUI() : nullptr;
    if (result != 1 || !current || current != screen)
        return;
    // Works on the selection as it stands when the answer comes, not as it was when the dialog
    // opened.
    current->StripSelectedParts();
}

// Sends a flair request for each selected part that may be stripped and logs its full value, not
// the half used for sales. The selection is emptied as a whole, including the parts passed over,
// and the refresh asks for the owned parts only.
void cInventoryUI::StripSelectedParts()
{
    for (int32_t index : mInventorySelection)
        if (const cInventoryEntry* entry = Entry(index); entry && (SlotMask(*entry) & kUnstrippableSlots) == 0)
        {
            WebRequest("api.inventory.flairPart", {{"part_id", std::to_string(entry->mPartId)}});
            LogPartTelemetry(*entry, "TARN_FLAIR_CONVERT", "TARN_local_DNA_FLAIR_CONVERT", false);
        }
    mInventorySelection.clear();
    RefreshPartsAndAccount(false);
}

// Without catalogs the count is 0, so the writer sees only index -1 and returns before it touches
// them.
void cInventoryUI::RefreshUpgradeTab()
{
    const cTarnAccountCatalogs* catalogs = ItemCatalogs();
    const size_t count = catalogs ? catalogs->mUnlocks.size() : 0;
    DrawCatalogPage(ContentMember("vendorMC"), mUpgradePage, count, [&](cFlashArguments& arguments, int32_t index) {
        if (index < 0)
        {
            // The movie takes the arguments by position, so both branches must write the same nine
            // in the same order; the sixth is the tab's number.
            arguments.Number(-1).Bool(false).Bool(false).Bool(false).Bool(false).Number(1).Number(kEmptyColour);
            arguments.Number(0).Number(0);
            return;
        }
        const UpgradeEntry& upgrade = catalogs->mUnlocks[size_t(index)];
        arguments.Number(index).Bool(false).Bool(false).Bool(false).Bool(upgrade.mStatus != 1).Number(1);
        arguments.Number(GetUnlockStatusColour(upgrade.mStatus)).Number(0).Number(double(upgrade.mValue));
    });
    mUpgradesStale = false;
}

// Works like RefreshUpgradeTab, but with eight arguments a slot, the last being the weapon's
// science.
void cInventoryUI::RefreshWeaponTab()
{
    const cTarnAccountCatalogs* catalogs = ItemCatalogs();
    const size_t count = catalogs ? catalogs->mWeapons.size() : 0;
    IInventoryLootData* data = gFlashScreenServices.mInventoryData;
    DrawCatalogPage(ContentMember("vendorMC"), mWeaponPage, count, [&](cFlashArguments& arguments, int32_t index) {
        if (index < 0)
        {
            arguments.Number(-1).Bool(false).Bool(false).Bool(false).Bool(false).Number(2).Number(kEmptyColour);
            arguments.Number(0);
            return;
        }
        const WeaponEntry& weapon = catalogs->mWeapons[size_t(index)];
        const uint32_t colour = GetWeaponColour(*catalogs, index);
        uint32_t slots = 0;
        uint32_t sciences = 0;
        if (data)
            data->GetPartMasks(weapon.mRigblockKey, slots, sciences);
        // The number of the lowest set bit, or 32 when no bit is set or there is no loot data: a
        // mask of 0x0C gives 2.
        int32_t science = 32;
        for (int32_t bit = 0; bit < 32; ++bit)
            if (sciences >> bit & 1u)
            {
                science = bit;
                break;
            }
        arguments.Number(index).Bool(false).Bool(false).Bool(false).Bool(colour != 0x00FF00).Number(2);
        arguments.Number(colour).Number(science);
    });
    mWeaponsStale = false;
}
