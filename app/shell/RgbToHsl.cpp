/*
 * Converts one colour with the channels as integers, so that equal channels compare exactly and
 * grey returns before any division by a zero spread.
 */
#include "app/shell/RgbToHsl.h"

#include <algorithm>

void RgbToHsl(uint8_t red, uint8_t green, uint8_t blue, float* hue, float* lightness, float* saturation)
{
    const int32_t r = red;
    const int32_t g = green;
    const int32_t b = blue;
    const int32_t maximum = std::max({r, g, b});
    const int32_t minimum = std::min({r, g, b});
    const int32_t sum = maximum + minimum;
    const float delta = float(maximum - minimum);
    const float light = float(sum) * 0.00196078431372549f; // 1 / 510
    *lightness = light;
    if (maximum == minimum) {
        *hue = 0.0f;
        *saturation = 0.0f;
        return;
    }
    *saturation = light < 0.5f ? delta / float(sum) : delta / float(510 - sum);
    float h;
    if (r == maximum)
        h = float(g - b) / delta;
    else if (g == maximum)
        h = float(b - r) / delta + 2.0f;
    else
        h = float(r - g) / delta + 4.0f;
    // With red as the maximum and more blue than green the hue comes out negative: (200, 50, 100)
    // gives -50 / 150 = -0.33, wrapped to 5.67.
    if (h < 0.0f)
        h += 6.0f;
    *hue = h;
}
