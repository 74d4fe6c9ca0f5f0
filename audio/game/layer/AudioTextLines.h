// The line reading shared by the audio layer's text resources: lines of at most 1024
// characters (longer ones are cut), and the version line every such text starts with.
#pragma once

#include <cstdint>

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

} // namespace Audio
