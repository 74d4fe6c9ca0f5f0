/*
 * Sizes and allocates the planes of a renderable from its format and plane count, and releases
 * them again. AllocateBuffers starts with FreeBuffers and falls back on it when a plane fails, so
 * a renderable ends up with all its planes or with none.
 */
#include "sharing/movie/VideoRenderableAllocator.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

namespace Movie {

namespace {

constexpr const char* kBufferName = "VideoRenderable data buffer";

} // namespace

bool VideoRenderableAllocator::AllocateBuffers(VideoRenderable* renderable, uint32_t width, uint32_t height, uint32_t format,
                                               uint32_t planes)
{
    FreeBuffers(renderable);
    if (mpAllocator == nullptr || width == 0 || height == 0)
        return false;
    // Computed in 64 bits so that a large picture is caught by the 32-bit limit below instead of
    // wrapping to a small size.
    const uint64_t pixels = uint64_t{width} * height;
    uint64_t sizes[3] = {};
    int count = 0;
    // For 640 x 480 (307200 pixels), one plane takes 460800 bytes; three take 307200, 76800 and
    // 76800.
    if (format <= kFormatYuv420Borders)
    {
        if (planes == 1)
        {
            sizes[0] = pixels / 2 * 3;
            count = 1;
        }
        else
        {
            sizes[0] = pixels;
            sizes[1] = sizes[2] = pixels / 4;
            count = 3;
        }
    }
    else if ((format == 2 || format == kFormatPacked32) && planes == 1)
    {
        sizes[0] = pixels * (format == 2 ? 3 : 4);
        count = 1;
    }
    if (count == 0)
        return false;
    for (int i = 0; i < count; ++i)
    {
        if (sizes[i] == 0 || sizes[i] > UINT32_MAX)
        {
            FreeBuffers(renderable);
            return false;
        }
        void* block = mpAllocator->Alloc(static_cast<size_t>(sizes[i]), kBufferName, 0, 16);
        if (block == nullptr)
        {
            FreeBuffers(renderable);
            return false;
        }
        renderable->mpData[i] = static_cast<uint8_t*>(block);
        // Recorded plane by plane, so that FreeBuffers can return the earlier planes if a later
        // one fails.
        renderable->mDataSize[i] = renderable->mCapacity[i] = static_cast<uint32_t>(sizes[i]);
    }
    renderable->mWidth = width;
    renderable->mHeight = height;
    renderable->mFormat = format;
    return true;
}

void VideoRenderableAllocator::FreeBuffers(VideoRenderable* renderable)
{
    for (int i = 0; i < 3; ++i)
    {
        if (renderable->mpData[i] != nullptr && mpAllocator != nullptr)
            mpAllocator->Free(renderable->mpData[i], renderable->mCapacity[i]);
        renderable->mpData[i] = nullptr;
        renderable->mDataSize[i] = 0;
        renderable->mCapacity[i] = 0;
    }
    renderable->mWidth = 0;
    renderable->mHeight = 0;
    renderable->mFormat = kFormatNone;
}

} // namespace Movie
