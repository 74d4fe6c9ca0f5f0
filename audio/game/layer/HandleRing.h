// A ring of sound handles drawn from one range of 1000 ids (1..1000, 1001..2000, 2001..3000).
//
// Push writes at the write position; on a full ring the oldest entry is dropped. Pop takes the
// oldest id, or 0 when the ring is empty. Every id of the range has one bit that says whether it
// sits in the ring: an id that is already there, or one outside the range, is refused, so a
// handle given back twice can never be handed out to two sounds.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace Audio
{

class HandleRing
{
public:
    static constexpr uint32_t kIds = 1000;

    // An empty ring for the ids first .. first + 999.
    explicit HandleRing(uint32_t first);

    // Empties the ring and fills it with every id of the range in rising order.
    void Fill();
    void Clear();
    // False (nothing changes) for an id outside the range or already in the ring.
    bool Push(uint32_t id);
    // The oldest id, or 0 when the ring is empty.
    uint32_t Pop();

    bool Contains(uint32_t id) const { return InRange(id) && mInRing[id - mFirst]; }
    bool InRange(uint32_t id) const { return id >= mFirst && id - mFirst < kIds; }
    uint32_t Count() const { return mCount; }
    uint32_t First() const { return mFirst; }

private:
    static constexpr uint32_t kSlots = kIds + 1;
    static uint32_t Next(uint32_t position) { return position + 1 == kSlots ? 0 : position + 1; }

    std::array<uint32_t, kSlots> mSlots{};
    std::bitset<kIds> mInRing;
    uint32_t mFirst;
    uint32_t mRead = 0;
    uint32_t mWrite = 0;
    uint32_t mCount = 0;
};

} // namespace Audio
