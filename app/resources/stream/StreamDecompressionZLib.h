#pragma once
// StreamDecompressionZLib: a read-only stream that inflates a wrapped stream, in the zlib
// format (format 0) or one gzip member (format 1, RFC 1952). The gzip header must lie in
// the first buffer read (8192 bytes unless SetBufferSize says otherwise).
//
// Close checks the gzip trailer, both its CRC-32 and its size, against the data delivered;
// a member read to its end with a wrong or missing trailer makes Close fail. Close also
// gives unread input back (a relative seek on the wrapped stream), so the wrapped stream is
// left just after the compressed data.

#include "app/resources/stream/ZLibStreamBase.h"

#include <cstdint>

class StreamDecompressionZLib final : public ZLibStreamBase
{
public:
    static constexpr uint32_t kType = 0x02420525;

    StreamDecompressionZLib() = default;
    ~StreamDecompressionZLib() override;
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mOpen ? Zo::IO::kAccessFlagRead : Zo::IO::kAccessFlagNone; }
    bool Close() override;
    // Begin while open: the bytes delivered so far; otherwise -1.
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    // Bytes delivered (size unless the data ended), 0 after the end, -1 on damaged,
    // truncated or unreadable input.
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override { return false; }
    bool Write(const void*, uint32_t) override { return false; }

    // Wraps stream (one reference held), reads the first buffer and, for gzip, the header.
    bool Open(Zo::IO::IStream* stream);

private:
    bool ParseGzipHeader();
    bool CheckGzipTrailer();

    bool mStreamEnd = false;
    uint32_t mCrc = 0;
};
