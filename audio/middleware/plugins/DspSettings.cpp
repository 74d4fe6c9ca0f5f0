/*
 * Decodes the byte record of a 3D audio layer into a DspSettings, field by field, so that neither
 * host byte order nor alignment matters.
 */
#include "audio/middleware/plugins/DspSettings.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

namespace {

float Float(const uint8_t* p)
{
    const uint32_t bits = Zo::IO::LoadLittle32(p);
    float value;
    // Copying the bits avoids reading an integer through a float pointer, which the language
    // leaves undefined.
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

void DspSettings::Read(const uint8_t* record)
{
    reflectionCount = uint16_t(record[2] | record[3] << 8);
    delay = Float(record + 4);
    azimuth = Float(record + 8);
    spread = Float(record + 12);
    gain = Float(record + 16);
    centre = Float(record + 20);
    cutoff = Float(record + 24);
    lowOffset = Float(record + 28);
    pitchRatio = Float(record + 32);
    // All 32 slots are filled whatever the count says; slot 2, for example, starts at byte 44 + 2
    // * 16 = 76.
    for (uint32_t i = 0; i < kReflections; ++i) {
        const uint8_t* r = record + kReflectionsOffset + i * kReflectionSize;
        reflections[i] = {Float(r), Float(r + 4), Float(r + 8), Float(r + 12)};
    }
}

} // namespace tz::audio::plugins
