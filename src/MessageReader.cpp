/*
 * Decodes fixed-width fields by checking the unread byte count, copying the bytes and assembling
 * the value. The wider integers go through Little and F32 builds on U32; all of them end in Bytes,
 * which moves the caller's context.
 */
#include "src/MessageReader.h"

#include "src/Message.h"
#include "src/MessageReadContext.h"

#include <cstring>

namespace nOrvelNet {

bool cMessageReader::Bytes(uint8_t* out, uint32_t n)
{
    // cMessage::Read would copy part of a field and advance past it, so the size is checked before
    // it runs.
    if (mMessage.GetRemaining(mContext) < n)
        return false;
    return mMessage.Read(out, n, mContext) == n;
}

bool cMessageReader::Little(uint64_t& value, uint32_t n)
{
    uint8_t bytes[8] = {};
    if (!Bytes(bytes, n))
        return false;
    value = 0;
    // Shifting makes the result independent of the host's byte order: bytes 34 12 (hex) give
    // 0x1234. n must not exceed 8, the size of the local buffer.
    for (uint32_t i = 0; i < n; ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    return true;
}

bool cMessageReader::U8(uint8_t& value)
{
    return Bytes(&value, 1);
}

bool cMessageReader::U16(uint16_t& value)
{
    uint64_t v = 0;
    if (!Little(v, 2))
        return false;
    value = uint16_t(v);
    return true;
}

bool cMessageReader::U32(uint32_t& value)
{
    uint64_t v = 0;
    if (!Little(v, 4))
        return false;
    value = uint32_t(v);
    return true;
}

bool cMessageReader::I64(int64_t& value)
{
    uint64_t v = 0;
    if (!Little(v, 8))
        return false;
    value = int64_t(v);
    return true;
}

bool cMessageReader::F32(float& value)
{
    uint32_t bits = 0;
    if (!U32(bits))
        return false;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

uint32_t cMessageReader::Remaining() const
{
    return mMessage.GetRemaining(mContext);
}

} // namespace nOrvelNet
