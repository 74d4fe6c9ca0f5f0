/*
 * Hands out the bytes of an attached text, using the successive states of a shift register as
 * indexes. Attach stores the buffer and has Close derive the register's width, taps and mask; Open
 * then replaces only the seed and the count, and Read takes its indexes from NextPosition. The
 * same text given to Open yields the same byte sequence again.
 */
#include "app/kernel/assets/cScrambledTextStream.h"

#include "app/kernel/assets/MaximalLengthTaps.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstring>

bool cScrambledTextStream::Close()
{
    if (mData != nullptr) {
        int highest = 0;
        // Size 100 gives highest 6: a 7-bit register with mask 127, enough to reach index 99.
        for (uint32_t size = mSize; size > 1; size >>= 1)
            ++highest;
        mTaps = MaximalLengthTaps(highest + 1);
        mState = mTaps;
        mMask = uint32_t((uint64_t(1) << (highest + 1)) - 1);
    }
    return true;
}

void cScrambledTextStream::Attach(const uint8_t* data, uint32_t size)
{
    mData = size != 0 ? data : nullptr;
    mSize = mData != nullptr ? size : 0;
    mCount = 0;
    // Close derives the register from mData and mSize, so both must be set first.
    Close();
}

bool cScrambledTextStream::Open(const char* text)
{
    if (mData == nullptr || text == nullptr)
        return false;
    mState = Zo::StdC::FNV1Hash(text, std::strlen(text)) & mMask;
    // A register at 0 would stay there and hand out one byte over and over.
    if (mState == 0)
        mState = mTaps;
    mCount = 0;
    return true;
}

int32_t cScrambledTextStream::GetPosition(int32_t positionType)
{
    switch (positionType) {
    case Zo::IO::kPositionTypeBegin:
        return int32_t(mCount);
    case Zo::IO::kPositionTypeCurrent:
        return 0;
    case Zo::IO::kPositionTypeEnd:
        return int32_t(mSize - mCount);
    default:
        return -1;
    }
}

uint32_t cScrambledTextStream::NextPosition()
{
    uint32_t position;
    // Ends for sizes of 2 and more, because a maximal-length cycle passes through 1.
    do {
        position = mState >> 1;
        if (mState & 1)
            position ^= mTaps;
        mState = position;
    } while (position >= mSize);
    return position;
}

uint32_t cScrambledTextStream::Read(void* data, uint32_t size)
{
    // Sizes 0 and 1 are refused here too, as they hold no index the register could reach.
    if (mData == nullptr || data == nullptr || mCount + 1 >= mSize)
        return Zo::IO::kSizeTypeError;
    // One pass of the register gives size - 1 bytes; beyond them it would repeat.
    const uint32_t left = mSize - 1 - mCount;
    if (size > left)
        size = left;
    auto* out = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < size; ++i)
        out[i] = mData[NextPosition()];
    mCount += size;
    return size;
}
