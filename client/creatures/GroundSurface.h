#pragma once
// The ground under a point as the creatures' feedback asks for it: the surface kind (0: the
// level's ground; the level mesh carries no kinds yet) and its height, from the current
// simulator's physics. False (nothing written) without a simulator or physics.

#include <cstdint>

bool GetGroundSurface(const float point[3], int32_t& kind, float& height);
