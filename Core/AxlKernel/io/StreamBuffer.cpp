/*
 * Gathers small transfers into larger calls on an inner stream by tracking two positions:
 * mPosition for the caller and mInnerPosition for the inner stream. They may differ: read-ahead
 * leaves the inner stream ahead, pending writes leave it behind, and a move made while read data
 * is held is settled only by the next transfer. Read, SetPosition and SetSize push pending bytes
 * out through FlushWriteBuffer before they move the inner stream. After a failed inner call the
 * inner stream is asked where it stands.
 */
#include "Core/AxlKernel/io/StreamBuffer.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Zo::IO {

namespace {
const char* const kBufferName = "ZoIO/StreamBuffer";
}

StreamBuffer::StreamBuffer(uint32_t readBufferSize, uint32_t writeBufferSize, IStream* stream,
                           ICoreAllocator* allocator)
    : mAllocator(allocator ? allocator : GetDefaultAllocator())
{
    // The buffers come first, though the order is free here: with nothing pending, SetBufferSizes
    // never touches the stream. A buffer that could not be allocated stays null, and Read or Write
    // then passes straight through.
    SetBufferSizes(readBufferSize, writeBufferSize);
    SetStream(stream);
}

StreamBuffer::~StreamBuffer()
{
    mCachedSize = kSizeTypeError;
    // The flush needs both the stream and the write buffer, so it precedes the Release and the
    // Free calls. The inner stream is released, not closed.
    if (mStream)
        FlushWriteBuffer(); // a failure here has no one to report to: Close reports it
    mReadCount = mWriteCount = 0;
    if (mStream)
        mStream->Release();
    mStream = nullptr;
    if (mReadBuffer)
        mAllocator->Free(mReadBuffer, mReadCapacity);
    if (mWriteBuffer)
        mAllocator->Free(mWriteBuffer, mWriteCapacity);
}

uint32_t StreamBuffer::AdjustSize(uint32_t requested)
{
    if (requested == kBufferSizeDefault)
        return 2000;
    // Clearing the low bit turns 1 into 0 (no buffer) and 3 into 2, which the next test raises to
    // 4.
    requested &= ~1u;
    if (requested == 2)
        return 4;
    return std::min(requested, kBufferSizeMax);
}

bool StreamBuffer::Resize(uint8_t*& buffer, uint32_t& capacity, uint32_t size)
{
    if (size == capacity)
        return true;
    auto* fresh = static_cast<uint8_t*>(mAllocator->Alloc(size, kBufferName, 0));
    if (!fresh)
        return false; // the old buffer and its capacity stay
    if (buffer) {
        // Copying the kept part lets a write buffer grow while bytes are pending. When shrinking,
        // SetBufferSizes has already emptied the buffer, so nothing that counts is cut off.
        std::memcpy(fresh, buffer, std::min(size, capacity));
        mAllocator->Free(buffer, capacity);
    }
    buffer = fresh;
    capacity = size;
    return true;
}

bool StreamBuffer::SetBufferSizes(uint32_t readBufferSize, uint32_t writeBufferSize)
{
    if (readBufferSize != kBufferSizeUnchanged) {
        const uint32_t size = AdjustSize(readBufferSize);
        if (size > 0) {
            // A smaller buffer could not hold mReadCount bytes. Dropping them loses nothing:
            // mPosition stays, and the next Read seeks back to it.
            if (size < mReadCapacity)
                mReadCount = 0;
            Resize(mReadBuffer, mReadCapacity, size);
        }
    }
    if (writeBufferSize != kBufferSizeUnchanged) {
        const uint32_t size = AdjustSize(writeBufferSize);
        if (size > 0) {
            if (size < mWriteCapacity)
                FlushWriteBuffer();
            Resize(mWriteBuffer, mWriteCapacity, size);
        }
    }
    return true;
}

bool StreamBuffer::SetStream(IStream* stream)
{
    if (stream == mStream)
        return true;
    mCachedSize = kSizeTypeError;
    IStream* old = mStream;
    if (old) {
        FlushWriteBuffer();
        mReadCount = mWriteCount = 0;
        mPosition = mInnerPosition = 0;
    }
    // The new stream gets its reference before the old one is released at the end, so a new stream
    // kept alive only by the old one survives the change.
    mStream = stream;
    bool result = true;
    if (stream) {
        stream->AddRef();
        if (stream->GetAccessFlags() != 0) {
            const int32_t position = stream->GetPosition(kPositionTypeBegin);
            mPosition = mInnerPosition = position < 0 ? 0 : uint32_t(position);
        } else {
            result = false;
        }
    }
    if (old)
        old->Release();
    return result;
}

int32_t StreamBuffer::GetAccessFlags()
{
    return mStream ? mStream->GetAccessFlags() : 0;
}

int32_t StreamBuffer::GetState()
{
    return mStream ? mStream->GetState() : 0;
}

