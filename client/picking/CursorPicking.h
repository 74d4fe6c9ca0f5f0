#pragma once
// Cursor picking and surface queries: the object under the mouse cursor, the ground point under
// it, and the surface kind under a world point (footsteps and the like). Which objects may be
// picked, and how eagerly, is the game scripts' choice: "nInputManagerUtil"."PickFunction"
// answers a priority for an object handle (lower wins; above 1000 never picked; 1000 when the
// function is missing, fails or answers no number).
//
// The queries reach the window layer, the viewer, the game world and the client simulator's
// Lua system through the client neighbour table; with one of them absent they find nothing.

#include <cstdint>

inline constexpr float kPickPriorityNone = 1000.0f;

// The handle of the object under the cursor, or 0. With a hit point wanted: the model or bounds
// hit of the picked object, else (nothing picked, the cursor over the main window) where the
// cursor ray meets the physics world, when it does. A cursor outside the main window area
// (left and top inclusive, right and bottom exclusive) picks nothing and writes nothing.
uint32_t PickObjectUnderCursor(float* hitPoint, bool allowBoundsHit);
// The near and far points of the view under the cursor, wherever the cursor lies; false
// without the window layer or the viewer.
bool GetCursorSegment(float nearPoint[3], float farPoint[3]);
// Where the cursor ray meets the physics world; false (out untouched) when it meets nothing.
bool GetGroundUnderCursor(float out[3]);
// The nearest model surface along the probe axis from half a unit above the point to five below:
// true with the hit point and the surface code (-1 when the material has no kind the code table
// knows), false when no model with collision data is hit.
bool GetSurfaceUnderPoint(const float point[3], float hitPoint[3], int32_t& surfaceCode);
// The surface code of a surface kind (0-15): 1 gives 3, 2 0x7FD0653A, ... 10 0x2EF661D4; -1 for
// kinds without one.
int32_t SurfaceCodeOfKind(uint32_t kind);
