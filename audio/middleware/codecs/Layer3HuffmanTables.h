#pragma once
// The layer-3 Huffman code tables (big values 0..31 and count1 table A; table B is the
// four value bits inverted).

#include <cstdint>

namespace tz::audio::codecs::layer3 {

struct CodeTable
{
    const uint8_t* mpLengths; // per entry, x-major; null for tables without codes
    const uint16_t* mpCodes;
    uint32_t mSide;    // x and y run 0..side-1 (count1: 16 entries)
    uint32_t mLinbits; // escape bits added to a value of 15
};

extern const CodeTable kBigValueTables[32];
extern const CodeTable kCount1TableA;

} // namespace tz::audio::codecs::layer3
