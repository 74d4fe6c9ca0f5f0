#pragma once
// The headless Direct3D device of the graphics fuzz targets, opened once per process.

#include "compat/d3d9/D3D9Control.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

inline bool OpenFuzzDevice()
{
    static const bool open = [] {
        compat::d3d9::ResetConfig();
        if (tz::graphics::Initialize() != 1)
            return false;
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        return tz::graphics::CreateDevice(settings) == 1;
    }();
    return open;
}
