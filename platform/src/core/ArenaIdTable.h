#pragma once
// Finds a live arena by its 32-bit id: open addressing over a fixed array of slots,
// FNV-1 of the id's bytes as the home slot, linear probing, deletion by backward shift.

#include <cstdint>

namespace tz::core {

class Arena;

class ArenaIdTable
{
public:
    static constexpr uint32_t kEmptyId = 0xFFFFFFFFu;
    struct Slot
    {
        uint32_t id;
        Arena* arena;
    };

    ArenaIdTable() = default;
    ArenaIdTable(Slot* slots, uint32_t capacity) { Init(slots, capacity); }
    // Uses slots (capacity of them) and sets every one empty.
    void Init(Slot* slots, uint32_t capacity);

    static uint32_t Hash(uint32_t id);
    // The slot where id is or would be placed; Capacity() when the table is full and
    // does not hold id (no slot).
    uint32_t FindSlot(uint32_t id) const;
    Arena* Find(uint32_t id) const;
    // Stores {id, arena}; false when the table is full (or id is the empty marker).
    bool Insert(uint32_t id, Arena* arena);
    bool Remove(uint32_t id);
    // Empties every slot (count 0).
    void Clear();

    uint32_t Capacity() const { return mCapacity; }
    uint32_t Count() const { return mCount; }
    const Slot* Slots() const { return mSlots; }

    // The static 1024-slot table, emptied on its first use.
    static ArenaIdTable* GetStaticTable();

private:
    Slot* mSlots = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mCount = 0;
};

} // namespace tz::core
