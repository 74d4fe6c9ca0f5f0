#pragma once
// TdfBlob: bytes of a TDF member, owned (from the memory group) or referenced.

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstddef>
#include <cstdint>

namespace Varda {

class TdfBlob
{
public:
    explicit TdfBlob(MemoryGroupId group = kMemoryGroupSdk) : mGroup(group) {}
    TdfBlob(const TdfBlob&) = delete;
    TdfBlob& operator=(const TdfBlob&) = delete;
    TdfBlob(TdfBlob&& other) noexcept;
    TdfBlob& operator=(TdfBlob&& other) noexcept;
    ~TdfBlob() { release(); }

    void release();
    // Points at bytes without owning them (capacity = length = n).
    void setReference(const uint8_t* bytes, size_t n);
    // n = 0 fails; n equal to the capacity succeeds at once; else new owned memory, the old
    // bytes copied when keep is set and they fit.
    bool resize(size_t n, bool keep);
    // With no bytes: frees and empties. False when memory cannot be had.
    bool setCopy(const uint8_t* bytes, size_t n);
    // Resizes other to this capacity and copies the length.
    bool copyTo(TdfBlob& other) const;
    void setLength(size_t n) { mLength = n <= mCapacity ? n : mCapacity; }

    const uint8_t* data() const { return mData; }
    uint8_t* data() { return mData; }
    size_t length() const { return mLength; }
    size_t capacity() const { return mCapacity; }
    bool ownsData() const { return mOwns; }
    MemoryGroupId getMemoryGroup() const { return mGroup; }

private:
    size_t mCapacity = 0;
    uint8_t* mData = nullptr;
    size_t mLength = 0;
    bool mOwns = true;
    MemoryGroupId mGroup;
};

} // namespace Varda
