/*
 * Expands S3TC blocks into rows of 32-bit pixels. The three entry points share one Decode loop,
 * which walks the block grid, has a callback fill 16 pixels in raster order, and copies them out
 * as four rows. The callbacks differ in their alpha: DXT1 takes it from the colour table, DXT3
 * from explicit nibbles and DXT5 from an interpolated ramp. For DXT3 and DXT5 the colour block is
 * the second half of 16 bytes, so it is read at offset 8. No state outlives a call.
 */
#include "graphics/core/pixor/DXTDecode.h"

#include <cstring>

namespace Pixor {

namespace {

uint32_t Expand565(uint32_t v)
{
    // The top bits of each field are repeated below it so that full scale stays full: 31 becomes
    // 31 << 3 | 31 >> 2 = 255, and 0 stays 0.
    const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Two thirds of a and one third of b per channel, rounded; alpha 255.
uint32_t Third(uint32_t a, uint32_t b)
{
    // The weights 171 and 85 add up to 256, so two equal inputs come back unchanged; 255 against 0
    // gives 43733 >> 8 = 170.
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((171 * ((a >> shift) & 0xFF) + 85 * ((b >> shift) & 0xFF) + 128) >> 8) & 0xFF) << shift;
    return out;
}

// The four colours of a colour block; fourAlways for DXT3 and DXT5.
void Colours(const uint8_t* block, bool fourAlways, uint32_t (&c)[4])
{
    const uint32_t v0 = uint32_t(block[0] | block[1] << 8), v1 = uint32_t(block[2] | block[3] << 8);
    c[0] = Expand565(v0);
    c[1] = Expand565(v1);
    // The order of the two raw 565 values is itself the mode flag, so it is compared before
    // expansion; equal values select the three-colour mode.
    if (fourAlways || v0 > v1)
    {
        c[2] = Third(c[0], c[1]);
        c[3] = Third(c[1], c[0]);
    }
    else
    {
        // Averages four bytes at once, rounding up, with no carry between channels: 0 and 255 give
        // 255 - 127 = 128.
        c[2] = (c[0] | c[1]) - (((c[0] ^ c[1]) >> 1) & 0x7F7F7F7Fu);
        c[3] = 0;
    }
}

uint32_t ColourIndices(const uint8_t* block)
{
    return uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
}

template <typename BlockFn>
void Decode(void* pixels, int32_t pitch, const void* blocks, int32_t blockPitch, int32_t width, int32_t height,
            int32_t blockBytes, BlockFn decodeBlock)
{
    // Partial blocks at the right and bottom edges are written whole: a width of 5 gives two
    // blocks and 32 bytes in each row.
    const int32_t across = (width + 3) / 4, down = (height + 3) / 4;
    if (!pixels || !blocks || across <= 0 || down <= 0)
        return;
    for (int32_t by = 0; by < down; ++by)
    {
        const uint8_t* row = static_cast<const uint8_t*>(blocks) + int64_t(by) * blockPitch;
        for (int32_t bx = 0; bx < across; ++bx)
        {
            uint32_t out[16];
            decodeBlock(row + bx * blockBytes, out);
            for (int32_t y = 0; y < 4; ++y)
                std::memcpy(static_cast<uint8_t*>(pixels) + int64_t(by * 4 + y) * pitch + bx * 16, out + y * 4, 16);
        }
    }
}

} // namespace

void DecodeDXT1(void* pixels, int32_t pitch, const void* blocks, int32_t blockPitch, int32_t width, int32_t height)
{
    Decode(pixels, pitch, blocks, blockPitch, width, height, 8, [](const uint8_t* block, uint32_t* out) {
        uint32_t c[4];
        Colours(block, false, c);
        const uint32_t indices = ColourIndices(block);
        for (int32_t i = 0; i < 16; ++i)
            out[i] = c[(indices >> (2 * i)) & 3];
    });
}

void DecodeDXT3(void* pixels, int32_t pitch, const void* blocks, int32_t blockPitch, int32_t width, int32_t height)
{
    Decode(pixels, pitch, blocks, blockPitch, width, height, 16, [](const uint8_t* block, uint32_t* out) {
        uint32_t c[4];
        Colours(block + 8, true, c);
        const uint32_t indices = ColourIndices(block + 8);
        for (int32_t i = 0; i < 16; ++i)
        {
            // The low nibble belongs to the left pixel of each pair; times 17 maps 15 to 255.
            const uint32_t alpha = ((block[i / 2] >> (4 * (i & 1))) & 15) * 17;
            out[i] = (c[(indices >> (2 * i)) & 3] & 0x00FFFFFFu) | alpha << 24;
        }
    });
}

void DecodeDXT5(void* pixels, int32_t pitch, const void* blocks, int32_t blockPitch, int32_t width, int32_t height)
{
    Decode(pixels, pitch, blocks, blockPitch, width, height, 16, [](const uint8_t* block, uint32_t* out) {
        const uint32_t a0 = block[0], a1 = block[1];
        uint32_t alpha[8] = {a0, a1};
        // 8.24 fixed point, one half added before truncating.
        const uint32_t start = (a0 << 24) + 0x800000u;
        if (a0 > a1)
        {
            // Alphas 255 and 0 give a step of 611170011, so entry 2 is 219, which is 6/7 of 255
            // rounded.
            const uint32_t step = ((a0 - a1) << 24) / 7;
            for (uint32_t k = 2; k < 8; ++k)
                alpha[k] = (start - (k - 1) * step) >> 24;
        }
        else
        {
            const uint32_t step = ((a1 - a0) << 24) / 5;
            for (uint32_t k = 2; k < 6; ++k)
                alpha[k] = (start + (k - 1) * step) >> 24;
            alpha[6] = 0;
            alpha[7] = 255;
        }
        // Sixteen 3-bit indices fill 48 bits and cross byte borders, hence one 64-bit word.
        uint64_t alphaIndices = 0;
        for (int32_t i = 0; i < 6; ++i)
            alphaIndices |= uint64_t(block[2 + i]) << (8 * i);
        uint32_t c[4];
        Colours(block + 8, true, c);
        const uint32_t indices = ColourIndices(block + 8);
        for (int32_t i = 0; i < 16; ++i)
            out[i] = (c[(indices >> (2 * i)) & 3] & 0x00FFFFFFu) | alpha[(alphaIndices >> (3 * i)) & 7] << 24;
    });
}

} // namespace Pixor
