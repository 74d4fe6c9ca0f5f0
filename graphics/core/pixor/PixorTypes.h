#pragma once
// The records the image library exchanges with its callers: the image information block
// that readers fill and writers read, and a codec's description. Both are in-memory records
// (zero-filled, then the fields in order); their size fields hold 10864 and 256.
//
// Pixel buffers are rows of row-pitch bytes, first row at the top of the image, laid out
// by the block's bits per pixel: 8 = one palette index; 16 = one 16-bit grey sample
// (PNG only); 32 = blue, green, red, alpha bytes; 48 = three 16-bit samples (PNG only).

#include <cstddef>
#include <cstdint>

namespace Pixor {

// Codec ids.
constexpr uint32_t kPixorCodecJPEG = 2;
constexpr uint32_t kPixorCodecPNG = 4;
constexpr uint32_t kPixorCodecTGA = 6;
constexpr uint32_t kPixorCodecGIF = 7;
// Format codes taken by the reader and writer in place of a codec id.
constexpr uint32_t kPixorFormatDetect = 50;
constexpr uint32_t kPixorFormatByExtension = 51;
constexpr uint32_t kPixorFormatByExtensionOrDetect = 52;

constexpr int32_t kPixorLibraryVersion = 345;
constexpr int32_t kImageInfoSize = 10864;
constexpr int32_t kCodecDescriptionSize = 256;

// Largest image any codec reads or writes: per side, and bytes of one pixel buffer.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImageBytes = int64_t(256) << 20;

struct PaletteEntry
{
    uint8_t mBlue;
    uint8_t mGreen;
    uint8_t mRed;
    uint8_t mAlpha;
};

struct ImageInfo
{
    uint32_t mCodecType;
    int32_t mSize;    // 10864
    int32_t mVersion; // 345
    int32_t mImageIndex;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mBitsPerPixel;     // of the pixel buffer: 8, 16, 32 or 48
    int32_t mFileBitsPerPixel; // in the file
    int32_t mFirstPaletteEntry;
    int32_t mPaletteCount; // 0 for true-colour images
    PaletteEntry mPalette[256];
    int32_t mFormatFlag;      // GIF: interlaced; JPEG: four channels (PIXORARGB)
    int32_t mCompressionFlag; // TGA: run-length; JPEG writer: take the quality
    int32_t mQuality;         // 0..100
    int32_t mFileSize;
    int32_t mAlphaBits;
    int32_t mRedBits;
    int32_t mGreenBits;
    int32_t mBlueBits;
    uint8_t mZero1[8];
    int32_t mOriginX;
    int32_t mOriginY;
    uint8_t mZero2[4];
    char mReserved[512];
    char mComment[1024]; // zero-terminated, at most 1023 characters
    uint8_t mZero3[8192];
    float mDensity;   // dots per inch; 0 = not given
    float mFrameRate; // frames per second (GIF)
    uint8_t mZero4[12];
};
static_assert(sizeof(ImageInfo) == 10864);
static_assert(offsetof(ImageInfo, mFormatFlag) == 1064);
static_assert(offsetof(ImageInfo, mComment) == 1628);
static_assert(offsetof(ImageInfo, mDensity) == 10844);

struct CodecDescription
{
    uint32_t mCodecType; // four characters, the first in the high byte
    int32_t mSize;       // 256
    int32_t mVersion;    // 345
    uint32_t mCapabilities;
    uint8_t mZero1[8];
    int32_t mRating;
    uint32_t mFileType;
    uint8_t mZero2[28];
    char mExtensions[8][8]; // ".gif" ...; unused slots empty
    char mAuthor[32];
    char mCodecVersion[8];
    char mShortName[8];
    char mTypeName[16];
    char mLongName[32];
    uint8_t mGIFFlag;
    uint8_t mGIFBits[3];
    uint8_t mZero3[32];
};
static_assert(sizeof(CodecDescription) == 256);
static_assert(offsetof(CodecDescription, mExtensions) == 60);
static_assert(offsetof(CodecDescription, mGIFFlag) == 220);

// Memory of the library (tag "Axl/Pixor"); null when none can be had.
void* Alloc(size_t size);
// Frees what Alloc gave (null allowed); returns 1.
int Free(void* pointer);

// A zero-filled information block with its type code, size and version set; null when out
// of memory.
ImageInfo* NewImageInfo(uint32_t codecType);
// Whether a width x height buffer of bitsPerPixel fits the library's limits (both sides
// 1..16384, at most 256 MiB).
bool ImageSizeAllowed(int64_t width, int64_t height, int32_t bitsPerPixel);

} // namespace Pixor
