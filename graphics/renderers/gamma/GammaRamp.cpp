#include "graphics/renderers/gamma/GammaRamp.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IMainWindow.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>

void GammaRamp::Update(uint32_t flags)
{
    const IMainWindow* window = MainWindowInterface();
    mWindowFlag = window && window->IsFullScreen();
    bool changed = false;
    const float gamma = AppPropertyList().GetFloat(kAppPropGammaRamp);
    if (!(gamma == mGamma)) // a NaN always differs
    {
        mGamma = gamma;
        changed = true;
    }
    const bool enabled = (flags & kFlagEnabled) != 0;
    if (enabled != mEnabled)
    {
        mEnabled = enabled;
        changed = true;
    }
    const bool srgb = (flags & kFlagSRGB) != 0;
    if (srgb != mSRGB)
    {
        mSRGB = srgb;
        changed = true;
    }
    if (changed)
        Build(1.0f / mGamma);
}

void GammaRamp::MakeRamp(float power, bool enabled, bool srgb, uint16_t (&ramp)[256])
{
    // A gamma of 0, below 0 or not a number gives no usable power: the ramp stays linear.
    const bool usable = std::isfinite(power) && power > 0.0f;
    for (uint32_t i = 0; i < 256; ++i)
    {
        if (!enabled || !usable)
        {
            ramp[i] = uint16_t(i * 257);
            continue;
        }
        float x = float(i) * 0.003921569f;
        if (srgb)
            x = x <= 0.04045f ? x * 0.07739938f : std::pow((x + 0.055f) * 0.94786733f, 2.4f);
        // The top entry can land a hair above 1; a large power must not wrap it.
        const float v = std::fmin(std::pow(x, power), 1.0f);
        ramp[i] = uint16_t(std::nearbyint(v * 65535.0f));
    }
}

void GammaRamp::Build(float power)
{
    ++mBuilds;
    uint16_t entries[256];
    MakeRamp(power, mEnabled, mSRGB, entries);
    D3DGAMMARAMP ramp;
    for (uint32_t i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entries[i];
    if (IDirect3DDevice9* device = tz::graphics::D3DDevice())
        device->SetGammaRamp(0, 0, &ramp); // swap chain 0, no calibration
}
