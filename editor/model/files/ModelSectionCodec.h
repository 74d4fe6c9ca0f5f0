#pragma once
// The run-length code of the model files' sections. A section is a sequence of chunks, each a
// u16 length L (1 to 2048) and L code bytes. Decoding keeps the last literal (0 at the start
// of a section): a byte other than 0xFE is a literal; 0xFE 0x00 is the literal 0xFE; 0xFE n
// (1 to 255) repeats the last literal n times. A code pair never straddles two chunks; a
// section ends when its expected length has been output (what is left of its last chunk is
// ignored), and the next section starts a new chunk. Fixed chunk buffers, no allocation.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

inline constexpr uint32_t kSectionChunkBytes = 2048;

// Codes length bytes as a section; an empty section writes nothing. False on a failed write.
bool EncodeSection(Zo::IO::IStream* stream, const void* bytes, uint32_t length);
// Decodes exactly length bytes of a section. False on a short read, a chunk length outside
// 1..2048, 0xFE ending a chunk, or a run past the expected bytes.
bool DecodeSection(Zo::IO::IStream* stream, void* destination, uint32_t length);
