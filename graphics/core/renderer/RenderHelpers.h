#pragma once
// Small state helpers renderers call between draws: the graphics core's cached colour and
// sampler states, the engine's default states, and nudges of the published view-projection
// for depth bias and half-pixel alignment.

#include <cstdint>

// App property (direct index): shift the projection by half a pixel.
inline constexpr uint32_t kPropHalfPixelOffset = 68;

// The core's fixed-function colour (r, g, b, a); its state group is marked changed.
void SetStateColor(const float colour[4]);
// Sets the device only when the cached value differs.
void SetSamplerStateCached(uint32_t stage, uint32_t state, uint32_t value);
// The core's default states, then the engine's: address modes 2 (mirror) and no texture on
// stages 0-5; every state group marked changed.
void ResetRenderStates();
// Moves every depth of the published view-projection by -units x 2^-23 in units of w.
void ApplyDepthBias(int32_t units);
// With the property on and a current camera with a colour target: half a pixel left and up.
void ApplyHalfPixelOffset();

// 32-bit ARGB of a colour (r, g, b, a): each channel clamped below at 0, times 255, clamped
// at 255 and rounded.
uint32_t PackColorARGB(const float colour[4]);
