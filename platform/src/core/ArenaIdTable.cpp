/*
 * Keeps id-to-arena pairs in a slot array that the caller supplies. Insert, Find and Remove go
 * through FindSlot, whose probe ends at the first empty slot, so no empty slot may lie between an
 * id's home slot and its place. Remove keeps that rule by closing the gap it makes.
 */
#include "platform/src/core/ArenaIdTable.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace tz::core {

void ArenaIdTable::Init(Slot* slots, uint32_t capacity)
{
    mSlots = slots;
    mCapacity = slots ? capacity : 0;
    Clear();
}

void ArenaIdTable::Clear()
{
    for (uint32_t i = 0; i < mCapacity; ++i)
        mSlots[i] = {kEmptyId, nullptr};
    mCount = 0;
}

uint32_t ArenaIdTable::Hash(uint32_t id)
{
    const uint8_t bytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    return Zo::StdC::FNV1Hash(bytes, 4);
}

uint32_t ArenaIdTable::FindSlot(uint32_t id) const
{
    // The 0 returned here equals mCapacity, so the callers' range checks refuse it, and the modulo
    // below never divides by zero.
    if (mCapacity == 0)
        return 0;
    uint32_t i = Hash(id) % mCapacity;
    // At most one pass: a full table without id has no slot for it.
    for (uint32_t n = 0; n < mCapacity; ++n) {
        if (mSlots[i].id == id || mSlots[i].id == kEmptyId)
            return i;
        i = i + 1 == mCapacity ? 0 : i + 1;
    }
    return mCapacity;
}

Arena* ArenaIdTable::Find(uint32_t id) const
{
    if (id == kEmptyId)
        return nullptr;
    const uint32_t i = FindSlot(id);
    return i < mCapacity && mSlots[i].id == id ? mSlots[i].arena : nullptr;
}

bool ArenaIdTable::Insert(uint32_t id, Arena* arena)
{
    if (id == kEmptyId)
        return false;
    const uint32_t i = FindSlot(id);
    if (i >= mCapacity)
        return false;
    mSlots[i] = {id, arena};
    ++mCount; // counted again when id was present, as the table always did
    return true;
}

bool ArenaIdTable::Remove(uint32_t id)
{
    if (id == kEmptyId || mCapacity == 0)
        return false;
    uint32_t h = FindSlot(id);
    if (h >= mCapacity || mSlots[h].id != id)
        return false;
    const uint32_t start = h;
    uint32_t j = h;
    for (;;) {
        j = j + 1 == mCapacity ? 0 : j + 1;
        if (j == start || mSlots[j].id == kEmptyId)
            break;
        const uint32_t k = Hash(mSlots[j].id) % mCapacity;
        // The entry at j may fill hole h unless its home k lies cyclically after h and up to j.
        // With h 3 and j 5, home 2 moves and home 4 stays; wrapped, with h 6 and j 1, home 5 moves
        // and home 7 stays.
        const bool move = h < j ? (k <= h || k > j) : (k <= h && k > j);
        if (move) {
            mSlots[h] = mSlots[j];
            h = j;
        }
    }
    mSlots[h] = {kEmptyId, nullptr};
    if (mCount > 0)
        --mCount;
    return true;
}

ArenaIdTable* ArenaIdTable::GetStaticTable()
{
    // Static slots start zeroed and id 0 is not the empty marker, so the constructor's clearing is
    // needed.
    static Slot sSlots[1024];
    static ArenaIdTable sTable(sSlots, 1024);
    return &sTable;
}

} // namespace tz::core
