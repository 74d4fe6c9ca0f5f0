#pragma once
// Small readers and writers shared by the material package records: every integer is
// big-endian, texts are a 32-bit byte count and the bytes, and a count is refused before
// anything is allocated for it when its bytes cannot be in what is left of the stream.

#include <cstdint>
#include <string>

namespace Zo::IO {
class IStream;
}

namespace MaterialStreams {

// Bytes left between the position and the end (0 when the stream cannot say).
uint64_t Remaining(Zo::IO::IStream* stream);
// True when count items of itemBytes each can still be read.
bool Fits(Zo::IO::IStream* stream, uint64_t count, uint64_t itemBytes);

bool ReadU8(Zo::IO::IStream* stream, uint8_t& value);
bool ReadU16(Zo::IO::IStream* stream, uint16_t& value);
bool ReadU32(Zo::IO::IStream* stream, uint32_t& value);
bool WriteU8(Zo::IO::IStream* stream, uint8_t value);
bool WriteU16(Zo::IO::IStream* stream, uint16_t value);
bool WriteU32(Zo::IO::IStream* stream, uint32_t value);

// A text longer than the bytes left is refused (text unchanged, false).
bool ReadText(Zo::IO::IStream* stream, std::string& text);
bool WriteText(Zo::IO::IStream* stream, const std::string& text);
// A byte block: u32 size, then the bytes.
bool ReadBlock(Zo::IO::IStream* stream, std::string& bytes);
bool WriteBlock(Zo::IO::IStream* stream, const std::string& bytes);

} // namespace MaterialStreams
