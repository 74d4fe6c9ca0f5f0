#pragma once
// RefCountedArray: a view of count elements of a fixed size in a reference-counted block.
// Copies share the block; the last holder frees it. Element i starts at data + i x stride
// (the element size for arrays this type allocates, larger when the elements are views into
// wider records). The block is any reference-counted object: one this type allocates (tag
// "OV_Graphics"), or a RefCountedVector that owns converted data.

#include <cstddef>
#include <cstdint>

namespace Zo::COM {
class IRefCount;
}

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
    // Drops the block; the array becomes empty (the item size stays).
    void Release();
    // Points the array at count elements of itemSize bytes at data inside block, taking one
    // reference on block (null: no block) and dropping the old one.
    void Assign(Zo::COM::IRefCount* block, void* data, uint32_t count, uint16_t itemSize);
    // Copy-on-write: gives the array a block of its own with the same count and item size
    // (stride = item size) holding a copy of its elements, and drops the shared one. An array
    // without data is left as it is. False when memory runs out (the array is unchanged).
    bool MakePrivate();

    uint8_t* At(size_t i) const { return mData + i * mStride; }
    size_t GetDataSize() const { return size_t(mCount) * mItemSize; }
    // How many holders share the block (0 without one).
    int32_t GetShareCount() const;
    Zo::COM::IRefCount* GetBlock() const { return mBlock; }

private:
    Zo::COM::IRefCount* mBlock = nullptr;
};
