#pragma once
// Four-character codes: a 32-bit value whose bytes, most significant first, are four ASCII
// characters (KeldFourCC("open") is 0x6F70656E). They name memory tags, status and control
// selectors and message kinds across the network library.

#include <cstdint>

constexpr uint32_t KeldFourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}
