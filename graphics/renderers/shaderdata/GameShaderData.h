#pragma once
// The game's shader-data ids (672 to 740, 683 and 723 unused): payload sizes, defaults and the
// upload callbacks that write an id's value, its default while unset, or values derived at
// upload time (camera-space frustum corners, camera rays, the timing block, a time rotation,
// wave values, target sizes) into float4 constant registers.
//
// Upload callbacks that forward the requested register count upload what the value or the
// default holds and zeros after it. Ids 672, 673 and 706 upload zeros while their matrix is
// singular. Registration made before the graphics core is up is queued (ShaderData.h).
// Main thread only.

#include <cstdint>

struct Matrix4;

namespace GameShaderData {

inline constexpr uint32_t kFirstId = 672;
inline constexpr uint32_t kLastId = 740;
inline constexpr uint32_t kRegisteredCount = 67;

// Registers every game id with its size and upload callback (none where the id has none).
void RegisterGameShaderData();

// Rows (cy·cz, cy·sz, −sy, 0), (cz·sx·sy − sz·cx, sz·sx·sy + cz·cx, cy·sx, 0),
// (cz·cx·sy + sz·sx, sz·cx·sy − cz·sx, cy·cx, 0), (0, 0, 0, 1).
void MakeEulerRotation(Matrix4& out, float x, float y, float z);
// out = v times the first component of s, in all four lanes.
void ScaleVector4ByFirst(float out[4], const float v[4], const float s[4]);

// The timing block's state back to its start (tests).
void ResetGameShaderDataState();

} // namespace GameShaderData
