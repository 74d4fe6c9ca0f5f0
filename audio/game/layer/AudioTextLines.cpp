#include "audio/game/layer/AudioTextLines.h"

#include "Core/AxlKernel/io/EndianStream.h"

#include <cstdlib>

namespace Audio
{

bool ReadAudioTextLine(Zo::IO::IStream* stream, char* line)
{
    return Zo::IO::ReadLine(stream, line, kAudioTextLineLength + 1) >= 0;
}

bool ReadAudioTextVersion(Zo::IO::IStream* stream)
{
    char line[kAudioTextLineLength + 1];
    if (!ReadAudioTextLine(stream, line))
        return false;
    char* end = nullptr;
    const long version = std::strtol(line, &end, 10);
    return end != line && version == 1;
}

} // namespace Audio
