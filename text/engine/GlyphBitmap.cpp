/*
 * Keeps the pixel memory of the two image types instantiated at the end, 8-bit and 32-bit. Resize
 * decides whether the current buffer is reused, and Clear and GetPixel work from the width, height
 * and pitch it sets, so both check first that a buffer exists.
 */
#include "text/engine/GlyphBitmap.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "text/TextEngine.h"

#include <cstring>

namespace ZoText {

template <class tPixel>
tGlyphBitmap<tPixel>::tGlyphBitmap(Zo::ICoreAllocator* allocator, int32_t width, int32_t height)
    : mAllocator(allocator ? allocator : ZoText::GetAllocator())
{
    Resize(width, height);
}

template <class tPixel>
bool tGlyphBitmap<tPixel>::Resize(int32_t width, int32_t height)
{
    width = width < 0 ? 0 : width;
    height = height < 0 ? 0 : height;
    const int64_t pixels = int64_t(width) * height;
    if (pixels > mCapacity && mAllocator) {
        if (mPixels)
            mAllocator->Free(mPixels, 0);
        mPixels = nullptr;
        mCapacity = 0;
        // The old buffer is already gone here, so a size whose bytes would pass INT32_MAX, or a
        // failed allocation, leaves no buffer and capacity 0, while the new width and height are
        // still set below.
        if (pixels <= INT32_MAX / int64_t(sizeof(tPixel))) {
            mPixels = static_cast<tPixel*>(mAllocator->Alloc(size_t(pixels) * sizeof(tPixel), "ZoText/Bitmap8", 0));
            mCapacity = mPixels ? int32_t(pixels) : 0;
        }
    }
    mWidth = width;
    mHeight = height;
    mPitch = uint32_t(width) * sizeof(tPixel);
    return mPixels != nullptr;
}

template <class tPixel>
void tGlyphBitmap<tPixel>::Clear()
{
    if (!mPixels || int64_t(mWidth) * mHeight > mCapacity)
        return;
    const uint32_t step = mPitch / sizeof(tPixel);
    for (int32_t row = 0; row < mHeight; ++row)
        std::memset(mPixels + size_t(row) * step, 0, size_t(mWidth) * sizeof(tPixel));
}

template <class tPixel>
tPixel tGlyphBitmap<tPixel>::GetPixel(int32_t x, int32_t y) const
{
    if (!mPixels || mWidth <= 0 || mHeight <= 0)
        return 0;
    // In a row of 10 pixels, x = 12 reads pixel 9 and x = -3 reads pixel 0.
    x = x < 0 ? 0 : x >= mWidth ? mWidth - 1 : x;
    y = y < 0 ? 0 : y >= mHeight ? mHeight - 1 : y;
    return mPixels[size_t(y) * (mPitch / sizeof(tPixel)) + size_t(x)];
}

template <class tPixel>
void tGlyphBitmap<tPixel>::Release()
{
    if (mPixels && mAllocator)
        mAllocator->Free(mPixels, 0);
    mPixels = nullptr;
    mWidth = mHeight = 0;
    mPitch = 0;
    mCapacity = 0;
}

template class tGlyphBitmap<uint8_t>;
template class tGlyphBitmap<uint32_t>;

} // namespace ZoText
