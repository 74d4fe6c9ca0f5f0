#pragma once
// An image as the mesh layer keeps it: key, width, height, a pixel format code (-1, 0, 1
// 8-bit, 2 32-bit, 3, 4 DXT1, 5 DXT3, 6 DXT5, 7) and the pixel bytes; some kinds carry one
// extra word (the pitch). The readers and writers of its records are this layer's
// (IImageDataCodec, ImageDataCodec.h); the renderer's image-data factory serves these objects
// through them.

#include "graphics/core/textures/GraphicsResource.h"

#include <cstdint>
#include <vector>

namespace Zo::IO {
class IStream;
}

class cImageData : public cGraphicsResource
{
public:
    explicit cImageData(int32_t format = -1, bool hasExtraWord = false)
        : mFormat(format), mHasExtraWord(hasExtraWord)
    {
    }

    // What renderers read: the format, and the size with the pixels (owned by the image;
    // valid while it lives and until its next read).
    int32_t GetFormat() const { return mFormat; }
    void GetImage(uint32_t& width, uint32_t& height, const uint8_t*& data) const
    {
        width = mWidth;
        height = mHeight;
        data = mPixels.empty() ? nullptr : mPixels.data();
    }

    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    int32_t mFormat;
    std::vector<uint8_t> mPixels;
    bool mHasExtraWord;
    uint32_t mExtraWord = 0;

protected:
    ~cImageData() override = default;
};

// The image-data record reader and its six writers (writer 1 to 6).
class IImageDataCodec
{
public:
    // Reads an image-data record into image (format, size and pixels); false on a bad record.
    virtual bool ReadImageData(Zo::IO::IStream* stream, cImageData& image) = 0;
    virtual bool WriteImageData(uint32_t writer, const cImageData& image, Zo::IO::IStream* stream) = 0;

protected:
    ~IImageDataCodec() = default;
};

