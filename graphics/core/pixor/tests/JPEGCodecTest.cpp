/*
 * Sends JPEG pictures through the writer and back through the reader, and checks the results
 * against two outside programs, jpeginfo and PIL. Gradient makes the pixels, Encode turns them
 * into a file in memory, and Decode reads that file either by detection or by a given codec id.
 * Jpeginfo leaves its input in the scratch directory as check.jpg, so a PilDecode of that name has
 * to come after it. Other tests alter the bytes of a good file, or take files made by PIL, to
 * reach the reader's limits.
 */
#include "PixorTestSupport.h"

#include "graphics/core/pixor/CodecRegistry.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

using namespace PixorTest;

namespace {

constexpr uint32_t kJPEG = Pixor::kPixorCodecJPEG;

// A smooth 32-bit picture (blue, green, red, alpha), so that JPEG keeps it closely.
std::vector<uint8_t> Gradient(int32_t width, int32_t height)
{
    // No channel wraps up to 64 x 64: at x = 63 blue is 252, and at x = y = 63 alpha is 66. A
    // wider picture would jump from 252 to 0 in blue, and such an edge would break the small
    // tolerances below.
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t(128 + x - y), uint8_t(255 - x * 2 - y)});
    return pixels;
}

// Stride and first pick one channel: 4 and 3 compare alpha alone. Buffers of different sizes give
// 999, above any difference of two bytes, so every tolerance fails.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t stride = 1, size_t first = 0)
{
    int worst = a.size() == b.size() ? 0 : 999;
    for (size_t i = first; i < std::min(a.size(), b.size()); i += stride)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// jpeginfo's line for a file, its runs of spaces made one. check: decode it as well.
std::string Jpeginfo(const Scratch& scratch, const std::vector<uint8_t>& file, bool check)
{
    WriteFile(scratch.File("check.jpg"), file);
    std::string output;
    EXPECT_EQ(PixorTest::Run(std::string("jpeginfo ") + (check ? "-c '" : "'") + scratch.File("check.jpg") + "'", &output), 0)
        << output;
    std::string line;
    // A space is kept when the last kept character is not one. The empty test must come before
    // back(), which is undefined on an empty string.
    for (char c : output)
        if (c != ' ' || line.empty() || line.back() != ' ')
            line += c;
    return line;
}

} // namespace

TEST(JPEGCodecTest, DetectionWantsJFIFExifOrTheFourChannelMarker)
{
    Pixor::RegisterBuiltInCodecs();
    const Pixor::CodecDescriptor* jpeg = Pixor::FindCodec(Pixor::GetReaderRegistry(), kJPEG);
    // The fourth byte alone decides here: the 0xED case has no PIXOR text after it and still
    // scores 99.
    const std::pair<uint8_t, int32_t> cases[] = {{0xE0, 99}, {0xE1, 99}, {0xED, 99}, {0xDB, 0}, {0xEE, 0}};
    for (const auto& [marker, score] : cases)
    {
        Bytes data({0xFF, 0xD8, 0xFF, marker, 0, 0});
        EXPECT_EQ(jpeg->mDetect(data.stream), score) << int(marker);
    }
}

// Expected difference: lossy coding at quality 90 moves a smooth picture by a few levels;
// our decoder and PIL's (both libjpeg) agree within 1.
TEST(JPEGCodecTest, WrittenFilesPassJpeginfoAndDecodeAsPILDecodes)
{
    Scratch scratch;
    const std::vector<uint8_t> pixels = Gradient(40, 24);
    Pixor::ImageInfo info = BlankInfo(40, 24, 32);
    info.mCompressionFlag = 1;
    info.mQuality = 90;
    info.mDensity = 96.0f;
    std::strcpy(info.mComment, "made by the tests");
    const std::vector<uint8_t> file = Encode(kJPEG, {{&info, pixels.data(), 160}});
    ASSERT_FALSE(file.empty());
    const std::string verdict = Jpeginfo(scratch, file, true);
    EXPECT_NE(verdict.find("40 x 24 24bit N JFIF,COM"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find(" OK"), std::string::npos) << verdict;

    const Decoded back = Decode(file, Pixor::kPixorFormatDetect);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.info.mFormatFlag, 0);
    // Written at 90 but reported as 70: the reader's value does not tell how the file was coded.
    EXPECT_EQ(back.info.mQuality, 70);
    EXPECT_EQ(back.info.mDensity, 96.0f);
    EXPECT_STREQ(back.info.mComment, "made by the tests");
    // Colour channels are compared one by one, because the three-channel file drops the gradient's
    // alpha and the reader fills in 255.
    for (size_t channel = 0; channel < 3; ++channel)
        EXPECT_LE(MaxDifference(back.pixels, pixels, 4, channel), 8) << channel;
    EXPECT_EQ(MaxDifference(back.pixels, std::vector<uint8_t>(back.pixels.size(), 255), 4, 3), 0); // alpha 255
    EXPECT_LE(MaxDifference(back.pixels, PilDecode(scratch.File("check.jpg")).bgra), 1);
}

