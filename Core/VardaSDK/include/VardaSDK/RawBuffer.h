#pragma once
// RawBuffer: a window over a block of bytes. head = block start, data = first byte not yet
// consumed, tail = first free byte, end = block end. A buffer that may grow reallocates its
// block on demand; the others fail when full.

#include <cstddef>
#include <cstdint>

namespace Varda {

class RawBuffer
{
public:
    RawBuffer() = default;
    RawBuffer(uint8_t* block, size_t size) { setBlock(block, size); }
    // A growable buffer that owns its block.
    explicit RawBuffer(size_t initialSize);
    ~RawBuffer();
    RawBuffer(const RawBuffer&) = delete;
    RawBuffer& operator=(const RawBuffer&) = delete;

    void setBlock(uint8_t* block, size_t size);
    // Data holds the given bytes (read only use: the decoder never writes).
    void setData(const uint8_t* bytes, size_t size);

    uint8_t* head() const { return mHead; }
    uint8_t* data() const { return mData; }
    uint8_t* tail() const { return mTail; }
    uint8_t* end() const { return mEnd; }
    size_t datasize() const { return size_t(mTail - mData); }
    size_t tailroom() const { return size_t(mEnd - mTail); }

    // Makes room for n more bytes at the tail; false when the buffer is full and cannot grow.
    bool acquire(size_t n);
    void put(size_t n) { mTail += n; }
    void pull(size_t n) { mData += n; }
    void trimTail(uint8_t* position) { mTail = position; }
    void reset() { mData = mTail = mHead; }

private:
    uint8_t* mHead = nullptr;
    uint8_t* mData = nullptr;
    uint8_t* mTail = nullptr;
    uint8_t* mEnd = nullptr;
    bool mOwned = false;
};

} // namespace Varda
