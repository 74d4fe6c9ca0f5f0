#pragma once
// Bounds-checked reads of little-endian fields at fixed offsets of a record received as
// bytes: each read answers false (value untouched) when the field would reach past the end,
// and assembles the value byte by byte, so unaligned fields read the same on every machine.

#include <cstddef>
#include <cstdint>

class cRecordBytes
{
public:
    cRecordBytes(const uint8_t* bytes, size_t size) : mBytes(bytes), mSize(bytes ? size : 0) {}

    size_t Size() const { return mSize; }
    bool U8(size_t offset, uint8_t& value) const;
    bool U32(size_t offset, uint32_t& value) const;
    bool U64(size_t offset, uint64_t& value) const;
    bool Float(size_t offset, float& value) const;

private:
    const uint8_t* mBytes;
    size_t mSize;
};

// Writes the value little-endian at the offset; false when it does not fit.
bool WriteRecordU32(uint8_t* bytes, size_t size, size_t offset, uint32_t value);
// Writes the float's bits little-endian at the offset; false when it does not fit.
bool WriteRecordFloat(uint8_t* bytes, size_t size, size_t offset, float value);
