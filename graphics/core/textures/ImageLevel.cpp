/*
 * Computes the bytes an image of a given size and kind needs and allocates zeroed levels from that
 * count, with 0 standing for a size or kind that holds no pixels.
 */
#include "graphics/core/textures/ImageLevel.h"

namespace OV::Graphics {

int32_t cImageLevel::BlockSize(int32_t kind)
{
    return kind == kImageDXT1 ? 8 : (kind == kImageDXT3 || kind == kImageDXT5) ? 16 : 0;
}

size_t cImageLevel::ByteSize(int32_t width, int32_t height, int32_t kind)
{
    if (width <= 0 || height <= 0)
        return 0;
    const size_t w = size_t(width), h = size_t(height);
    switch (kind)
    {
    case kImageA8: return w * h;
    case kImageARGB: return w * h * 4;
    case kImageDXT1:
    case kImageDXT3:
    // Partial blocks count as whole ones: a 5 x 5 DXT1 image takes 2 x 2 blocks of 8 bytes, 32 in
    // all.
    case kImageDXT5: return ((w + 3) / 4) * ((h + 3) / 4) * size_t(BlockSize(kind));
    default: return 0;
    }
}

cImageLevel* cImageLevel::Create(int32_t width, int32_t height, int32_t kind)
{
    auto* level = new cImageLevel;
    level->AddRef();
    const size_t bytes = ByteSize(width, height, kind);
    // With 0 bytes the level keeps its empty defaults, and the caller still has a reference to
    // release.
    if (bytes)
    {
        level->mWidth = width;
        level->mHeight = height;
        level->mKind = kind;
        level->mPixels.assign(bytes, 0);
    }
    return level;
}

} // namespace OV::Graphics
