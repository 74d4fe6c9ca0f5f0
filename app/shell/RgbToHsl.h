#pragma once
// Colour conversion from an 8-bit red, green and blue triple to hue, saturation and
// lightness. Hue is in sixths of the colour circle (0 up to 6); saturation and lightness are
// 0 to 1.

#include <cstdint>

void RgbToHsl(uint8_t red, uint8_t green, uint8_t blue, float* hue, float* lightness, float* saturation);
