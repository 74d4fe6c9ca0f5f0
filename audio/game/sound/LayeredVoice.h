// Sound::cLayeredVoice: one or two sample layers (the template's "samples" keys) whose gain and
// pitch follow curves of one input value, the sound's "speed" (an engine loop that changes with
// speed). Each layer is a sample voice of the audio system's voice factory; the layered voice
// steers their gain and pitch every frame, each value approaching its curve's value as a first
// order lag with its own smoothing time, and passes every other property on to them.
#pragma once

#include "audio/game/sound/ClassPool.h"

#include "audio/game/layer/Curve.h"
#include "audio/game/layer/RegisteredObjects.h"
#include "audio/game/layer/Voice.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

namespace Audio
{
class AudioSystem;
}

namespace Sound
{

class cLayeredVoice final : public Zo::tCounted<Audio::IVoice, int32_t>
{
public:
    // Blocks of exactly this class's size come from its pool; `new` gives null when the pool
    // cannot grow.
    QM_SOUND_POOLED(cLayeredVoice)

    static constexpr uint32_t kVoiceType = 0x7C05B331;
    static constexpr uint32_t kSamples = 0x701ED91E; // "samples"
    static constexpr uint32_t kGain = 0x25DF0108, kPitch = 0x71BC3009, kSpeed = 0x26341EDE;
    static constexpr uint32_t kSoundReleased = 0x03A129EE;
    enum : uint32_t
    {
        kAcquired = 0x1,
        kRegistered = 0x2,
        kPlaying = 0x40,
        kAttenuation = 0x100,
    };
    // Curves and smoothing times of the template: layer 1 gain, layer 1 pitch, layer 2 gain,
    // layer 2 pitch.
    static constexpr uint32_t kCurveIds[4] = {0x1E344549, 0x578422BA, 0x1E34454A, 0x578422B9};
    static constexpr uint32_t kSmoothingIds[4] = {0x5B1939B1, 0x2C4F23D4, 0x5B1939B2, 0x2C4F23D7};

    explicit cLayeredVoice(Audio::AudioSystem& system) : mSystem(system) {}
    cLayeredVoice(const cLayeredVoice&) = delete;
    cLayeredVoice& operator=(const cLayeredVoice&) = delete;

    bool Acquire() override;
    bool Unload() override;
    // Creates the layers from the "samples" keys: the first, and the second when there are
    // exactly two. False without a key, a free internal handle or a layer that cannot load.
    bool Prepare() override;
    bool Play(double startTime) override;
    bool Stop() override;
    bool SetPaused(bool paused) override;
    bool IsPaused() const override { return mPauseRequest; }
    void SetId(uint32_t id) override;
    void SetResourceKey(uint32_t instance, uint32_t type, uint32_t group) override { mKey = {instance, type, group}; }
    // "gain", "speed" and "pitch" are the voice's own; other ids go to both layers.
    bool SetFloat(uint32_t id, float value, bool defer) override;
    bool GetFloat(uint32_t, float&) override { return false; }
    bool SetString(uint32_t id, const char* text, uint32_t length) override;
    void SetPropertySource(Audio::IPropertyList* source) override;
    void SetAttenuationEnabled(bool enabled) override;
    float Attenuation(float, float, float, float) override { return 1.0f; }
    bool LoadProperties() override;
    bool UpdateLoading() override;

    // One frame: the layers' gain and pitch move toward their curves' values at the input.
    void Update(float step);

    Audio::IVoice* Layer(int index) const { return mLayers[index]; }
    uint32_t LayerHandle(int index) const { return mHandles[index]; }

private:
    class cUpdater final : public Audio::IUpdatable
    {
    public:
        explicit cUpdater(cLayeredVoice& voice) : mVoice(voice) {}
        void AddRef() override { mVoice.AddRef(); }
        void Release() override { mVoice.Release(); }
        void Update(float, float step) override { mVoice.Update(step); }

    private:
        cLayeredVoice& mVoice;
    };
    struct Smoothed
    {
        float mTarget = 0.0f, mCurrent = 0.0f, mRate = 0.0f;
    };

    ~cLayeredVoice() override;
    bool CreateLayer(uint32_t instance, uint32_t handle, Audio::IVoice*& out);
    void ReleaseLayers();

    Audio::AudioSystem& mSystem;
    Audio::IVoice* mLayers[2] = {nullptr, nullptr}; // with a reference each
    uint32_t mHandles[2] = {0, 0};
    bool mPauseRequest = false;
    Zo::ResourceKey mKey{};
    uint32_t mVoiceId = 0;
    uint32_t mFlags = 0;
    Audio::IPropertyList* mProperties = nullptr; // with a reference
    float mInput = 0.0f, mGainFactor = 1.0f, mPitchFactor = 1.0f;
    float mSmoothing[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Audio::Curve mCurves[4];
    Smoothed mValues[4];
    cUpdater mUpdater{*this};
};

} // namespace Sound
