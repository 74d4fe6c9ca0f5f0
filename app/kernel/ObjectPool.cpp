/*
 * Hands out fixed-size records from one block, where a record's handle, its live bit and the
 * counters must change together. Alloc takes the slot at the high-water mark only when no slot
 * below it is free, else the head of a free list threaded through the records' first words. Claim
 * finishes each allocation and Free reverses it. Every slot below mHighWater is either live or on
 * that list, and Alloc returns 0 until Init has succeeded.
 */
#include "app/kernel/ObjectPool.h"
#include "app/kernel/ObjectPoolSerial.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace {

// The block pointer of a released pool.
uint8_t* const kReleasedBase = reinterpret_cast<uint8_t*>(uintptr_t(0xBAAD));

std::atomic<uint32_t> gPoolCounter{119};

} // namespace

uint32_t SetObjectPoolCounter(uint32_t next)
{
    return gPoolCounter.exchange(next);
}

bool cObjectPoolT::Init(uint32_t recordSize, uint32_t capacity, const char* tag)
{
    if (recordSize < sizeof(uint32_t) || capacity == 0 || capacity > kMaxCapacity)
        return false;
    // Records keep their first word 4-byte aligned.
    recordSize = (recordSize + 3u) & ~3u;
    // Padding to 8 bytes aligns the uint64_t live words that follow the records: size 10 becomes
    // 12, three records take 36 bytes, rounded up to 40, and one 8-byte live word comes after
    // them.
    const size_t records = (size_t(recordSize) * capacity + 7u) & ~size_t(7);
    const size_t liveBytes = (size_t(capacity) + 63u) / 64u * sizeof(uint64_t);
    // The block starts on a cache line: records whose size is a whole number of lines keep
    // their fields on the same lines from record to record.
    void* block = Zo::TaggedAllocAligned(records + liveBytes, 64, 0, tag, 0);
    if (!block)
        return false;
    // The old block goes only once the new one exists, so a failed allocation leaves a pool in use
    // as it was.
    Release();
    mBase = static_cast<uint8_t*>(block);
    mLive = reinterpret_cast<uint64_t*>(mBase + records);
    std::memset(mLive, 0, liveBytes);
    mRecordSize = recordSize;
    mCapacity = capacity;
    mUsedCount = 0;
    mHighWater = 0;
    mFreeHead = -1;
    // With the counter at its initial 119 the serial starts at 30464; the first Alloc advances it
    // to 30465 and returns 0x77010000 for slot 0.
    mSerial = gPoolCounter.fetch_add(1) * 256u;
    return true;
}

void cObjectPoolT::Release()
{
    if (mBase && mBase != kReleasedBase)
        Zo::TaggedFree(mBase);
    mBase = kReleasedBase;
    mLive = nullptr;
    ++mChanges;
    mCapacity = 0;
    mUsedCount = 0;
    mHighWater = 0;
    mFreeHead = -1;
}

void cObjectPoolT::Clear()
{
    if (mLive)
        std::memset(mLive, 0, (size_t(mCapacity) + 63u) / 64u * sizeof(uint64_t));
    ++mChanges;
    mUsedCount = 0;
    mHighWater = 0;
    mFreeHead = -1;
}

void cObjectPoolT::AdvanceSerial()
{
    ++mSerial;
    // A low half of 0 is skipped, because slot 0 would then get handle 0, which means failure.
    if ((mSerial & 0xFFFF) == 0)
        ++mSerial;
}

uint32_t cObjectPoolT::Claim(uint32_t slot, uint32_t handle)
{
    ++mUsedCount;
    ++mChanges;
    std::memset(mBase + size_t(slot) * mRecordSize, 0, mRecordSize);
    FirstWord(slot) = handle;
    mLive[slot / 64] |= uint64_t(1) << (slot % 64);
    return handle;
}

uint32_t cObjectPoolT::Alloc(const uint32_t* wantedHandle)
{
    if (mCapacity == 0 || mUsedCount == mCapacity)
        return 0;
    if (!wantedHandle) {
        uint32_t slot;
        if (mUsedCount == mHighWater) {
            slot = mHighWater++;
        } else {
            slot = uint32_t(mFreeHead);
            // The link has to be read before Claim zeroes the record.
            mFreeHead = int32_t(FirstWord(slot));
        }
        AdvanceSerial();
        return Claim(slot, ((mSerial & 0xFFFF) << 16) | slot);
    }

    const uint32_t handle = *wantedHandle;
    const uint32_t slot = handle & 0xFFFF;
    if (handle == 0 || slot >= mCapacity)
        return 0;
    if (slot > mHighWater) {
        // Slots jumped over join the free list so that none is lost: with the mark at 2 and slot 5
        // wanted, the list begins 4, 3, 2 and the mark becomes 6.
        for (uint32_t skipped = mHighWater; skipped < slot; ++skipped) {
            FirstWord(skipped) = uint32_t(mFreeHead);
            mFreeHead = int32_t(skipped);
            AdvanceSerial();
            AdvanceSerial();
        }
        mHighWater = slot + 1;
    } else if (slot == mHighWater) {
        ++mHighWater;
    } else if (!UnlinkFree(slot)) {
        return 0;
    }
    return Claim(slot, handle);
}

void cObjectPoolT::Free(uint32_t handle)
{
    if (!Find(handle))
        return;
    const uint32_t slot = handle & 0xFFFF;
    // Overwriting the handle with the link is what stops old copies of it from resolving.
    FirstWord(slot) = uint32_t(mFreeHead);
    mLive[slot / 64] &= ~(uint64_t(1) << (slot % 64));
    mFreeHead = int32_t(slot);
    --mUsedCount;
    ++mChanges;
}

void cObjectPoolT::SkipFreeSlots(int32_t& index) const
{
    if (index < 0 || uint32_t(index) >= mHighWater) {
        index = -1;
        return;
    }
    uint32_t word = uint32_t(index) / 64;
    // Masks off the slots before index: for 70, word 1 loses bits 0 to 5.
    uint64_t bits = mLive[word] & (~uint64_t(0) << (uint32_t(index) % 64));
    const uint32_t words = (mHighWater + 63u) / 64u;
    while (bits == 0) {
        if (++word == words) {
            index = -1;
            return;
        }
        bits = mLive[word];
    }
    const uint32_t slot = word * 64 + uint32_t(std::countr_zero(bits));
    index = slot < mHighWater ? int32_t(slot) : -1;
}

bool cObjectPoolT::UnlinkFree(uint32_t slot)
{
    int32_t previous = -1;
    // The list holds at most every slot below the mark; a longer walk means a broken list.
    for (int32_t at = mFreeHead, steps = 0; at >= 0 && uint32_t(at) < mHighWater && uint32_t(steps) <= mHighWater;
         at = int32_t(FirstWord(uint32_t(at))), ++steps) {
        if (uint32_t(at) == slot) {
            const uint32_t link = FirstWord(slot);
            if (previous < 0)
                mFreeHead = int32_t(link);
            else
                FirstWord(uint32_t(previous)) = link;
            return true;
        }
        previous = at;
    }
    return false;
}
