#include "audio/middleware/sfx4/LegacyRuntime.h"

#include <algorithm>

namespace tz::audio::sfx4 {

bool SetUpRuntime(core::System&, const Configuration&, uint32_t) { return true; }
void ShutDownRuntime(core::System&) {}
void RebuildMixer(float) {}

void MixFrames(float* const channels[6], uint32_t frames)
{
    for (uint32_t c = 0; c < 6; ++c)
        std::fill(channels[c], channels[c] + frames, 0.0f);
}

void DeliverQueuedNotices() {}
void TickVoices() {}

} // namespace tz::audio::sfx4
