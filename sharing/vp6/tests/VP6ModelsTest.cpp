/*
 * Checks the probability models, scan orders, Huffman weights and quantizer tables that decoding
 * relies on. Some tests encode a key frame, decode it and read the models left in the decoder;
 * others fill a VP6Models by hand and call one derivation routine on it. Update arrays are flat
 * and run by type, plane, band and node, whereas the decoded AC table is indexed by plane first
 * and then type. Derived tables do not follow their source by themselves: the scan and the DC
 * contexts are built by an explicit call after the source is set.
 */
#include "sharing/vp6/VP6Models.h"
#include "sharing/vp6/VP6Routines.h"
#include "sharing/vp6/VP6Tables.h"
#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vp6;
using namespace vp6test;

TEST(VP6Models, KeyFrameWithoutUpdatesSetsEveryCoefficientProbabilityTo128)
{
    cTestDecoder decoder(16, 16);
    cVP6Encoder encoder;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(KeyFrame(1, 1))), kVP6Decoded);
    const VP6Models& m = decoder.Get()->mModels;
    for (int p = 0; p < 2; ++p)
        for (int n = 0; n < 11; ++n)
            EXPECT_EQ(m.mDc[p][n], 128);
    for (int p = 0; p < 2; ++p)
        for (int t = 0; t < 3; ++t)
            for (int b = 0; b < 6; ++b)
                for (int n = 0; n < 11; ++n)
                    EXPECT_EQ(m.mAc[p][t][b][n], 128);
}

// A sent value is doubled and remembered for its node, and entries read later without an update
// take it over. Reading goes through DC luma and chroma, then AC by type, plane and band, so the
// position of an update decides which entries it reaches.
TEST(VP6Models, UnsentEntriesTakeTheLastValueSentForTheirNode)
{
    cTestDecoder decoder(16, 16);
    cVP6Encoder encoder;
    FrameDescription f = KeyFrame(1, 1);
    f.mDcUpdates[0 * 11 + 3] = 20;          // luma DC node 3 -> 40
    f.mAcUpdates[(0 * 6 + 2) * 11 + 5] = 0;  // type 0, luma, band 2, node 5 -> 1 (never 0)
    f.mAcUpdates[((2 * 2 + 1) * 6 + 0) * 11 + 3] = 50;  // type 2, chroma, band 0, node 3 -> 100
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded);
    const VP6Models& m = decoder.Get()->mModels;
    EXPECT_EQ(m.mDc[0][3], 40);
    EXPECT_EQ(m.mDc[1][3], 40);       // read after the luma update
    // The remembered value passes from the DC entries on to the AC entries.
    EXPECT_EQ(m.mAc[0][0][0][3], 40);
    EXPECT_EQ(m.mAc[1][2][5][3], 100);  // after type 2, chroma, band 0
    EXPECT_EQ(m.mAc[0][2][5][3], 40);   // before it
    EXPECT_EQ(m.mAc[0][0][1][5], 128);  // before any node-5 value
    EXPECT_EQ(m.mAc[0][0][2][5], 1);
    EXPECT_EQ(m.mAc[1][2][5][5], 1);
}

TEST(VP6Models, DefaultProgressiveReorderScansInZigzagOrder)
{
    VP6Models m;
    std::memcpy(m.mReorder, kReorderDefault[0], 64);
    VP6_BuildScanOrder(m);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(m.mScan[i], i);
        // The selector is one more than the highest zigzag position met so far in the scan, which
        // in a plain zigzag scan is i + 1.
        EXPECT_EQ(m.mSelector[i], i + 1);
    }
}

TEST(VP6Models, InterlacedReorderScan)
{
    // Expected order and selectors from a Python model of the scan builder.
    const uint8_t scan[64] = {0,  2,  1,  3,  4,  5,  8,  9,  10, 11, 20, 7,  21, 12, 19, 35, 6,  18, 22, 34, 23, 36,
                              13, 17, 33, 37, 48, 14, 24, 16, 25, 32, 38, 47, 49, 15, 31, 26, 30, 39, 46, 50, 57, 27,
                              29, 40, 41, 45, 51, 28, 42, 43, 56, 58, 44, 52, 53, 54, 55, 59, 60, 61, 62, 63};
    const uint8_t selector[64] = {1,  3,  3,  4,  5,  6,  9,  10, 11, 12, 21, 21, 22, 22, 22, 36, 36, 36, 36, 36, 36, 37,
                                  37, 37, 37, 38, 49, 49, 49, 49, 49, 49, 49, 49, 50, 50, 50, 50, 50, 50, 50, 51, 58, 58,
                                  58, 58, 58, 58, 58, 58, 58, 58, 58, 59, 59, 59, 59, 59, 59, 60, 61, 62, 63, 64};
    VP6Models m;
    std::memcpy(m.mReorder, kReorderDefault[1], 64);
    VP6_BuildScanOrder(m);
    // Here the running maximum shows: the scan begins 0, 2, 1, 3, so the selectors begin 1, 3, 3,
    // 4.
    EXPECT_EQ(0, std::memcmp(m.mScan, scan, 64));
    EXPECT_EQ(0, std::memcmp(m.mSelector, selector, 64));
}

