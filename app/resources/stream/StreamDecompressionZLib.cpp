/*
 * Inflates a wrapped stream on demand, straight into the caller's memory, with the work buffer
 * holding only compressed input. Open fills that buffer and steps over the gzip header; Read
 * refills it when it runs dry and keeps a running CRC-32 of what it delivers. When Read meets the
 * end of the deflate data it sets mStreamEnd, which makes later reads return 0 and tells Close
 * that a gzip trailer can be checked. Close then hands back the input nobody used and releases the
 * wrapped stream.
 */
#include "app/resources/stream/StreamDecompressionZLib.h"

#include <zlib.h>

#include <cstring>

// inflateEnd must run before the base destructor deletes the record that points to zlib's memory.
StreamDecompressionZLib::~StreamDecompressionZLib()
{
    if (mOpen)
        Close();
    if (mStateMade)
        inflateEnd(mZStream);
}

int32_t StreamDecompressionZLib::GetPosition(int32_t positionType)
{
    if (!mOpen || positionType != Zo::IO::kPositionTypeBegin)
        return -1;
    return int32_t(mZStream->total_out);
}

bool StreamDecompressionZLib::Open(Zo::IO::IStream* stream)
{
    if (stream == nullptr)
        return false;
    if (mOpen)
        Close();
    Attach(stream);
    const uint32_t got = mStream->Read(mBuffer, mBufferSize);
    if (got == Zo::IO::kSizeTypeError)
        return false;
    mStreamEnd = false;

    // The window bits choose the format: a state made before is made again.
    if (mStateMade) {
        inflateEnd(mZStream);
        mStateMade = false;
    }
    // zlib wants next_in and avail_in set before inflateInit2 is called.
    mZStream->next_in = mBuffer;
    mZStream->avail_in = got;
    // With -15 zlib expects raw deflate and checks no header or checksum, so for gzip both are
    // handled by this class.
    mStateMade = inflateInit2(mZStream, mFormat == kFormatGzip ? -15 : 15) == Z_OK;
    if (!mStateMade)
        return false;
    mZStream->next_in = mBuffer;
    mZStream->avail_in = got;
    if (mFormat == kFormatGzip && !ParseGzipHeader())
        return false;
    mCrc = uint32_t(crc32(0, nullptr, 0));
    mOpen = true;
    return true;
}

// Skips the member header within the input at hand; false when it is not a gzip header of
// method 8 with known flags, or does not fit.
bool StreamDecompressionZLib::ParseGzipHeader()
{
    const uint8_t* p = mZStream->next_in;
    const uint8_t* end = p + mZStream->avail_in;
    if (end - p < 10 || p[0] != 0x1F || p[1] != 0x8B || p[2] != 8 || p[3] >= 32)
        return false;
    const uint8_t flags = p[3];
    p += 10;
    // The optional fields lie in a fixed order that is not the order of their bits: extra data
    // (4), name (8), comment (16), header CRC (2). The tests must keep that order. The extra field
    // starts with its length, low byte first: 2C 01 means 300 bytes to skip.
    if (flags & 4) {
        if (end - p < 2)
            return false;
        const size_t length = size_t(p[0]) | (size_t(p[1]) << 8);
        p += 2;
        if (size_t(end - p) < length)
            return false;
        p += length;
    }
    for (uint8_t flag : {uint8_t(8), uint8_t(16)}) {
        if (flags & flag) {
            // Name and comment end with a zero byte, so the next field starts one past it. No zero
            // in the input at hand means that the header does not fit.
            const void* zero = std::memchr(p, 0, size_t(end - p));
            if (zero == nullptr)
                return false;
            p = static_cast<const uint8_t*>(zero) + 1;
        }
    }
    if (flags & 2) {
        if (end - p < 2)
            return false;
        p += 2;
    }
    mZStream->avail_in = uInt(end - p);
    mZStream->next_in = const_cast<Bytef*>(p);
    return true;
}

