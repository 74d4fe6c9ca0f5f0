#pragma once
// "nCameraManager", the game camera (the game client's camera 0x6DE3415) as the client scripts
// steer it: following an object (mode 4), the mode, the target point, and the distance, pitch,
// yaw and field of view, each a goal limited by the camera and taken at once when asked.
// Without the camera the setters do nothing and the getters give 0.

#include "lua/LuaBindings.h"

#include <cstdint>

inline constexpr int32_t kCameraModeFollow = 4;

const cLuaNamespaceEntry* ClientCameraEntries(uint32_t* count);
