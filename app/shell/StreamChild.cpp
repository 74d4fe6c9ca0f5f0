/*
 * Maps the window's own positions onto the parent by adding the window's start, and moves the
 * parent before each transfer. The parent's position is therefore shared: another user of the
 * parent finds it moved after a Read or Write here, while this object relies on its own mPosition
 * alone. mAccessFlags doubles as the open marker, so a window must be closed before Open takes
 * another.
 */
#include "app/shell/StreamChild.h"

#include <cstdint>

StreamChild::StreamChild(Zo::IO::IStream* parent, uint32_t start, uint32_t size)
{
    if (parent)
        Open(parent, start, size);
}

bool StreamChild::Open(Zo::IO::IStream* parent, uint32_t start, uint32_t size)
{
    if (mAccessFlags != Zo::IO::kAccessFlagNone || !parent)
        return false;
    if (!(parent->GetAccessFlags() & Zo::IO::kAccessFlagRead))
        return false;
    const uint32_t parentSize = parent->GetSize();
    if (parentSize == Zo::IO::kSizeTypeError || start >= parentSize)
        return false;
    if (uint64_t(start) + size > parentSize) // also catches a sum beyond 32 bits
        return false;
    mParent = parent;
    mStart = start;
    mSize = size;
    mPosition = 0;
    mAccessFlags = Zo::IO::kAccessFlagRead;
    return true;
}

int32_t StreamChild::AddRef()
{
    return ++mRefCount;
}

// The count starts at 0, so an object that never had an AddRef is deleted by its first Release as
// well. An object that is released this way must have come from new.
int32_t StreamChild::Release()
{
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

int32_t StreamChild::GetState()
{
    return mParent ? mParent->GetState() : 0;
}

bool StreamChild::Close()
{
    if (mAccessFlags != Zo::IO::kAccessFlagNone) {
        mAccessFlags = Zo::IO::kAccessFlagNone;
        mParent = nullptr;
        mStart = 0;
        mPosition = 0;
        mSize = 0;
    }
    return true;
}

int32_t StreamChild::GetPosition(int32_t positionType)
{
    switch (positionType) {
    case Zo::IO::kPositionTypeBegin:
        return int32_t(mPosition);
    case Zo::IO::kPositionTypeEnd:
        // The unsigned difference wraps and the cast brings it back as a negative number: position
        // 10 of 100 gives -90.
        return int32_t(mPosition - mSize);
    default:
        return 0;
    }
}

bool StreamChild::SetPosition(int32_t offset, int32_t positionType)
{
    if (mAccessFlags == Zo::IO::kAccessFlagNone)
        return false;
    int64_t target;
    switch (positionType) {
    case Zo::IO::kPositionTypeBegin:
        target = offset;
        break;
    case Zo::IO::kPositionTypeCurrent:
        target = int64_t(mPosition) + offset;
        break;
    case Zo::IO::kPositionTypeEnd:
        target = int64_t(mSize) + offset;
        break;
    default:
        return false;
    }
    if (target < 0 || target >= int64_t(mSize))
        return false;
    mPosition = uint32_t(target);
    return true;
}

uint32_t StreamChild::Read(void* data, uint32_t size)
{
    if (mAccessFlags == Zo::IO::kAccessFlagNone || !mParent)
        return Zo::IO::kSizeTypeError;
    const uint32_t offset = mStart + mPosition;
    if (offset > uint32_t(INT32_MAX) || !mParent->SetPosition(int32_t(offset), Zo::IO::kPositionTypeBegin))
        return Zo::IO::kSizeTypeError;
    // The request is cut to what the window has left: 50 bytes asked for at position 80 of 100
    // read 20.
    const uint32_t count = size < GetAvailable() ? size : GetAvailable();
    if (count == 0)
        return 0;
    if (mParent->Read(data, count) != count)
        return Zo::IO::kSizeTypeError;
    mPosition += count;
    return count;
}

bool StreamChild::Write(const void* data, uint32_t size)
{
    if (mAccessFlags == Zo::IO::kAccessFlagNone || !mParent)
        return false;
    const uint32_t offset = mStart + mPosition;
    if (offset > uint32_t(INT32_MAX) || !mParent->SetPosition(int32_t(offset), Zo::IO::kPositionTypeBegin))
        return false;
    // Bytes past the window's end are dropped and the result is still true, so a caller that needs
    // them all written has to compare size with GetAvailable first.
    const uint32_t count = size < GetAvailable() ? size : GetAvailable();
    if (count > 0 && !mParent->Write(data, count))
        return false;
    mPosition += count;
    return true;
}
