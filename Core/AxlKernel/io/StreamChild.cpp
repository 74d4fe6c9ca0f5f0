/*
 * Maps positions inside the window onto the parent by adding mStart, and moves the parent there
 * before each transfer. Open checks the range once; afterwards mPosition stays between 0 and
 * mSize, so the remaining room never wraps below zero. A nonzero mAccessFlags marks an open
 * window. The parent's position is shared, so a transfer must not be interleaved with other use of
 * the parent.
 */
#include "Core/AxlKernel/io/StreamChild.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo::IO {

StreamChild::StreamChild(IStream* parent, uint32_t start, uint32_t size)
{
    if (parent)
        Open(parent, start, size);
}

bool StreamChild::Open(IStream* parent, uint32_t start, uint32_t size)
{
    if (mAccessFlags != 0 || !parent || (parent->GetAccessFlags() & kAccessFlagRead) == 0)
        return false;
    const uint32_t parentSize = parent->GetSize();
    // The sum is made in 64 bits, as in 32 bits 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass. An
    // empty parent is refused, a window of size 0 is not.
    if (parentSize == kSizeTypeError || start >= parentSize || uint64_t(start) + size > parentSize)
        return false;
    mParent = parent;
    mStart = start;
    mSize = size;
    mPosition = 0;
    mAccessFlags = kAccessFlagRead;
    return true;
}

int32_t StreamChild::GetState()
{
    return mParent ? mParent->GetState() : 0;
}

// Only lets go of the parent, which stays open. Open can be called again afterwards.
bool StreamChild::Close()
{
    mAccessFlags = 0;
    mParent = nullptr;
    mStart = mPosition = mSize = 0;
    return true;
}

int32_t StreamChild::GetPosition(int32_t positionType)
{
    if (positionType == kPositionTypeBegin)
        return int32_t(mPosition);
    if (positionType == kPositionTypeEnd)
        return int32_t(int64_t(mPosition) - int64_t(mSize));
    return 0;
}

bool StreamChild::SetPosition(int32_t offset, int32_t positionType)
{
    if (mAccessFlags == 0)
        return false;
    int64_t target;
    if (positionType == kPositionTypeBegin)
        target = offset;
    else if (positionType == kPositionTypeCurrent)
        target = int64_t(mPosition) + offset;
    else if (positionType == kPositionTypeEnd)
        target = int64_t(mSize) + offset;
    else
        return false;
    // The end itself is a valid place to stand (nothing left to read).
    if (target < 0 || target > int64_t(mSize))
        return false;
    mPosition = uint32_t(target);
    return true;
}

uint32_t StreamChild::Read(void* data, uint32_t size)
{
    if (mAccessFlags == 0 || !data)
        return kSizeTypeError;
    const uint32_t available = mSize - mPosition;
    const uint32_t count = size < available ? size : available;
    // At the window's end the parent is not touched.
    if (count == 0)
        return 0;
    if (!mParent->SetPosition(int32_t(mStart + mPosition), kPositionTypeBegin))
        return kSizeTypeError;
    // Open found the whole range inside the parent, so a short read counts as an error and
    // mPosition stays.
    if (mParent->Read(data, count) != count)
        return kSizeTypeError;
    mPosition += count;
    return count;
}

bool StreamChild::Write(const void* data, uint32_t size)
{
    if (mAccessFlags == 0 || !data)
        return false;
    const uint32_t available = mSize - mPosition;
    // Cutting the size protects the parent's bytes behind the window: 20 bytes at position 90 of
    // 100 write 10 and still return true.
    const uint32_t count = size < available ? size : available;
    if (!mParent->SetPosition(int32_t(mStart + mPosition), kPositionTypeBegin) || !mParent->Write(data, count))
        return false;
    mPosition += count;
    return true;
}

} // namespace Zo::IO
