/*
 * Serves stream calls from one reference-counted block, tracked by a size, a capacity and a
 * position. SetData and SetSharedPointer attach a block and reset all three numbers; Write,
 * SetSize and SetPosition go through Reallocate when a resizable stream needs more room. Growing
 * swaps in a new block, so streams that shared the old one keep the old bytes and no longer see
 * later writes. Position may lie past size in a resizable stream, and the gap is zeroed when
 * something is written there.
 */
#include "Core/AxlKernel/io/MemoryStream.h"

#include "Core/AxlKernel/io/SharedPointer.h"
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <cstring>

namespace Zo::IO {

MemoryStream::MemoryStream(SharedPointer* sharedPointer, uint32_t size, const char* name)
    : mAllocator(sharedPointer ? sharedPointer->GetAllocator() : nullptr), mName(name)
{
    if (sharedPointer && size)
        SetSharedPointer(sharedPointer, size);
}

// A failure in SetData is not reported from here; the stream is then empty and GetSharedPointer
// returns null. Null data with a nonzero size allocates a block but copies nothing into it.
MemoryStream::MemoryStream(void* data, uint32_t size, bool useCallerMemory, bool ownsData,
                           ICoreAllocator* allocator, const char* name)
    : mAllocator(allocator), mName(name)
{
    if (data || size)
        SetData(data, size, useCallerMemory, ownsData, allocator);
}

MemoryStream::~MemoryStream()
{
    if (mSharedPointer)
        mSharedPointer->Release();
}

bool MemoryStream::SetSharedPointer(SharedPointer* sharedPointer, uint32_t size)
{
    if (sharedPointer != mSharedPointer) {
        zostl::IntrusivePtrAssign(mSharedPointer, sharedPointer);
    }
    // Capacity starts equal to size, so the first write past the end needs either a resizable
    // stream or a cut.
    mSize = mCapacity = sharedPointer ? size : 0;
    mPosition = 0;
    return sharedPointer != nullptr;
}

bool MemoryStream::SetData(void* data, uint32_t size, bool useCallerMemory, bool ownsData, ICoreAllocator* allocator)
{
    if (!data && size == 0) {
        SetSharedPointer(nullptr, 0);
        return true;
    }
    if (!allocator)
        allocator = mAllocator ? mAllocator : GetDefaultAllocator();
    SharedPointer* block;
    if (useCallerMemory) {
        if (!data)
            return false; // no memory to describe: the stream stays as it was
        block = SharedPointer::CreateWrapping(data, ownsData, allocator, mName);
    } else {
        // A block this stream allocated is always its own to free.
        block = SharedPointer::Create(size, allocator, mName, mName);
        if (block && data)
            std::memcpy(block->GetPointer(), data, size);
    }
    if (!block)
        return false;
    // The new block gets this stream's count here, and the old block is dropped only now, which is
    // why the failures above leave the stream unchanged.
    SetSharedPointer(block, size);
    return true;
}

void* MemoryStream::GetData() const
{
    return mSharedPointer ? mSharedPointer->GetPointer() : nullptr;
}

float MemoryStream::GetOption(int32_t option) const
{
    switch (option) {
    case kOptionResizable: return mResizable ? 1.0f : 0.0f;
    case kOptionGrowthFactor: return mGrowthFactor;
    case kOptionGrowthIncrement: return float(mGrowthIncrement);
    case kOption16: return float(mOption16);
    default: return 0.0f;
    }
}

void MemoryStream::SetOption(int32_t option, float value)
{
    switch (option) {
    case kOptionResizable: mResizable = value != 0.0f; break;
    case kOptionGrowthFactor: mGrowthFactor = std::max(value, 1.0f); break;
    // 2147483520 is the largest float below 2 to the power 31, so the conversion to int32_t cannot
    // overflow.
    case kOptionGrowthIncrement: mGrowthIncrement = int32_t(std::min(std::max(value, 0.0f), 2147483520.0f)); break;
    case kOption16: mOption16 = int32_t(std::min(std::max(value, -2147483520.0f), 2147483520.0f)); break;
    default: break;
    }
}

bool MemoryStream::Close()
{
    SetData(nullptr, 0, false, true, nullptr);
    return true;
}

ICoreAllocator* MemoryStream::BlockAllocator() const
{
    if (mSharedPointer)
        return mSharedPointer->GetAllocator();
    return mAllocator ? mAllocator : GetDefaultAllocator();
}

// Replaces the block by one of exactly capacity bytes, keeping the old content that fits; 0 drops
// the block. Size and position are left to the caller, and bytes past the old size are not cleared
// here. On failure nothing has changed.
bool MemoryStream::Reallocate(uint32_t capacity)
{
    SharedPointer* block = nullptr;
    if (capacity) {
        block = SharedPointer::Create(capacity, BlockAllocator(), mName, mName);
        if (!block)
            return false;
        // The block is stored directly rather than through SetSharedPointer, so its count is taken
        // by hand.
        block->AddRef();
    }
    if (mSharedPointer) {
        if (block)
            std::memcpy(block->GetPointer(), mSharedPointer->GetPointer(), std::min(capacity, mCapacity));
        mSharedPointer->Release();
    }
    mSharedPointer = block;
    mCapacity = capacity;
    return true;
}

void MemoryStream::ZeroRange(uint32_t from, uint32_t to)
{
    // Bytes between the old size and a write past it never expose stale memory.
    if (from < to && mSharedPointer)
        std::memset(static_cast<uint8_t*>(mSharedPointer->GetPointer()) + from, 0, to - from);
}

bool MemoryStream::SetSize(uint32_t size)
{
    if (size == mSize)
        return true;
    if (!mResizable)
        return false;
    // Shrinking keeps the block and its capacity; the position is pulled back so that it does not
    // lie past the new end.
    if (size < mSize) {
        mSize = size;
        mPosition = std::min(mPosition, size);
        return true;
    }
    if (!Reallocate(size))
        return false;
    // Must run before mSize changes, because the old size marks where the new bytes begin.
    ZeroRange(mSize, size);
    mSize = size;
    return true;
}

int32_t MemoryStream::GetPosition(int32_t positionType)
{
    switch (positionType) {
    case kPositionTypeBegin: return int32_t(mPosition);
    // The unsigned subtraction wraps and the cast makes it negative: position 4 of size 10 gives
    // -6.
    case kPositionTypeEnd: return int32_t(mPosition - mSize);
    default: return 0;
    }
}

bool MemoryStream::SetPosition(int32_t offset, int32_t positionType)
{
    int64_t target;
    switch (positionType) {
    case kPositionTypeBegin: target = offset; break;
    case kPositionTypeCurrent: target = int64_t(mPosition) + offset; break;
    case kPositionTypeEnd: target = int64_t(mSize) + offset; break;
    default: target = mPosition; break;
    }
    if (target < 0)
        return false;
    if (target <= mSize) {
        mPosition = uint32_t(target);
        return true;
    }
    // A fixed stream stops at its end and still reports failure, so the position may have moved
    // although false is returned.
    if (!mResizable) {
        mPosition = mSize;
        return false;
    }
    if (target >= 0xFFFFFFFF)
        return false;
    // Reserves room up to and including the target but leaves the size alone. With size and
    // capacity 10, moving to 100 gives capacity 101 and size 10.
    if (mCapacity < target + 1 && !Reallocate(uint32_t(target + 1)))
        return false;
    mPosition = uint32_t(target);
    return true;
}

uint32_t MemoryStream::GetAvailable()
{
    return mPosition < mSize ? mSize - mPosition : 0;
}

uint32_t MemoryStream::Read(void* data, uint32_t size)
{
    if (size == 0 || mPosition >= mSize)
        return 0;
    const uint32_t n = std::min(size, mSize - mPosition);
    std::memcpy(data, static_cast<uint8_t*>(mSharedPointer->GetPointer()) + mPosition, n);
    mPosition += n;
    return n;
}

bool MemoryStream::Write(const void* data, uint32_t size)
{
    if (size == 0)
        return true;
    const uint64_t end = uint64_t(mPosition) + size;
    if (end > mCapacity) {
        // A fixed stream takes what fits and returns false: with size 10 and position 8, a write
        // of 5 bytes stores 2 and ends at position 10.
        if (!mResizable) {
            const uint32_t n = mPosition < mSize ? mSize - mPosition : 0;
            if (n)
                std::memcpy(static_cast<uint8_t*>(mSharedPointer->GetPointer()) + mPosition, data, n);
            mPosition += n;
            return false;
        }
        if (end > 0xFFFFFFFFu)
            return false;
        // Computed in double so that large capacities do not wrap. With factor 1.5 and increment
        // 0, capacity 100 grows to 150 for a write ending at 101, but to 400 for one ending at
        // 400.
        const double grown = double(mCapacity) * mGrowthFactor + mGrowthIncrement;
        const uint64_t capacity = std::max<uint64_t>(end, grown >= 4294967295.0 ? 0xFFFFFFFFu : uint64_t(grown));
        if (!Reallocate(uint32_t(capacity)))
            return false;
    }
    if (mPosition > mSize)
        ZeroRange(mSize, mPosition);
    std::memcpy(static_cast<uint8_t*>(mSharedPointer->GetPointer()) + mPosition, data, size);
    mPosition = uint32_t(end);
    mSize = std::max(mSize, mPosition);
    return true;
}

} // namespace Zo::IO
