#pragma once
// The stream callbacks through which the image codecs read and position their streams.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Pixor {

// Up to count bytes into buffer; 0 for a negative count or a failed read. The count read.
int32_t StreamRead(Zo::IO::IStream* stream, void* buffer, int32_t count);
// The position from the stream's start; -1 on failure.
int64_t StreamTell(Zo::IO::IStream* stream);
// Moves to position (from the start); false when the stream refuses.
bool StreamSeek(Zo::IO::IStream* stream, int64_t position);

} // namespace Pixor
