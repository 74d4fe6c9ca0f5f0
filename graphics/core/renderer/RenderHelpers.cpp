/*
 * Changes the graphics core's state between draws in two ways. Colour goes into the requested
 * record with its changed bits set, for a later flush, while a cached sampler state goes to the
 * device at once and is mirrored in the records. The depth and half-pixel nudges edit the
 * published camera matrices in place, so they add up until the matrices are published again.
 */
#include "graphics/core/renderer/RenderHelpers.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/maths/UnitByte.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

namespace {

namespace g = tz::graphics;

constexpr uint32_t kEngineDefaultStages = 6;
constexpr uint32_t kAddressMirror = 2;

// Column target += column 3 x factor, in the view-projection and its transposed copy.
void AddColumn3(uint32_t target, float factor)
{
    // Column 3 yields w, so adding factor times it shifts the coordinate by exactly factor after
    // the divide by w. Both matrix copies get the same change to stay in step.
    g::CameraData& c = g::Driver().camera;
    for (int r = 0; r < 4; ++r) {
        c.viewProjection.m[r][target] += c.viewProjection.m[r][3] * factor;
        c.viewProjectionTransposed.m[target][r] += c.viewProjectionTransposed.m[3][r] * factor;
    }
}

} // namespace

void SetStateColor(const float colour[4])
{
    g::RequestedState& r = g::Driver().requested;
    for (int i = 0; i < 4; ++i)
        r.ff.colour[i] = colour[i];
    r.sections |= g::kSectionColour;
    g::link::ChangedMask() |= g::kChangedColour;
}

void SetSamplerStateCached(uint32_t stage, uint32_t state, uint32_t value)
{
    g::DriverData& d = g::Driver();
    // State 0 is refused because pending bits are numbered from state - 1: state 1 uses bit 0.
    if (stage >= g::kStageCount || state < 1 || state >= g::kSamplerStateCount || !d.device)
        return;
    if (d.shadow.samplerStates[stage][state] == value)
        return;
    d.device->SetSamplerState(stage, D3DSAMPLERSTATETYPE(state), value);
    d.shadow.samplerStates[stage][state] = value;
    d.requested.samplerStates[stage][state] = value; // a later flush keeps it
    d.changed |= g::kChangedSamplerStates;
    d.requested.samplerPending[stage] |= 1u << (state - 1);
}

void ResetRenderStates()
{
    g::SetDefaultStates();
    for (uint32_t s = 0; s < kEngineDefaultStages; ++s) {
        g::SetSamplerState(s, D3DSAMP_ADDRESSU, kAddressMirror);
        g::SetSamplerState(s, D3DSAMP_ADDRESSV, kAddressMirror);
        g::SetSamplerState(s, D3DSAMP_ADDRESSW, kAddressMirror);
        g::RequestTexture(s, nullptr);
    }
    g::link::ChangedMask() |=
        g::kChangedRenderStates | g::kChangedStageStates | g::kChangedSamplerStates | g::kChangedTexture;
}

void ApplyDepthBias(int32_t units)
{
    if (units == 0)
        return;
    // Negative, so positive units lower the depth: 2 units subtract 2 x 2^-23 after the divide.
    AddColumn3(2, -float(units) * 1.1920929e-7f);
}

void ApplyHalfPixelOffset()
{
    if (!AppPropertyList().GetBool(kPropHalfPixelOffset))
        return;
    const g::Camera* camera = g::GetCurrentCamera();
    const g::Raster* target = camera ? camera->targets[0] : nullptr;
    // A zero size would divide by zero below.
    if (!target || !target->width || !target->height)
        return;
    // The projected range -1 to 1 spans the whole width, so 1 / width is half a pixel: 0.00125 at
    // 800. Y points up, hence the positive sign below.
    AddColumn3(0, -1.0f / float(target->width));
    AddColumn3(1, 1.0f / float(target->height));
}

uint32_t PackColorARGB(const float colour[4])
{
    return Zo::Maths::UnitsToARGB(colour[0], colour[1], colour[2], colour[3], Zo::Maths::eByteRounding::kHalfUp);
}
