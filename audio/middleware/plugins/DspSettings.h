#pragma once
// The DSPSettings record a 3D audio layer hands to Pan3D: 556 bytes, little-endian.
//   0   2  not interpreted here (kept)
//   2   2  number of reflections (unsigned)
//   4   4  direct-path delay, seconds        8  4  azimuth, degrees clockwise, 0 = front
//  12   4  spread (-1 to 1)                  16  4  gain
//  20   4  centre amount (0: none)           24  4  low-pass cutoff, Hz
//  28   4  low-frequency gain offset          32  4  pitch ratio (1: no Doppler shift)
//  36   8  not interpreted here (kept)
//  44 512  32 reflections of 16 bytes: delay s, azimuth degrees, gain, low-pass cutoff Hz
// Read reads every field with its byte order; a value that is not a finite float reads as 0.

#include <cstdint>

namespace tz::audio::plugins {

struct DspSettings
{
    static constexpr uint32_t kSize = 556;
    static constexpr uint32_t kReflections = 32;
    static constexpr uint32_t kReflectionsOffset = 44;
    static constexpr uint32_t kReflectionSize = 16;

    struct Reflection
    {
        float delay = 0.0f;
        float azimuth = 0.0f;
        float gain = 0.0f;
        float cutoff = 0.0f;
    };

    // Fills every field from the kSize bytes at record.
    void Read(const uint8_t* record);

    uint16_t reflectionCount = 0;
    float delay = 0.0f;
    float azimuth = 0.0f;
    float spread = 0.0f;
    float gain = 0.0f;
    float centre = 0.0f;
    float cutoff = 0.0f;
    float lowOffset = 0.0f;
    float pitchRatio = 1.0f;
    Reflection reflections[kReflections];
};

} // namespace tz::audio::plugins
