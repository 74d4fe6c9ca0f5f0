// Fuzz target: arbitrary bytes read as a voice template text. Every record must have come from
// the text: no more plug-ins than space-separated names, no more parameters than lines.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/VoiceTemplateText.h"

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
    Audio::VoiceTemplate voiceTemplate;
    if (Audio::ReadVoiceTemplateText(stream, &voiceTemplate, &system))
    {
        const size_t separators = size_t(std::count(data, data + size, ' ')) + 1;
        // Both line ends count: a carriage return ends a line too.
        const size_t lines = size_t(std::count(data, data + size, '\n')) + size_t(std::count(data, data + size, '\r')) + 1;
        if (voiceTemplate.mPlugins.size() > separators || voiceTemplate.mParameters.size() > lines)
            __builtin_trap();
    }
    stream->Release();
    return 0;
}
