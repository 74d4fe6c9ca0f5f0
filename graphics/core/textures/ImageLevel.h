#pragma once
// An image level: a reference-counted block of pixels of one kind, the unit the bake pipelines
// fill, filter into mip chains and compress.
//   kind 1: 8-bit single channel, width x height bytes
//   kind 2: 32-bit pixels, bytes blue, green, red, alpha (width x height x 4)
//   kind 4, 5, 6: DXT1, DXT3, DXT5 blocks, ceil(w/4) x ceil(h/4) x 8 or 16 bytes
//   kind -1: empty

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

namespace OV::Graphics {

enum ImageLevelKind : int32_t
{
    kImageEmpty = -1,
    kImageA8 = 1,
    kImageARGB = 2,
    kImageDXT1 = 4,
    kImageDXT3 = 5,
    kImageDXT5 = 6,
};

class cImageLevel : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    // A new level with zeroed pixels and one reference; an empty level for a bad kind or size.
    static cImageLevel* Create(int32_t width, int32_t height, int32_t kind);

    // Bytes a level of this size and kind holds (0 for kind -1 or an unknown kind).
    static size_t ByteSize(int32_t width, int32_t height, int32_t kind);
    // Block size in bytes of a block kind, 0 for the others.
    static int32_t BlockSize(int32_t kind);

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mKind = kImageEmpty;
    std::vector<uint8_t> mPixels;

protected:
    ~cImageLevel() override = default;
};

} // namespace OV::Graphics
