#include "app/kernel/render/RefCountedArray.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {
constexpr const char* kTag = "OV_Graphics";
// The most one block holds; every size read from a file is far below it.
constexpr uint64_t kMaxBytes = 0xFFFFFFFFull;
} // namespace

struct RefCountedArray::Block
{
    std::atomic<int32_t> mRefCount{1};
    size_t mBytes = 0;

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

RefCountedArray::RefCountedArray(const RefCountedArray& other)
    : mCount(other.mCount), mData(other.mData), mItemSize(other.mItemSize), mStride(other.mStride),
      mBlock(other.mBlock)
{
    if (mBlock)
        mBlock->mRefCount.fetch_add(1, std::memory_order_relaxed);
}

RefCountedArray& RefCountedArray::operator=(const RefCountedArray& other)
{
    if (this == &other)
        return *this;
    if (other.mBlock)
        other.mBlock->mRefCount.fetch_add(1, std::memory_order_relaxed);
    Release();
    mCount = other.mCount;
    mData = other.mData;
    mItemSize = other.mItemSize;
    mStride = other.mStride;
    mBlock = other.mBlock;
    return *this;
}

RefCountedArray::~RefCountedArray()
{
    Release();
}

void RefCountedArray::Release()
{
    if (mBlock && mBlock->mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const size_t bytes = sizeof(Block) + mBlock->mBytes;
        mBlock->~Block();
        Zo::GetDefaultCoreAllocator()->Free(mBlock, bytes);
    }
    mBlock = nullptr;
    mData = nullptr;
    mCount = 0;
}

bool RefCountedArray::Allocate(int64_t count, uint16_t itemSize)
{
    Release();
    mItemSize = itemSize;
    mStride = itemSize;
    if (count < 1)
        return true;
    const uint64_t bytes = uint64_t(count) * itemSize;
    if (uint64_t(count) > 0xFFFFFFFFull || bytes > kMaxBytes)
        return false;
    void* memory = Zo::GetDefaultCoreAllocator()->Alloc(sizeof(Block) + size_t(bytes), kTag, 0);
    if (!memory)
        return false;
    mBlock = new (memory) Block();
    mBlock->mBytes = size_t(bytes);
    std::memset(mBlock->Data(), 0, size_t(bytes));
    mData = mBlock->Data();
    mCount = uint32_t(count);
    return true;
}

int32_t RefCountedArray::GetShareCount() const
{
    return mBlock ? mBlock->mRefCount.load(std::memory_order_acquire) : 0;
}
