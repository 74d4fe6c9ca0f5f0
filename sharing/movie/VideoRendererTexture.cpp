/*
 * Takes one decoded movie picture at a time, writes it into a locked screen texture and draws that
 * texture as a quad. Open has to succeed first: until then the stored texture size is 0 and a
 * picture with a size is turned away. DrawFrame uploads, gives the picture back through the
 * release callback and then builds the quad from the saved placement.
 */
#include "sharing/movie/VideoRendererTexture.h"

#include "sharing/movie/YuvToRgb.h"

#include <cstring>

namespace Movie {

bool VideoRenderer_Texture::Open(Zo::ICoreAllocator*, uint32_t width, uint32_t height)
{
    if (mpScreen == nullptr || !mpScreen->MakeMovieTexture(width, height))
        return false;
    // The sizes are read back from the screen, not taken from the arguments, so Upload's fit test
    // uses the texture that is really there.
    mFrameWidth = mTextureWidth = mpScreen->TextureWidth();
    mFrameHeight = mTextureHeight = mpScreen->TextureHeight();
    mpMaterial = mpScreen->FindMaterial(kGeneric2DMaterial);
    return true;
}

bool VideoRenderer_Texture::Upload(const VideoRenderable& r)
{
    if (r.mFormat != kFormatYuv420 && r.mFormat != kFormatPacked32)
        return false;
    // Only a picture that fits the texture is uploaded.
    const uint32_t width = r.mWidth, height = r.mHeight;
    // A YUV picture that is not uploaded still reports its row order, because DrawFrame goes on to
    // draw whatever the texture holds.
    if (r.mpData[0] == nullptr || width > mTextureWidth || height > mTextureHeight)
        return r.mFormat == kFormatYuv420 && r.mBottomUp != 0;
    uint32_t pitch = 0;
    uint8_t* texels = mpScreen->LockTexture(pitch);
    if (texels == nullptr)
        return r.mFormat == kFormatYuv420 && r.mBottomUp != 0;
    if (r.mFormat == kFormatPacked32)
    {
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(texels + size_t(row) * pitch, r.mpData[0] + size_t(row) * width * 4, size_t(width) * 4);
        mpScreen->UnlockTexture();
        return false;
    }
    const size_t luma = size_t(width) * height;
    YuvPlanes planes;
    planes.mpY = r.mpData[0];
    planes.mpU = r.mpData[0] + luma;
    // For 320 x 240 the U plane starts at byte 76800 and V at 76800 + 160 x 120 = 96000.
    planes.mpV = r.mpData[0] + luma + size_t(width / 2) * (height / 2);
    planes.mLumaStride = width;
    planes.mChromaStride = width / 2;
    ConvertYuvToRgb(planes, width, height, texels, pitch);
    mpScreen->UnlockTexture();
    return r.mBottomUp != 0;
}

void VideoRenderer_Texture::DrawFrame(VideoRenderable* renderable)
{
    if (renderable == nullptr || mpScreen == nullptr)
        return;
    const bool bottomUp = Upload(*renderable);
    // Both sizes are copied before the release callback, after which the picture may no longer
    // belong to this code.
    const uint32_t width = renderable->mWidth, height = renderable->mHeight;
    if (mRelease != nullptr)
        mRelease(renderable, mpReleaseUser);
    if (mpMaterial == nullptr)
        return;
    MovieQuadPlacement placement;
    placement.mOffsetX = mOffsetX;
    placement.mOffsetY = mOffsetY;
    placement.mScaleX = mScaleX;
    placement.mScaleY = mScaleY;
    placement.mFrameWidth = mFrameWidth;
    placement.mFrameHeight = mFrameHeight;
    placement.mTextureWidth = mTextureWidth;
    placement.mTextureHeight = mTextureHeight;
    mpScreen->PixelCentreOffsets(placement.mPixelCentreX, placement.mPixelCentreY);
    MovieQuadVertex quad[4];
    BuildMovieQuad(placement, width, height, bottomUp, quad);
    mpScreen->DrawQuad(quad, mpMaterial);
}

} // namespace Movie
