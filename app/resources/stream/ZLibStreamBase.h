#pragma once
// What the zlib compression and decompression streams share: the atomic reference count
// (the last Release deletes), the wrapped stream (one reference held), the format, the
// work buffer and the zlib state, and the answers of a stream without size or position.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>
#include <cstdint>

struct z_stream_s;

class ZLibStreamBase : public Zo::tCounted<Zo::IO::IStream>
{
public:
    static constexpr int32_t kFormatZLib = 0;
    static constexpr int32_t kFormatGzip = 1;
    static constexpr uint32_t kDefaultBufferSize = 8192;

    ZLibStreamBase(const ZLibStreamBase&) = delete;
    ZLibStreamBase& operator=(const ZLibStreamBase&) = delete;

    // -2 closed, -1 after a zlib or transfer error, else 0.
    int32_t GetState() override;
    uint32_t GetSize() override { return 0xFFFFFFFEu; }
    bool SetSize(uint32_t) override { return false; }
    bool SetPosition(int32_t, int32_t = Zo::IO::kPositionTypeBegin) override { return false; }
    uint32_t GetAvailable() override { return 0xFFFFFFFFu; }

    // 0 zlib, 1 gzip; other values are refused.
    bool SetFormat(int32_t format);
    // Refused while open (and for 0); otherwise frees the current buffer.
    bool SetBufferSize(uint32_t size);

protected:
    ZLibStreamBase() = default;
    ~ZLibStreamBase() override;

    // Holds stream instead of the current one, and makes the buffer and the zlib state
    // record when missing.
    void Attach(Zo::IO::IStream* stream);
    void ReleaseStream();

    Zo::IO::IStream* mStream = nullptr;
    int32_t mFormat = kFormatZLib;
    bool mOpen = false;
    bool mStateMade = false;
    bool mFailed = false;
    z_stream_s* mZStream = nullptr;
    uint8_t* mBuffer = nullptr;
    uint32_t mBufferSize = kDefaultBufferSize;
};
