#pragma once
// Fixed-width values at a byte address in a given byte order, whatever the address's
// alignment and the machine's own order.

#include <cstdint>

namespace Zo::IO {

inline uint16_t LoadBig16(const uint8_t* p) { return uint16_t(uint32_t(p[0]) << 8 | p[1]); }

inline uint32_t LoadBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint64_t LoadBig64(const uint8_t* p) { return uint64_t(LoadBig32(p)) << 32 | LoadBig32(p + 4); }

inline uint16_t LoadLittle16(const uint8_t* p) { return uint16_t(p[0] | uint32_t(p[1]) << 8); }

inline uint32_t LoadLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreBig32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

inline void StoreLittle32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

} // namespace Zo::IO
