#pragma once
// GammaRamp: the display's hardware gamma ramp from the player's "gammaRamp" App setting.
// The pipeline's "gammaRamp" stage calls Update once a frame with its flags (bit 0 enables the
// ramp, bit 1 decodes sRGB first); the ramp is rebuilt only when the setting or the flags
// changed. One instance, made by the game graphics hub; main thread only.

#include "graphics/renderers/IGameRenderers.h"

#include <cstdint>

class GammaRamp final : public IGammaRamp
{
public:
    // FNV-1 (lower case) of "gammaRamp".
    static constexpr uint32_t kAppPropGammaRamp = 0x6065D36Cu;
    static constexpr uint32_t kFlagEnabled = 1u;
    static constexpr uint32_t kFlagSRGB = 2u;

    void Update(uint32_t flags);
    // Sets the device ramp for the power (1 / gamma): identity while disabled, and for a
    // power that is not a positive finite number.
    void Build(float power);
    // The 256 entries each table of the ramp gets.
    static void MakeRamp(float power, bool enabled, bool srgb, uint16_t (&ramp)[256]);

    void Apply(uint32_t flags) override { Update(flags); }

    float Gamma() const { return mGamma; }
    bool WindowFlag() const { return mWindowFlag; }
    bool Enabled() const { return mEnabled; }
    bool SRGB() const { return mSRGB; }
    uint32_t BuildCount() const { return mBuilds; }

private:
    float mGamma = 1.0f;
    bool mWindowFlag = false;
    bool mSRGB = false;
    bool mEnabled = false;
    uint32_t mBuilds = 0;
};
