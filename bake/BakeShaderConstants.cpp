#include "bake/BakeShaderConstants.h"

#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/ShaderHelpers.h"

#include <algorithm>

namespace {

void DeviceSink(const float* data, uint32_t first, uint32_t count, uint32_t vertex)
{
    GraphicsCore::SetShaderConstants(data, first, count, vertex);
}

BakeConstantSink gSink = &DeviceSink;

const float* ValueOf(uint32_t id)
{
    return static_cast<const float*>(GetShaderData(id));
}

// One float4 from the value's second word on (the value is a record of a kind word and its
// parameters).
void Upload529(uint32_t first, uint32_t, uint32_t vertex)
{
    if (const float* value = ValueOf(529))
        gSink(value + 1, first, 1, vertex);
}

void Upload530(uint32_t first, uint32_t, uint32_t vertex)
{
    if (const float* value = ValueOf(530))
        gSink(value, first, 2, vertex);
}

void Upload531(uint32_t first, uint32_t, uint32_t vertex)
{
    if (const float* value = ValueOf(531))
        gSink(value, first, 3, vertex);
}

void Upload560(uint32_t first, uint32_t, uint32_t vertex)
{
    if (const float* value = ValueOf(560))
    {
        const float constant[4] = {value[0], 0.0f, 0.0f, 0.0f};
        gSink(constant, first, 1, vertex);
    }
}

// As many registers as asked for: the value holds two; registers past them are sent as zeros
// rather than read from beyond the value.
void Upload575(uint32_t first, uint32_t count, uint32_t vertex)
{
    if (count == 0)
        return;
    float constants[2 * 4] = {};
    const float* value = ValueOf(575);
    const uint32_t fromValue = std::min(count, 2u);
    if (value)
        std::copy(value, value + fromValue * 4, constants);
    gSink(constants, first, fromValue, vertex);
    if (count > fromValue)
        gSink(nullptr, first + fromValue, count - fromValue, vertex);
}

void Upload566(uint32_t first, uint32_t, uint32_t vertex)
{
    const float* value = ValueOf(566);
    const float constant[4] = {value ? value[0] : 0.0f, 0.0f, 0.0f, 0.0f};
    gSink(constant, first, 1, vertex);
}

} // namespace

void SetBakeConstantSink(BakeConstantSink sink)
{
    gSink = sink ? sink : &DeviceSink;
}

void RegisterBakeShaderConstants()
{
    const tz::graphics::ShaderDataUploadFn uploads[10] = {&Upload529, &Upload530, &Upload531, nullptr, nullptr,
                                                          &Upload560, &Upload575, nullptr,    &Upload566, nullptr};
    for (int i = 0; i < 10; ++i)
        RegisterShaderData(BakeShaderData::kIds[i], BakeShaderData::kSizes[i], uploads[i], &kEmptyShaderDataHooks);
}
