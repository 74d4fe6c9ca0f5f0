// The line reading shared by the audio layer's text resources: lines of at most 1024
// characters (longer ones are cut), and the version line every such text starts with.
#pragma once

#include <cstdint>

namespace Zo
{
struct ResourceKey;
}

namespace Zo::IO
{
class IStream;
}

namespace Audio
{

inline constexpr uint32_t kAudioTextLineLength = 1024;

// The next line into line (room for kAudioTextLineLength + 1); false at the end of the stream.
bool ReadAudioTextLine(Zo::IO::IStream* stream, char* line);

// Whether the next line reads as the integer 1.
bool ReadAudioTextVersion(Zo::IO::IStream* stream);

// Opens the record of the key in the database of the program's resource manager that holds it
// and hands its stream to read (context, stream); false without a manager or a record, else
// what read returns.
bool ReadAudioRecord(const Zo::ResourceKey& key, bool (*read)(void* context, Zo::IO::IStream* stream), void* context);

} // namespace Audio
