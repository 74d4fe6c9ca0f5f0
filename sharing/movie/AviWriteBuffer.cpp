/*
 * Gathers appended bytes in one fixed buffer and hands them to the output with the place where
 * they belong. mBufferPosition is where the buffered bytes go and mLastFlushEnd is where the
 * output stopped; they differ only after a Seek. A failed write is remembered, but the positions
 * move on as if it had succeeded, so a caller learns of it only from Failed().
 */
#include "sharing/movie/AviWriteBuffer.h"

#include <algorithm>
#include <cstring>

namespace Movie {

// At least four bytes, so that after a flush Reserve(4) has room and a 32-bit value stays whole.
AviWriteBuffer::AviWriteBuffer(uint32_t capacity) : mBuffer(std::max<uint32_t>(capacity, 4)) {}

void AviWriteBuffer::Reserve(uint32_t bytes)
{
    if (mBuffer.size() - mBuffered < bytes)
        Flush();
}

void AviWriteBuffer::Write(const void* bytes, uint32_t count)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // A full buffer is flushed only when more bytes arrive, so the last ones wait for Flush or
        // Seek.
        if (mBuffered == mBuffer.size())
            Flush();
        const uint32_t n = std::min<uint32_t>(count, uint32_t(mBuffer.size()) - mBuffered);
        std::memcpy(mBuffer.data() + mBuffered, in, n);
        mBuffered += n;
        in += n;
        count -= n;
    }
}

void AviWriteBuffer::Fill(uint8_t value, uint32_t count)
{
    while (count > 0) {
        if (mBuffered == mBuffer.size())
            Flush();
        const uint32_t n = std::min<uint32_t>(count, uint32_t(mBuffer.size()) - mBuffered);
        std::memset(mBuffer.data() + mBuffered, value, n);
        mBuffered += n;
        count -= n;
    }
}

void AviWriteBuffer::Write16(uint16_t value)
{
    Reserve(2);
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    Write(bytes, 2);
}

void AviWriteBuffer::Write32(uint32_t value)
{
    Reserve(4);
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    Write(bytes, 4);
}

void AviWriteBuffer::Flush()
{
    if (mBuffered == 0)
        return;
    int64_t offset = 0;
    uint32_t origin = kOriginCurrent;
    if (mBufferPosition == mLastFlushEnd) {
        if (mBufferPosition == 0)
            origin = kOriginStart;
        else if (mBufferPosition == mFileSize)
            origin = kOriginEnd;
    } else {
        // After 100 flushed bytes, Seek(4, kOriginStart) puts the buffer at 4, and the next flush
        // gets 4 - 100 = -96. Patching 4 bytes there leaves mFileSize at 100.
        offset = int64_t(mBufferPosition) - int64_t(mLastFlushEnd);
    }
    if (!mFailed && (!mOutput || !mOutput(mBuffer.data(), mBuffered, offset, origin, mpUser)))
        mFailed = true;
    mLastFlushEnd = mBufferPosition + mBuffered;
    mFileSize = std::max(mFileSize, mLastFlushEnd);
    mBufferPosition += mBuffered;
    mBuffered = 0;
}

void AviWriteBuffer::Seek(int64_t offset, uint32_t origin)
{
    int64_t target;
    if (origin == kOriginStart)
        target = offset;
    else if (origin == kOriginEnd)
        target = int64_t(FileSize()) + offset;
    else
        target = int64_t(Position()) + offset;
    if (target < 0)
        target = 0;
    // The buffered bytes are written where they belong before the position moves, so that a
    // seek back over them never drops any.
    Flush();
    mBufferPosition = uint64_t(target);
}

} // namespace Movie
