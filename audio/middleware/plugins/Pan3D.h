#pragma once
// Pan3D: spatialises a mono signal over five speakers (the LFE channel stays silent) as a
// direct path and up to 32 reflections. Every path reads one shared delay line at its own
// fractional, moving delay (which also gives Doppler shifts), has its own low-pass and its
// own speaker gains. The geometry arrives as a DSPSettings record (DspSettings.h): the
// event copies the client's bytes into its command, and the first block after the command
// turns them into delays, filters and gain ramps.
// Creation parameters: maxDelaySeconds (0 to 2) and maxNumberOfReflectionsToUse (0 to 32),
// two floats; without them 1 s and none.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/dsp/Biquad.h"

#include <cstdint>

namespace tz::audio::plugins {

class Pan3D final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETMASTERLEVEL = 0,
    };
    enum Event : uint32_t
    {
        EVENT_APPLYDSPSETTINGS = 0,
        EVENT_STOP = 1,
    };
    struct CreationParams
    {
        float maxDelaySeconds;
        float maxNumberOfReflectionsToUse;
    };
    struct ApplyDSPSettingsParams
    {
        const void* pDSPSettings; // 556 bytes, or null to silence the panner
    };

    static constexpr uint32_t kInternalFrames = 1024;
    static constexpr uint32_t kGainRampFrames = 2048;
    static constexpr const char* kBufferName =
        "tz::audio::core::Pan3D::Delay line, internal buffer and DSPSettingsLocal";

    struct DirectPath
    {
        double delay = 0.0; // frames
        double target = 0.0;
        double previousTarget = 0.0;
        float rate = 0.0f; // delay change per frame
        float rawRates[2] = {};
        int32_t remaining = 0; // frames the rate still runs
        uint32_t framesSinceChange = 0;
        dsp::BiquadState states[2];
        dsp::BiquadCoefficients coefficients[2]; // low-pass, then low shelf
        float gains[5] = {};                     // outputs 0 to 4
        float steps[5] = {};
        float targets[5] = {};
    };
    struct Reflection
    {
        double delay = 0.0;
        float rate = 0.0f;
        int32_t remaining = 0;
        dsp::BiquadState state;
        dsp::BiquadCoefficients coefficients;
        uint16_t channels[2] = {};
        float gains[2] = {};
        float steps[2] = {};
    };

    explicit Pan3D(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override;
    void HandleEvent(uint32_t eventIndex, void* parameters) override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    // Frames of the delay line for a maximum delay at a rate (a multiple of 256).
    static uint32_t DelayLineFrames(float rate, float maxDelaySeconds);
    // A path's second-order Butterworth low-pass; silent (all zero) below cutoff / rate 0.001.
    static dsp::BiquadCoefficients PathLowPass(float cutoff, float rate);
    // The direct path's low shelf at 1000 Hz with gain 1 + offset; a pass-through near 0.
    static dsp::BiquadCoefficients PathLowShelf(float offset, float rate);

    void Process(core::BlockRenderer& renderer);
    // Turns the local copy of the record into delays, filters and gains.
    void ApplySettings();

    Reflection* Reflections() { return reinterpret_cast<Reflection*>(this + 1); }
    const uint8_t* LocalSettings() const { return mpLocalSettings; }

    core::AttributeSlot mSlots[1] = {};
    float mRate = 48000.0f;
    float mMaxDelay = 1.0f;
    uint32_t mCapacity = 0;
    uint32_t mInUse = 0;
    uint32_t mLength = 0; // delay-line frames
    uint32_t mWrite = 0;
    uint32_t mBlockStart = 0; // where this block's input went
    bool mPending = false;
    bool mActive = false;
    bool mApplied = false; // a record was applied since creation
    uint32_t mRampCountdown = 0;
    uint32_t mBlocks = 0;
    void* mpBlock = nullptr;
    float* mpInternal = nullptr;
    float* mpDelayLine = nullptr;
    uint8_t* mpLocalSettings = nullptr;
    DirectPath mDirect;

private:
    void ReadPath(double& delay, float& rate, float* out);
    static uint32_t ApplyCommand(void* record);
    static uint32_t StopCommand(void* record);
};

} // namespace tz::audio::plugins
