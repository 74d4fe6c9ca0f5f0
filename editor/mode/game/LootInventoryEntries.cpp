/*
 * Turns the loot inventory's items into entries for the inventory screen and caches them between
 * reads. GetEntryCount brings the cache up to date; GetEntry and FindLootRecord only look at what
 * it left, so a caller counts first and then reads. The cache is current while both the
 * inventory's address and its revision match the last read. The equipped count bypasses the cache
 * and asks the inventory itself.
 */
#include "editor/mode/game/LootInventoryEntries.h"

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "editor/mode/game/LootInventory.h"
#include "simulator/assets/Asset.h"

#include <algorithm>
#include <cstdint>

namespace {

// The item's "new" flag becomes the screen's new mark (status bit 1).
constexpr uint64_t kStatusNew = 1u << 1;

} // namespace

cLootRecord MakeLootRecord(const cLootTemplate& record, uint8_t flair)
{
    cLootRecord loot;
    loot.mLootId = record.mTemplateId;
    loot.mPartAssetId = record.mpAsset ? record.mpAsset->mId : 0;
    std::copy(record.mWords, record.mWords + 3, loot.mModifierAssetIds);
    // Caps the unsigned word before the cast, so 0xFFFFFFFF gives level 2147483647 and not a
    // negative one.
    loot.mLevel = int32_t(std::min<uint32_t>(record.mWord4, INT32_MAX));
    loot.mRarity = int32_t(ShownLootRarity(record));
    loot.mFlair = flair;
    return loot;
}

cInventoryEntry MakeLootInventoryEntry(const cLootItem& item, const cLootTemplate* record)
{
    cInventoryEntry entry;
    if (record)
        entry.mLoot = MakeLootRecord(*record, item.mFlair);
    // Replaces the template id set by MakeLootRecord, so two items of one template stay distinct
    // and FindLootRecord can find each by its item id.
    entry.mLoot.mLootId = item.mItemId;
    entry.mLoot.mFlair = item.mFlair;
    // The item's own asset wins, then the template's; with neither, the part asset id is 0.
    const OV::cAsset* asset = item.mpAsset ? item.mpAsset : record ? record->mpAsset : nullptr;
    entry.mLoot.mPartAssetId = asset ? asset->mId : 0;
    entry.mCreatureId = item.mCreatureId;
    entry.mInUse = item.mCreatureId != 0;
    entry.mFlair = item.mFlair;
    entry.mStatus = (item.mFlags & kLootItemNew) ? kStatusNew : 0;
    entry.mPartId = item.mItemId;
    // The inventory holds owned items only.
    entry.mMarketStatus = 0;
    return entry;
}

const LootInventory* cLootInventoryEntries::Current() const
{
    if (mFixed)
        return mFixed;
    IGameClient* client = gNeighbourServices.mGameClient;
    ILootInventory* inventory = client ? client->GetLootInventory() : nullptr;
    // Null both when the client has no inventory and when its inventory is not a LootInventory;
    // the entries are then empty.
    return dynamic_cast<const LootInventory*>(inventory);
}

void cLootInventoryEntries::Rebuild() const
{
    const LootInventory* inventory = Current();
    // Unchanged since the last read: the entries stand (a screen walking them counts them often).
    if (mRead && inventory == mReadFrom && (!inventory || inventory->GetRevision() == mReadRevision))
        return;
    mRead = true;
    mReadFrom = inventory;
    mReadRevision = inventory ? inventory->GetRevision() : 0;
    std::vector<cInventoryEntry> entries;
    if (inventory)
    {
        entries.reserve(inventory->GetItems().size());
        for (const cLootItem& item : inventory->GetItems())
            entries.push_back(MakeLootInventoryEntry(item, inventory->FindTemplate(item.mTemplateId)));
    }
    // A list of the same length is written in place: entries the screen holds stay valid.
    if (entries.size() == mEntries.size())
        std::copy(entries.begin(), entries.end(), mEntries.begin());
    else
        mEntries.swap(entries);
}

size_t cLootInventoryEntries::GetEntryCount() const
{
    Rebuild();
    return mEntries.size();
}

const cInventoryEntry* cLootInventoryEntries::GetEntry(size_t index) const
{
    return index < mEntries.size() ? &mEntries[index] : nullptr;
}

const cLootRecord* cLootInventoryEntries::FindLootRecord(uint64_t lootId) const
{
    for (const cInventoryEntry& entry : mEntries)
        if (entry.mLoot.mLootId == lootId)
            return &entry.mLoot;
    return nullptr;
}

size_t cLootInventoryEntries::GetEquippedCount() const
{
    const LootInventory* inventory = Current();
    return inventory ? inventory->CountFittedItems() : 0;
}

const IInventoryManager* cLootInventoryEntries::Program()
{
    // Made on the first call without a fixed inventory, so each count asks the game client again
    // for its current one.
    static const cLootInventoryEntries sEntries;
    return &sEntries;
}
