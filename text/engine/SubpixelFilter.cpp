/*
 * Turns a coverage bitmap with three samples per pixel along one axis into one byte per pixel,
 * looked up in a 13 by 13 by 13 colour cube. SubpixelFilter_Apply walks rows, or columns from the
 * bottom up, and SubpixelFilter_Line filters each into a shared work buffer of levels 0 to 12,
 * whose triples index the cube. Filtering overwrites the source samples, so a bitmap can be
 * filtered only once. The image then receives the new bitmap, size and metrics.
 */
#include "text/engine/SubpixelFilter.h"

#include "text/engine/FontMemory.h"

#include <algorithm>
#include <cstring>

namespace ZoText {

namespace {

// Row q adds up to 3 * q in both tables, so the choice of table moves the weight between
// sub-pixels without changing the total.
constexpr uint8_t kTableA[5][5] = {{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 2, 2, 2, 0}, {1, 2, 3, 2, 1}, {1, 3, 4, 3, 1}};
constexpr uint8_t kTableB[5][5] = {{0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {2, 2, 2, 0, 0}, {3, 3, 3, 0, 0}, {3, 3, 4, 1, 1}};
// Enough for lines of up to 125 samples: (125 + 6) / 3 = 43 pixels, or 129 entries.
constexpr int32_t kStackWork = 129;

// The five-wide spread makes a line four entries longer, and this rounds up to whole triples: 10
// samples need 14 entries and get 5 pixels, or 15 entries.
int32_t Outputs(int32_t samples) { return (samples + 6) / 3; }

uint8_t Cube(const uint8_t* cube, const uint8_t* triple, bool reversed)
{
    return reversed ? cube[169 * triple[2] + 13 * triple[1] + triple[0]] : cube[169 * triple[0] + 13 * triple[1] + triple[2]];
}

} // namespace

void SubpixelFilter_Line(uint8_t* samples, int32_t count, int32_t sampleStep, int32_t tableBPhase, uint8_t* work)
{
    const int32_t entries = 3 * Outputs(count);
    const auto s = [&](int32_t i) -> uint8_t& { return samples[i * sampleStep]; };
    // The grey common to each triple.
    std::memset(work, 0, size_t(entries));
    for (int32_t i = 1; i < count - 2; i += 3) {
        const int32_t v = std::min({s(i), s(i + 1), s(i + 2)});
        // Up to 10 the level below would come out as 0; 11 is the first value to give 1.
        if (v <= 10)
            continue;
        // One level stands for 10.5 sample units, so 126 gives 12 and takes 126. A triple of 60,
        // 70, 80 gives level 5, takes 52 and leaves 8, 18, 28.
        const int32_t g = (v * 390 + 12) >> 12;
        const int32_t take = (g >> 1) + 10 * g;
        for (int32_t k = 0; k < 3; ++k) {
            work[i + 2 + k] = uint8_t(g);
            s(i + k) = uint8_t(std::max(0, s(i + k) - take));
        }
    }
    // The rest spread over five sub-pixels, the quantisation error carried on.
    int32_t sum = 0, phase = 2;
    for (int32_t j = 0; j < count; ++j) {
        sum += s(j);
        if (sum != 0) {
            // q runs from 0 to 4 in steps of 31.5 units. A sum of 40 gives q = 1, takes 31 and
            // carries 9; a sum of 15 also gives 1 and carries -16, which the clamp treats as 0.
            const int32_t q = (std::clamp(sum, 0, 126) + 17) >> 5;
            const uint8_t* weights = phase == tableBPhase ? kTableB[q] : kTableA[q];
            for (int32_t k = 0; k < 5; ++k)
                work[j + k] = uint8_t(work[j + k] + weights[k]);
            sum -= (q * 63) >> 1;
        }
        phase = phase == 2 ? 0 : phase + 1;
    }
    // Overlapping spreads can pass 12, which would index outside the cube.
    for (int32_t k = 0; k < entries; ++k)
        work[k] = std::min<uint8_t>(work[k], 12);
}

void SubpixelFilter_Apply(FontMemory* mem, SubpixelImage* image, uint16_t flags, const uint8_t* cube,
                          SubpixelAllocateFn allocate, void* user)
{
    const bool vertical = (flags & (kSubpixelVertical | kSubpixelVerticalReversed)) != 0;
    const int32_t w = image->width, h = image->height;
    const int32_t outWidth = vertical ? w : Outputs(w);
    const int32_t outHeight = vertical ? (h > 0 ? Outputs(h) : 0) : h;
    const int32_t outStride = outWidth > 0 ? outWidth : 1;
    const uint32_t size = uint32_t(outStride) * uint32_t(outHeight > 0 ? outHeight : 1);
    uint8_t* out = allocate ? static_cast<uint8_t*>(allocate(user, size)) : nullptr;
    // A null from the callback falls back to the engine's allocator, and the image must remember
    // which of the two supplied the bitmap.
    const bool outOwned = out == nullptr;
    if (!out)
        out = static_cast<uint8_t*>(FontMemory_Alloc(mem, size));
    std::memset(out, 0, size);
    const int32_t line = vertical ? h : w;
    const int32_t entries = 3 * Outputs(line);
    uint8_t stackWork[kStackWork];
    uint8_t* work = entries <= kStackWork ? stackWork : static_cast<uint8_t*>(FontMemory_Alloc(mem, uint32_t(entries)));
    if (!vertical) {
        const int32_t phaseB = (flags & kSubpixelBgr) ? 0 : 2;
        const bool reversed = (flags & kSubpixelBgr) != 0;
        for (int32_t r = 0; r < h && w > 0; ++r) {
            SubpixelFilter_Line(image->bitmap + size_t(r) * size_t(image->stride), w, 1, phaseB, work);
            for (int32_t k = 0; k < outWidth; ++k)
                out[size_t(r) * size_t(outStride) + size_t(k)] = Cube(cube, work + 3 * k, reversed);
        }
    } else if (h > 0) {
        const int32_t phaseB = (flags & kSubpixelVertical) ? 0 : 2;
        const bool reversed = (flags & kSubpixelVerticalReversed) != 0;
        for (int32_t c = 0; c < w; ++c) {
            // Up each column from the bottom row: a negative step from the last row.
            uint8_t* bottom = image->bitmap + size_t(h - 1) * size_t(image->stride) + size_t(c);
            SubpixelFilter_Line(bottom, h, -image->stride, phaseB, work);
            for (int32_t k = 0; k < outHeight; ++k)
                out[size_t(outHeight - 1 - k) * size_t(outStride) + size_t(c)] = Cube(cube, work + 3 * k, reversed);
        }
    }
    if (work != stackWork)
        FontMemory_Free(mem, work);

    // The metrics of the narrower (or shorter) image.
    if (!vertical) {
        if (flags & (kSubpixelRgb | kSubpixelBgr)) {
            image->left = (image->left - 127) / 3;
            image->horizontalBearing = (image->horizontalBearing - 127) / 3;
        } else {
            // m is half the padding left in the last triple, at 64 units per sample: w = 10 gives
            // 15 - 14 = 1 spare entry and m = 32.
            const int32_t m = (3 * outWidth - w - 4) * 32;
            image->left = (image->left - 128 + m - 127) / 3;
            image->horizontalBearing = (image->horizontalBearing + m - 127) / 3;
            image->linearX = (image->linearX + 1) / 3;
            image->linearY = (image->linearY + 1) / 3;
            // Rounds a third of the 16.16 advance to whole pixels: 20 becomes 7.
            image->advance = int32_t(uint32_t((image->advance + 1) / 3 + 0x8000) & 0xFFFF0000u);
            if (image->left >= 0 && outWidth + (image->left >> 6) >= (image->advance >> 16))
                image->left -= 64;
        }
    } else {
        // Works from the bottom edge, then adds the new height: b = 640 with h = 9 and outHeight =
        // 5 gives -21 + 320 - 32 = 267, cut to 256, four pixels.
        const auto bearing = [&](int32_t b) { return ((b - 64 * h - 127) / 3 + 64 * outHeight - 32) & ~63; };
        image->verticalLeft = bearing(image->verticalLeft);
        image->verticalTop = bearing(image->verticalTop);
    }
    // The old bitmap was the source of every line, so it can go only now, and only if the engine
    // owns it.
    if (image->bitmap && image->engineOwned)
        FontMemory_ReleaseScratch(mem, image->bitmap, kScratchImage);
    image->bitmap = out;
    image->engineOwned = outOwned;
    image->width = outWidth > 0 ? outWidth : 1;
    image->stride = outStride;
    image->height = outHeight;
}

} // namespace ZoText
