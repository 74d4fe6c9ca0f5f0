#pragma once
// The shader-data ids the editor registers for the bake's renders, with their payload sizes
// and uploads: each upload reads its id's current value and sends float4 constants from the
// register it is given, to the vertex shader when asked, else to the pixel shader.

#include <cstdint>

namespace BakeShaderData {

// The value of id 529, a render material's projection of bake texture coordinates: the kind
// (its low byte, 0 to 7) and the four projection parameters.
struct ProjectionRecord
{
    uint32_t mKind = 0;
    float mParams[4] = {};
};
static_assert(sizeof(ProjectionRecord) == 20);
inline constexpr uint32_t kProjectionId = 529;

// In the order they are registered; 529 holds a whole projection record, kind word included.
inline constexpr uint32_t kIds[10] = {kProjectionId, 530, 531, 534, 535, 560, 575, 580, 566, 568};
inline constexpr uint32_t kSizes[10] = {sizeof(ProjectionRecord), 32, 48, 1, 1, 4, 32, 1, 4, 1};

} // namespace BakeShaderData

// Where the uploads send their constants: (data, first register, register count, vertex flag).
using BakeConstantSink = void (*)(const float* data, uint32_t first, uint32_t count, uint32_t vertex);
// Null puts back the graphics device.
void SetBakeConstantSink(BakeConstantSink sink);

// Registers the ten ids (queued until the graphics core is ready).
void RegisterBakeShaderConstants();
