#include "Core/VardaSDK/include/VardaSDK/TdfBlob.h"

#include <cstring>

namespace Varda {

TdfBlob::TdfBlob(TdfBlob&& other) noexcept
    : mCapacity(other.mCapacity), mData(other.mData), mLength(other.mLength), mOwns(other.mOwns), mGroup(other.mGroup)
{
    other.mCapacity = other.mLength = 0;
    other.mData = nullptr;
    other.mOwns = true;
}

TdfBlob& TdfBlob::operator=(TdfBlob&& other) noexcept
{
    if (this != &other) {
        release();
        mCapacity = other.mCapacity;
        mData = other.mData;
        mLength = other.mLength;
        mOwns = other.mOwns;
        mGroup = other.mGroup;
        other.mCapacity = other.mLength = 0;
        other.mData = nullptr;
        other.mOwns = true;
    }
    return *this;
}

void TdfBlob::release()
{
    if (mOwns)
        GroupFree(mGroup, mData);
    mData = nullptr;
    mCapacity = mLength = 0;
    mOwns = true;
}

void TdfBlob::setReference(const uint8_t* bytes, size_t n)
{
    release();
    mData = const_cast<uint8_t*>(bytes);
    mCapacity = mLength = n;
    mOwns = false;
}

bool TdfBlob::resize(size_t n, bool keep)
{
    if (n == 0)
        return false;
    if (n == mCapacity)
        return true;
    auto* bytes = static_cast<uint8_t*>(GroupAlloc(mGroup, n));
    if (!bytes)
        return false;
    if (keep && mData && mLength <= n)
        std::memcpy(bytes, mData, mLength);
    else
        mLength = 0;
    if (mOwns)
        GroupFree(mGroup, mData);
    mData = bytes;
    mCapacity = n;
    mOwns = true;
    return true;
}

bool TdfBlob::setCopy(const uint8_t* bytes, size_t n)
{
    if (!bytes || n == 0) {
        release();
        return true;
    }
    if (!mOwns)
        release();
    if (!resize(n, false))
        return false;
    std::memcpy(mData, bytes, n);
    mLength = n;
    return true;
}

bool TdfBlob::copyTo(TdfBlob& other) const
{
    if (mCapacity == 0) {
        other.release();
        return true;
    }
    if (!other.mOwns)
        other.release();
    if (!other.resize(mCapacity, false))
        return false;
    if (mLength)
        std::memcpy(other.mData, mData, mLength);
    other.mLength = mLength;
    return true;
}

} // namespace Varda
