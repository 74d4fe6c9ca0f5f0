#pragma once
// StreamDecompressionZLib: a read-only stream that inflates a wrapped stream, in the zlib
// format (format 0) or one gzip member (format 1, RFC 1952). The gzip header must lie in
// the first buffer read (8192 bytes unless SetBufferSize says otherwise).
//
// Close checks the gzip trailer, both its CRC-32 and its size, against the data delivered;
// a member read to its end with a wrong or missing trailer makes Close fail. Close also
// gives unread input back (a relative seek on the wrapped stream), so the wrapped stream is
// left just after the compressed data.

#include "Core/AxlKernel/io/IStream.h"

#include <atomic>
#include <cstdint>

struct z_stream_s;

class StreamDecompressionZLib final : public Zo::IO::IStream
{
public:
    static constexpr uint32_t kType = 0x02420525;
    static constexpr int32_t kFormatZLib = 0;
    static constexpr int32_t kFormatGzip = 1;
    static constexpr uint32_t kDefaultBufferSize = 8192;

    StreamDecompressionZLib() = default;
    ~StreamDecompressionZLib() override;
    StreamDecompressionZLib(const StreamDecompressionZLib&) = delete;
    StreamDecompressionZLib& operator=(const StreamDecompressionZLib&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mOpen ? Zo::IO::kAccessFlagRead : Zo::IO::kAccessFlagNone; }
    // -2 closed, -1 after a zlib error, else 0.
    int32_t GetState() override;
    bool Close() override;
    uint32_t GetSize() override { return 0xFFFFFFFEu; }
    bool SetSize(uint32_t) override { return false; }
    // Begin while open: the bytes delivered so far; otherwise -1.
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    bool SetPosition(int32_t, int32_t = Zo::IO::kPositionTypeBegin) override { return false; }
    uint32_t GetAvailable() override { return 0xFFFFFFFFu; }
    // Bytes delivered (size unless the data ended), 0 after the end, -1 on damaged,
    // truncated or unreadable input.
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override { return false; }
    bool Write(const void*, uint32_t) override { return false; }

    bool SetFormat(int32_t format);
    bool SetBufferSize(uint32_t size);
    // Wraps stream (one reference held), reads the first buffer and, for gzip, the header.
    bool Open(Zo::IO::IStream* stream);

private:
    bool ParseGzipHeader();
    bool CheckGzipTrailer();

    std::atomic<int32_t> mRefCount{0};
    Zo::IO::IStream* mStream = nullptr;
    int32_t mFormat = kFormatZLib;
    bool mOpen = false;
    bool mStreamEnd = false;
    bool mStateMade = false;
    bool mError = false;
    z_stream_s* mZStream = nullptr;
    uint8_t* mBuffer = nullptr;
    uint32_t mBufferSize = kDefaultBufferSize;
    uint32_t mCrc = 0;
};
