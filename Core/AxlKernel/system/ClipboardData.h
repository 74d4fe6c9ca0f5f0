#pragma once
// One piece of clipboard data: a format id and a copy of the bytes, reference-counted with
// a plain count.

#include <cstdint>
#include <vector>

class ClipboardData
{
public:
    ClipboardData(uint32_t format, const void* data, uint32_t size);
    virtual ~ClipboardData() = default;
    ClipboardData(const ClipboardData&) = delete;
    ClipboardData& operator=(const ClipboardData&) = delete;

    // The new count.
    virtual int32_t AddRef();
    // At a count of 1 or less deletes the object and returns 0; otherwise the new count.
    virtual int32_t Release();
    virtual uint32_t GetFormat() const { return mFormat; }
    virtual const void* GetData() const { return mBytes.data(); }
    virtual uint32_t GetSize() const { return uint32_t(mBytes.size()); }

    int32_t GetRefCount() const { return mRefCount; }

private:
    int32_t mRefCount = 0;
    uint32_t mFormat;
    std::vector<uint8_t> mBytes;
};
