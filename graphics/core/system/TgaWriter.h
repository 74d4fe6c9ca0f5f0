#pragma once
// A writer of Truevision TGA 2.0 files: an 18-byte little-endian header, the id and colour
// map data, the image raw or run-length encoded row by row, and the 26-byte footer.
//
// The file is written next to its destination under a temporary name and renamed into place
// once complete, so a failed write never leaves a partial image (an earlier file stays whole).

#include <cstdint>
#include <cstdio>

namespace GraphicsCore {

// The header as written, field by field, plus the data it describes.
struct TgaHeader
{
    uint8_t mIdLength = 0;
    uint8_t mColorMapType = 0;
    uint8_t mImageType = 0; // 1 colour-mapped, 2 true colour, 3 grey; 9, 10, 11 run-length encoded
    uint16_t mColorMapFirst = 0;
    uint16_t mColorMapLength = 0;
    uint8_t mColorMapEntrySize = 0; // bits
    uint16_t mOriginX = 0;
    uint16_t mOriginY = 0;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
    uint8_t mPixelDepth = 0; // bits
    uint8_t mDescriptor = 32; // origin at the top left
    const void* mIdData = nullptr;
    const void* mColorMap = nullptr;
    const void* mPixels = nullptr;
};

enum eTgaResult : int32_t
{
    kTgaOk = 0,
    kTgaOpenFailed = 1,
    kTgaWriteFailed = 3,
    kTgaBadColorMapType = 4,
    kTgaUnsupportedImageType = 5,
    kTgaNoImageType = 6,
    kTgaMissingColorMap = 7,
    kTgaUnexpectedColorMap = 8,
    kTgaEmptyColorMap = 9,
    kTgaBadColorMapEntrySize = 10,
    kTgaEmptyImage = 11,
    kTgaBadPixelDepth = 12,
};

// The defaults (image type 0, which the writer refuses until the caller picks one) with the
// given pixels, size and depth.
TgaHeader& InitTgaHeader(TgaHeader& header, const void* pixels, uint16_t width, uint16_t height, uint8_t depth);
// 0 or an error code of eTgaResult; the file is written from its current position.
int32_t WriteTga(std::FILE* file, const TgaHeader& header);
// 1 when the file cannot be made, else what WriteTga answers; only a complete file is kept.
int32_t WriteTgaFile(const char* path, const TgaHeader& header);

} // namespace GraphicsCore
