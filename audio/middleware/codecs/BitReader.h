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
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; ++i, ++mPosition)
            value = value << 1 | ((mpData[mPosition >> 3] >> (7 - (mPosition & 7))) & 1u);
        return value;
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
