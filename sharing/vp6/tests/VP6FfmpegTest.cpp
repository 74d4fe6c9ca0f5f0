// The test encoder's progressive streams decoded by Debian's ffmpeg (an outside VP6 decoder)
// and by ours give the same planes, sample for sample. Differences of the outside decoder:
// it stores VP6-in-AVI pictures bottom-up (its rows come out in reverse order), and its loop
// filter is switched off (-skip_loop_filter all). Its boolean decoder renormalises lazily:
// after a half-probability 0 at range 255 it parts from ours when an odd probability comes
// next, so the streams here are drawn again until they never reach that state. Count deltas
// that take a macroblock-type count below 0 or above 255 clamp here and not there; the streams
// avoid them too.
#include "sharing/vp6/tests/support/VP6AviWriter.h"
#include "sharing/vp6/tests/support/VP6TestDecoding.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

using namespace vp6test;

namespace {

bool HaveFfmpeg()
{
    // The shell returns a non-zero status when the program is missing, so the tests skip instead
    // of failing.
    return std::system("ffmpeg -hide_banner -version > /dev/null 2>&1") == 0;
}

std::string TempPath(const char* name)
{
    return Zo::Test::ProcessScratchDirectory() / (std::string("vp6_") + name);
}

// ffmpeg's planes of every frame, rows put back top-down.
std::vector<Planes> DecodeWithFfmpeg(const std::vector<std::vector<uint8_t>>& frames, const std::vector<bool>& keys,
                                     uint32_t width, uint32_t height)
{
    // The names are the same on every call, which is why both files are removed after use and
    // ffmpeg gets -y to overwrite a leftover.
    const std::string avi = TempPath("stream.avi");
    const std::string yuv = TempPath("stream.yuv");
    EXPECT_TRUE(WriteFile(avi, WrapInAvi(frames, width, height, keys)));
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -skip_loop_filter all -i " + avi +
                                " -f rawvideo -pix_fmt yuv420p " + yuv;
    // ASSERT macros cannot be used in a function that returns a value. After a failure here the
    // function goes on, and the caller's check of the picture count ends the test.
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::vector<uint8_t> bytes = ReadFile(yuv);
    std::remove(avi.c_str());
    std::remove(yuv.c_str());
    std::vector<Planes> pictures;
    const size_t lumaSize = static_cast<size_t>(width) * height;
    // Raw yuv420p holds the Y, U and V planes back to back without padding. For 32x32 that is 1024
    // + 256 + 256 = 1536 bytes, with U at 1024 and V at 1280.
    const size_t frameSize = lumaSize * 3 / 2;
    // A cut-off last picture is dropped, so it shows up as a wrong count and not as a read past
    // the buffer.
    for (size_t at = 0; at + frameSize <= bytes.size(); at += frameSize)
    {
        Planes p;
        p.mWidth = static_cast<int32_t>(width);
        p.mHeight = static_cast<int32_t>(height);
        auto flip = [&](size_t offset, uint32_t w, uint32_t h, std::vector<uint8_t>& plane) {
            for (uint32_t y = 0; y < h; ++y)
            {
                // Output row y comes from stored row h - 1 - y: with h = 32, row 0 is read from
                // row 31.
                const uint8_t* row = bytes.data() + at + offset + static_cast<size_t>(h - 1 - y) * w;
                plane.insert(plane.end(), row, row + w);
            }
        };
        flip(0, width, height, p.mY);
        flip(lumaSize, width / 2, height / 2, p.mU);
        flip(lumaSize + lumaSize / 4, width / 2, height / 2, p.mV);
        pictures.push_back(p);
    }
    return pictures;
}

} // namespace

TEST(VP6Ffmpeg, KeyFrameMatches)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    FrameDescription f = KeyFrame(2, 2);
    std::mt19937 random(7);
    for (auto& mb : f.mMacroblocks)
        for (auto& b : mb.mBlocks)
            for (int i = 0; i < 12; ++i)
                b.mCoefficients[i] = static_cast<int16_t>(static_cast<int>(random() % 9) - 4);
    cVP6Encoder encoder;
    const std::vector<uint8_t> frame = encoder.EncodeFrame(f);
    cTestDecoder decoder(32, 32);
    ASSERT_EQ(decoder.Decode(frame), kVP6Decoded);
    const std::vector<Planes> reference = DecodeWithFfmpeg({frame}, {true}, 32, 32);
    // The comparisons below index the first picture, so a missing one must end the test here.
    ASSERT_EQ(reference.size(), 1u);
    const Planes ours = decoder.Picture();
    EXPECT_EQ(ours.mY, reference[0].mY);
    EXPECT_EQ(ours.mU, reference[0].mU);
    EXPECT_EQ(ours.mV, reference[0].mV);
}

