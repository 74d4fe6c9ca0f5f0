/*
 * Spreads points evenly over the unit sphere by mirroring digits, and keeps them in a static table
 * filled on the first call.
 */
#include "graphics/lighting/bake/BakeDirections.h"

#include <cmath>

namespace Bake {

// Digits are taken lowest first: 6 in base 2 is 110, giving 0 + 0.25 + 0.125 = 0.375. Zero gives
// 0.
double RadicalInverse(uint32_t n, uint32_t base)
{
    double value = 0.0, scale = 1.0 / double(base);
    for (; n; n /= base, scale /= double(base))
        value += double(n % base) * scale;
    return value;
}

const float (&DirectionTable())[1024][3]
{
    static const auto* table = [] {
        static float t[1024][3];
        const double pi = 3.14159265358979323846;
        for (uint32_t i = 0; i < 1024; ++i) {
            const double z = 2.0 * RadicalInverse(i + 1, 2) - 1.0;
            const double azimuth = 4.0 * pi * RadicalInverse(i + 1, 3);
            const double r = std::sqrt(std::fmax(0.0, 1.0 - z * z));
            t[i][0] = float(r * std::cos(azimuth));
            t[i][1] = float(r * std::sin(azimuth));
            t[i][2] = float(z);
        }
        return &t;
    }();
    return *table;
}

} // namespace Bake
