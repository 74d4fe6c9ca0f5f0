#pragma once
// Numbering the distinct elements of a list in the order of their first occurrences, as the
// welds do: remap[i] gets the number of element i (a later element equal to an earlier one
// takes that one's number) and the count of distinct elements is returned. The first
// occurrences met so far are found through an open-addressed table of their element numbers
// (a power of two at least twice the element count, probed linearly). The slots of the
// elements kAhead on, and the elements those slots name half as far on (through at), are
// fetched into the cache ahead of their turn.
//
// hash(i) and equal(i, j) take element numbers; at(i) is the address of element i.

#include <cstddef>
#include <cstdint>
#include <vector>

// Spreads a hash over all bits, so that its low bits pick a slot well.
inline uint32_t MixFirstOccurrenceHash(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

template <class THash, class TEqual, class TAt>
uint32_t NumberFirstOccurrences(uint32_t count, THash hash, TEqual equal, TAt at, std::vector<uint32_t>& remap)
{
    constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    constexpr uint32_t kAhead = 16;
    remap.resize(count);
    size_t slots = 16;
    while (slots < size_t(count) * 2)
        slots *= 2;
    std::vector<uint32_t> table(slots, kEmpty);
    const size_t mask = slots - 1;
    uint32_t hashes[kAhead];
    for (uint32_t i = 0; i < kAhead && i < count; ++i)
        hashes[i] = MixFirstOccurrenceHash(hash(i));
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t h = hashes[i % kAhead];
        if (i + kAhead < count) {
            const uint32_t ahead = MixFirstOccurrenceHash(hash(i + kAhead));
            hashes[i % kAhead] = ahead;
            __builtin_prefetch(&table[ahead & mask]);
        }
        if (i + kAhead / 2 < count) {
            const uint32_t named = table[hashes[(i + kAhead / 2) % kAhead] & mask];
            if (named != kEmpty)
                __builtin_prefetch(at(named));
        }
        for (size_t slot = h & mask;; slot = (slot + 1) & mask) {
            const uint32_t first = table[slot];
            if (first == kEmpty) {
                table[slot] = i;
                remap[i] = n++;
                break;
            }
            if (equal(first, i)) {
                remap[i] = remap[first];
                break;
            }
        }
    }
    return n;
}
