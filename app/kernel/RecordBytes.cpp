/*
 * Reads and writes little-endian fields with a bounds check before each access; the wider reads
 * and the float forms build on the 32-bit ones.
 */
#include "app/kernel/RecordBytes.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <cstring>

bool cRecordBytes::U8(size_t offset, uint8_t& value) const
{
    if (offset >= mSize)
        return false;
    value = mBytes[offset];
    return true;
}

bool cRecordBytes::U32(size_t offset, uint32_t& value) const
{
    // The offset is compared first so that the subtraction cannot wrap. Example: with 10 bytes,
    // offset 6 is the last that fits; offset 7 leaves 3 and fails.
    if (offset > mSize || mSize - offset < 4)
        return false;
    const uint8_t* p = mBytes + offset;
    value = Zo::IO::LoadLittle32(p);
    return true;
}

bool cRecordBytes::U64(size_t offset, uint64_t& value) const
{
    uint32_t low = 0;
    uint32_t high = 0;
    // All 8 bytes are checked up front, and value is set only after both halves are read.
    if (offset > mSize || mSize - offset < 8 || !U32(offset, low) || !U32(offset + 4, high))
        return false;
    value = uint64_t(low) | (uint64_t(high) << 32);
    return true;
}

bool cRecordBytes::Float(size_t offset, float& value) const
{
    uint32_t bits = 0;
    if (!U32(offset, bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool WriteRecordU32(uint8_t* bytes, size_t size, size_t offset, uint32_t value)
{
    if (!bytes || offset > size || size - offset < 4)
        return false;
    // The lowest byte goes first: 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
    return true;
}

bool WriteRecordFloat(uint8_t* bytes, size_t size, size_t offset, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteRecordU32(bytes, size, offset, bits);
}
