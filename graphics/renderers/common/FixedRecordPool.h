#pragma once
// A fixed pool of records for a renderer's per-frame lists (auras, decals, grass patches):
// records in the pool's own storage, a pointer array whose first used-count entries are the
// records in use, and in every record its position in that array (mPoolIndex).
//
// Record needs a uint32_t mPoolIndex. Main thread only.

#include <cstdint>

template <class Record, uint32_t Capacity>
class tFixedRecordPool
{
public:
    tFixedRecordPool() { Init(); }
    tFixedRecordPool(const tFixedRecordPool&) = delete;
    tFixedRecordPool& operator=(const tFixedRecordPool&) = delete;

    void Init()
    {
        for (uint32_t i = 0; i < Capacity; ++i)
        {
            mPointers[i] = &mRecords[i];
            mRecords[i].mPoolIndex = i;
        }
        mUsed = 0;
    }
    // The next free record, or null when all are in use.
    Record* Take()
    {
        if (mUsed == Capacity)
            return nullptr;
        return mPointers[mUsed++];
    }
    // Ignores null, records outside this pool's storage and records not in use; else the last
    // record in use takes the freed position.
    void Free(Record* record)
    {
        if (!record || record < mRecords || record >= mRecords + Capacity || mUsed == 0)
            return;
        const uint32_t index = record->mPoolIndex;
        if (index >= mUsed || mPointers[index] != record)
            return;
        Record* last = mPointers[mUsed - 1];
        mPointers[index] = last;
        last->mPoolIndex = index;
        mPointers[mUsed - 1] = record;
        record->mPoolIndex = mUsed - 1;
        --mUsed;
    }
    void FreeAll()
    {
        while (mUsed > 0)
            Free(mPointers[mUsed - 1]);
    }

    uint32_t Used() const { return mUsed; }
    static constexpr uint32_t GetCapacity() { return Capacity; }
    // Record i of those in use (i below Used()).
    Record* At(uint32_t i) const { return mPointers[i]; }
    // A record's fixed place in the pool's storage (a stable id while it lives), and back;
    // Capacity for a record of another pool, null for an index past the storage.
    uint32_t StorageIndex(const Record* record) const
    {
        return record >= mRecords && record < mRecords + Capacity ? uint32_t(record - mRecords) : Capacity;
    }
    Record* FromStorageIndex(uint32_t index) { return index < Capacity ? &mRecords[index] : nullptr; }
    // Whether the record is of this pool and in use.
    bool InUse(const Record* record) const
    {
        const uint32_t at = StorageIndex(record);
        return at < Capacity && record->mPoolIndex < mUsed && mPointers[record->mPoolIndex] == record;
    }

private:
    Record mRecords[Capacity];
    Record* mPointers[Capacity];
    uint32_t mUsed = 0;
};
