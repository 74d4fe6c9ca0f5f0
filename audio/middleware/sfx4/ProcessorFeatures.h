#pragma once
// The processor features the legacy layer chooses its kernels by, as a bit set: 1 always,
// 2 when the processor has SSE; 4 (an old vendor extension) is never set on this platform.
// Tested once; on x86-64 the SSE bit is always set.

#include <cstdint>

namespace tz::audio::sfx4 {

constexpr uint32_t kFeatureBase = 1;
constexpr uint32_t kFeatureSse = 2;
constexpr uint32_t kFeatureExtended = 4;

uint32_t ProcessorFeatures();

} // namespace tz::audio::sfx4
