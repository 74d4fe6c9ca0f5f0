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
#pragma once

#include "effects/EffectComponents.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>

namespace Sound
{

class cSoundComponent final : public Plexa::IEffectComponentRuntime
{
public:
    static constexpr uint32_t kScaleProperty = 0x70E47545; // "scale"
    static constexpr uint32_t kAttenuationScaleProperty = 0xC57F4567;

    explicit cSoundComponent(const Plexa::SoundComponentDescription& description) : mDescription(description) {}

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    bool Start() override;
    bool Stop(int32_t mode) override;
    bool IsActive() const override { return mActive; }
    bool Update(float step, float unused, Plexa::EffectStatistics* statistics) override;
    void SetTransform(const Transform& parent, const Transform& local) override;
    bool SetParameter(int32_t kind, const void* value) override;
    void SetPaused(bool paused) override;

    uint32_t Handle() const { return mHandle; }

private:
    int32_t mRefCount = 0;
    Plexa::SoundComponentDescription mDescription;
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

class cMixEventDescription final : public Plexa::IEffectComponentDescription
{
public:
    static constexpr uint32_t kComponentType = 45;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    uint32_t mPropertyId = 0;
    float mStartValue = 1.0f;
    float mStopValue = 0.0f;

private:
    int32_t mRefCount = 0;
};

class cMixEventComponent final : public Plexa::IEffectComponentRuntime
{
public:
    explicit cMixEventComponent(const cMixEventDescription& description);

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    bool Start() override;
    bool Stop(int32_t mode) override;
    bool IsActive() const override { return mStarted; }
    bool Update(float, float, Plexa::EffectStatistics*) override { return true; }
    void SetTransform(const Transform&, const Transform&) override {}
    bool SetParameter(int32_t, const void*) override { return false; }
    void SetPaused(bool) override {}

private:
    int32_t mRefCount = 0;
    uint32_t mPropertyId;
    float mStartValue, mStopValue;
    bool mStarted = false;
};

// The binary form: a new description (with a reference for the caller), or null on a short
// read. Writing gives false at the first failing write.
cMixEventDescription* ReadMixEventDescription(Zo::IO::IStream& stream, uint32_t version);
bool WriteMixEventDescription(const cMixEventDescription& description, Zo::IO::IStream& stream);

// The "mixevent" family record and its registration into the effects' registry.
const Plexa::EffectComponentFamily& MixEventFamily();
void RegisterEffectFamilies();
// The run-time sound component of a description, with a reference for the caller.
Plexa::IEffectComponentRuntime* CreateSoundComponent(const Plexa::SoundComponentDescription& description);

} // namespace Sound
