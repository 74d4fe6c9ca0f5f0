#pragma once
// IPv4 address helpers and byte-order conversions of the network library.

#include <cstdint>

// Reads four decimal fields separated by '.' into address[0..3] (each field one byte,
// wrapping); the fourth ends at any non-digit. 0, or -1 with 0.0.0.0 when a '.' is missing.
int KeldInetAddr(uint8_t address[4], const char* text);
// Writes a.b.c.d; null (and, for lengths 1 to 15, the empty text) when length is below 16.
char* KeldInetText(const uint8_t address[4], char* buffer, int length);
// The same for an address in host order.
char* KeldInetTextU32(uint32_t address, char* buffer, int length);

constexpr uint16_t KeldHton16(uint16_t v) { return uint16_t(v << 8 | v >> 8); }
constexpr uint32_t KeldHton32(uint32_t v)
{
    return v << 24 | (v & 0xFF00u) << 8 | (v >> 8 & 0xFF00u) | v >> 24;
}
constexpr uint16_t KeldNtoh16(uint16_t v) { return KeldHton16(v); }
constexpr uint32_t KeldNtoh32(uint32_t v) { return KeldHton32(v); }
