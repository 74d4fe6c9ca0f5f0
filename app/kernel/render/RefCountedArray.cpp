/*
 * Manages shared blocks of fixed-size elements and copies elements and indices between them.
 * Allocate creates a block with its header and bytes in one allocation, and Assign takes the first
 * reference; copying an array then only adds a reference, and the last Release frees the block.
 * MakePrivate and CreateCopy build a packed copy in a local array first and hand it over once it
 * is complete. The free functions at the end fill arrays that already have room: they never
 * allocate, and they check range and element size before they write.
 */
#include "app/kernel/render/RefCountedArray.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

constexpr const char* kTag = "OV_Graphics";
// The most one block holds; every size read from a file is far below it.
constexpr uint64_t kMaxBytes = 0xFFFFFFFFull;

// A block of raw bytes right after its header.
class cArrayBlock final : public Zo::COM::IRefCount
{
public:
    explicit cArrayBlock(size_t bytes) : mBytes(bytes) {}

    // Returns a block with a count of zero, or null when the allocator has no memory. The caller
    // must take a reference, as Allocate does through Assign, or the block is never freed.
    static cArrayBlock* Create(size_t bytes)
    {
        void* memory = Zo::GetDefaultCoreAllocator()->Alloc(sizeof(cArrayBlock) + bytes, kTag, 0);
        return memory ? new (memory) cArrayBlock(bytes) : nullptr;
    }

    // The elements start where the header object ends, so Create must ask for the header size plus
    // the bytes.
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }

    int32_t AddRef() override { return Zo::IncrementCount(mRefCount); }
    int32_t Release() override
    {
        const int32_t left = Zo::DecrementCount(mRefCount);
        if (left == 0) {
            // The size is read before the destructor ends the life of mBytes. It must equal the
            // size given to Alloc in Create.
            const size_t bytes = sizeof(cArrayBlock) + mBytes;
            this->~cArrayBlock();
            Zo::GetDefaultCoreAllocator()->Free(this, bytes);
        }
        return left;
    }

private:
    std::atomic<int32_t> mRefCount{0};
    size_t mBytes;
};

} // namespace

RefCountedArray::RefCountedArray(const RefCountedArray& other)
    : mCount(other.mCount), mData(other.mData), mItemSize(other.mItemSize), mStride(other.mStride),
      mBlock(other.mBlock)
{
    if (mBlock)
        mBlock->AddRef();
}

RefCountedArray& RefCountedArray::operator=(const RefCountedArray& other)
{
    if (this == &other)
        return *this;
    // The new block gains its reference before the old one loses its own. When both arrays share
    // one block, its count therefore can't touch zero in between.
    if (other.mBlock)
        other.mBlock->AddRef();
    Zo::COM::IRefCount* old = mBlock;
    mCount = other.mCount;
    mData = other.mData;
    mItemSize = other.mItemSize;
    mStride = other.mStride;
    mBlock = other.mBlock;
    // Released last, once all fields are copied: dropping the old block may destroy whatever holds
    // other.
    if (old)
        old->Release();
    return *this;
}

RefCountedArray::~RefCountedArray()
{
    Release();
}

void RefCountedArray::Release()
{
    // The fields are cleared before the block is released, so the array is already empty while the
    // block is being destroyed. A second call does nothing.
    Zo::COM::IRefCount* old = mBlock;
    mBlock = nullptr;
    mData = nullptr;
    mCount = 0;
    if (old)
        old->Release();
}

void RefCountedArray::Assign(Zo::COM::IRefCount* block, void* data, uint32_t count, uint16_t itemSize)
{
    // Taken before Release, so that assigning the block the array already holds, even as its sole
    // holder, doesn't free it.
    if (block)
        block->AddRef();
    Release();
    mBlock = block;
    mData = static_cast<uint8_t*>(data);
    mCount = count;
    mItemSize = itemSize;
    mStride = itemSize;
}

bool RefCountedArray::Allocate(int64_t count, uint16_t itemSize)
{
    // The old elements go first, so a failure further down leaves an empty array that already has
    // the new item size.
    Release();
    mItemSize = itemSize;
    mStride = itemSize;
    if (count < 1)
        return true;
    const uint64_t bytes = uint64_t(count) * itemSize;
    // The count needs its own limit because the product can wrap: 2^60 elements of 16 bytes come
    // to 2^64, which is 0 in 64 bits and would pass the byte limit.
    if (uint64_t(count) > 0xFFFFFFFFull || bytes > kMaxBytes)
        return false;
    cArrayBlock* block = cArrayBlock::Create(size_t(bytes));
    if (!block)
        return false;
    std::memset(block->Data(), 0, size_t(bytes));
    Assign(block, block->Data(), uint32_t(count), itemSize);
    return true;
}

bool RefCountedArray::MakePrivate()
{
    if (!mData || mCount == 0)
        return true;
    // The copy is filled completely before this array changes. It is made even if nobody else
    // shares the block; GetShareCount tells a caller whether it is needed.
    RefCountedArray copy;
    if (!copy.Allocate(mCount, mItemSize))
        return false;
    for (uint32_t i = 0; i < mCount; ++i)
        std::memcpy(copy.At(i), At(i), mItemSize);
    *this = copy;
    return true;
}

