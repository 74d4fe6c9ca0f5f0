#pragma once
// RefCountedArray: an array of fixed-size items in a reference-counted memory block
// (allocation tag "OV_Graphics"). Copies share the block; the last holder frees it. The data
// is count x item size bytes; stride is the distance between items in the data (the item
// size for arrays this type allocates, larger when the items are views into wider records).

#include <cstddef>
#include <cstdint>

struct RefCountedArray
{
    uint32_t mCount = 0;
    uint8_t* mData = nullptr;
    uint16_t mItemSize = 0;
    uint16_t mStride = 0;

    RefCountedArray() = default;
    RefCountedArray(const RefCountedArray& other);
    RefCountedArray& operator=(const RefCountedArray& other);
    ~RefCountedArray();

    // (Re)allocates count x itemSize bytes (zeroed) in a new block, dropping the old one;
    // the stride becomes the item size. A count below 1 releases the block and empties the
    // array. False (and an empty array) when the size does not fit or memory runs out.
    bool Allocate(int64_t count, uint16_t itemSize);
    // Drops the block; the array becomes empty.
    void Release();

    size_t GetDataSize() const { return size_t(mCount) * mItemSize; }
    // How many arrays share the block (0 without one).
    int32_t GetShareCount() const;

private:
    struct Block;
    Block* mBlock = nullptr;
};
