#pragma once
// Huffman decoding of one channel's spectrum in a layer-3 granule: the big values in up to
// three regions (each with its own code table, escapes through linbits, then sign bits), then
// quadruples of count1 values up to the end of the channel's part 3. A quadruple that runs
// past that end is taken back (the reader returns to its start and its values stay zero);
// bits left before the end are skipped.
//
// Code tables 0..31: 0 codes only zeros; 4 and 14 are unused; 16..23 and 24..31 share the
// codes of 16 and 24 with their own linbits.

#include "audio/middleware/codecs/BitReader.h"
#include "audio/middleware/codecs/Layer3Stages.h"

#include <cstdint>

namespace tz::audio::codecs::layer3 {

enum class HuffmanError { None, UnknownTable, BadCode, PastPart3 };

// Decodes into values (576) from bits; part3End is the bit position where the channel's main
// data ends. Regions come from the side information and the band row. Big values that run
// past part3End, codes absent from their table, or tables without codes fail.
HuffmanError DecodeSpectrum(BitReader& bits, size_t part3End, const GranuleChannelInfo& info, const BandTable& bands,
                            int32_t* values);

} // namespace tz::audio::codecs::layer3