TEST(VP6Models, TokenAndRunWeights)
{
    // Expected weights from a Python model of the weight formulas.
    struct Case
    {
        uint8_t p[11];
        uint32_t w[12];
    };
    const Case cases[] = {
        {{146, 255, 181, 207, 232, 243, 238, 251, 244, 250, 249}, {0, 77, 22, 1, 0, 3, 0, 0, 0, 0, 0, 145}},
        {{90, 30, 200, 10, 128, 60, 250, 5, 128, 1, 254}, {79, 128, 0, 0, 0, 0, 31, 0, 0, 0, 0, 10}},
    };
    for (const Case& c : cases)
    {
        uint32_t w[12];
        TokenWeights(c.p, w);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(w[i], c.w[i]) << "symbol " << i;
    }
    uint32_t run[9];
    RunWeights(kRunDefault[0], run);
    const uint32_t expected[9] = {116, 35, 25, 18, 23, 11, 4, 3, 12};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(run[i], expected[i]) << "run symbol " << i;
}

TEST(VP6Models, DcContextProbabilities)
{
    VP6Models m;
    const uint8_t dc[5] = {2, 40, 250, 128, 7};
    // Only the first five nodes of plane 1 are filled, and only their contexts are checked.
    std::memcpy(m.mDc[1], dc, 5);
    VP6_DeriveDcContextModels(m);
    // Python: clip (((p * A + 128) >> 8) + B, 1, 255).
    const uint8_t expected[3][5] = {{134, 1, 247, 187, 84}, {52, 1, 236, 151, 44}, {1, 1, 186, 120, 23}};
    for (int c = 0; c < 3; ++c)
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(m.mDcContext[1][c][n], expected[c][n]) << "context " << c << " node " << n;
}

TEST(VP6Models, QuantizerTablesRebuildOnlyForANewIndex)
{
    // The selection is not tied to an object, so it is set here to keep the result independent of
    // earlier tests.
    SelectRoutineSet(eRoutineSet::kPortable);
    DequantRecord q;
    // A fresh record must not pass for one already built for index 0, or its tables would stay
    // unfilled.
    EXPECT_TRUE(VP6_SetQuantizer(q, 0));
    // Entry 0 has a step of its own, 47 at index 0, while the other entries checked share 94; all
    // are stored times 4.
    EXPECT_EQ(q.mLuma[0], 4 * 47);
    EXPECT_EQ(q.mChroma[0], 4 * 47);
    EXPECT_EQ(q.mLuma[1], 4 * 94);
    EXPECT_EQ(q.mChroma[63], 4 * 94);
    q.mLuma[5] = 0;  // a rebuild would restore it
    EXPECT_FALSE(VP6_SetQuantizer(q, 0));
    EXPECT_EQ(q.mLuma[5], 0);
    EXPECT_TRUE(VP6_SetQuantizer(q, 63));
    EXPECT_EQ(q.mLuma[0], 4 * 2);
    EXPECT_EQ(q.mLuma[5], 4 * 1);
    EXPECT_EQ(q.mChroma[5], 4 * 1);
}

TEST(VP6Models, GivenRowsOfThePartialTables)
{
    const FormatData& d = DefaultFormatData();
    const uint8_t row0[11] = {227, 246, 230, 247, 244, 255, 255, 255, 255, 255, 255};
    const uint8_t row1[11] = {255, 255, 209, 231, 231, 249, 249, 253, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(d.mAcUpdate[0][0][0], row0, 11));
    EXPECT_EQ(0, std::memcmp(d.mAcUpdate[0][0][1], row1, 11));
    for (int n = 0; n < 11; ++n)
        EXPECT_EQ(d.mAcUpdate[2][1][5][n], 255);
    // Confirmation is recorded for each AC row, and below for each pair of preset and set: preset
    // 15 is confirmed for set 0 but not for set 1.
    EXPECT_TRUE(d.mAcRowConfirmed[0][0][0] && d.mAcRowConfirmed[0][0][1] && d.mAcRowConfirmed[2][1][5]);
    EXPECT_EQ(d.mPreset[0][1][8][0], 98);
    EXPECT_EQ(d.mPreset[0][2][5][0], 11);
    EXPECT_EQ(d.mPreset[15][0][0][0], 194);
    EXPECT_EQ(d.mPreset[15][0][3][1], 9);
    EXPECT_TRUE(d.mPresetConfirmed[0][0] && d.mPresetConfirmed[0][1] && d.mPresetConfirmed[0][2]);
    EXPECT_TRUE(d.mPresetConfirmed[15][0]);
    EXPECT_FALSE(d.mPresetConfirmed[15][1]);
    EXPECT_FALSE(d.mPresetConfirmed[1][0]);
}
