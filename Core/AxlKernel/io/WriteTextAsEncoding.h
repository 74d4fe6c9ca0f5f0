#pragma once
// Writes 16-bit text to a stream in another text encoding.

#include <cstdint>

namespace Zo::IO {

class IStream;

// Converts count UTF-16 units (-1: up to the terminator) to the encoding id (a
// Zo::TextEncoding id or code page) in pieces of at most 256 output bytes and writes each
// piece. False at the first failed write or when the text cannot be converted; true when all
// was written (true for a count of 0).
bool WriteTextAsEncoding(IStream* stream, const char16_t* text, int32_t count, int32_t encoding);

} // namespace Zo::IO
