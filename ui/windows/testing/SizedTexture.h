#pragma once
// A texture of a given size with no pixels, for tests of the windows that show UI images: its
// raster record carries only the width and height, and it starts with one use.

#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstdint>

namespace UIWindowsTesting {

class cSizedTexture final : public cTexture
{
public:
    cSizedTexture(uint16_t width, uint16_t height)
    {
        mRasterRecord.width = width;
        mRasterRecord.height = height;
        mRaster = &mRasterRecord;
        mUseCount = 1;
    }
    tz::graphics::Raster mRasterRecord{};
};

} // namespace UIWindowsTesting
