/*
 * Reads and writes the pixel record of a cImageData through a stream. Reading collects every field
 * in locals and touches the image only after the last stream read has succeeded. Writing first
 * derives the byte count from the writer number and the image, checks it against the pixels held,
 * then sends the header, the pixels and, for the pitched writers, one closing word.
 */
#include "graphics/core/textures/ImageDataCodec.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

#include <vector>

namespace {

using Zo::IO::kEndianBig;

} // namespace

bool cImageDataCodec::ReadImageData(Zo::IO::IStream* stream, cImageData& image)
{
    uint32_t version = 0;
    if (!stream || !Zo::IO::ReadUint32(stream, version, kEndianBig) || version != 0)
        return false;
    uint32_t width = 0, height = 0, format = 0, size = 0;
    if (!Zo::IO::ReadUint32(stream, width, kEndianBig) || !Zo::IO::ReadUint32(stream, height, kEndianBig) ||
        !Zo::IO::ReadUint32(stream, format, kEndianBig) || !Zo::IO::ReadUint32(stream, size, kEndianBig))
        return false;
    // Both bounds come before the vector is sized, because the count is whatever the stream said
    // and would otherwise drive the allocation.
    if (size > kMaxPixelBytes || size > stream->GetAvailable())
        return false;
    std::vector<uint8_t> pixels(size);
    if (size != 0 && stream->Read(pixels.data(), size) != size)
        return false;
    // Starts from the image's present value, so an image without the extra word gets its own value
    // back in the final assignment.
    uint32_t pitch = image.mExtraWord;
    if (image.mHasExtraWord && !Zo::IO::ReadUint32(stream, pitch, kEndianBig))
        return false;
    image.mWidth = width;
    image.mHeight = height;
    image.mFormat = int32_t(format);
    image.mPixels = std::move(pixels);
    image.mExtraWord = pitch;
    return true;
}

bool cImageDataCodec::WrittenSize(uint32_t writer, const cImageData& image, uint32_t& size)
{
    // Widened to 64 bits so that the range check can see a large product: 65536 x 65536 for writer
    // 3 is 4294967296 and is refused, where 32-bit arithmetic would wrap to 0.
    const uint64_t w = image.mWidth, h = image.mHeight, pitch = image.mExtraWord;
    uint64_t bytes = 0;
    switch (writer)
    {
    case 1: bytes = h * pitch; break;
    case 2: bytes = h * pitch * 6; break;
    case 3: bytes = w * h; break;
    case 4: bytes = w * h * 2; break;
    case 5: bytes = w * h * 4; break;
    case 6: bytes = w * h * 6; break;
    default: return false;
    }
    if (bytes > UINT32_MAX)
        return false;
    size = uint32_t(bytes);
    return true;
}

bool cImageDataCodec::Write(Zo::IO::IStream* stream, const cImageData& image, uint32_t size)
{
    // A size below the pixels held is accepted, and only the leading bytes are written.
    if (!stream || size > image.mPixels.size())
        return false;
    if (!Zo::IO::WriteUint32(stream, 0, kEndianBig) || !Zo::IO::WriteUint32(stream, image.mWidth, kEndianBig) ||
        !Zo::IO::WriteUint32(stream, image.mHeight, kEndianBig) ||
        !Zo::IO::WriteUint32(stream, uint32_t(image.mFormat), kEndianBig) ||
        !Zo::IO::WriteUint32(stream, size, kEndianBig))
        return false;
    return size == 0 || stream->Write(image.mPixels.data(), size);
}

bool cImageDataCodec::WriteImageData(uint32_t writer, const cImageData& image, Zo::IO::IStream* stream)
{
    uint32_t size = 0;
    if (!WrittenSize(writer, image, size) || size > image.mPixels.size() || !Write(stream, image, size))
        return false;
    const bool pitched = writer == 1 || writer == 2;
    return !pitched || Zo::IO::WriteUint32(stream, image.mExtraWord, kEndianBig);
}

cImageDataCodec& cImageDataCodec::Get()
{
    static cImageDataCodec sCodec;
    return sCodec;
}
