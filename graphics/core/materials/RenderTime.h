#pragma once
// The renderer's current time in seconds, as the material manager publishes it each frame in
// its time record (shader data 515: the seconds, then the frame number); 0 before the first
// frame.

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include <cstdint>

inline constexpr uint32_t kShaderDataTime = 515;

inline float GetRenderTimeSeconds()
{
    const auto* record = static_cast<const float*>(tz::graphics::link::ShaderDataPointers()[kShaderDataTime]);
    return record ? record[0] : 0.0f;
}