// Gives up the caller's position and adopts the inner stream's, for use after a failed call or a
// resize. Needs a stream and no pending bytes.
void StreamBuffer::Resynchronise()
{
    const int32_t position = mStream->GetPosition(kPositionTypeBegin);
    mPosition = mInnerPosition = uint32_t(position);
}

// Hands the pending bytes over in one inner Write. mPosition is left alone because Write has
// already advanced it: with the inner stream at 100 and 30 bytes pending, mPosition is 130, and
// the flush brings mInnerPosition to 130 too. With nothing pending it succeeds without touching
// mStream, which may then be null.
bool StreamBuffer::FlushWriteBuffer()
{
    if (mWriteCount == 0)
        return true;
    if (mStream->Write(mWriteBuffer, mWriteCount)) {
        mInnerPosition += mWriteCount;
        mWriteStart = mInnerPosition;
        mWriteCount = 0;
        return true;
    }
    // The pending bytes are lost; the positions follow the inner stream.
    const int32_t position = mStream->GetPosition(kPositionTypeBegin);
    mInnerPosition = mWriteStart = uint32_t(position);
    mWriteCount = 0;
    return false;
}

bool StreamBuffer::Flush()
{
    if (!mStream)
        return false;
    return FlushWriteBuffer();
}

bool StreamBuffer::Close()
{
    if (!mStream)
        return false;
    const bool flushed = FlushWriteBuffer();
    mReadCount = mWriteCount = 0;
    mPosition = mInnerPosition = 0;
    // Called before the results are combined, so a failed flush does not keep the inner stream
    // open. The reference to it is kept.
    const bool closed = mStream->Close();
    return flushed && closed;
}

uint32_t StreamBuffer::GetSize()
{
    if (!mStream)
        return kSizeTypeError;
    if (mCachedSize != kSizeTypeError)
        return mCachedSize;
    uint32_t size = mStream->GetSize();
    // Pending bytes may reach past the inner stream's end, and mPosition is where they stop. With
    // an inner size of 100 and 30 bytes pending from 90, the size is 120.
    if (size != kSizeTypeError && mWriteCount > 0 && mPosition > size)
        size = mPosition;
    if (mCacheSize && size != kSizeTypeError)
        mCachedSize = size;
    return size;
}

bool StreamBuffer::SetSize(uint32_t size)
{
    if (!mStream)
        return false;
    mReadCount = 0;
    // Pending bytes must go out before the resize, or a later flush could write them past the new
    // end. SetSize may also move the inner position, so it is read again afterwards.
    FlushWriteBuffer();
    mCachedSize = kSizeTypeError;
    const bool result = mStream->SetSize(size);
    Resynchronise();
    return result;
}

int32_t StreamBuffer::GetPosition(int32_t positionType)
{
    if (!mStream)
        return -1;
    switch (positionType) {
    case kPositionTypeBegin: return int32_t(mPosition);
    // The unsigned difference wraps and the cast makes it negative: position 30 in 100 bytes gives
    // -70.
    case kPositionTypeEnd: return int32_t(mPosition - GetSize());
    default: return 0;
    }
}

uint32_t StreamBuffer::GetAvailable()
{
    const uint32_t size = GetSize();
    // The position can lie past the end, as SetPosition does not check it against the size while
    // read data is held; the subtraction would then wrap.
    if (size == kSizeTypeError || mPosition >= size)
        return 0;
    return size - mPosition;
}

bool StreamBuffer::SetPosition(int32_t offset, int32_t positionType)
{
    if (!mStream)
        return false;
    // 64 bits keep position plus offset from overflowing. Targets above INT32_MAX are refused
    // because the inner SetPosition takes an int32_t.
    int64_t target;
    switch (positionType) {
    case kPositionTypeBegin: target = offset; break;
    case kPositionTypeCurrent: target = int64_t(mPosition) + offset; break;
    case kPositionTypeEnd: {
        const uint32_t size = GetSize();
        if (size == kSizeTypeError)
            return false;
        target = int64_t(size) + offset;
        break;
    }
    default: return false;
    }
    if (target > INT32_MAX)
        return false;
    if (mReadCount > 0 && target >= 0) {
        // The inner stream follows on the next read or write.
        mPosition = uint32_t(target);
        return true;
    }
    // Staying in place must not force a flush, so small writes go on collecting.
    if (target == int64_t(mPosition))
        return true;
    // The pending bytes belong where the inner stream stands now, so they leave before it moves.
    FlushWriteBuffer();
    if (mStream->SetPosition(int32_t(target), kPositionTypeBegin)) {
        mPosition = mInnerPosition = uint32_t(target);
        return true;
    }
    Resynchronise();
    return false;
}

