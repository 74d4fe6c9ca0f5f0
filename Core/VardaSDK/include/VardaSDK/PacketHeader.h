#pragma once
// PacketHeader: the big-endian header in front of every packet's payload.
//   0  2  payload length bits 15..0        8  1  message type << 4 | user index
//   2  2  component id                     9  1  flags << 4 | message id bits 19..16
//   4  2  command (or notification) id    10  2  message id bits 15..0
//   6  2  error code, high half           12  2  with flag 1: payload length bits 31..16
//   then with flag 2: a 4-byte extra value (read past, never written by the client).
// The header is 2 x (6 + (flags & 3)) bytes: 12, 14, 16 or 18. Flags 4 and 8 are ignored.

#include <cstddef>
#include <cstdint>

namespace Varda {

enum MessageType : uint8_t { MESSAGE_REQUEST = 0, MESSAGE_REPLY = 1, MESSAGE_NOTIFICATION = 2, MESSAGE_ERROR_REPLY = 3 };

struct PacketHeader
{
    static constexpr size_t kBaseSize = 12;
    static constexpr size_t kMaxSize = 18;
    static constexpr uint8_t FLAG_EXTENDED_LENGTH = 1;
    static constexpr uint8_t FLAG_EXTRA_VALUE = 2;
    static constexpr uint32_t kMessageIdMask = 0xFFFFF;

    // Writes the header at out (room for 18 bytes), adding flag 1 for a length above 0xFFFF
    // and flag 2 for a non-zero extra value; returns the header length.
    static size_t write(uint8_t* out, uint32_t payloadLength, uint16_t component, uint16_t command, uint16_t errorHalf,
                        uint8_t messageType, uint8_t userIndex, uint8_t flags, uint32_t messageId, uint32_t extraValue);
    // Writes length into a header already written (setting flag 1 when it is above 0xFFFF;
    // the header must then have room for bytes 12..13).
    static void patchLength(uint8_t* header, uint32_t length);

    // Readers over a received header (at least 12 bytes; the length also needs bytes 12..13
    // when flag 1 is set).
    static uint8_t flags(const uint8_t* h) { return uint8_t(h[9] >> 4); }
    static size_t headerLength(const uint8_t* h) { return 2 * (6 + (flags(h) & 3u)); }
    static uint32_t payloadLength(const uint8_t* h);
    static uint16_t component(const uint8_t* h) { return uint16_t(h[2] << 8 | h[3]); }
    static uint16_t command(const uint8_t* h) { return uint16_t(h[4] << 8 | h[5]); }
    static uint16_t errorHalf(const uint8_t* h) { return uint16_t(h[6] << 8 | h[7]); }
    static uint8_t messageType(const uint8_t* h) { return uint8_t(h[8] >> 4); }
    static uint8_t userIndex(const uint8_t* h) { return uint8_t(h[8] & 0xF); }
    static uint32_t messageId(const uint8_t* h) { return uint32_t(h[9] & 0xF) << 16 | uint32_t(h[10]) << 8 | h[11]; }
    // The 32-bit error: framework errors keep component 0, component errors carry their id.
    static uint32_t error(const uint8_t* h);
};

} // namespace Varda
