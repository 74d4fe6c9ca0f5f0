/*
 * Decodes small hand-made blocks whose 32-bit results can be worked out on paper, then compares
 * the three decoders with libsquish on random data. Calls pass the output and its row length in
 * bytes, the blocks and the length of a block row in bytes, then the size in pixels. Output pixels
 * are 0xAARRGGBB values.
 */
#include "graphics/core/pixor/DXTDecode.h"

#include <gtest/gtest.h>

#include <squish.h>

#include <cstdlib>
#include <random>
#include <vector>

TEST(DXTDecodeTest, DXT1WithEqualEndpointsHasTransparentBlackAtIndex3)
{
    // Both colours 0xF81F (red 31, blue 31); indices 0, 1, 2, 3 then all 3.
    const uint8_t block[8] = {0x1F, 0xF8, 0x1F, 0xF8, 0xE4, 0xFF, 0xFF, 0xFF};
    // 0xE4 is 11 10 01 00 in binary and the first pixel takes the lowest bits, so row 0 reads
    // indices 0, 1, 2, 3.
    uint32_t out[16];
    Pixor::DecodeDXT1(out, 16, block, 8, 4, 4);
    EXPECT_EQ(out[0], 0xFFFF00FFu);
    EXPECT_EQ(out[1], 0xFFFF00FFu);
    EXPECT_EQ(out[2], 0xFFFF00FFu); // the average of two equal colours
    EXPECT_EQ(out[3], 0x00000000u);
    EXPECT_EQ(out[15], 0x00000000u);

    // Four colours when colour 0 > colour 1: white over black gives thirds.
    const uint8_t four[8] = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0, 0, 0};
    Pixor::DecodeDXT1(out, 16, four, 8, 4, 4);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0xFF000000u);
    EXPECT_EQ(out[2], 0xFFAAAAAAu); // (171 * 255 + 128) >> 8 = 170
    EXPECT_EQ(out[3], 0xFF555555u); // (85 * 255 + 128) >> 8 = 85
}

TEST(DXTDecodeTest, DXT5AlphaRamps)
{
    // a0 = 0, a1 = 255: six steps, 6 and 7 fixed. Indices 0..7 in the first eight pixels.
    const uint8_t block[16] = {0, 255, 0x88, 0xC6, 0xFA, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // Read low byte first, 0x88 0xC6 0xFA is 0xFAC688, whose 3-bit groups from the bottom up are 0
    // to 7.
    uint32_t out[16];
    Pixor::DecodeDXT5(out, 16, block, 16, 4, 4);
    // Index 2 is (4 * 0 + 1 * 255) / 5 = 51.
    const uint32_t expected[8] = {0, 255, 51, 102, 153, 204, 0, 255};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(out[i] >> 24, expected[i]) << i;
        EXPECT_EQ(out[i] & 0xFFFFFF, 0xFFFFFFu) << i;
    }
    // a0 > a1: eight steps from 255 down to 0, rounded.
    uint8_t down[16] = {255, 0, 0x88, 0xC6, 0xFA};
    Pixor::DecodeDXT5(out, 16, down, 16, 4, 4);
    // Index 2 is 6 * 255 / 7 = 218.57, so rounding gives 219 where truncation would give 218.
    const uint32_t steps[8] = {255, 0, 219, 182, 146, 109, 73, 36};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i] >> 24, steps[i]) << i;
}

TEST(DXTDecodeTest, WidthFiveDecodesTwoBlocksARow)
{
    const uint8_t blocks[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x1F, 0, 0x1F, 0, 0, 0, 0, 0};
    // Whole blocks are written, so a 5 x 3 image needs room for 8 x 4 pixels.
    std::vector<uint32_t> out(8 * 4, 0xDEADBEEF);
    Pixor::DecodeDXT1(out.data(), 32, blocks, 16, 5, 3);
    EXPECT_EQ(out[3], 0xFFFFFFFFu);
    EXPECT_EQ(out[4], 0xFF0000FFu);
    EXPECT_EQ(out[7 + 3 * 8], 0xFF0000FFu); // the rounded-up rows and columns are written
    std::vector<uint32_t> untouched(4, 0xDEADBEEF);
    Pixor::DecodeDXT1(untouched.data(), 16, blocks, 16, 0, 4);
    EXPECT_EQ(untouched[0], 0xDEADBEEFu);
}

// Expected difference: libsquish interpolates with integer division, we round: within 1.
TEST(DXTDecodeTest, AgreesWithLibsquishOnRandomBlocks)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(1);
    const int width = 64, height = 32;
    const struct
    {
        int flag;
        int blockBytes;
        void (*decode)(void*, int32_t, const void*, int32_t, int32_t, int32_t);
    } cases[] = {{squish::kDxt1, 8, Pixor::DecodeDXT1},
                 {squish::kDxt3, 16, Pixor::DecodeDXT3},
                 {squish::kDxt5, 16, Pixor::DecodeDXT5}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> blocks(size_t(width / 4 * height / 4 * c.blockBytes));
        for (auto& b : blocks)
            b = uint8_t(random());
        std::vector<uint8_t> reference(size_t(width * height * 4));
        squish::DecompressImage(reference.data(), width, height, blocks.data(), c.flag);
        std::vector<uint8_t> ours(size_t(width * height * 4));
        c.decode(ours.data(), width * 4, blocks.data(), width / 4 * c.blockBytes, width, height);
        int worst = 0;
        for (size_t i = 0; i < ours.size(); i += 4)
        {
            // libsquish puts red in byte 0 and ours has blue there, hence the crossed indices 0
            // and 2. The bytes are promoted to int, so a negative difference does not wrap before
            // abs.
            worst = std::max(worst, std::abs(ours[i] - reference[i + 2]));
            worst = std::max(worst, std::abs(ours[i + 1] - reference[i + 1]));
            worst = std::max(worst, std::abs(ours[i + 2] - reference[i]));
            worst = std::max(worst, std::abs(ours[i + 3] - reference[i + 3]));
        }
        EXPECT_LE(worst, 1) << c.flag;
    }
}
