#pragma once
// FreeSpaceMap: the free space of a package file. Everything from the end of data on is
// free; below it, the holes (offset -> size) are free. Holes never touch each other and
// never reach the end of data. Offsets count from the package start.

#include <cstdint>
#include <cstddef>
#include <map>

class FreeSpaceMap
{
public:
    // Drops every hole; the end of data becomes end.
    void Reset(int64_t end);
    // The best-fitting hole (smallest size that is large enough; the lowest offset among
    // equals), else the end of data, which then grows by size.
    int64_t Allocate(uint64_t size);
    // Gives a block back, merging it with touching holes; a block that reaches the end of
    // data lowers the end instead.
    void Free(int64_t offset, uint64_t size);
    // Takes a block out of the free space: true for size 0, for a block wholly inside one
    // hole, or for one at or beyond the end of data (the end moves behind it; a gap before
    // it becomes a hole). False when the block overlaps space already in use.
    bool Reserve(int64_t offset, uint64_t size);
    // Frees every hole of other into this map, then empties other.
    void MergeFrom(FreeSpaceMap& other);
    // The sum of the hole sizes.
    uint64_t FreeBytes() const;

    int64_t EndOfData() const { return mEnd; }
    const std::map<int64_t, uint64_t>& Holes() const { return mHoles; }
    size_t HoleCount() const { return mHoles.size(); }

private:
    int64_t mEnd = -1;
    std::map<int64_t, uint64_t> mHoles;
};