uint32_t StreamDecompressionZLib::Read(void* data, uint32_t size)
{
    if (!mOpen || mFailed)
        return Zo::IO::kSizeTypeError;
    if (size == 0 || mStreamEnd)
        return 0;
    mZStream->next_out = static_cast<Bytef*>(data);
    mZStream->avail_out = size;
    bool streamEnd = false;
    while (mZStream->avail_out != 0) {
        // A read that gives 0 bytes is not yet an error: inflate may still hold output from
        // earlier input. Only when it can do nothing without input is the data taken as truncated,
        // further down.
        if (mZStream->avail_in == 0) {
            const uint32_t got = mStream->Read(mBuffer, mBufferSize);
            if (got == Zo::IO::kSizeTypeError) {
                mFailed = true;
                return Zo::IO::kSizeTypeError;
            }
            mZStream->next_in = mBuffer;
            mZStream->avail_in = got;
        }
        const uInt inputBefore = mZStream->avail_in;
        const int status = inflate(mZStream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            streamEnd = true;
            break;
        }
        // No input left at all while the data is not complete: truncated.
        if (status == Z_BUF_ERROR && inputBefore == 0) {
            mFailed = true;
            return Zo::IO::kSizeTypeError;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            mFailed = true;
            return Zo::IO::kSizeTypeError;
        }
    }
    mStreamEnd = streamEnd;
    // When 100 bytes are asked for and the data ends after 40, avail_out is still 60 and 40 is
    // returned.
    const uint32_t delivered = size - mZStream->avail_out;
    mCrc = uint32_t(crc32(mCrc, static_cast<const Bytef*>(data), delivered));
    return delivered;
}

// The 8 trailer bytes follow the deflate data: the unread input is moved to the front and
// what is missing is read behind it.
bool StreamDecompressionZLib::CheckGzipTrailer()
{
    uint32_t have = mZStream->avail_in;
    // memmove, because source and target can overlap in the buffer. With 3 bytes left over, at
    // least 5 more are read behind them; the read may bring more than the trailer needs, and Close
    // gives that surplus back.
    if (have != 0 && mZStream->next_in != mBuffer)
        std::memmove(mBuffer, mZStream->next_in, have);
    while (have < 8 && have < mBufferSize) {
        const uint32_t got = mStream->Read(mBuffer + have, mBufferSize - have);
        if (got == 0 || got == Zo::IO::kSizeTypeError)
            break;
        have += got;
    }
    mZStream->next_in = mBuffer;
    mZStream->avail_in = have;
    if (have < 8)
        return false;
    const auto word = [&](int at) {
        return uint32_t(mBuffer[at]) | (uint32_t(mBuffer[at + 1]) << 8) | (uint32_t(mBuffer[at + 2]) << 16) |
               (uint32_t(mBuffer[at + 3]) << 24);
    };
    // The trailer holds the size modulo 2^32, so total_out is cut to 32 bits before the
    // comparison.
    const bool good = word(0) == mCrc && word(4) == uint32_t(mZStream->total_out);
    mZStream->next_in += 8;
    mZStream->avail_in -= 8;
    return good;
}

bool StreamDecompressionZLib::Close()
{
    // An Open that failed after Attach leaves the wrapped stream held; this path releases it.
    if (!mOpen) {
        ReleaseStream();
        return false;
    }
    mOpen = false;
    bool result = true;
    if (mFormat == kFormatGzip && mStreamEnd)
        result = CheckGzipTrailer();
    if (mZStream->avail_in != 0) {
        // With 100 unread bytes the wrapped stream is moved by -100 from where it stands. This has
        // to come before ReleaseStream, which clears mStream.
        if (!mStream->SetPosition(-int32_t(mZStream->avail_in), Zo::IO::kPositionTypeCurrent))
            result = false;
        mZStream->avail_in = 0;
    }
    ReleaseStream();
    return result;
}
