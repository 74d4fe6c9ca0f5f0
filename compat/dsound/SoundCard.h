#pragma once
// The sound-card back end of DirectSound, over SDL2's audio (PulseAudio, PipeWire, ALSA...:
// whatever the desktop has, or the driver SDL_AUDIODRIVER names). While it runs, the device
// mixes what its playing secondary buffers hold into the primary buffer's format (the one
// the audio engine set with SetFormat; a buffer's own format before that) and the sound card
// plays the mix: a buffer's play cursor then follows the frames the card has taken from it,
// not the clock, and under-runs count as before. A buffer at another rate is stepped to the
// card's rate (nearest frame); a mono buffer plays on every channel. Without a sound device
// the start fails, one log line says so, and the clock-driven ring plays as headless.

#include "compat/dsound/dsound.h"

#include <cstdint>
#include <string>

namespace compat::dsound {

// Starts SDL's audio and checks that a device opens; false with the reason (and one line to
// the log sink) otherwise.
bool StartSoundCard(std::string* error);
// Closes the device and stops SDL's audio; buffers playing go back to the clock.
void StopSoundCard();
bool SoundCardRunning();
// The audio driver in use ("pulseaudio", "disk"...); empty when not running.
std::string SoundCardDriver();

// Where the layer's log lines go (standard error by default).
using LogSink = void (*)(const char* line);
void SetLogSink(LogSink sink);

// Waits until the buffer's play cursor has passed frames frames since it was made, or the
// time-out has gone by; false on the time-out or for an unknown buffer. For tests on a device
// that plays in real time.
bool WaitForFramesPlayed(IDirectSoundBuffer* buffer, uint64_t frames, uint32_t timeoutMilliseconds);

} // namespace compat::dsound
