#pragma once
// Decoders of S3TC (DXT1, DXT3, DXT5) compressed levels into 32-bit pixels 0xAARRGGBB
// (bytes blue, green, red, alpha in memory). Each decodes ceil(width / 4) x ceil(height / 4)
// blocks, block rows top to bottom; the output must hold rows of the rounded-up size.

#include <cstdint>

namespace Pixor {

void DecodeDXT1(void* pixels, int32_t pitch, const void* blocks, int32_t blockPitch, int32_t width, int32_t height);
void DecodeDXT3(void* pixels, int32_t pitch, const void* blocks, int32_t blockPitch, int32_t width, int32_t height);
void DecodeDXT5(void* pixels, int32_t pitch, const void* blocks, int32_t blockPitch, int32_t width, int32_t height);

} // namespace Pixor
