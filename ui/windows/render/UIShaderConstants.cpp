/*
 * Moves the constant sets currently published under the UI's shader-data id to the vertex or pixel
 * registers. Registration hands the upload callback to the shader-data system, which passes in the
 * first register; the block is looked up at that moment, and the data leaves through a replaceable
 * sink.
 */
#include "ui/windows/render/UIShaderConstants.h"

#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"

#include <algorithm>

namespace OV::UI {

namespace {

void DeviceSink(bool vertex, uint32_t first, const float* data, uint32_t count)
{
    tz::graphics::UploadFloatConstants(first, data, count, vertex ? 1u : 0u);
}

UIConstantSink gSink = &DeviceSink;

} // namespace

void SetUIConstantSink(UIConstantSink sink)
{
    gSink = sink ? sink : &DeviceSink;
}

void RegisterUIShaderConstants()
{
    RegisterShaderData(kShaderDataUIConstants, uint32_t(sizeof(UIConstantBlock)), &UploadUIShaderConstants,
                       &kEmptyShaderDataHooks);
}

void UploadUIConstantBlock(const UIConstantBlock* block, uint32_t first, bool vertex)
{
    if (!block)
        return;
    // The block holds room for 16 sets; a larger count would read past it.
    const uint32_t count = std::min(block->mCount, kMaxConstantSets);
    if (count == 0)
        return;
    // The sets lie back to back, so one pointer to the first colour covers them all: 3 sets are 18
    // registers.
    gSink(vertex, first, block->mSets[0].mColor, count * kRegistersPerSet);
}

void UploadUIShaderConstants(uint32_t first, uint32_t, uint32_t vertex)
{
    UploadUIConstantBlock(static_cast<const UIConstantBlock*>(GetShaderData(kShaderDataUIConstants)), first,
                          vertex != 0);
}

} // namespace OV::UI
