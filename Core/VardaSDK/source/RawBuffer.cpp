#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"

#include <cstdlib>
#include <cstring>

namespace Varda {

RawBuffer::RawBuffer(size_t initialSize)
{
    uint8_t* block = static_cast<uint8_t*>(std::malloc(initialSize ? initialSize : 1));
    setBlock(block, block ? initialSize : 0);
    mOwned = block != nullptr;
}

RawBuffer::~RawBuffer()
{
    if (mOwned)
        std::free(mHead);
}

void RawBuffer::setBlock(uint8_t* block, size_t size)
{
    if (mOwned)
        std::free(mHead);
    mOwned = false;
    mHead = mData = mTail = block;
    mEnd = block ? block + size : block;
}

void RawBuffer::setData(const uint8_t* bytes, size_t size)
{
    setBlock(const_cast<uint8_t*>(bytes), size);
    mTail = mEnd;
}

bool RawBuffer::acquire(size_t n)
{
    if (tailroom() >= n)
        return true;
    if (!mOwned)
        return false;
    const size_t used = size_t(mTail - mHead);
    const size_t consumed = size_t(mData - mHead);
    size_t size = size_t(mEnd - mHead);
    while (size - used < n)
        size = size * 2 + 64;
    uint8_t* block = static_cast<uint8_t*>(std::realloc(mHead, size));
    if (!block)
        return false;
    mHead = block;
    mData = block + consumed;
    mTail = block + used;
    mEnd = block + size;
    return true;
}

} // namespace Varda
