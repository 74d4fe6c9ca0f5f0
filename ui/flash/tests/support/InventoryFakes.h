/*
 * One object stands behind both interfaces: GetInventory hands back the object itself, and its
 * answers come from public containers that a test fills directly. A test creates entries with Add,
 * then keys mMissing, mNames and mValues by loot id to decide which lookups succeed. Tooltip and
 * image requests leave a line in mCalls, so their order and arguments can be checked afterwards.
 * InventoryMovie is independent of that object and builds the nested clip tree, using
 * InventorySlots for both the 24-slot grid and the 15-slot vendor list.
 */
#pragma once
// The inventory screen's test bench: an inventory whose entries, names and part values the
// test writes, with the loot data around it, and the inventory movie's clips.

#include "compat/flashkit/MovieFixture.h"
#include "editor/mode/IInventoryManager.h"
#include "ui/flash/screens/InventoryLootData.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Part assets of the tests: (slot mask, science mask).
inline constexpr uint32_t kOffenseCyber = 100; // offense, cyber
inline constexpr uint32_t kHandBio = 101;      // hand, bio
inline constexpr uint32_t kDefenseAll = 102;   // defense, all five sciences
inline constexpr uint32_t kFlairPlasma = 103;  // flair, plasma

// The inventory's own entries and the loot data around them, scripted by the tests.
class cTestInventory final : public IInventoryManager, public IInventoryLootData
{
public:
    size_t GetEntryCount() const override { return mEntries.size(); }
    const cInventoryEntry* GetEntry(size_t index) const override
    {
        return index < mEntries.size() ? &mEntries[index] : nullptr;
    }
    const cLootRecord* FindLootRecord(uint64_t lootId) const override
    {
        // Checked before any search, so a listed id has no record even while its entry is still in
        // mEntries.
        if (mMissing.count(lootId))
            return nullptr;
        // Add gives entry i the id 500 + i; tests may change it.
        if (lootId >= 500 && lootId - 500 < mEntries.size() && mEntries[size_t(lootId - 500)].mLoot.mLootId == lootId)
            return &mEntries[size_t(lootId - 500)].mLoot;
        // Reached when an id no longer matches its position. With entries 500, 501 and 502,
        // changing the first to 900 makes 900 turn up here, while 500 finds nothing. If several
        // entries share such an id, the first one wins.
        for (const cInventoryEntry& entry : mEntries)
            if (entry.mLoot.mLootId == lootId && !mMissing.count(lootId))
                return &entry.mLoot;
        return nullptr;
    }
    size_t GetEquippedCount() const override
    {
        size_t count = 0;
        for (const cInventoryEntry& entry : mEntries)
            count += entry.mCreatureId != 0 ? 1 : 0;
        return count;
    }

    const IInventoryManager* GetInventory() override { return mPresent ? this : nullptr; }
    bool GetPartMasks(uint32_t partAssetId, uint32_t& slotMask, uint32_t& scienceMask) override
    {
        // Each pair is the slot mask, then the science mask, one bit per slot or science. 31 is 1
        // + 2 + 4 + 8 + 16, which sets all five science bits.
        static const std::map<uint32_t, std::pair<uint32_t, uint32_t>> kMasks = {
            {kOffenseCyber, {2, 1}}, {kHandBio, {16, 4}}, {kDefenseAll, {1, 31}}, {kFlairPlasma, {8, 8}}};
        const auto found = kMasks.find(partAssetId);
        if (found == kMasks.end())
            return false;
        slotMask = found->second.first;
        scienceMask = found->second.second;
        return true;
    }
    bool GetLootName(const cLootRecord& loot, bool, bool, std::u16string& name) override
    {
        // Looked up by the record's loot id, not by part id or asset. Without an entry the call
        // fails and leaves the caller's name as it was.
        const auto found = mNames.find(loot.mLootId);
        if (found == mNames.end())
            return false;
        name = found->second;
        return true;
    }
    bool GetPartValue(const cLootRecord& loot, bool, bool, uint64_t& lootId, int32_t& value) override
    {
        const auto found = mValues.find(loot.mLootId);
        if (found == mValues.end())
            return false;
        lootId = loot.mLootId;
        value = found->second;
        return true;
    }
    // White for rarity 0, else 0x100000 + rarity.
    uint32_t GetRarityColour(int32_t rarity, bool) override { return rarity == 0 ? 0xFFFFFF : 0x100000 + uint32_t(rarity); }
    bool BuildLootTooltip(int32_t index, const FlashValue&, int32_t list) override
    {
        // Logged as the word, the index and the list, so index 3 in list 1 reads "tooltip 3 1".
        mCalls.push_back("tooltip " + std::to_string(index) + " " + std::to_string(list));
        return true;
    }
    bool GetLootImage(int32_t index, int32_t list, FlashValue& out) override
    {
        mCalls.push_back("image " + std::to_string(index) + " " + std::to_string(list));
        // The number identifies the index alone: index 3 gives 1003 for any list, and the list
        // shows only in mCalls.
        out.SetNumber(1000 + index);
        return true;
    }

