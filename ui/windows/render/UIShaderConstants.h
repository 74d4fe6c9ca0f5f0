#pragma once
// The UI shader's constants: the quad renderer publishes, per flush, a block of up to 16
// constant sets (colour, 4x4 transform, clip rectangle: six float4 registers each) under
// shader-data id 564; the upload hands the block's sets to the vertex or pixel constants.
//
// Main thread only.

#include <cstddef>
#include <cstdint>

namespace OV::UI {

inline constexpr uint32_t kShaderDataUIConstants = 564;
inline constexpr uint32_t kMaxConstantSets = 16;
inline constexpr uint32_t kRegistersPerSet = 6;

// One constant set: colour (r, g, b, a), the transform's 16 floats, the clip rectangle.
struct UIConstantSet
{
    float mColor[4];
    float mTransform[16];
    float mClip[4];
};
static_assert(sizeof(UIConstantSet) == kRegistersPerSet * 16);

// The published block: the count, then the sets (1,540 bytes).
struct UIConstantBlock
{
    uint32_t mCount;
    UIConstantSet mSets[kMaxConstantSets];
};
static_assert(sizeof(UIConstantBlock) == 1540);
static_assert(offsetof(UIConstantBlock, mSets) == 4);

// Where uploaded registers go: (vertex, first register, data, register count). The device's
// constant calls unless a test replaces it.
using UIConstantSink = void (*)(bool vertex, uint32_t first, const float* data, uint32_t count);
void SetUIConstantSink(UIConstantSink sink);

// Registers id 564 (1,540 bytes) with the upload below.
void RegisterUIShaderConstants();
// The upload: the current block of id 564 to the registers from first (the block's count is
// cut at 16; no block or count 0 uploads nothing).
void UploadUIShaderConstants(uint32_t first, uint32_t reserved, uint32_t vertex);
// The same for a given block (what the upload does with the current one).
void UploadUIConstantBlock(const UIConstantBlock* block, uint32_t first, bool vertex);

} // namespace OV::UI
