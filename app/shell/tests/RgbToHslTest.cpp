#include "app/shell/RgbToHsl.h"

#include <gtest/gtest.h>

namespace {

struct HslCase
{
    uint8_t r, g, b;
    float hue, saturation, lightness;
};

// Worked by hand: lightness = (max + min) / 510; saturation = delta / sum below one half,
// else delta / (510 - sum); hue in sixths, red winning ties before green.
const HslCase kCases[] = {
    {255, 0, 0, 0.0f, 1.0f, 0.5f},
    {0, 255, 0, 2.0f, 1.0f, 0.5f},
    {0, 0, 255, 4.0f, 1.0f, 0.5f},
    {255, 0, 255, 5.0f, 1.0f, 0.5f},      // -1 + 6
    {255, 255, 0, 1.0f, 1.0f, 0.5f},      // red and green tie: red's formula
    {128, 128, 128, 0.0f, 0.0f, 256.0f / 510.0f},
    {255, 255, 255, 0.0f, 0.0f, 1.0f},
    {0, 0, 0, 0.0f, 0.0f, 0.0f},
    {30, 20, 10, 0.5f, 0.5f, 40.0f / 510.0f},            // dark: delta / sum
    {64, 128, 192, 3.5f, 128.0f / 254.0f, 256.0f / 510.0f}, // light: delta / (510 - sum)
};

TEST(RgbToHslTest, ConvertsTheWorkedCases)
{
    for (const HslCase& c : kCases) {
        float hue = -1.0f, lightness = -1.0f, saturation = -1.0f;
        RgbToHsl(c.r, c.g, c.b, &hue, &lightness, &saturation);
        SCOPED_TRACE(::testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        EXPECT_NEAR(hue, c.hue, 1e-5f);
        EXPECT_NEAR(saturation, c.saturation, 1e-5f);
        EXPECT_NEAR(lightness, c.lightness, 1e-5f);
    }
}

} // namespace