    // Appends an entry; its loot id is 500 + its index.
    cInventoryEntry& Add(uint64_t partId, uint32_t asset, int32_t level = 1, int32_t rarity = 1)
    {
        cInventoryEntry entry;
        entry.mPartId = partId;
        // Taken before the push, so the first entry gets 500 and the second 501. FindLootRecord's
        // direct lookup by position depends on this numbering.
        entry.mLoot.mLootId = 500 + mEntries.size();
        entry.mLoot.mPartAssetId = asset;
        entry.mLoot.mLevel = level;
        entry.mLoot.mRarity = rarity;
        mEntries.push_back(entry);
        // Set further fields through this reference before the next Add: a growing vector may move
        // its entries, which also invalidates pointers from GetEntry and FindLootRecord.
        return mEntries.back();
    }

    bool mPresent = true;
    std::vector<cInventoryEntry> mEntries;
    std::set<uint64_t> mMissing;
    std::map<uint64_t, std::u16string> mNames;
    std::map<uint64_t, int32_t> mValues;
    std::vector<std::string> mCalls;
};

inline FlashKit::cLoggedValue InventorySlots(int32_t count)
{
    // Slots are numbered from 0, so a count of 15 gives slot0 to slot14. The paging clips are
    // added for any count, even 0.
    std::vector<std::pair<std::string, FlashKit::cLoggedValue>> members;
    for (int32_t s = 0; s < count; ++s)
        members.emplace_back("slot" + std::to_string(s), FlashKit::cLoggedValue::Object({}));
    members.emplace_back("textPaginateMC", FlashKit::cLoggedValue::Object({{"pageNumbers", FlashKit::cLoggedValue::Object({})}}));
    members.emplace_back("arrowPaginateMC1", FlashKit::cLoggedValue::Object({}));
    members.emplace_back("arrowPaginateMC2", FlashKit::cLoggedValue::Object({}));
    return FlashKit::cLoggedValue::Object(members);
}

// The inventory movie as the game data holds it.
inline FlashKit::cMovieFixture InventoryMovie()
{
    FlashKit::cMovieFixture movie;
    movie.mFile = "Inventory.swf";
    FlashKit::cLoggedValue grid = InventorySlots(24);
    // Names and values are two parallel lists, so each added name needs its value pushed at the
    // same position.
    grid.mMemberNames.push_back("slotsFilledMC");
    grid.mMemberValues.push_back(FlashKit::cLoggedValue::Object({}));
    FlashKit::cLoggedValue vendor = InventorySlots(15);
    vendor.mMemberNames.push_back("vendorHeaderMC");
    vendor.mMemberValues.push_back(FlashKit::cLoggedValue::Object({}));
    const FlashKit::cLoggedValue counter = FlashKit::cLoggedValue::Object({{"dnaCounterMC", FlashKit::cLoggedValue::Object({})}});
    movie.mMembers.emplace_back("inventoryContent", FlashKit::cLoggedValue::Object({{"inventoryMC", grid},
                                                                          {"vendorMC", vendor},
                                                                          {"dnaEmptyMC1", counter},
                                                                          {"dnaEmptyMC2", counter},
                                                                          {"dnaEmptyMC3", counter}}));
    return movie;
}

