#pragma once
// A read buffer and a write buffer in front of another stream. The two are never in use
// at once: a read flushes pending writes first, a write drops the read buffer first.
// Reads larger than twice the read buffer bypass it; writes leave in one inner Write per
// buffer-full.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace Zo {
class ICoreAllocator;
}

namespace Zo::IO {

class StreamBuffer final : public Zo::tPlainCounted<IStream>
{
public:
    static constexpr uint32_t kType = 0x12EA45BC;
    // Buffer-size requests: kBufferSizeDefault gives 2,000 bytes, kBufferSizeUnchanged
    // leaves a buffer as it is; other sizes are rounded down to even, 2 becomes 4, and
    // anything above kBufferSizeMax becomes kBufferSizeMax. 0 or 1: no buffer (an existing
    // buffer stays).
    static constexpr uint32_t kBufferSizeDefault = 0xFFFFFFFFu;
    static constexpr uint32_t kBufferSizeUnchanged = 0xFFFFFFFEu;
    static constexpr uint32_t kBufferSizeMax = 16000000;

    StreamBuffer(uint32_t readBufferSize = kBufferSizeDefault, uint32_t writeBufferSize = kBufferSizeDefault,
                 IStream* stream = nullptr, ICoreAllocator* allocator = nullptr);
    ~StreamBuffer() override;
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    bool SetBufferSizes(uint32_t readBufferSize, uint32_t writeBufferSize);
    uint32_t GetReadBufferCapacity() const { return mReadCapacity; }
    uint32_t GetWriteBufferCapacity() const { return mWriteCapacity; }
    // Holds one reference on the stream; flushes into and releases the previous one.
    // False when the new stream is closed.
    bool SetStream(IStream* stream);
    IStream* GetStream() const { return mStream; }
    // When set, the first successful GetSize is kept and reported from then on.
    void SetSizeCaching(bool enabled) { mCacheSize = enabled; }

    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override;
    int32_t GetState() override;
    // Flushes, empties the buffers and closes the inner stream; false when the flush or the
    // inner Close fails.
    bool Close() override;
    uint32_t GetSize() override;
    bool SetSize(uint32_t size) override;
    int32_t GetPosition(int32_t positionType = kPositionTypeBegin) override;
    bool SetPosition(int32_t offset, int32_t positionType = kPositionTypeBegin) override;
    uint32_t GetAvailable() override;
    uint32_t Read(void* data, uint32_t size) override;
    bool Flush() override;
    bool Write(const void* data, uint32_t size) override;

private:
    static uint32_t AdjustSize(uint32_t requested);
    bool Resize(uint8_t*& buffer, uint32_t& capacity, uint32_t size);
    bool FlushWriteBuffer();
    void Resynchronise();

    IStream* mStream = nullptr;
    bool mCacheSize = false;
    uint32_t mCachedSize = kSizeTypeError;
    uint32_t mPosition = 0;      // where the caller is
    uint32_t mInnerPosition = 0; // where the inner stream is known to be
    ICoreAllocator* mAllocator;
    uint8_t* mReadBuffer = nullptr;
    uint32_t mReadCapacity = 0;
    uint32_t mReadStart = 0;
    uint32_t mReadCount = 0;
    uint8_t* mWriteBuffer = nullptr;
    uint32_t mWriteCapacity = 0;
    uint32_t mWriteStart = 0;
    uint32_t mWriteCount = 0;
};

} // namespace Zo::IO
