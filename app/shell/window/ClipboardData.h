#pragma once
// One clipboard value: a reference-counted block holding a format and its bytes inline.
// Blocks come from the IO library's allocator; the last Release frees them.

#include <cstdint>

class ClipboardData
{
public:
    static constexpr uint32_t kFormatText = 3; // 16-bit text, zero-terminated

    // A block of the format holding a copy of the bytes, with one reference; null when the
    // block cannot be allocated.
    static ClipboardData* Create(uint32_t format, const void* bytes, uint32_t size);
    // A text block of the length's characters plus a terminating 0; length -1 measures the
    // text up to its terminating 0 first. Null for a null text or when allocation fails.
    static ClipboardData* CreateTextData(const char16_t* text, int32_t length);

    virtual int32_t AddRef();
    // The new count; the last release frees the block and answers 0.
    virtual int32_t Release();
    virtual uint32_t GetFormat() const { return mFormat; }
    virtual const void* GetData() const;
    virtual uint32_t GetSize() const { return mSize; }

protected:
    ClipboardData(uint32_t format, uint32_t size) : mFormat(format), mSize(size) {}
    virtual ~ClipboardData() = default;

private:
    uint32_t mFormat;
    int32_t mRefCount = 1;
    uint32_t mSize;
};
