#pragma once
// The parts of the legacy library that start and stop with it and run on the mixing thread:
// the voice pool and the mixer. Internal to the library.

#include <cstdint>

namespace tz::audio::core {
class System;
}

namespace tz::audio::sfx4 {

struct Configuration;

// Allocates the voice pool and the mixer for the System rate; false (nothing left allocated)
// on failure.
bool SetUpRuntime(core::System& system, const Configuration& configuration, uint32_t capabilities);
void ShutDownRuntime(core::System& system);
// The output rate changed.
void RebuildMixer(float sampleRate);
// Mixes frames into the six channel pointers (16-bit scale turned into 1.0 = full scale).
void MixFrames(float* const channels[6], uint32_t frames);
// The stream queues' notices collected while mixing.
void DeliverQueuedNotices();
// The 100 Hz update of every active voice.
void TickVoices();

} // namespace tz::audio::sfx4

namespace tz::audio::sfx4 {

class LegacyMixer;
class VoicePool;
class StreamQueues;

// The running library's parts (valid while it is started).
LegacyMixer& Mixer();
VoicePool& Voices();
StreamQueues& Queues();

} // namespace tz::audio::sfx4
