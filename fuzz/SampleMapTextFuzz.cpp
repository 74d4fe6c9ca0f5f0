// Fuzz target: arbitrary bytes read as a sample map text. No resources exist, so the map's kind
// must stay unknown, and there can be no more zones than lines.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/SampleMapText.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static Audio::AudioSystem system;
    auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(data), uint32_t(size), false);
    stream->AddRef();
    Audio::SampleMap map;
    if (Audio::ReadSampleMapText(stream, &map, &system))
    {
        // Both line ends count: a carriage return ends a line too.
        const size_t lines = size_t(std::count(data, data + size, '\n')) + size_t(std::count(data, data + size, '\r')) + 1;
        if (map.mZones.size() > lines || map.mKind != -1)
            __builtin_trap();
    }
    stream->Release();
    return 0;
}
