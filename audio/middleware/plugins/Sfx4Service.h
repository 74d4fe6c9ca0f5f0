#pragma once
// Sfx4Service: the bridge that runs the legacy Sfx4 library inside the middleware. Its timer
// client (list 1, once before every block) ticks the library at 100 Hz, in pieces whose
// lengths are multiples of 16 frames, and lets the legacy mixer render 256 frames into six
// channels; the plug-in outputs them as the source of its voice. Legacy channel 0 to 5 lands
// on output 1, 2, 4, 3, 0, 5. The library reaches the plug-in only through the Sfx4Engine
// it installs at start.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"

#include <cstdint>

namespace tz::audio::plugins {

// What the bridge drives of the legacy library (installed by the library while it runs).
class Sfx4Engine
{
public:
    virtual ~Sfx4Engine() = default;
    // The output rate changed: rebuild the mixer for it.
    virtual void Rebuild(float sampleRate) = 0;
    // Once per update, before rendering.
    virtual void Update() = 0;
    // Once per 100 Hz tick: the voice update and the tick clients.
    virtual void Tick() = 0;
    // Renders frames into the six channel pointers.
    virtual void Mix(float* const channels[6], uint32_t frames) = 0;
    // The notices queued while mixing.
    virtual void DeliverNotices() = 0;
    // The bridge's plug-in is released.
    virtual void Shutdown() = 0;
};

void SetSfx4Engine(Sfx4Engine* engine);
Sfx4Engine* GetSfx4Engine();

class Sfx4Service final : public core::PlugIn
{
public:
    static constexpr uint32_t kChannels = 6;
    static constexpr uint32_t kFrames = 256;
    static constexpr uint32_t kTicksPerSecond = 100;
    static constexpr uint32_t kTickReset = 30000;

    explicit Sfx4Service(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override;
    uint32_t GetStatus() override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType();

    // The timer callback's work: one update of the legacy library and 256 rendered frames.
    void RunUpdate();
    // Frames of the tick that starts now (a multiple of 16), advancing the tick counters.
    uint32_t StartTick();

    core::TimerClient mTimer;
    float* mpMix = nullptr; // 6 x 256 floats, planar
    float* mChannel[kChannels] = {};
    float mRate = 0.0f;
    uint32_t mTicks = 0;
    uint32_t mAccounted = 0;
    uint32_t mLeft = 0;
    uint8_t mRegistered = 0;
};

} // namespace tz::audio::plugins
