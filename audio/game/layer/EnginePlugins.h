// The audio layer's own plug-in types, registered with the middleware after its built-in ones
// and always in one order: ring modulator "Rmd0", delay "Dly0", chorus "Chr0", level meter
// "VuM1", signal tap "Stp0", bit crusher "Btc0" (the plug-ins of plugins/).
#pragma once

#include "audio/middleware/interface/AudioCoreInterface.h"

#include <cstdint>

namespace Audio
{

// Puts another descriptor in the place of one of the six tags (null restores the layer's own);
// false for another tag.
bool SetEnginePluginDescriptor(uint32_t tag, const tz::audio::core::PluginDescriptor* descriptor);

// Under the core's lock: the middleware's built-in types, the engine's named ones in their
// order, then the completion of the core's second registry. Nothing without a core.
void RegisterEnginePlugins(tz::audio::core::IAudioCore* core);

} // namespace Audio
