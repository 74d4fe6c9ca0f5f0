#pragma once
// StreamCompressionZLib: a write-only stream that deflates everything written to it into a
// wrapped stream, in the zlib format (format 0) or as one gzip member (format 1, RFC 1952:
// the 10-byte header 1F 8B 08 00 00000000 00 03, raw deflate, then the CRC-32 and the size
// modulo 2^32, little-endian).
//
// Every write to the wrapped stream is checked: a refused write makes the call that caused
// it fail, and the stream stays failed (GetState -1) until it is opened again, so that a
// lost block is never followed by a Close that reports success.

#include "app/resources/stream/ZLibStreamBase.h"

#include <cstdint>

class StreamCompressionZLib final : public ZLibStreamBase
{
public:
    static constexpr uint32_t kType = 0x023BDAD7;

    // Opens at once when a stream is given.
    explicit StreamCompressionZLib(Zo::IO::IStream* stream = nullptr, int32_t level = -1);
    ~StreamCompressionZLib() override;
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mOpen ? Zo::IO::kAccessFlagWrite : Zo::IO::kAccessFlagNone; }
    // Finishes the data (and the gzip trailer), flushes the wrapped stream and releases it;
    // true only when every byte reached it.
    bool Close() override;
    // Begin while open: the uncompressed bytes accepted so far; otherwise -1.
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    uint32_t Read(void*, uint32_t) override { return 0; }
    // Sync flush: everything written so far can be inflated from the wrapped stream.
    bool Flush() override;
    bool Write(const void* data, uint32_t size) override;

    // -1 (zlib's default) to 9.
    bool SetLevel(int32_t level);
    // Wraps stream (one reference held) and starts deflating; a level other than -1
    // replaces the stored one.
    bool Open(Zo::IO::IStream* stream, int32_t level = -1);

private:
    bool WriteOut(const void* data, uint32_t size);
    bool WriteProduced();

    int32_t mLevel = -1;
    uint32_t mCrc = 0;
    uint32_t mInputCount = 0;
};
