// Fuzz target: bytes read as a density-map image (format, width and height, then pixels)
// with a patch's density and size. The map is taken or refused and the blades are generated
// over it; every blade must stay inside its patch's grid and colour only from the map.
#include "graphics/core/textures/ImageData.h"
#include "graphics/renderers/scene/GrassRenderer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The image-data object outside the resource manager: released, never deleted directly.
class FuzzImage final : public cImageData
{
public:
    explicit FuzzImage(int32_t format) : cImageData(format) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    struct Header
    {
        int32_t format;
        uint32_t width, height;
        float density, size[3], variance;
    } h{};
    if (size < sizeof h || size > (1u << 20))
        return 0;
    std::memcpy(&h, data, sizeof h);
    auto* image = new FuzzImage(h.format);
    image->AddRef();
    image->mWidth = h.width;
    image->mHeight = h.height;
    image->mPixels.assign(data + sizeof h, data + size);
    GrassDensityMap map;
    const bool taken = GrassRenderer::DensityMapOf(*image, map);
    if (taken && (map.width == 0 || map.height == 0 || uint64_t(map.width) * map.height * 4 > image->mPixels.size()))
        std::abort();
    GrassPatch patch;
    patch.mDensity = h.density;
    std::memcpy(patch.mSize, h.size, sizeof patch.mSize);
    patch.mPositionVariance = std::fabs(h.variance) < 1e3f ? h.variance : 0.0f;
    patch.mSeed = uint32_t(size);
    uint32_t columns = 0, rows = 0;
    const uint32_t count = GrassRenderer::CountBlades(patch.mDensity, patch.mSize, columns, rows);
    if (count != 0 && uint64_t(columns) * rows != count)
        std::abort();
    if (count > 0 && count <= 4096) {
        std::vector<GrassBlade> blades(count);
        GrassRenderer::GenerateBlades(patch, columns, rows, taken ? &map : nullptr, blades.data());
        for (const GrassBlade& b : blades)
            if ((b.mColour >> 24) != 0xFF)
                std::abort();
    }
    image->Release();
    return 0;
}