uint32_t StreamBuffer::Read(void* data, uint32_t size)
{
    if (!mStream)
        return kSizeTypeError;
    if (size == 0)
        return 0;
    FlushWriteBuffer();
    auto* out = static_cast<uint8_t*>(data);

    // Without a buffer each call becomes one inner Read, after any move that is still owed.
    if (!mReadBuffer) {
        if (mPosition != mInnerPosition) {
            if (!mStream->SetPosition(int32_t(mPosition), kPositionTypeBegin)) {
                Resynchronise();
                return kSizeTypeError;
            }
            mInnerPosition = mPosition;
        }
        const uint32_t got = mStream->Read(out, size);
        if (got == kSizeTypeError) {
            Resynchronise();
            return kSizeTypeError;
        }
        mPosition += got;
        mInnerPosition += got;
        return got;
    }

    uint32_t delivered = 0;
    bool failed = false;
    // The lower bound is tested first, since the subtraction would wrap for a position before the
    // buffer. With 500 bytes held from 1000 and the caller at 1400, a read of 300 takes 100 here
    // and leaves 200 to the loop.
    if (mReadCount > 0 && mPosition >= mReadStart && mPosition - mReadStart < mReadCount) {
        const uint32_t offset = mPosition - mReadStart;
        const uint32_t n = std::min(size, mReadCount - offset);
        std::memcpy(out, mReadBuffer + offset, n);
        delivered = n;
        mPosition += n;
    }
    while (delivered < size) {
        const uint32_t wanted = size - delivered;
        mReadCount = 0;
        if (mPosition != mInnerPosition) {
            if (!mStream->SetPosition(int32_t(mPosition), kPositionTypeBegin)) {
                failed = true;
                break;
            }
            mInnerPosition = mPosition;
        }
        // With a 2000-byte buffer, 4001 wanted bytes go directly to the caller, while 4000 go
        // through refills. The direct read is tried once, so it may deliver less than asked.
        if (uint64_t(wanted) > 2 * uint64_t(mReadCapacity)) {
            const uint32_t got = mStream->Read(out + delivered, wanted);
            if (got == kSizeTypeError) {
                failed = true;
                break;
            }
            delivered += got;
            mPosition += got;
            mInnerPosition += got;
            break;
        }
        const uint32_t got = mStream->Read(mReadBuffer, mReadCapacity);
        if (got == kSizeTypeError || got > mReadCapacity) {
            failed = true;
            break;
        }
        // Taken before mInnerPosition advances: the buffer starts where the inner stream stood
        // before this refill.
        mReadStart = mInnerPosition;
        mReadCount = got;
        mInnerPosition += got;
        // Zero bytes mean the end: what was delivered so far is returned, possibly 0. A refill
        // that is merely short lets the loop go on.
        if (got == 0)
            break;
        const uint32_t n = std::min(wanted, got);
        std::memcpy(out + delivered, mReadBuffer, n);
        delivered += n;
        mPosition += n;
    }
    if (failed) {
        // Where the inner stream really is after a failure is its own business.
        mReadCount = 0;
        const int32_t position = mStream->GetPosition(kPositionTypeBegin);
        mInnerPosition = uint32_t(position);
        // Bytes already delivered are reported as a short read; the error value is returned only
        // when there are none.
        if (delivered == 0)
            return kSizeTypeError;
    }
    return delivered;
}

bool StreamBuffer::Write(const void* data, uint32_t size)
{
    if (!mStream)
        return false;
    mReadCount = 0;
    // After a Read the inner stream is usually ahead: reading 10 bytes may have fetched 2000, so a
    // write at 10 must seek back first. With bytes pending the positions differ by design, and a
    // seek would misplace those bytes.
    if (mWriteCount == 0 && mPosition != mInnerPosition) {
        if (!mStream->SetPosition(int32_t(mPosition), kPositionTypeBegin)) {
            Resynchronise();
            return false;
        }
        mInnerPosition = mPosition;
    }
    auto* in = static_cast<const uint8_t*>(data);

    if (mWriteBuffer) {
        if (mWriteCount == 0)
            mWriteStart = mInnerPosition;
        uint32_t placed = 0;
        while (placed < size) {
            const uint32_t room = mWriteCapacity - mWriteCount;
            const uint32_t n = std::min(room, size - placed);
            std::memcpy(mWriteBuffer + mWriteCount, in + placed, n);
            mWriteCount += n;
            placed += n;
            // A full buffer is flushed only when more bytes follow. With 2000 bytes of room, a
            // write of 4500 causes two inner writes and leaves 500 pending; one of exactly 2000
            // just fills the buffer.
            if (placed < size && !FlushWriteBuffer()) {
                // FlushWriteBuffer has just asked the inner stream for its position, and the
                // caller is put there.
                mPosition = mInnerPosition;
                return false;
            }
        }
        mPosition += size;
        return true;
    }

    if (mStream->Write(in, size)) {
        mPosition += size;
        mInnerPosition += size;
        return true;
    }
    Resynchronise();
    return false;
}

} // namespace Zo::IO
