#pragma once
// The render targets of a model texture bake as its texture stages reach them: the raster of
// a target, the asynchronous read-back of a target (answered by kMsgTextureReadBack: slot 0
// the image, slot 3 the raster read), the raster resource made from a stored map's image
// chain, and the release of the targets once the maps are stored.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace tz::graphics {
struct Raster;
}
namespace OV::Graphics {
class cMipChain;
}

namespace BakeTextures {

// Targets, by the graphics system's bake kinds; the small colour target has none there.
enum BakeTarget : int32_t
{
    kTargetColour = 2,         // "FinalBakedRTT"
    kTargetNormalSpecular = 3, // "NMapSpecRTT"
    kTargetBakeInfo = 4,       // "BakeInfoRTT"
    kTargetSmallColour = 5,    // "SmallFinalBakedRTT", the colour map at half the side
};

inline constexpr uint32_t kMsgTextureReadBack = 0x0522264Du;

class IBakeTargets
{
public:
    // The target's raster; null when there is none.
    virtual tz::graphics::Raster* GetTargetRaster(BakeTarget target) = 0;
    // Asks for the read-back of the target; false when it cannot be asked.
    virtual bool ReadBack(BakeTarget target) = 0;
    // Makes the raster resource of the key from the chain (image 0's format: 2 A8R8G8B8, 4
    // DXT1, 5 DXT3, 6 DXT5) and, when asked, saves the chain into the graphics cache. False
    // when no raster was made.
    virtual bool StoreRaster(const Zo::ResourceKey& key, OV::Graphics::cMipChain* chain, bool saveToCache) = 0;
    virtual void ReleaseTargets() = 0;

protected:
    ~IBakeTargets() = default;
};

} // namespace BakeTextures
