#pragma once
// The three readers of a VP6 frame. Every reader stops at the end of the bytes it was given:
// past it, bytes read as zero and the reader counts what it consumed beyond the end, so that
// a frame whose decoding ran past its data is recognised as damaged.
//
// RawBitReader: big-endian 32-bit words, bits taken most significant first.
// BoolDecoder: the binary arithmetic decoder of the first partition (and of a boolean-coded
// coefficient partition): range 128..255 (256 after DecodeBool128), a 32-bit value window
// whose top byte is compared, a byte entering every eight shifts.
// HuffBitReader: the plain bit reader of a Huffman-coded coefficient partition; the unread
// bits of its current word are its lowest ones.

#include <cstddef>
#include <cstdint>

namespace vp6 {

class RawBitReader
{
public:
    void Start(const uint8_t* data, size_t size)
    {
        mpData = data;
        mSize = size;
        mNext = 0;
        mWord = LoadWord();
        mUnread = 32;
    }
    // The next n bits (0 to 32), most significant first.
    uint32_t Read(uint32_t n)
    {
        if (n == 0)
            return 0;
        uint32_t result = 0;
        if (n <= mUnread)
        {
            result = static_cast<uint32_t>(mWord >> (32 - n));
            mWord = n == 32 ? 0 : mWord << n;
            mUnread -= n;
            return result;
        }
        const uint32_t high = mUnread;
        const uint64_t top = high == 0 ? 0 : (mWord >> (32 - high));
        const uint32_t rest = n - high;
        mWord = LoadWord();
        result = static_cast<uint32_t>((top << rest) | (mWord >> (32 - rest)));
        mWord = rest == 32 ? 0 : mWord << rest;
        mUnread = 32 - rest;
        return result;
    }
    // Bits consumed so far.
    size_t Consumed() const { return (mNext - 4) * 8 + (32 - mUnread); }
    bool RanPastEnd() const { return Consumed() > mSize * 8; }

private:
    uint32_t LoadWord()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
        {
            const size_t at = mNext + static_cast<size_t>(i);
            w = (w << 8) | (at < mSize ? mpData[at] : 0u);
        }
        mNext += 4;
        return w;
    }

    const uint8_t* mpData = nullptr;
    size_t mSize = 0;
    size_t mNext = 0;
    uint32_t mWord = 0;
    uint32_t mUnread = 0;
};

class BoolDecoder
{
public:
    void Start(const uint8_t* data, size_t size)
    {
        mpData = data;
        mSize = size;
        mRange = 255;
        mValue = 0;
        for (size_t i = 0; i < 4; ++i)
            mValue = (mValue << 8) | (i < size ? data[i] : 0u);
        mCount = 8;
        mPosition = 4;
        mShifts = 0;
    }

    // One decision whose probability of being 0 is p/256.
    uint32_t DecodeBool(uint32_t p)
    {
        const uint32_t split = 1 + (((mRange - 1) * p) >> 8);
        const uint32_t bigSplit = split << 24;
        uint32_t bit;
        if (mValue >= bigSplit)
        {
            bit = 1;
            mValue -= bigSplit;
            mRange -= split;
        }
        else
        {
            bit = 0;
            mRange = split;
        }
        while (mRange < 128)
        {
            mRange <<= 1;
            Shift();
        }
        return bit;
    }

    // One decision at one half with its own renormalisation: exactly one shift, the range
    // may be 256 afterwards.
    uint32_t DecodeBool128()
    {
        const uint32_t split = (mRange + 1) >> 1;
        const uint32_t bigSplit = split << 24;
        uint32_t bit;
        if (mValue >= bigSplit)
        {
            bit = 1;
            mRange = (mRange - split) * 2;
            mValue -= bigSplit;
        }
        else
        {
            bit = 0;
            mRange = split * 2;
        }
        Shift();
        return bit;
    }

    // n results of DecodeBool128, the first as the most significant bit.
    uint32_t DecodeBits(uint32_t n)
    {
        uint32_t v = 0;
        while (n-- > 0)
            v = (v << 1) | DecodeBool128();
        return v;
    }

    uint32_t Range() const { return mRange; }
    uint32_t Value() const { return mValue; }
    // The decisions took more bits than the data holds.
    bool RanPastEnd() const { return mShifts > static_cast<uint64_t>(mSize) * 8; }

private:
    void Shift()
    {
        mValue <<= 1;
        ++mShifts;
        if (--mCount == 0)
        {
            mValue |= mPosition < mSize ? mpData[mPosition] : 0u;
            ++mPosition;
            mCount = 8;
        }
    }

    const uint8_t* mpData = nullptr;
    size_t mSize = 0;
    uint32_t mRange = 255;
    uint32_t mValue = 0;
    uint32_t mCount = 8;
    size_t mPosition = 4;
    uint64_t mShifts = 0;
};

class HuffBitReader
{
public:
    void Start(const uint8_t* data, size_t size)
    {
        mpData = data;
        mSize = size;
        mNext = 0;
        mWord = 0;
        mUnread = 0;
        mConsumed = 0;
    }

    // The next n bits (up to 24), most significant first.
    uint32_t ReadBits(uint32_t n)
    {
        if (n == 0)
            return 0;
        mConsumed += n;
        if (n <= mUnread)
        {
            mUnread -= n;
            return (mWord >> mUnread) & Mask(n);
        }
        const uint32_t high = mWord & Mask(mUnread);
        const uint32_t rest = n - mUnread;
        mWord = LoadWord();
        mUnread = 32 - rest;
        return (high << rest) | (mWord >> mUnread);
    }
    uint32_t ReadBit() { return ReadBits(1); }

    // Six bits ahead without consuming them: the unread bits, then the next byte.
    uint32_t Peek6() const
    {
        if (mUnread >= 6)
            return (mWord >> (mUnread - 6)) & 63u;
        const uint32_t next = mNext < mSize ? mpData[mNext] : 0u;
        const uint32_t bits = ((mWord & Mask(mUnread)) << 8) | next;
        return (bits >> (mUnread + 2)) & 63u;
    }
    void Skip(uint32_t n)
    {
        mConsumed += n;
        if (n <= mUnread)
        {
            mUnread -= n;
            return;
        }
        mWord = LoadWord();
        mUnread = mUnread + 32 - n;
    }

    bool RanPastEnd() const { return mConsumed > static_cast<uint64_t>(mSize) * 8; }

private:
    static uint32_t Mask(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }
    uint32_t LoadWord()
    {
        uint32_t w = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            const size_t at = mNext + i;
            w = (w << 8) | (at < mSize ? mpData[at] : 0u);
        }
        mNext += 4;
        return w;
    }

    const uint8_t* mpData = nullptr;
    size_t mSize = 0;
    size_t mNext = 0;
    uint32_t mWord = 0;
    uint32_t mUnread = 0;
    uint64_t mConsumed = 0;
};

} // namespace vp6
