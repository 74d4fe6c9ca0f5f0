#pragma once
// Reads bits most significant first from a byte range. Every read is bounded by the range:
// a read past its end returns 0 and marks the reader failed, so a parser checks Failed() once
// after a group of fields instead of after each one.

#include <cstddef>
#include <cstdint>

namespace tz::audio::codecs {

class BitReader
{
public:
    BitReader(const uint8_t* data, size_t bytes) : mpData(data), mBits(bytes * 8) {}

    // The next count bits (0..32) as an unsigned value; 0 and failed when fewer remain.
    uint32_t Read(uint32_t count)
    {
        if (count > 32 || count > mBits - mPosition) {
            mFailed = true;
            mPosition = mBits;
            return 0;
        }
        if (count == 0)
            return 0;
        if (count <= 24) {
            const uint32_t value = Peek(count);
            mPosition += count;
            return value;
        }
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; ++i, ++mPosition)
            value = value << 1 | ((mpData[mPosition >> 3] >> (7 - (mPosition & 7))) & 1u);
        return value;
    }
    // The next count bits (1..24) without moving; bits past the end read as 0.
    uint32_t Peek(uint32_t count) const
    {
        const size_t byte = mPosition >> 3, bytes = mBits >> 3;
        uint32_t word = 0;
        if (byte + 4 <= bytes) {
            word = uint32_t(mpData[byte]) << 24 | uint32_t(mpData[byte + 1]) << 16 | uint32_t(mpData[byte + 2]) << 8 |
                   mpData[byte + 3];
        } else {
            for (size_t i = 0; i < 4; ++i)
                word = word << 8 | (byte + i < bytes ? mpData[byte + i] : 0u);
        }
        return (word << (mPosition & 7)) >> (32 - count);
    }
    // Skips count bits; failed when fewer remain.
    void Skip(size_t count)
    {
        if (count > mBits - mPosition) {
            mFailed = true;
            mPosition = mBits;
            return;
        }
        mPosition += count;
    }
    // Moves back to an earlier position (a value taken back) and forgets a failed read after
    // it; positions past the current one are ignored.
    void Rewind(size_t position)
    {
        if (position <= mPosition) {
            mPosition = position;
            mFailed = false;
        }
    }
    void AlignToByte() { Skip((8 - (mPosition & 7)) & 7); }
    size_t BitPosition() const { return mPosition; }
    size_t BitsLeft() const { return mBits - mPosition; }
    bool Failed() const { return mFailed; }

private:
    const uint8_t* mpData;
    size_t mBits;
    size_t mPosition = 0;
    bool mFailed = false;
};

} // namespace tz::audio::codecs
