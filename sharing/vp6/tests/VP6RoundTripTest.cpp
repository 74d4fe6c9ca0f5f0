#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include <gtest/gtest.h>

using namespace vp6test;

TEST(VP6RoundTrip, IntraZeroResidualIsMidGrey)
{
    cTestDecoder decoder(16, 16);
    FrameDescription f = KeyFrame(1, 1);
    // The chroma DC starts from 128 at the start of a frame; a coded -128 cancels it.
    f.mMacroblocks[0].mBlocks[4].mCoefficients[0] = -128;
    f.mMacroblocks[0].mBlocks[5].mCoefficients[0] = -128;
    cVP6Encoder encoder;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded);
    const Planes p = decoder.Picture();
    EXPECT_EQ(p.mY, std::vector<uint8_t>(256, 128));
    EXPECT_EQ(p.mU, std::vector<uint8_t>(64, 128));
    EXPECT_EQ(p.mV, std::vector<uint8_t>(64, 128));
}