TEST(JPEGCodecTest, FourChannelFilesCarryTheMarkerAndTheirAlpha)
{
    Scratch scratch;
    const std::vector<uint8_t> pixels = Gradient(32, 16);
    Pixor::ImageInfo info = BlankInfo(32, 16, 32);
    info.mFormatFlag = 1;
    const std::vector<uint8_t> file = Encode(kJPEG, {{&info, pixels.data(), 128}});
    // The slice below takes 15 bytes, so a shorter file has to stop the test here.
    ASSERT_GT(file.size(), 17u);
    const std::vector<uint8_t> start(file.begin(), file.begin() + 15);
    // The length 11 counts its own two bytes and the nine letters of PIXORARGB, but not the
    // marker.
    EXPECT_EQ(start, std::vector<uint8_t>({0xFF, 0xD8, 0xFF, 0xED, 0, 11, 'P', 'I', 'X', 'O', 'R', 'A', 'R', 'G', 'B'}));
    // jpeginfo cannot decode four channels of no known colour space; it reads the header.
    const std::string verdict = Jpeginfo(scratch, file, false);
    EXPECT_NE(verdict.find("32 x 16 32bit N UNKNOWN"), std::string::npos) << verdict;
    const Decoded back = Decode(file, Pixor::kPixorFormatDetect);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.info.mFormatFlag, 1);
    EXPECT_LE(MaxDifference(back.pixels, pixels), 3); // quality 100, no colour conversion
}