namespace {

int16_t Small(std::mt19937& random, int spread)
{
    // The remainder is taken unsigned and shifted afterwards, giving -spread to spread: for spread
    // 6 it is random() % 13 - 6. A plain zero is among the results.
    return static_cast<int16_t>(static_cast<int>(random() % static_cast<uint32_t>(2 * spread + 1)) - spread);
}

// A stream of key and inter frames with every mode, vectors, coefficients and model updates.
std::vector<FrameDescription> RandomStream(uint32_t seed, uint32_t rows, uint32_t columns, bool huffmanOnly)
{
    // All choices come from this one generator, so adding or removing a draw changes everything
    // drawn after it.
    std::mt19937 random(seed);
    std::vector<FrameDescription> stream;
    for (int n = 0; n < 10; ++n)
    {
        // The stream opens with a key frame because inter frames need a picture to predict from;
        // the second one, at 6, comes after models and vectors have been changed by inter frames.
        const bool key = n == 0 || n == 6;
        FrameDescription f = key ? KeyFrame(rows, columns) : InterFrame(rows, columns, 0);
        f.mQuantizer = 10 + random() % 50;
        // With huffmanOnly the draw is skipped, so the same seed gives different streams in the
        // two tests.
        f.mHuffman = huffmanOnly || random() % 3 == 0;
        f.mGoldenRefresh = !key && random() % 4 == 0;
        for (int u = 0; u < 4; ++u)
        {
            // The 22 entries are 2 planes of 11 nodes, and the 396 below are 3 types, 2 planes, 6
            // bands and 11 nodes. An index drawn twice keeps the later value.
            f.mDcUpdates[random() % 22] = 1 + random() % 127;
            f.mAcUpdates[random() % 396] = 1 + random() % 127;
        }
        f.mRunUpdates[random() % 28] = 1 + random() % 127;
        if (random() % 3 == 0)
            for (int u = 0; u < 5; ++u)
                f.mReorder[1 + random() % 63] = random() % 16;
        if (!key)
        {
            f.mVectorUpdates[random() % 34] = 1 + random() % 127;
            if (random() % 2)
                f.mPreset[random() % 3] = 0;
            // Runs after the draw above and so replaces a 0 put into the first set. Just preset 0,
            // and preset 15 for the first set, are used: the combinations that the models test
            // finds marked as confirmed.
            if (random() % 3 == 0)
                f.mPreset[0] = 15;
            // Deltas are multiples of 4: 4, 8 or 12 upwards, 8, 16 or 24 downwards. The 20 entries
            // of a set are ten modes with two counts each.
            f.mCountDeltas[random() % 3][random() % 20] = (random() % 2 ? 4 : -8) * (1 + static_cast<int>(random() % 3));
        }
        for (auto& mb : f.mMacroblocks)
        {
            static const uint32_t kModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
            mb.mMode = key ? 1 : kModes[random() % 10];
            // Vector components above 7 need the long form, so spread 12 mixes both forms and
            // spread 60 mostly gives long ones.
            const int spread = random() % 4 == 0 ? 60 : 12;
            mb.mDifference = {Small(random, spread), Small(random, spread)};
            for (int b = 0; b < 4; ++b)
            {
                // Block modes leave out 1, the intra mode.
                static const uint8_t kBlockModes[] = {0, 2, 3, 4};
                mb.mBlockModes[b] = kBlockModes[random() % 4];
                mb.mBlockDifference[b] = {Small(random, 9), Small(random, 9)};
            }
            for (auto& block : mb.mBlocks)
            {
                block.mCoefficients[0] = Small(random, key ? 20 : 6);
                // Steps of 1 to 14 leave zero runs of varied length between the coefficients.
                for (int i = 1; i < 64; i += 1 + static_cast<int>(random() % 14))
                    block.mCoefficients[i] = Small(random, random() % 8 == 0 ? 60 : 6);
            }
        }
        stream.push_back(f);
    }
    return stream;
}

void CompareStream(uint32_t rows, uint32_t columns, bool huffmanOnly)
{
    const uint32_t width = 16 * columns, height = 16 * rows;
    // Tries seeds until one gives a stream that both decoders must treat alike, then compares that
    // stream alone.
    for (uint32_t seed = 1; seed < 200; ++seed)
    {
        cVP6Encoder encoder;
        std::vector<std::vector<uint8_t>> frames;
        std::vector<bool> keys;
        bool lazy = false;
        for (const FrameDescription& f : RandomStream(seed, rows, columns, huffmanOnly))
        {
            frames.push_back(encoder.EncodeFrame(f));
            keys.push_back(f.mKey);
            // One affected frame spoils the whole stream, since later frames build on its models
            // and picture.
            lazy = lazy || encoder.LastFrameReachedLazyState() || encoder.LastFrameClampedACount();
        }
        if (lazy)
            continue;
        cTestDecoder decoder(width, height);
        std::vector<Planes> ours;
        for (const auto& frame : frames)
        {
            ASSERT_EQ(decoder.Decode(frame), kVP6Decoded);
            // Pictures are kept frame by frame because ffmpeg decodes the stream in a single run
            // afterwards.
            ours.push_back(decoder.Picture());
        }
        const std::vector<Planes> reference = DecodeWithFfmpeg(frames, keys, width, height);
        // Guards the indexing of reference in the loop below.
        ASSERT_EQ(reference.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(ours[i].mY, reference[i].mY) << "seed " << seed << " frame " << i;
            EXPECT_EQ(ours[i].mU, reference[i].mU) << "seed " << seed << " frame " << i;
            EXPECT_EQ(ours[i].mV, reference[i].mV) << "seed " << seed << " frame " << i;
        }
        return;
    }
    // Without this the test would pass without having compared anything.
    FAIL() << "every stream reached the lazy renormalisation state or clamped a count";
}

} // namespace

TEST(VP6Ffmpeg, StreamOfEveryModeMatches)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    CompareStream(3, 4, false);
}

TEST(VP6Ffmpeg, HuffmanStreamMatches)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    CompareStream(2, 3, true);
}
