// Projects arbitrary bytes as a light-probe image and as a cross cube map of any declared
// size: the projections must read only the texels they were given and give finite sums.
#include "graphics/lighting/sh/SHLightSources.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    uint16_t width, height;
    std::memcpy(&width, data, 2);
    std::memcpy(&height, data + 2, 2);
    const int order = data[4] % 7;
    const SHImage image{int32_t(width), int32_t(height), data + 5, size - 5};
    SHCoefficient sh[64] = {};
    SHProjectLightProbe(image, order * order, sh);
    SHProjectCrossCubeMap(image, order, sh);
    for (const SHCoefficient& c : sh)
        for (float v : c.v)
            if (!std::isfinite(v))
                std::abort();
    return 0;
}