// Two threads decode a plain and a four-channel file at the same time. If decoders shared the
// marker's flag, one thread would now and then see the other's value.
TEST(JPEGCodecTest, TheFourChannelMarkerBelongsToEachDecoder)
{
    Pixor::ImageInfo info = BlankInfo(16, 16, 32);
    const std::vector<uint8_t> pixels = Gradient(16, 16);
    const std::vector<uint8_t> plain = Encode(kJPEG, {{&info, pixels.data(), 64}});
    info.mFormatFlag = 1;
    const std::vector<uint8_t> fourChannel = Encode(kJPEG, {{&info, pixels.data(), 64}});
    std::atomic<int> wrong{0};
    auto decodeMany = [&](const std::vector<uint8_t>& file, int32_t flag) {
        for (int i = 0; i < 40; ++i)
        {
            const Decoded d = Decode(file, kJPEG);
            // Alpha is compared for the four-channel file alone, as the plain one does not store
            // it.
            if (!d.ok || d.info.mFormatFlag != flag || (flag && MaxDifference(d.pixels, pixels, 4, 3) > 3))
                ++wrong;
        }
    };
    // std::thread copies its arguments unless they are wrapped in cref. The lambda also holds
    // references to locals, so both joins must come before the count is read and before the test
    // returns.
    std::thread a(decodeMany, std::cref(plain), 0);
    std::thread b(decodeMany, std::cref(fourChannel), 1);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(JPEGCodecTest, TruncatedFilesStillReadAndLongCommentsAreCut)
{
    Pixor::ImageInfo info = BlankInfo(64, 64, 32);
    const std::vector<uint8_t> pixels = Gradient(64, 64);
    std::vector<uint8_t> file = Encode(kJPEG, {{&info, pixels.data(), 256}});
    ASSERT_TRUE(Decode(file, kJPEG).ok);
    // A file cut to two thirds still has to decode, and to report the full height of 64.
    const std::vector<uint8_t> truncated(file.begin(), file.begin() + long(file.size() * 2 / 3));
    const Decoded part = Decode(truncated, kJPEG);
    EXPECT_TRUE(part.ok);
    EXPECT_EQ(part.info.mHeight, 64);

    // A COM marker of 2000 characters right after SOI.
    std::vector<uint8_t> comment = {0xFF, 0xFE, uint8_t(2002 >> 8), uint8_t(2002 & 0xFF)};
    // The length 2002 is the 2000 characters plus its own two bytes, stored as 7 and 210 (7 * 256
    // + 210).
    for (int i = 0; i < 2000; ++i)
        comment.push_back(uint8_t('a' + i % 26));
    file.insert(file.begin() + 2, comment.begin(), comment.end());
    const Decoded commented = Decode(file, kJPEG);
    ASSERT_TRUE(commented.ok);
    // Offset 4 skips the marker and the length; the first 1023 characters are kept and the rest is
    // dropped.
    EXPECT_EQ(std::string(commented.info.mComment), std::string(comment.begin() + 4, comment.begin() + 4 + 1023));

    // Unlike the file cut above, this one ends before any frame header, so there is no size to
    // report.
    EXPECT_FALSE(Decode({0xFF, 0xD8, 0xFF, 0xE0}, kJPEG).ok);
    EXPECT_FALSE(Decode({}, kJPEG).ok);
}

TEST(JPEGCodecTest, ReadsPILGreyAndCMYKFiles)
{
    Scratch scratch;
    ASSERT_TRUE(PilMake("jpeggrey", scratch.File("grey.jpg")));
    const Decoded grey = Decode(ReadFile(scratch.File("grey.jpg")), Pixor::kPixorFormatDetect);
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.info.mBitsPerPixel, 8);
    EXPECT_EQ(grey.info.mPaletteCount, 256);
    EXPECT_LE(MaxDifference(ToBGRA(grey), PilDecode(scratch.File("grey.jpg")).bgra), 1);

    // PIL writes CMYK with an Adobe marker, which detection does not take: read by codec id.
    ASSERT_TRUE(PilMake("jpegcmyk", scratch.File("cmyk.jpg")));
    const std::vector<uint8_t> file = ReadFile(scratch.File("cmyk.jpg"));
    EXPECT_FALSE(Decode(file, Pixor::kPixorFormatDetect).ok);
    const Decoded cmyk = Decode(file, kJPEG);
    ASSERT_TRUE(cmyk.ok);
    const PilImage pil = PilDecode(scratch.File("cmyk.jpg"));
    ASSERT_EQ(pil.mode, "CMYK");
    std::vector<uint8_t> expected;
    // For a CMYK file the bgra field holds c, m, y, k in that order, hence the mode check first.
    // Each ink adds to black and the sum is clipped: 10, 20, 30, 40 gives blue 185, green 195, red
    // 205, while y = 100 with k = 200 gives blue 0.
    for (size_t i = 0; i + 3 < pil.bgra.size(); i += 4)
    {
        const int c = pil.bgra[i], m = pil.bgra[i + 1], y = pil.bgra[i + 2], k = pil.bgra[i + 3];
        expected.insert(expected.end(), {uint8_t(std::max(0, 255 - (y + k))), uint8_t(std::max(0, 255 - (m + k))),
                                         uint8_t(std::max(0, 255 - (c + k))), 255});
    }
    EXPECT_LE(MaxDifference(cmyk.pixels, expected), 1);
}

TEST(JPEGCodecTest, OversizedFramesAreRefused)
{
    Pixor::ImageInfo info = BlankInfo(8, 8, 32);
    const std::vector<uint8_t> pixels = Gradient(8, 8);
    std::vector<uint8_t> file = Encode(kJPEG, {{&info, pixels.data(), 32}});
    const uint8_t marker[2] = {0xFF, 0xC0};
    const auto sof = std::search(file.begin(), file.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(sof, file.end());
    // After the two marker bytes come the length (2), the precision (1) and the height (2), so the
    // width is at offsets 7 and 8, high byte first. The height stays 8, which keeps the area small
    // and leaves the side length as the thing tested.
    sof[7] = 0x40; // width 16385
    sof[8] = 0x01;
    EXPECT_FALSE(Decode(file, kJPEG).ok);
}
