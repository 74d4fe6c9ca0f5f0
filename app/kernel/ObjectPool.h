#pragma once
// cObjectPoolT: fixed-capacity pool of equal-sized records in one block, addressed by 32-bit
// handles: (serial & 0xFFFF) << 16 | slot. The serial changes on every allocation, so a
// handle to a freed and reused slot no longer resolves; handle 0 is never handed out.
//
// The first 32-bit word of every record belongs to the pool: the record's handle while it is
// used, the slot of the next free slot (-1 at the end) while it is free. A record is live
// exactly while its first word equals its handle. The owner uses the rest of the record and
// constructs and destroys its contents itself. Slots are 16-bit: at most 65535 of them.
// A bit per slot, kept beside the records, mirrors which are live, so that walks skip free
// slots 64 at a time without touching their records.
// Each pool's serial starts 256 above the previous pool's. One thread per pool; no lock.

#include <cstddef>
#include <cstdint>

class cObjectPoolT
{
public:
    static constexpr uint32_t kMaxCapacity = 65535;

    cObjectPoolT() = default;
    ~cObjectPoolT() { Release(); }
    cObjectPoolT(const cObjectPoolT&) = delete;
    cObjectPoolT& operator=(const cObjectPoolT&) = delete;

    // Allocates capacity records of recordSize bytes (contents uninitialised) under tag.
    // False, with nothing allocated, for records under 4 bytes, a capacity of 0 or above
    // kMaxCapacity, or a failed allocation.
    bool Init(uint32_t recordSize, uint32_t capacity, const char* tag);
    // Frees the block; harmless when called again.
    void Release();
    // Forgets every record; the serial keeps counting.
    void Clear();

    // A new handle with its record zeroed, or 0 when the pool is full. With wantedHandle,
    // the record is made under that exact handle: 0 when its slot is in use or out of range.
    uint32_t Alloc(const uint32_t* wantedHandle = nullptr);
    // The live record of handle, else null (always null for 0). Inline: the object passes look
    // records up by handle many times a frame.
    void* Find(uint32_t handle) const
    {
        const uint32_t slot = handle & 0xFFFF;
        if (handle == 0 || slot >= mHighWater)
            return nullptr;
        return FirstWord(slot) == handle ? At(handle) : nullptr;
    }
    // The record of the handle's slot, unchecked.
    void* At(uint32_t handle) const { return mBase + size_t(handle & 0xFFFF) * mRecordSize; }
    // Frees a live handle; a handle that does not resolve is ignored.
    void Free(uint32_t handle);

    // Moves index to the first used slot at or after it, or to -1.
    void SkipFree(int32_t& index) const
    {
        if (index >= 0 && uint32_t(index) < mHighWater &&
            ((mLive[uint32_t(index) / 64] >> (uint32_t(index) % 64)) & 1u) != 0)
            return; // the slot itself (a walk over a full stretch of the pool)
        SkipFreeSlots(index);
    }
    // The next used record at or after index (which then moves past it), or null at the end.
    void* Next(int32_t& index) const
    {
        SkipFree(index);
        if (index < 0)
            return nullptr;
        void* record = mBase + size_t(index) * mRecordSize;
        ++index;
        return record;
    }
    // Calls visit(record) for every used record in ascending slot order, as a walk with Next
    // does: a record freed by visit is not met again, one made by visit is met when its slot
    // lies ahead. Free slots are passed a word at a time, and the word is read again only
    // when visit made or freed a record (or cleared or released the pool).
    template <class Visit>
    void ForEachUsed(Visit&& visit) const
    {
        for (uint32_t word = 0; word < (mHighWater + 63u) / 64u; ++word) {
            uint64_t bits = mLive[word];
            while (bits != 0) {
                const uint32_t bit = uint32_t(__builtin_ctzll(bits));
                const uint32_t changes = mChanges;
                visit(static_cast<void*>(mBase + size_t(word * 64 + bit) * mRecordSize));
                bits &= bits - 1;
                if (mChanges != changes)
                    bits = word < (mHighWater + 63u) / 64u ? mLive[word] & (~uint64_t(1) << bit) : 0;
            }
        }
    }
    // Takes slot off the free list; false when it is not on it.
    bool UnlinkFree(uint32_t slot);

    uint32_t GetUsedCount() const { return mUsedCount; }
    uint32_t GetHighWater() const { return mHighWater; }
    uint32_t GetCapacity() const { return mCapacity; }
    uint32_t GetSerial() const { return mSerial; }
    int32_t GetFreeHead() const { return mFreeHead; }

private:
    void SkipFreeSlots(int32_t& index) const;
    uint32_t& FirstWord(uint32_t slot) const
    {
        return *reinterpret_cast<uint32_t*>(mBase + size_t(slot) * mRecordSize);
    }
    void AdvanceSerial();
    uint32_t Claim(uint32_t slot, uint32_t handle);

    uint8_t* mBase = nullptr;
    uint64_t* mLive = nullptr;   // bit s of word s / 64: slot s is live (after the records)
    int32_t mFreeHead = -1;
    uint32_t mSerial = 0;
    uint32_t mUsedCount = 0;
    uint32_t mHighWater = 0;
    uint32_t mRecordSize = 0;
    uint32_t mCapacity = 0;
    uint32_t mChanges = 0; // counts every claim, free, clear and release
};
