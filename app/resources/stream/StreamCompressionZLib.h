#pragma once
// StreamCompressionZLib: a write-only stream that deflates everything written to it into a
// wrapped stream, in the zlib format (format 0) or as one gzip member (format 1, RFC 1952:
// the 10-byte header 1F 8B 08 00 00000000 00 03, raw deflate, then the CRC-32 and the size
// modulo 2^32, little-endian).
//
// Every write to the wrapped stream is checked: a refused write makes the call that caused
// it fail, and the stream stays failed (GetState -1) until it is opened again, so that a
// lost block is never followed by a Close that reports success.

#include "Core/AxlKernel/io/IStream.h"

#include <atomic>
#include <cstdint>

struct z_stream_s;

class StreamCompressionZLib final : public Zo::IO::IStream
{
public:
    static constexpr uint32_t kType = 0x023BDAD7;
    static constexpr int32_t kFormatZLib = 0;
    static constexpr int32_t kFormatGzip = 1;
    static constexpr uint32_t kDefaultBufferSize = 8192;

    // Opens at once when a stream is given.
    explicit StreamCompressionZLib(Zo::IO::IStream* stream = nullptr, int32_t level = -1);
    ~StreamCompressionZLib() override;
    StreamCompressionZLib(const StreamCompressionZLib&) = delete;
    StreamCompressionZLib& operator=(const StreamCompressionZLib&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mOpen ? Zo::IO::kAccessFlagWrite : Zo::IO::kAccessFlagNone; }
    // -2 closed, -1 after a zlib or write error, else 0.
    int32_t GetState() override;
    // Finishes the data (and the gzip trailer), flushes the wrapped stream and releases it;
    // true only when every byte reached it.
    bool Close() override;
    uint32_t GetSize() override { return 0xFFFFFFFEu; }
    bool SetSize(uint32_t) override { return false; }
    // Begin while open: the uncompressed bytes accepted so far; otherwise -1.
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    bool SetPosition(int32_t, int32_t = Zo::IO::kPositionTypeBegin) override { return false; }
    uint32_t GetAvailable() override { return 0xFFFFFFFFu; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    // Sync flush: everything written so far can be inflated from the wrapped stream.
    bool Flush() override;
    bool Write(const void* data, uint32_t size) override;

    // 0 zlib, 1 gzip; other values are refused.
    bool SetFormat(int32_t format);
    // Refused while open; otherwise frees the current buffer.
    bool SetBufferSize(uint32_t size);
    // -1 (zlib's default) to 9.
    bool SetLevel(int32_t level);
    // Wraps stream (one reference held) and starts deflating; a level other than -1
    // replaces the stored one.
    bool Open(Zo::IO::IStream* stream, int32_t level = -1);

private:
    bool WriteOut(const void* data, uint32_t size);
    bool WriteProduced();

    std::atomic<int32_t> mRefCount{0};
    Zo::IO::IStream* mStream = nullptr;
    bool mOpen = false;
    bool mStateMade = false;
    bool mFailed = false;
    int32_t mFormat = kFormatZLib;
    int32_t mLevel = -1;
    z_stream_s* mZStream = nullptr;
    uint8_t* mBuffer = nullptr;
    uint32_t mBufferSize = kDefaultBufferSize;
    uint32_t mCrc = 0;
    uint32_t mInputCount = 0;
};
