// The sound side of visual effects: the run-time sound component (starts its sound at the
// first update that knows where it is, follows the effect's position at most once per
// interval and its gain, and stops with the effect, when the sound ends or after its maximum
// lifetime) and the "mixevent" component, which sets a global audio property to one value when
// it starts and to another when it stops. They speak to audio through audio events only.
//
// "mixevent" in an effect description: `mixevent name [start [stop]]`, the name's lower-case
// FNV-1 id naming the property, start 1.0 and stop 0 when left out; any other number of
// arguments is a script error. Its binary form is big-endian 32-bit words: id, start value
// bits, and (from version 2) stop value bits.
//
// RegisterEffectComponentTypes fills the effects system's registration tables: the run-time
// object of component type 5 (sound) and every hook of type 45 ("mixevent").
#pragma once

#include "effects/Description.h"
#include "effects/IComponent.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>

namespace Zo::IO
{
class IStream;
}

namespace Plexa
{
class SoundDescription;
}

namespace Sound
{

// What the sound component plays: the sound, its flags and timing.
struct SoundComponentSettings
{
    static constexpr uint32_t kFlagStartA = 0x1;
    static constexpr uint32_t kFlagStartB = 0x2;
    static constexpr uint32_t kFlagStopWithComponent = 0x8;
    static constexpr uint32_t kFlagFixedHandle = 0x10;
    static constexpr uint32_t kFlagNeverImmediate = 0x20;

    uint32_t mFlags = 0;
    uint32_t mSoundId = 0;
    uint32_t mFixedHandle = 0;
    float mPositionInterval = 0.0f; // seconds; 0 never sends position updates
    float mMaxLifetime = 0.0f;      // seconds; 0 none
};

class cSoundComponent final : public Plexa::IComponent
{
public:
    static constexpr uint32_t kScaleProperty = 0x70E47545; // "scale"
    static constexpr uint32_t kAttenuationScaleProperty = 0xC57F4567;

    explicit cSoundComponent(const SoundComponentSettings& settings) : mDescription(settings) {}

    void Start(int32_t value) override;
    void Stop(int32_t mode) override;
    bool IsActive() const override { return mActive; }
    void Update(float step, float unused, Plexa::FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    void SetPaused(bool paused) override;

    uint32_t Handle() const { return mHandle; }

private:
    SoundComponentSettings mDescription;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    bool mHasPosition = false;
    bool mPositionChanged = false;
    bool mStartPending = false;
    bool mActive = false;
    uint32_t mHandle = 0;
    float mElapsed = 0.0f;
    float mNextPositionUpdate = 0.0f;
    float mGain = 1.0f;
    float mLastGainSent = 1.0f;
};

class cMixEventDescription final : public Plexa::cDescription
{
public:
    static constexpr uint32_t kComponentType = 45;

    uint32_t mPropertyId = 0;
    float mStartValue = 1.0f;
    float mStopValue = 0.0f;
};

class cMixEventComponent final : public Plexa::IComponent
{
public:
    explicit cMixEventComponent(const cMixEventDescription& description);

    void Start(int32_t value) override;
    void Stop(int32_t mode) override;
    bool IsActive() const override { return mStarted; }

private:
    uint32_t mPropertyId;
    float mStartValue, mStopValue;
    bool mStarted = false;
};

// The binary form: a new description (with a reference for the caller), or null on a short
// read. Writing gives false at the first failing write.
cMixEventDescription* ReadMixEventDescription(Zo::IO::IStream& stream, uint32_t version);
bool WriteMixEventDescription(const cMixEventDescription& description, Zo::IO::IStream& stream);

// Fills entry 5's run-time object and entry 45 of the component registration table.
void RegisterEffectComponentTypes();
// The run-time sound component of the settings, with a reference for the caller.
Plexa::IComponent* CreateSoundComponent(const SoundComponentSettings& settings);
// The settings a sound description gives the component.
SoundComponentSettings SettingsFromDescription(const Plexa::SoundDescription& description);

} // namespace Sound
