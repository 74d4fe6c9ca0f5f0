/*
 * Computes a CRC-64 a byte at a time, top bit first, from a table built at compile time; passing
 * one result as the next start continues the sum, provided the earlier call did not invert it.
 */
#include "app/resources/package/Crc64.h"

#include <array>

namespace {

constexpr uint64_t kPolynomial = 0x42F0E1EBA9EA3693ull;

constexpr std::array<uint64_t, 256> MakeTable()
{
    std::array<uint64_t, 256> table{};
    for (uint64_t i = 0; i < 256; ++i)
    {
        // The index fills the top byte, and eight shifts push it out.
        uint64_t value = i << 56;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & (1ull << 63)) ? (value << 1) ^ kPolynomial : value << 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint64_t, 256> kTable = MakeTable();

} // namespace

uint64_t Crc64Update(const void* data, size_t length, uint64_t start, bool invert)
{
    uint64_t crc = start;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i)
        crc = kTable[((crc >> 56) ^ bytes[i]) & 0xFF] ^ (crc << 8);
    return invert ? ~crc : crc;
}
