/*
 * Turns a sheet of tiles into GIF frames: it builds one palette over the whole sheet, maps all
 * pixels to indices in a single pass, then cuts out one tile at a time and hands it to the writer.
 * The palette and the inverse table come from the colour reducer and are freed here as soon as
 * they have been used. The request is checked and the writer opened before this costly work
 * starts.
 */
#include "graphics/core/pixor/AnimatedGIF.h"

#include "graphics/core/pixor/ColorReducer.h"
#include "graphics/core/pixor/ImageWriter.h"
#include "graphics/core/pixor/PixorTypes.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Pixor {

namespace {

std::unique_ptr<ImageInfo> NewInfo(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    auto info = std::make_unique<ImageInfo>();
    std::memset(info.get(), 0, sizeof(ImageInfo));
    info->mSize = kImageInfoSize;
    info->mVersion = kPixorLibraryVersion;
    info->mWidth = width;
    info->mHeight = height;
    info->mBitsPerPixel = bitsPerPixel;
    info->mFileBitsPerPixel = bitsPerPixel;
    return info;
}

} // namespace

bool WriteAnimatedGIF(Zo::IO::IStream* stream, const AnimatedGIFRequest& r)
{
    if (!stream || !r.mSheet || r.mWidth <= 0 || r.mHeight <= 0 || r.mFrameWidth <= 0 || r.mFrameCount <= 0 ||
        r.mWidth > 16384 || r.mHeight > 16384)
        return false;
    const int32_t perRow = r.mWidth / r.mFrameWidth;
    if (perRow <= 0)
        return false;
    // The grid is square, so the tiles per row also give the number of rows. The tile size follows
    // from that count, not from mFrameWidth: width 100 with frame width 30 gives 3 per row and w =
    // 33.
    const int32_t w = r.mWidth / perRow, h = r.mHeight / perRow;
    if (w <= 0 || h <= 0)
        return false;

    ImageWriter writer;
    if (!writer.AttachStream(stream) || !writer.Open(kPixorCodecGIF, r.mFrameCount + (r.mHoldLast ? 10 : 0)))
        return false;

    // One palette over the whole sheet.
    std::unique_ptr<ImageInfo> sheetInfo = NewInfo(r.mWidth, r.mHeight, 32);
    const size_t pixelCount = size_t(r.mWidth) * size_t(r.mHeight);
    // A private copy, because dithering in RemapToPalette writes into the pixels it reads.
    std::vector<uint8_t> pixels(static_cast<const uint8_t*>(r.mSheet),
                                static_cast<const uint8_t*>(r.mSheet) + pixelCount * 4);
    ColorReducer* reducer = CreateColorReducer();
    InverseColorTable* inverse = nullptr;
    PaletteEntry* palette = nullptr;
    if (reducer && AddColorReducerImage(reducer, sheetInfo.get(), pixels.data(), r.mWidth * 4))
        palette = BuildColorReducerPalette(reducer, 255, &inverse, nullptr);
    else if (reducer)
        BuildColorReducerPalette(reducer, 255, nullptr, nullptr); // destroys it
    if (!palette || !inverse)
    {
        Free(palette);
        Free(inverse);
        writer.Close();
        return false;
    }
    std::unique_ptr<ImageInfo> info = NewInfo(w, h, 8);
    info->mPaletteCount = 256;
    info->mAlphaBits = 1;
    info->mFrameRate = r.mFrameRate;
    // A build for 255 colours returns 256 entries, so this copy stays in bounds.
    std::memcpy(info->mPalette, palette, sizeof(PaletteEntry) * 256);
    Free(palette);

    std::vector<uint8_t> indices(pixelCount);
    const bool remapped = RemapToPalette(indices.data(), info.get(), r.mWidth, pixels.data(), r.mWidth * 4, 32,
                                         inverse, r.mDitherMode, r.mWidth, r.mHeight);
    Free(inverse);
    bool ok = remapped;

    std::vector<uint8_t> frame(size_t(w) * size_t(h));
    for (int32_t i = 0; ok && i < r.mFrameCount; ++i)
    {
        int32_t tile = i;
        // Finds the position of i in mOrder: {2, 0, 1} writes tiles 1, 2, 0. The first match
        // counts, and without a match the tile stays i.
        if (r.mOrder)
            for (int32_t j = 0; j < r.mFrameCount; ++j)
                if (r.mOrder[j] == i)
                {
                    tile = j;
                    break;
                }
        if (tile >= perRow * perRow)
            tile = perRow * perRow - 1; // past the sheet: its last tile
        const int32_t column = tile % perRow, row = tile / perRow;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&frame[size_t(y) * w], &indices[(size_t(row) * h + y) * r.mWidth + size_t(column) * w],
                        size_t(w));
        info->mImageIndex = tile;
        ok = writer.WriteImage(info.get(), frame.data(), w);
    }
    // frame still holds the last tile, since the frame count is at least 1.
    for (int32_t k = 0; ok && r.mHoldLast && k < 10; ++k)
        ok = writer.WriteImage(info.get(), frame.data(), w);
    // Close comes first so that it also runs after a failed write.
    return writer.Close() && ok;
}

} // namespace Pixor
