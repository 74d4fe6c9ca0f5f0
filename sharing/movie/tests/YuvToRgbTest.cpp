/*
 * Checks ConvertYuvToRgb on single colours, on a whole reference frame and on its rules for
 * stride, pitch and alignment. Output buffers start zeroed, and every converted pixel has alpha
 * 255, so a zero byte there marks a pixel that was not written. The whole-frame test needs the
 * folder named by QM_TEST_DATA and fails without it.
 */
#include "sharing/movie/YuvToRgb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace Movie;
using Bytes = std::vector<uint8_t>;

// One 2 x 2 block of a single colour, converted into an 8-byte aligned destination.
std::array<uint8_t, 4> Convert(uint8_t y, uint8_t u, uint8_t v)
{
    const uint8_t luma[4] = {y, y, y, y};
    // Four luma samples share one chroma pair, hence strides 2 and 1.
    YuvPlanes planes{luma, &u, &v, 2, 1};
    alignas(8) uint8_t out[16] = {};
    EXPECT_EQ(ConvertYuvToRgb(planes, 2, 2, out, 8), kYuvConverted);
    // Bytes 12 to 15 are the second pixel of the second row, so the corner furthest from the first
    // pixel must match it.
    EXPECT_EQ(std::memcmp(out, out + 12, 4), 0);
    return {out[0], out[1], out[2], out[3]};
}

TEST(YuvToRgbTest, StudioRangeEnds)
{
    const struct
    {
        uint8_t y, u, v;
        std::array<uint8_t, 4> bgra;
    } cases[] = {
        {16, 128, 128, {0, 0, 0, 255}},
        {235, 128, 128, {255, 255, 255, 255}},
        {255, 128, 128, {255, 255, 255, 255}},  // 278 clamps
        {0, 128, 128, {0, 0, 0, 255}},          // -19 clamps
        // 1.164 * 110 = 128.04 -> 128; B 128 - 258, G 128 + 50 - 103 (-103.25), R 128 + 203 (clamped)
        {126, 0, 255, {0, 75, 255, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.y, c.u, c.v), c.bgra) << int(c.y) << " " << int(c.u) << " " << int(c.v);
}

TEST(YuvToRgbTest, WholeFrameMatchesReference)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    ASSERT_NE(folder, nullptr);
    std::ifstream file(std::string(folder) + "/yuv_to_rgb.bin", std::ios::binary);
    ASSERT_TRUE(file.good());
    const Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_GE(data.size(), 8u);
    std::memcpy(&width, data.data(), 4);
    std::memcpy(&height, data.data() + 4, 4);
    const size_t luma = size_t{width} * height;
    const size_t chroma = luma / 4;
    // The file holds width, height, the Y, U and V planes, then the expected pixels without row
    // padding. A 16 x 8 frame would take 8 + 128 + 64 + 512 = 712 bytes.
    ASSERT_EQ(data.size(), 8 + luma + 2 * chroma + luma * 4);
    const uint8_t* y = data.data() + 8;
    YuvPlanes planes{y, y + luma, y + luma + chroma, width, width / 2};
    // Rounds the row up to a multiple of 8 and adds 8 more, so there is padding to check at any
    // width: 6 pixels are 24 bytes and give a pitch of 32.
    const uint32_t pitch = (width * 4 + 7) / 8 * 8 + 8;  // padded rows stay untouched
    // Elements of uint64_t give the destination the 8-byte alignment that a full first pixel
    // needs.
    std::vector<uint64_t> storage(pitch * height / 8 + 1, 0);
    auto* out = reinterpret_cast<uint8_t*>(storage.data());
    ASSERT_EQ(ConvertYuvToRgb(planes, width, height, out, pitch), kYuvConverted);
    const uint8_t* expected = y + luma + 2 * chroma;
    for (uint32_t row = 0; row < height; ++row)
    {
        EXPECT_EQ(std::memcmp(out + size_t{row} * pitch, expected + size_t{row} * width * 4, width * 4), 0) << "row " << row;
        for (uint32_t b = width * 4; b < pitch; ++b)
            EXPECT_EQ(out[size_t{row} * pitch + b], 0) << "row " << row;
    }
}

TEST(YuvToRgbTest, RefusalsAndAlignment)
{
    const uint8_t luma[12] = {235, 235, 235, 235, 235, 235, 235, 235, 235, 235, 235, 235};
    const uint8_t chroma[3] = {128, 128, 128};
    alignas(8) uint8_t out[64] = {};
    // Each of the three refused calls breaks one rule and keeps the others, so the returned code
    // must name that rule.
    YuvPlanes odd{luma, chroma, chroma, 3, 1};
    EXPECT_EQ(ConvertYuvToRgb(odd, 2, 2, out, 16), kYuvOddLumaStride);
    YuvPlanes planes{luma, chroma, chroma, 6, 3};
    EXPECT_EQ(ConvertYuvToRgb(planes, 6, 2, out, 28), kYuvPitchNotMultipleOf8);
    EXPECT_EQ(ConvertYuvToRgb(planes, 6, 2, out + 2, 32), kYuvDestinationMisaligned);
    for (uint8_t b : out)
        ASSERT_EQ(b, 0);  // nothing converted

    // 4- but not 8-byte aligned: each row starts one pixel later.
    EXPECT_EQ(ConvertYuvToRgb(planes, 6, 2, out + 4, 32), kYuvConverted);
    for (int row = 0; row < 2; ++row)
    {
        const uint8_t* at = out + 4 + row * 32;
        EXPECT_EQ(at[0], 0) << row;
        // Alpha tells an unwritten pixel from a black one, which would have 255 here.
        EXPECT_EQ(at[3], 0) << row;
        for (int x = 1; x < 6; ++x)
            EXPECT_EQ(at[x * 4], 255) << row << " " << x;
        // The row still ends where it would when aligned: pixels 1 to 5 are written and the first
        // byte after pixel 5 stays 0.
        EXPECT_EQ(at[24], 0) << row;
    }

    // An odd width is rounded down to even.
    std::memset(out, 0, sizeof(out));
    // Width 5 becomes 4, so pixel 3 is written and pixel 4 is not. A height of 1 converts its
    // single row.
    EXPECT_EQ(ConvertYuvToRgb(planes, 5, 1, out, 32), kYuvConverted);
    EXPECT_EQ(out[3 * 4], 255);
    EXPECT_EQ(out[4 * 4], 0);
}

} // namespace
