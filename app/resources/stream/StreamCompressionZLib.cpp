/*
 * Deflates what it is given into a work buffer and passes the buffer on to the wrapped stream when
 * it is full. Open makes a fresh zlib state and, for gzip, sends the header; Write and Flush feed
 * deflate; Close drains it, adds the gzip trailer and lets the wrapped stream go. The produced
 * bytes all leave through WriteOut, which sets mFailed on a refusal, and from then on Write and
 * Flush refuse at once.
 */
#include "app/resources/stream/StreamCompressionZLib.h"

#include <zlib.h>


StreamCompressionZLib::StreamCompressionZLib(Zo::IO::IStream* stream, int32_t level)
    : mLevel(level)
{
    if (stream != nullptr)
        Open(stream, level);
}

// A close made here loses its result, so a caller that must know whether the data arrived calls
// Close itself. deflateEnd has to run before the base destructor deletes the record it works on.
StreamCompressionZLib::~StreamCompressionZLib()
{
    if (mOpen)
        Close();
    if (mStateMade)
        deflateEnd(mZStream);
}

int32_t StreamCompressionZLib::GetPosition(int32_t positionType)
{
    if (!mOpen || positionType != Zo::IO::kPositionTypeBegin)
        return -1;
    return int32_t(mZStream->total_in);
}

bool StreamCompressionZLib::SetLevel(int32_t level)
{
    if (level < -1 || level > 9)
        return false;
    mLevel = level;
    return true;
}

bool StreamCompressionZLib::WriteOut(const void* data, uint32_t size)
{
    if (size == 0)
        return true;
    if (mStream == nullptr || !mStream->Write(data, size))
        mFailed = true;
    return !mFailed;
}

// The bytes deflate left in the buffer go out and the buffer starts over.
bool StreamCompressionZLib::WriteProduced()
{
    // With a buffer of 8192 bytes and 8000 still free in avail_out, 192 bytes go out.
    const uint32_t produced = mBufferSize - mZStream->avail_out;
    mZStream->next_out = mBuffer;
    mZStream->avail_out = mBufferSize;
    return WriteOut(mBuffer, produced);
}

bool StreamCompressionZLib::Open(Zo::IO::IStream* stream, int32_t level)
{
    if (stream == nullptr)
        return false;
    if (mOpen)
        Close();
    if (level != -1)
        mLevel = level;
    Attach(stream);
    mZStream->next_out = mBuffer;
    mZStream->avail_out = mBufferSize;

    // The window bits choose the format, so a state made for the other format cannot be
    // reset: it is made again.
    if (mStateMade) {
        deflateEnd(mZStream);
        mStateMade = false;
    }
    // Negative window bits ask zlib for raw deflate, because the gzip header and trailer are
    // written by this class. With 15 zlib adds its own header and checksum.
    const int windowBits = mFormat == kFormatGzip ? -15 : 15;
    mStateMade = deflateInit2(mZStream, mLevel, Z_DEFLATED, windowBits, 8, Z_FILTERED) == Z_OK;
    mZStream->next_out = mBuffer;
    mZStream->avail_out = mBufferSize;
    if (!mStateMade)
        return false;

    if (mFormat == kFormatGzip) {
        static constexpr uint8_t kHeader[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x03};
        mCrc = uint32_t(crc32(0, nullptr, 0));
        mInputCount = 0;
        if (!WriteOut(kHeader, sizeof(kHeader)))
            return false;
    }
    mOpen = true;
    return true;
}

bool StreamCompressionZLib::Write(const void* data, uint32_t size)
{
    if (!mOpen || mFailed)
        return false;
    mZStream->next_in = static_cast<Bytef*>(const_cast<void*>(data));
    mZStream->avail_in = size;
    // deflate may take input and produce nothing yet. Output is passed on only when the buffer is
    // full; the rest waits for a later Write, Flush or Close.
    while (mZStream->avail_in != 0) {
        if (deflate(mZStream, Z_NO_FLUSH) == Z_STREAM_ERROR) {
            mFailed = true;
            return false;
        }
        if (mZStream->avail_out == 0 && !WriteProduced())
            return false;
    }
    if (mFormat == kFormatGzip && size != 0) {
        mCrc = uint32_t(crc32(mCrc, static_cast<const Bytef*>(data), size));
        // Wraps at 2^32, which is just what the gzip size field holds.
        mInputCount += size;
    }
    return true;
}

bool StreamCompressionZLib::Flush()
{
    if (!mOpen || mFailed)
        return false;
    do {
        const int result = deflate(mZStream, Z_SYNC_FLUSH);
        if (result != Z_OK && result != Z_BUF_ERROR) {
            mFailed = true;
            return false;
        }
        // A full buffer can mean that deflate still holds output, so the loop runs until a call
        // leaves room. Z_BUF_ERROR only says that no progress was possible, as when there is
        // nothing new to flush, and is no failure here.
        const bool full = mZStream->avail_out == 0;
        if (!WriteProduced())
            return false;
        if (!full)
            break;
    } while (true);
    return true;
}

bool StreamCompressionZLib::Close()
{
    bool result = false;
    if (mOpen) {
        // Cleared first, so a second Close, or the destructor after a Close, does not finish the
        // data twice.
        mOpen = false;
        bool finished = !mFailed;
        while (finished) {
            mZStream->next_in = nullptr;
            mZStream->avail_in = 0;
            const int status = deflate(mZStream, Z_FINISH);
            if (status == Z_STREAM_END)
                break;
            if (status != Z_OK && status != Z_BUF_ERROR) {
                finished = false;
                break;
            }
            if (!WriteProduced())
                finished = false;
        }
        result = finished && WriteProduced();
        if (result && mFormat == kFormatGzip) {
            uint8_t trailer[8];
            for (int i = 0; i < 4; ++i) {
                // Lowest byte first: a CRC of 0x11223344 is stored as 44 33 22 11.
                trailer[i] = uint8_t(mCrc >> (8 * i));
                trailer[4 + i] = uint8_t(mInputCount >> (8 * i));
            }
            result = WriteOut(trailer, sizeof(trailer));
        }
        if (result)
            result = mStream->Flush();
    }
    ReleaseStream();
    return result;
}
