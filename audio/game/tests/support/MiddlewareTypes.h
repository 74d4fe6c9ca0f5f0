// Descriptors of the middleware's own plug-in types for tests on the stand-in core ("SnP1",
// "Rsp0", "Pn21", "Sen0", "Sub0", "Dac0", ...): eight parameters each, defaulting to 10 +
// index, no instance. The core keeps their parameters and records their commands.
#pragma once

#include "audio/middleware/interface/AudioCoreInterface.h"

#include <deque>

namespace Audio::Testing
{

class cFakeAudioCore;

struct MiddlewareTypes
{
    MiddlewareTypes();
    // Registers every type, and with effects the layer's own chorus, ring modulator, delay and
    // signal tap.
    void Register(cFakeAudioCore& core, bool withEffects = true) const;

    tz::audio::core::PluginParameterRow mRows[8];
    std::deque<tz::audio::core::PluginDescriptor> mDescriptors;
};

} // namespace Audio::Testing
