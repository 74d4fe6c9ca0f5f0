#pragma once
// The stored form of image data (every word big-endian):
//   u32 version (0; any other value is refused before anything else is read)
//   u32 width, u32 height, u32 format, u32 size
//   size bytes of pixels
//   u32 pitch, only for the two pitched kinds (cImageData::mHasExtraWord)
// Reads are whole or nothing: a size past the bytes left in the stream or above 256 MiB, a
// short read or a missing pitch fails and leaves the image exactly as it was.
//
// Writers 1 to 6 compute the pixel bytes they write from the image:
//   1 height x pitch, then the pitch      2 height x pitch x 6, then the pitch
//   3 width x height                      4 width x height x 2
//   5 width x height x 4                  6 width x height x 6
// A writer fails, writing nothing, when the image holds fewer pixel bytes than that.

#include "graphics/core/textures/ImageData.h"

class cImageDataCodec final : public IImageDataCodec
{
public:
    static constexpr uint32_t kMaxPixelBytes = 256u << 20;

    bool ReadImageData(Zo::IO::IStream* stream, cImageData& image) override;
    bool WriteImageData(uint32_t writer, const cImageData& image, Zo::IO::IStream* stream) override;

    // The pixel bytes writer (1-6) writes for the image; false for another writer or a size
    // past 32 bits.
    static bool WrittenSize(uint32_t writer, const cImageData& image, uint32_t& size);
    // The common fields with the given size, then size pixel bytes.
    static bool Write(Zo::IO::IStream* stream, const cImageData& image, uint32_t size);

    // The one codec the program's image-data factory uses.
    static cImageDataCodec& Get();
};
