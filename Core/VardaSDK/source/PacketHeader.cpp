/*
 * Writes and reads a big-endian packet header: a fixed part, then two high length bytes and a
 * four-byte extra value, each present only when its flag is set.
 */
#include "Core/VardaSDK/include/VardaSDK/PacketHeader.h"

#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"

namespace Varda {

// The buffer needs room for the fixed part plus up to six optional bytes; the return value is the
// size actually written.
size_t PacketHeader::write(uint8_t* out, uint32_t payloadLength, uint16_t component, uint16_t command,
                           uint16_t errorHalf, uint8_t messageType, uint8_t userIndex, uint8_t flags,
                           uint32_t messageId, uint32_t extraValue)
{
    if (payloadLength > 0xFFFF)
        flags |= FLAG_EXTENDED_LENGTH;
    if (extraValue != 0)
        flags |= FLAG_EXTRA_VALUE;
    out[0] = uint8_t(payloadLength >> 8);
    out[1] = uint8_t(payloadLength);
    out[2] = uint8_t(component >> 8);
    out[3] = uint8_t(component);
    out[4] = uint8_t(command >> 8);
    out[5] = uint8_t(command);
    out[6] = uint8_t(errorHalf >> 8);
    out[7] = uint8_t(errorHalf);
    out[8] = uint8_t((messageType & 0xF) << 4 | (userIndex & 0xF));
    // The message id keeps 20 bits: 0x12345 puts 1 in the low half of this byte, then 0x23 and
    // 0x45 in the next two.
    out[9] = uint8_t((flags & 0xF) << 4 | ((messageId >> 16) & 0xF));
    out[10] = uint8_t(messageId >> 8);
    out[11] = uint8_t(messageId);
    size_t length = kBaseSize;
    // The extended length must precede the extra value, because patchLength() and payloadLength()
    // expect it at offsets 12 and 13.
    if (flags & FLAG_EXTENDED_LENGTH) {
        out[length++] = uint8_t(payloadLength >> 24);
        out[length++] = uint8_t(payloadLength >> 16);
    }
    if (flags & FLAG_EXTRA_VALUE) {
        out[length++] = uint8_t(extraValue >> 24);
        out[length++] = uint8_t(extraValue >> 16);
        out[length++] = uint8_t(extraValue >> 8);
        out[length++] = uint8_t(extraValue);
    }
    return length;
}

void PacketHeader::patchLength(uint8_t* header, uint32_t length)
{
    header[0] = uint8_t(length >> 8);
    header[1] = uint8_t(length);
    // A header already marked as extended has its high bytes rewritten even for a short length, so
    // no stale value remains. Bytes 12 and 13 must be reserved if the length may pass 0xFFFF.
    if (length > 0xFFFF || (flags(header) & FLAG_EXTENDED_LENGTH)) {
        header[9] |= uint8_t(FLAG_EXTENDED_LENGTH << 4);
        header[12] = uint8_t(length >> 24);
        header[13] = uint8_t(length >> 16);
    }
}

uint32_t PacketHeader::payloadLength(const uint8_t* h)
{
    uint32_t length = uint32_t(h[0]) << 8 | h[1];
    // A length of 0x12345 is 0x23 0x45 in the first two bytes and 0x00 0x01 here.
    if (flags(h) & FLAG_EXTENDED_LENGTH)
        length |= (uint32_t(h[12]) << 8 | h[13]) << 16;
    return length;
}

uint32_t PacketHeader::error(const uint8_t* h)
{
    // A zero half means no error, so the component id is not mixed into the result.
    const uint16_t half = errorHalf(h);
    return half == 0 ? 0 : MakeReplyError(half, component(h));
}

} // namespace Varda
