#pragma once
// The player's loot inventory as the inventory screen reads it: one entry per item, in the
// inventory's order, with its loot record made from the item and its template. The entries
// follow the inventory they are given (or the game client's current one): when the screen
// counts them they are read again if the inventory is another one or has changed since; an
// entry pointer holds while the number of items does not change. Loot records are found among the entries of the last count.

#include "editor/mode/IInventoryManager.h"

#include <cstdint>
#include <vector>

class LootInventory;
struct cLootItem;
struct cLootTemplate;

// The loot record of a template as the screens describe loot: its id, part asset, base and
// modifier assets, level (word 4) and shown rarity, with the flair value given.
cLootRecord MakeLootRecord(const cLootTemplate& record, uint8_t flair);
// The entry of an item: the loot record of its template (none when null) under the item's own
// id, part asset and flair; its creature, new mark and part id.
cInventoryEntry MakeLootInventoryEntry(const cLootItem& item, const cLootTemplate* record);

class cLootInventoryEntries final : public IInventoryManager
{
public:
    // Reads the given inventory; without one, the game client's current loot inventory.
    explicit cLootInventoryEntries(const LootInventory* inventory = nullptr) : mFixed(inventory) {}

    size_t GetEntryCount() const override;
    const cInventoryEntry* GetEntry(size_t index) const override;
    const cLootRecord* FindLootRecord(uint64_t lootId) const override;
    size_t GetEquippedCount() const override;

    // The running program's entries, over the game client's loot inventory.
    static const IInventoryManager* Program();

private:
    const LootInventory* Current() const;
    void Rebuild() const;

    const LootInventory* mFixed;
    mutable std::vector<cInventoryEntry> mEntries;
    mutable bool mRead = false;
    mutable const LootInventory* mReadFrom = nullptr;
    mutable uint64_t mReadRevision = 0;
};
