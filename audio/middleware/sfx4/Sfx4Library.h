#pragma once
// The legacy Sfx4 library's configuration, start-up, shutdown and clock. It is configured
// through a small record before start, started once (which also creates the bridge voice
// that plays its mixer through the middleware) and driven from the mixing thread: a list of
// per-update callbacks, and a 100 Hz tick that runs the tick hooks, the voice update and the
// tick clients. API calls take the System's command lock.
// Return codes: Sfx4Errors.h.

#include "audio/middleware/sfx4/Sfx4Errors.h"

#include <cstdint>

namespace tz::audio::core {
class System;
}

namespace tz::audio::sfx4 {

class SpeakerTable;

struct Configuration
{
    uint8_t maxVoices = 255; // read-only: caps the voice count
    uint32_t randomSeed = 0; // added to the generator's built-in seed words
    uint16_t bankCount = 16;
    uint8_t voiceCount = 32;
    uint8_t voiceStealing = 1;
    uint8_t vectorMixing = 1;
    uint8_t resampleQuality = 25; // percent; 50 or more selects the cubic resampler
    uint8_t streamCount = 16;     // at most 32
    uint8_t mainChannels = 5;
    uint8_t lfeChannels = 1;
    uint32_t clientWord1 = 0;
    uint32_t clientWord2 = 0;
};

constexpr uint32_t kMaxStreams = 32;
constexpr uint32_t kMaxUpdateCallbacks = 8;

using UpdateCallback = void (*)();
using TickCallback = void (*)(void* userData);
using ShutdownHook = void (*)();

struct TickClient
{
    TickClient* next = nullptr;
    TickCallback callback = nullptr;
    void* userData = nullptr;
};

// The record start reads; the first call fills the defaults and detects the processor.
Configuration& GetConfiguration();
// Processor capability bits (bit 1: vector kernels), known after the first configuration read.
uint32_t Capabilities();

// 0 at once when already started. Otherwise waits for the mixing thread to run one more
// command batch, applies the configuration, initialises the library and creates the bridge
// voice sending into subMix (the System's master SubMix when null). Negative on failure.
int32_t Start(core::System& system, void* subMix = nullptr);
// kNotStarted when not started; else runs the shutdown hooks, frees everything and returns 0.
int32_t Shutdown();
// Stops the bridge voice (posts its release) without shutting the library down; the voice's
// plug-in shuts it down when it is released.
void StopBridge();
bool IsInitialised();
core::System* GetSystem();

// The System's command lock.
void Lock();
void Unlock();

// The applied configuration (valid while started).
const Configuration& Applied();
uint32_t TickCount();
float MasterVolume();
const SpeakerTable& Speakers();
uint32_t OutputChannels();

// Registration in order; false when the list is full.
bool RegisterUpdateCallback(UpdateCallback callback);
// Removes the first matching entry.
void UnregisterUpdateCallback(UpdateCallback callback);
void AddTickClient(TickClient* client);
void RemoveTickClient(TickClient* client);
// Several hooks run at shutdown; a hook is added once.
void AddShutdownHook(ShutdownHook hook);
void RemoveShutdownHook(ShutdownHook hook);

// The mixing thread's entry points (the bridge calls them under the command lock).
void RunUpdate();
void RunTick();

// Enters the layer-3 decoders (codec kind 23) into the mixer's decoder table; the movie
// sound layer calls it before starting the library.
void RegisterLayer3Decoders();
bool Layer3DecodersRegistered();

// The library's random generator: 15-bit values.
uint32_t Random();

} // namespace tz::audio::sfx4
