// The JPEG and PCM encoders: sizes and quality mapping from their definitions, pictures read
// back by jpeginfo and Pillow, and the faults (wrong size, no line buffer, images larger than
// the first buffer).
#include "sharing/movie/AudioEncoderPcm.h"
#include "sharing/movie/VideoEncoderJpeg.h"

#include "sharing/movie/tests/MovieTestSupport.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace Movie;
using namespace MovieTest;

namespace {

// Copies each image out of the callback, so later comparisons do not depend on the encoder keeping
// its buffer unchanged.
struct Output
{
    std::vector<std::vector<uint8_t>> mImages;
    std::vector<uint32_t> mFrames;
    static int32_t Take(const uint8_t* data, uint32_t size, uint32_t frame, void* user)
    {
        auto* out = static_cast<Output*>(user);
        out->mImages.emplace_back(data, data + size);
        out->mFrames.push_back(frame);
        return 1;
    }
};

struct Messages
{
    std::vector<std::string> mTexts;
    static int32_t Take(const char* text, void* user)
    {
        static_cast<Messages*>(user)->mTexts.emplace_back(text);
        return 0;
    }
};

// Sets the size, rate, callbacks and quality before Init. The allocator is declared ahead of the
// encoder that uses it, so it is destroyed after it.
struct JpegFixture
{
    TestAllocator mAllocator;
    VideoEncoderJpeg mJpeg;
    Output mOutput;
    Messages mMessages;
    JpegFixture(uint32_t width, uint32_t height, uint32_t quality)
    {
        mJpeg.SetWidth(width);
        mJpeg.SetHeight(height);
        mJpeg.SetFrameRate(15.0f);
        mJpeg.SetErrorCallback(&Messages::Take, &mMessages);
        mJpeg.SetOutputCallback(&Output::Take, &mOutput);
        mJpeg.SetQuality(quality);
        mJpeg.Init(&mAllocator);
    }
};

// The name is fixed, so a second save in the same folder replaces the first. The file is closed
// before its path is returned, which lets another program read all of it.
std::filesystem::path Save(const std::filesystem::path& folder, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path path = folder / "frame.jpg";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

// The library's value is the stored one divided by 100 in whole numbers: 99 gives 0, 100 gives 1,
// 8000 gives 80. A value above 10000 is cut to 10000 with one message, while 10000 itself passes
// silently.
TEST(VideoEncoderJpeg, QualityMapsToTheLibrarysScale)
{
    struct Case
    {
        uint32_t mGiven, mStored;
        int32_t mLibrary;
        bool mMessage;
    };
    const Case cases[] = {{0, 0, 0, false},     {99, 99, 0, false},       {100, 100, 1, false},
                          {8000, 8000, 80, false}, {10000, 10000, 100, false}, {10001, 10000, 100, true}};
    for (const Case& c : cases) {
        VideoEncoderJpeg jpeg;
        Messages messages;
        jpeg.SetErrorCallback(&Messages::Take, &messages);
        EXPECT_EQ(jpeg.SetQuality(c.mGiven), c.mStored) << c.mGiven;
        EXPECT_EQ(jpeg.LibraryQuality(), c.mLibrary) << c.mGiven;
        EXPECT_EQ(messages.mTexts.size(), c.mMessage ? 1u : 0u) << c.mGiven;
        if (c.mMessage) {
            EXPECT_EQ(messages.mTexts[0], VideoEncoderJpeg::kQualityRange);
        }
    }
}

// A given 100 maps to library quality 1, so equal bytes from both encoders show that 0 is encoded
// as 1.
TEST(VideoEncoderJpeg, QualityZeroIsRaisedToTheLibrarysMinimum)
{
    std::vector<uint8_t> pixels(32 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    JpegFixture zero(32, 16, 0), one(32, 16, 100);
    zero.mJpeg.EncodeFrame({kPixelBGRA, 32, 16, pixels.data()});
    one.mJpeg.EncodeFrame({kPixelBGRA, 32, 16, pixels.data()});
    ASSERT_EQ(zero.mOutput.mImages.size(), 1u);
    ASSERT_EQ(one.mOutput.mImages.size(), 1u);
    EXPECT_EQ(zero.mOutput.mImages[0], one.mOutput.mImages[0]);
}

TEST(VideoEncoderJpeg, SizesOfA320By240Encoder)
{
    JpegFixture f(320, 240, 9000);
    // 320 x 240 x 2 + 256 bytes; the largest frame, checked next, is 320 x 240 x 3 / 2.
    EXPECT_EQ(f.mJpeg.GetEncodeBufferSize(), 153856u);
    EXPECT_EQ(f.mJpeg.GetMaxFrameSize(), 115200u);
    EXPECT_EQ(f.mJpeg.GetPlanes(), 1u);
    EXPECT_EQ(f.mJpeg.GetBitsPerPixel(), 24u);
    // One column too few: the frame is refused with one message, gives no image and uses up no
    // frame number.
    std::vector<uint8_t> pixels(319 * 240 * 4);
    EXPECT_EQ(f.mJpeg.EncodeFrame({kPixelBGRA, 319, 240, pixels.data()}), 0);
    EXPECT_EQ(f.mMessages.mTexts, std::vector<std::string>{VideoEncoderJpeg::kWrongDimensions});
    EXPECT_TRUE(f.mOutput.mImages.empty());
    EXPECT_EQ(f.mJpeg.GetFrameCounter(), 0u);
}

TEST(VideoEncoderJpeg, BytesPerSecondIsStoredButPointsToQuality)
{
    VideoEncoderJpeg jpeg;
    Messages messages;
    jpeg.SetErrorCallback(&Messages::Take, &messages);
    jpeg.SetBytesPerSecond(5000);
    EXPECT_EQ(jpeg.GetBytesPerSecond(), 5000u);
    // Setter and getter leave one message each, so the getter call just above is part of the
    // expected list.
    EXPECT_EQ(messages.mTexts, (std::vector<std::string>{VideoEncoderJpeg::kSetBytesPerSecond,
                                                         VideoEncoderJpeg::kGetBytesPerSecond}));
}

TEST(VideoEncoderJpeg, EveryPixelFormatGivesTheSameColour)
{
    if (!HaveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg missing";
    // The images ffmpeg reads, removed with their folder however the test ends.
    const Zo::Test::ScratchDirectory scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const std::filesystem::path folder = scratch.Path();
    struct Case
    {
        uint32_t mFormat;
        std::vector<uint8_t> mPixel;
    };
    // The same colour, red 200, green 40 and blue 10, in the byte order of each format; the 9
    // fills the byte that carries no colour.
    const Case cases[] = {{kPixelXRGB, {9, 200, 40, 10}},
                          {kPixelRGB, {200, 40, 10}},
                          {kPixelBGRA, {10, 40, 200, 9}},
                          {kPixelRGBA, {200, 40, 10, 9}}};
    for (const Case& c : cases) {
        JpegFixture f(16, 8, 9500);
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16 * 8; ++i)
            pixels.insert(pixels.end(), c.mPixel.begin(), c.mPixel.end());
        ASSERT_EQ(f.mJpeg.EncodeFrame({c.mFormat, 16, 8, pixels.data()}), 1);
        const std::filesystem::path path = Save(folder, f.mOutput.mImages[0]);
        // Errors go to /dev/null here because stdout carries raw pixels, and added text would
        // change the byte count.
        const std::string rgb =
            RunProgram("ffmpeg -v error -i '" + path.string() + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
        ASSERT_EQ(rgb.size(), 16u * 8 * 3) << c.mFormat;
        double sum[3] = {};
        // The cast matters where char is signed, as 200 would then be added as -56. Each channel
        // has 16 x 8 = 128 samples, which is the divisor below.
        for (size_t i = 0; i < rgb.size(); ++i)
            sum[i % 3] += uint8_t(rgb[i]);
        // A flat colour, within the rounding of JPEG's colour conversion.
        EXPECT_NEAR(sum[0] / 128, 200, 3) << c.mFormat;
        EXPECT_NEAR(sum[1] / 128, 40, 3) << c.mFormat;
        EXPECT_NEAR(sum[2] / 128, 10, 3) << c.mFormat;
    }
}

TEST(VideoEncoderJpeg, AnImageLargerThanTheBufferGrowsIt)
{
    // Noise at the top quality compresses badly, which is how 256 pixels come to exceed the first
    // 16 x 16 x 2 + 256 = 768 bytes.
    JpegFixture f(16, 16, 10000);
    const size_t first = f.mJpeg.GetEncodeBufferSize();
    ASSERT_EQ(first, 16u * 16 * 2 + 256);
    std::vector<uint8_t> noise(16 * 16 * 4);
    uint32_t seed = 1;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    for (uint8_t& v : noise)
        v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    ASSERT_EQ(f.mJpeg.EncodeFrame({kPixelBGRA, 16, 16, noise.data()}), 1);
    ASSERT_EQ(f.mOutput.mImages.size(), 1u);
    EXPECT_GT(f.mOutput.mImages[0].size(), first) << "the image must not fit the first buffer";
    EXPECT_GE(f.mJpeg.GetEncodeBufferSize(), f.mOutput.mImages[0].size());
    // The growth checks are done by now, so a skip drops only the outside reading.
    if (!HaveProgram("jpeginfo"))
        GTEST_SKIP() << "jpeginfo missing";
    // The image jpeginfo reads, removed with its folder however the test ends.
    const Zo::Test::ScratchDirectory scratch;
    ASSERT_FALSE(scratch.Path().empty());
    int status = 0;
    const std::string info =
        RunProgram("jpeginfo -c '" + Save(scratch.Path(), f.mOutput.mImages[0]).string() + "'", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(16 x\s+16 24bit N JFIF\s+[0-9]+ OK)"))) << info;
}

TEST(VideoEncoderJpeg, WithoutALineBufferTheFrameIsAbandoned)
{
    JpegFixture f(32, 16, 8000);
    std::vector<uint8_t> pixels(32 * 16 * 4, 128);
    // Refuses one allocation by its name; clearing the name later lets the same encoder try again.
    f.mAllocator.mRefuse = "JPEG Line Buffer";
    EXPECT_EQ(f.mJpeg.EncodeFrame({kPixelBGRA, 32, 16, pixels.data()}), 0);
    EXPECT_TRUE(f.mOutput.mImages.empty());
    EXPECT_EQ(f.mMessages.mTexts, std::vector<std::string>{VideoEncoderJpeg::kNoLineBuffer});
    EXPECT_EQ(f.mJpeg.GetFrameCounter(), 0u);
    f.mAllocator.mRefuse.clear();
    EXPECT_EQ(f.mJpeg.EncodeFrame({kPixelBGRA, 32, 16, pixels.data()}), 1);
    // The abandoned frame took no number, so the first image to come out is frame 0.
    EXPECT_EQ(f.mOutput.mFrames, std::vector<uint32_t>{0});
    EXPECT_EQ(f.mJpeg.GetFrameCounter(), 1u);
    f.mJpeg.Shutdown();
    // Neither the failed frame nor the good one may leave memory allocated after Shutdown.
    EXPECT_EQ(f.mAllocator.mLive, 0);
}

// Keeps the pointer and not the bytes, so a test can tell whether a block was copied; the pointer
// is good only while the caller's samples live.
struct Blocks
{
    std::vector<std::pair<const uint8_t*, uint32_t>> mBlocks;
    static int32_t Take(const uint8_t* data, uint32_t size, void* user)
    {
        static_cast<Blocks*>(user)->mBlocks.emplace_back(data, size);
        return 1;
    }
};

TEST(AudioEncoderPcm, PassesBlocksOfTheConfiguredFormatThrough)
{
    AudioEncoderPcm pcm;
    pcm.SetSampleRate(22050);
    pcm.SetChannels(2);
    // 22050 x 2 channels x 16 bits a second. The next values are 2 channels x 2 bytes, and a hint
    // of two seconds at 88200 bytes each.
    EXPECT_EQ(pcm.GetBitRate(), 705600u);
    EXPECT_EQ(pcm.GetBlockAlign(), 4u);
    EXPECT_EQ(pcm.GetBufferHint(), 176400u);
    EXPECT_EQ(pcm.GetQuality(), 10000u);
    Blocks blocks;
    Messages messages;
    pcm.SetOutputCallback(&Blocks::Take, &blocks);
    pcm.SetErrorCallback(&Messages::Take, &messages);
    std::vector<int16_t> samples(1024);
    EXPECT_EQ(pcm.Encode({kSampleSigned16, 22050, 2, 512, samples.data()}), 1);
    ASSERT_EQ(blocks.mBlocks.size(), 1u);
    // The same address shows that the samples are handed on in place; 512 x 2 channels x 2 bytes
    // make the 2048 below.
    EXPECT_EQ(blocks.mBlocks[0].first, reinterpret_cast<const uint8_t*>(samples.data()));
    EXPECT_EQ(blocks.mBlocks[0].second, 2048u);
    // Each entry differs from the set-up in one field: format, then rate, then channels. Each one
    // costs a message and gives no output.
    const AudioSamples wrong[] = {{2, 22050, 2, 512, samples.data()},
                                  {kSampleSigned16, 44100, 2, 512, samples.data()},
                                  {kSampleSigned16, 22050, 1, 512, samples.data()}};
    for (const AudioSamples& s : wrong)
        EXPECT_EQ(pcm.Encode(s), 0);
    EXPECT_EQ(blocks.mBlocks.size(), 1u);
    EXPECT_EQ(messages.mTexts, std::vector<std::string>(3, AudioEncoderPcm::kWrongSamples));
}

} // namespace
