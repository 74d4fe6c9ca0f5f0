#pragma once
// The stream callbacks through which the image codecs read, write and position their
// streams.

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
// count when every byte was written, else 0 (also for a negative count).
int32_t StreamWrite(Zo::IO::IStream* stream, const void* buffer, int32_t count);
// The stream's size (0 on error).
uint32_t StreamGetSize(Zo::IO::IStream* stream);
// Only for a file stream: the text after the last "." of its file name, cut to size - 1
// characters and terminated. Whether that text is non-empty.
bool GetStreamFileExtension(Zo::IO::IStream* stream, char* buffer, int32_t size);
// An extension given as 16-bit text narrowed to its low bytes (at most 260), one leading
// "." skipped; empty for null.
void NarrowExtension(const char16_t* extension, char (&text)[261]);

} // namespace Pixor
