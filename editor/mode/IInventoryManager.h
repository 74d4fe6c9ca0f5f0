#pragma once
// The editor's loot inventory as the screens and the UI texts read it: the entries (one per
// part the account owns), a loot record by its 64-bit id and the count of equipped parts. The
// editor mode owns the real manager; the screens read entries only through this interface.

#include <cstddef>
#include <cstdint>

// A part of loot as the inventory keeps it.
struct cLootRecord
{
    uint64_t mLootId = 0;
    uint32_t mPartAssetId = 0;
    uint32_t mModifierAssetIds[3] = {}; // 0 for none; the first names the part
    int32_t mLevel = 0;
    int32_t mRarity = 0; // 0..6
    uint8_t mFlair = 0;
};

// An entry of the inventory: its loot, where it is in use and how the screens show it.
struct cInventoryEntry
{
    cLootRecord mLoot;
    uint64_t mCreatureId = 0; // the creature that wears it, 0 for none
    uint8_t mInUse = 0;
    uint8_t mFlair = 0;
    uint64_t mStatus = 0; // bit 0: shown briefly (and marked in vendor mode); bit 1: new
    uint64_t mPartId = 0;      // the part's id on the web service
    int32_t mMarketStatus = 0; // 0 owned; 1 and 2 sold and offered for buy-back
};

class IInventoryManager
{
public:
    virtual size_t GetEntryCount() const = 0;
    // The entry at the index, null outside the list.
    virtual const cInventoryEntry* GetEntry(size_t index) const = 0;
    // The loot record of the id, or null.
    virtual const cLootRecord* FindLootRecord(uint64_t lootId) const = 0;
    // The number of entries whose creature id is not 0.
    virtual size_t GetEquippedCount() const = 0;

protected:
    ~IInventoryManager() = default;
};
