#pragma once
// The sound component (type 5) of the effects system: plays a sound for an effect by messages
// to the game audio layer, never by touching the audio itself. Play when it starts, the
// position at the description's interval, the volume parameter when it changes, and stop
// (flag 0x8) when it stops; with a duration above 0 it stops itself once that is exceeded.
//
// The instance id that names the playing sound in all its messages is the description's fixed
// id with flag 0x10, else a fresh number from a process-wide 32-bit counter that never gives
// 0 (an address cut to 32 bits could name two sounds alike).
//
// Row 5 of the component table creates this runtime; the game's sound system installs its own
// creator for the same description when it starts, and that one serves from then on (this
// registration never replaces it, whichever comes first).

#include "effects/IComponent.h"
#include "effects/SoundDescription.h"

#include <cstdint>

namespace Plexa
{

class cSoundRuntime final : public IComponent
{
public:
    static constexpr uint32_t kPlayMessage = 0x00FF0EC1;
    static constexpr uint32_t kStopMessage = 0x00FF0ED1;
    static constexpr uint32_t kPositionMessage = 0x00FF0F31;
    static constexpr uint32_t kParameterMessage = 0x00FF0F2C;
    static constexpr int32_t kVolumeParam = 15;

    explicit cSoundRuntime(const SoundDescription* description) : mDescription(description) {}

    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;

    // The next id of the process-wide counter (never 0).
    static uint32_t NextInstanceId();

    const SoundDescription* mDescription;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    bool mRunning = false;
    uint32_t mInstanceId = 0;
    float mElapsed = 0.0f;
    float mNextPositionTime = 0.0f;
    float mParameter = 1.0f;
    float mLastSentParameter = 1.0f;
};

// Fills entry 5's resource listing, and its run-time object unless one is installed.
void RegisterSoundRuntimeType();

} // namespace Plexa
