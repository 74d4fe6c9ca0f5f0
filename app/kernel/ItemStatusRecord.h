#pragma once
// ItemStatusRecord: the player's record of items, keyed by (item instance, item group). A first
// table holds an entry {flags, value} per item; a second set lists items known to be missing;
// a default flag answers for every other item. Flag 1 means owned, 2 new, 4 unavailable.
// Reference counted; filled by the editor mode, read by the palette code.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <set>
#include <unordered_map>

class ItemStatusRecord : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    static constexpr uint32_t kFlagOwned = 1;
    static constexpr uint32_t kFlagNew = 2;
    static constexpr uint32_t kFlagUnavailable = 4;

    struct Entry
    {
        uint32_t mFlags = 0;
        uint32_t mValue = 0;
    };

    ItemStatusRecord() = default;
    ItemStatusRecord(const ItemStatusRecord&) = delete;
    ItemStatusRecord& operator=(const ItemStatusRecord&) = delete;

    // The 64-bit key of an item: its group in the high word, its instance in the low word.
    static uint64_t MakeKey(uint32_t instance, uint32_t group) { return uint64_t(group) << 32 | instance; }

    void SetEntry(uint32_t instance, uint32_t group, uint32_t flags, uint32_t value);
    void RemoveEntry(uint32_t instance, uint32_t group);
    void AddMissing(uint32_t instance, uint32_t group);
    void SetDefaultOwned(bool owned) { mDefaultOwned = owned; }
    void Clear();

    // With an entry: its flag 1; false for an item of the second set; else the default flag.
    bool IsOwned(uint64_t key) const;
    bool IsOwned(uint32_t instance, uint32_t group) const { return IsOwned(MakeKey(instance, group)); }
    // Query 1: an entry exists and its flag 4 is clear.
    bool IsAvailable(uint32_t instance, uint32_t group) const;
    // Query 3: the entry's flag 2; false without an entry.
    bool IsNew(uint32_t instance, uint32_t group) const;
    // Query 4: the entry's value; 0 without an entry.
    uint32_t GetValue(uint32_t instance, uint32_t group) const;
    // The two value queries on an item's value pairs. Nothing defines their answer yet: both
    // answer 0.
    uint32_t GetPairValue(uint32_t first, uint32_t second, bool flag) const;
    uint32_t GetPairValue(uint32_t first, uint32_t second) const;

protected:
    ~ItemStatusRecord() override = default;

private:
    const Entry* Find(uint64_t key) const;

    std::unordered_map<uint64_t, Entry> mEntries;
    std::set<uint64_t> mMissing;
    bool mDefaultOwned = false;
};