int32_t RefCountedArray::GetShareCount() const
{
    if (!mBlock)
        return 0;
    // The interface has no getter for the count, so this relies on AddRef returning the new value:
    // with two holders it gives 3, and 3 - 1 = 2. Other threads may change the count right after.
    const int32_t count = mBlock->AddRef() - 1;
    mBlock->Release();
    return count;
}

bool RefCountedArray::CreateLike(const RefCountedArray& source, RefCountedArray& out)
{
    return out.Allocate(source.mCount, source.mItemSize);
}

bool RefCountedArray::CreateCopy(const RefCountedArray& source, RefCountedArray& out)
{
    // Working on a local array leaves out unchanged on failure and lets source and out be the same
    // array.
    RefCountedArray copy;
    if (!CreateLike(source, copy) || !CopyStreamElements(source, copy, 0))
        return false;
    out = copy;
    return true;
}

namespace {

bool Packed(const RefCountedArray& a)
{
    return a.mStride == a.mItemSize;
}

bool IsIndexSize(uint32_t size)
{
    return size == 1 || size == 2 || size == 4;
}

// The elements may be views at odd addresses, so memcpy replaces a direct load. Callers check the
// size with IsIndexSize first; the default branch is then the 4-byte case.
uint32_t ReadIndex(const uint8_t* p, uint32_t size)
{
    switch (size)
    {
    case 1: return *p;
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    default: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    }
}

void WriteIndex(uint8_t* p, uint32_t size, uint32_t value)
{
    switch (size)
    {
    case 1: *p = uint8_t(value); break;
    case 2: { const uint16_t v = uint16_t(value); std::memcpy(p, &v, 2); break; }
    default: std::memcpy(p, &value, 4); break;
    }
}

// Whether count elements fit in destination from element first.
bool Fits(const RefCountedArray& destination, uint64_t first, uint64_t count)
{
    // Added in 64 bits, so a first near 0xFFFFFFFF can't wrap round to a small sum. Zero elements
    // fit even without data, as long as first is not past the end.
    return first + count <= destination.mCount && (count == 0 || destination.mData);
}

} // namespace

bool CopyStreamRange(const RefCountedArray& source, uint32_t begin, uint32_t end, RefCountedArray& destination,
                     uint32_t& index)
{
    // An element wider than the destination's stride would run into the next one. A narrower one
    // is fine: 12 bytes into a stride of 16 leave the last 4 untouched.
    if (begin > end || end > source.mCount || !Fits(destination, index, end - begin) ||
        source.mItemSize > destination.mStride)
        return false;
    const uint32_t count = end - begin;
    if (count == 0)
        return true;
    if (!source.mData)
        return false;
    // One memcpy is right only when neither side has gaps and the element sizes agree; otherwise
    // the elements lie at different offsets on the two sides.
    if (Packed(source) && Packed(destination) && source.mItemSize == destination.mItemSize)
        std::memcpy(destination.At(index), source.At(begin), size_t(count) * source.mItemSize);
    else
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(destination.At(index + i), source.At(begin + i), source.mItemSize);
    // Moves only after a successful copy, so a caller can append several ranges one after another
    // with the same variable.
    index += count;
    return true;
}

bool CopyStreamElements(const RefCountedArray& source, RefCountedArray& destination, uint32_t first)
{
    uint32_t index = first;
    return CopyStreamRange(source, 0, source.mCount, destination, index);
}

bool CopyIndicesWithBase(const RefCountedArray& source, RefCountedArray& destination, uint32_t first,
                         uint32_t base)
{
    if (!IsIndexSize(source.mItemSize) || !IsIndexSize(destination.mItemSize) ||
        destination.mItemSize > destination.mStride || !Fits(destination, first, source.mCount) ||
        (source.mCount && !source.mData))
        return false;
    // Without a base and with equal sizes the values don't change, so the bytes are copied as they
    // are. Different sizes still need the loop below to convert each index.
    if (base == 0)
    {
        uint32_t index = first;
        if (source.mItemSize == destination.mItemSize)
            return CopyStreamRange(source, 0, source.mCount, destination, index);
    }
    // Index 5 with base 300 gives 305. A 2-byte destination stores 305, a 1-byte one keeps the low
    // byte, 49.
    for (uint32_t i = 0; i < source.mCount; ++i)
        WriteIndex(destination.At(first + i), destination.mItemSize, ReadIndex(source.At(i), source.mItemSize) + base);
    return true;
}

bool FillSequentialIndices(uint32_t count, RefCountedArray& destination, uint32_t first, uint32_t start)
{
    if (!IsIndexSize(destination.mItemSize) || destination.mItemSize > destination.mStride ||
        !Fits(destination, first, count))
        return false;
    // A count of 3 with start 10 writes 10, 11 and 12 to elements first to first + 2.
    for (uint32_t i = 0; i < count; ++i)
        WriteIndex(destination.At(first + i), destination.mItemSize, start + i);
    return true;
}
