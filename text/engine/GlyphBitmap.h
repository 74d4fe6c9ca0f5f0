#pragma once
// The pixel buffers the glyph effects compose in: an 8-bit coverage image (one byte a pixel)
// and a 32-bit ARGB image (one word a pixel: alpha in the top byte, then red, green, blue),
// which also holds the summed-area table of the blur. Buffers grow to the largest size asked
// for and never shrink; a resize keeps no contents. They allocate through the text library's
// allocator with the tag "ZoText/Bitmap8".

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace ZoText {

template <class tPixel>
class tGlyphBitmap
{
public:
    // null: the text library's allocator.
    tGlyphBitmap(Zo::ICoreAllocator* allocator, int32_t width, int32_t height);
    ~tGlyphBitmap() { Release(); }
    tGlyphBitmap(const tGlyphBitmap&) = delete;
    tGlyphBitmap& operator=(const tGlyphBitmap&) = delete;

    // False when there is no buffer (a failed allocation); width, height and pitch are set in
    // any case.
    bool Resize(int32_t width, int32_t height);
    // Zeroes the first width pixels of each row.
    void Clear();
    // x clamped to the row, y to the rows (negative: the first, past the end: the last).
    tPixel GetPixel(int32_t x, int32_t y) const;
    // Gives the buffer back and empties the image.
    void Release();

    tPixel* mPixels = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mPitch = 0; // bytes per row
    int32_t mCapacity = 0; // pixels
    Zo::ICoreAllocator* mAllocator;
};

using GlyphBitmap8 = tGlyphBitmap<uint8_t>;
using GlyphBitmap32 = tGlyphBitmap<uint32_t>;

extern template class tGlyphBitmap<uint8_t>;
extern template class tGlyphBitmap<uint32_t>;

} // namespace ZoText
