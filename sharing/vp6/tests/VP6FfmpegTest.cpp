// The test encoder's progressive streams decoded by Debian's ffmpeg (an outside VP6 decoder)
// and by ours give the same planes, sample for sample. Differences of the outside decoder:
// it stores VP6-in-AVI pictures bottom-up (its rows come out in reverse order), and its loop
// filter is switched off (-skip_loop_filter all).
#include "sharing/vp6/tests/support/VP6AviWriter.h"
#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

using namespace vp6test;

namespace {

bool HaveFfmpeg()
{
    return std::system("ffmpeg -hide_banner -version > /dev/null 2>&1") == 0;
}

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/vp6_" + std::to_string(getpid()) + "_" + name;
}

// ffmpeg's planes of every frame, rows put back top-down.
std::vector<Planes> DecodeWithFfmpeg(const std::vector<std::vector<uint8_t>>& frames, const std::vector<bool>& keys,
                                     uint32_t width, uint32_t height)
{
    const std::string avi = TempPath("stream.avi");
    const std::string yuv = TempPath("stream.yuv");
    EXPECT_TRUE(WriteFile(avi, WrapInAvi(frames, width, height, keys)));
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -skip_loop_filter all -i " + avi +
                                " -f rawvideo -pix_fmt yuv420p " + yuv;
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::vector<uint8_t> bytes = ReadFile(yuv);
    std::remove(avi.c_str());
    std::remove(yuv.c_str());
    std::vector<Planes> pictures;
    const size_t lumaSize = static_cast<size_t>(width) * height;
    const size_t frameSize = lumaSize * 3 / 2;
    for (size_t at = 0; at + frameSize <= bytes.size(); at += frameSize)
    {
        Planes p;
        p.mWidth = static_cast<int32_t>(width);
        p.mHeight = static_cast<int32_t>(height);
        auto flip = [&](size_t offset, uint32_t w, uint32_t h, std::vector<uint8_t>& plane) {
            for (uint32_t y = 0; y < h; ++y)
            {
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
    ASSERT_EQ(reference.size(), 1u);
    const Planes ours = decoder.Picture();
    EXPECT_EQ(ours.mY, reference[0].mY);
    EXPECT_EQ(ours.mU, reference[0].mU);
    EXPECT_EQ(ours.mV, reference[0].mV);
}
