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

    // Count and item size of the source (allocated afresh), then, for CreateCopy, each of
    // its elements. False when memory runs out.
    static bool CreateLike(const RefCountedArray& source, RefCountedArray& out);
    static bool CreateCopy(const RefCountedArray& source, RefCountedArray& out);

    uint8_t* At(size_t i) const { return mData + i * mStride; }
    size_t GetDataSize() const { return size_t(mCount) * mItemSize; }
    // How many holders share the block (0 without one).
    int32_t GetShareCount() const;
    Zo::COM::IRefCount* GetBlock() const { return mBlock; }

private:
    Zo::COM::IRefCount* mBlock = nullptr;
};

// Copy helpers that fill arrays from other arrays (a source may be a view into any memory).
// One block copy when both sides are packed alike, else element by element at the source's
// element size. Each refuses (false, nothing written) a copy that would pass the end of the
// destination or an element wider than the destination's stride.

// Copies every element of source into destination from element first on.
bool CopyStreamElements(const RefCountedArray& source, RefCountedArray& destination, uint32_t first);
// Copies source elements [begin, end) to destination at index, and advances index.
bool CopyStreamRange(const RefCountedArray& source, uint32_t begin, uint32_t end, RefCountedArray& destination,
                     uint32_t& index);
// Copies indices adding base: each read at the source's element size (1, 2 or 4 bytes) and
// written at the destination's, keeping the low bytes.
bool CopyIndicesWithBase(const RefCountedArray& source, RefCountedArray& destination, uint32_t first,
                         uint32_t base);
// Element first + i = start + i for i below count, at the destination's element size.
bool FillSequentialIndices(uint32_t count, RefCountedArray& destination, uint32_t first, uint32_t start);
