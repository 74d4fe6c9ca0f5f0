/*
 * Feeds the decoder's token routines with hand-written streams and checks coefficients, contexts
 * and the returned selector. FlatState supplies a decoder state with known probabilities, and the
 * tests write their decisions with the same VP6Models the decoder reads, so both sides agree bit
 * by bit. DC prediction is called directly, without a stream. The last test goes through whole
 * frames and expects one picture from the boolean and the Huffman coding.
 */
#include "sharing/vp6/VP6Models.h"
#include "sharing/vp6/VP6Tables.h"
#include "sharing/vp6/VP6Tokens.h"
#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using namespace vp6;
using namespace vp6test;

namespace {

// A decoder state with flat models and the default progressive scan.
std::unique_ptr<VP6Decoder> FlatState()
{
    auto d = std::make_unique<VP6Decoder>();
    VP6Models& m = d->mModels;
    std::memset(m.mDc, 128, sizeof(m.mDc));
    std::memset(m.mAc, 128, sizeof(m.mAc));
    std::memcpy(m.mRun, kRunDefault, sizeof(m.mRun));
    std::memcpy(m.mReorder, kReorderDefault[0], 64);
    // The derived tables are built after the probabilities and the reorder table are in place, the
    // Huffman ones last, in the same order as in the test encoder.
    VP6_BuildScanOrder(m);
    VP6_DeriveDcContextModels(m);
    for (int i = 0; i < 64; ++i)
        m.mScanLayout[i] = m.mScan[i];
    VP6_BuildHuffModels(m);
    return d;
}

} // namespace

TEST(VP6Tokens, EndOfBlockAtTheFirstAcPosition)
{
    auto d = FlatState();
    const VP6Models& m = d->mModels;
    BlockContext above, left;
    cBoolEncoder e;
    e.Encode(1, m.mDcContext[0][0][0]);  // DC 1
    e.Encode(0, m.mDcContext[0][0][2]);
    e.Encode128(0);
    // The indices of mAc are plane, type, band and node, so the 1 is the type that follows a value
    // of magnitude one. mAcHuff below puts the type first.
    e.Encode(0, m.mAc[0][1][0][0]);  // end of block at position 1
    e.Encode(0, m.mAc[0][1][0][1]);
    const std::vector<uint8_t> bytes = e.Finish();
    d->mCoeffBool.Start(bytes.data(), bytes.size());
    int16_t coefficients[64] = {};
    EXPECT_EQ(VP6_DecodeTokensBool(*d, coefficients, 0, above, left), m.mSelector[1]);
    EXPECT_EQ(coefficients[0], 1);
    EXPECT_EQ(above.mNonZero, 1);

    cBitWriter w;
    const HuffCode dc = CodesOf(m.mDcHuff[0]);
    w.Write(dc.mBits[1], dc.mLength[1]);  // DC 1, positive
    w.Write(0, 1);
    const HuffCode ac = CodesOf(m.mAcHuff[1][0][0]);
    w.Write(ac.mBits[11], ac.mLength[11]);  // end of block at position 1, a run of 0 blocks
    w.Write(0, 2);
    const std::vector<uint8_t> huff = w.Finish();
    d->mHuff.Start(huff.data(), huff.size());
    int16_t coefficients2[64] = {};
    // For the same block the Huffman path reports selector entry 0, where the boolean path
    // reported entry 1.
    EXPECT_EQ(VP6_DecodeTokensHuff(*d, coefficients2, 0), m.mSelector[0]);
    EXPECT_EQ(coefficients2[0], 1);
}

// A run stops at a value that cannot be zero, so the decision "value or not" is left out after it,
// and position 3 starts at node 2.
TEST(VP6Tokens, ZeroRunIsFollowedByAValueWithoutTheFirstDecision)
{
    auto d = FlatState();
    const VP6Models& m = d->mModels;
    BlockContext above, left;
    cBoolEncoder e;
    e.Encode(0, m.mDcContext[0][0][0]);  // DC zero
    e.Encode(0, m.mAc[0][0][0][0]);      // position 1: a full decision, not a value
    e.Encode(1, m.mAc[0][0][0][1]);      // a zero run of 2 (group 0)
    // A run of 2: 0 for at most four, 0 for fewer than three, then the low bit of 2 - 1.
    e.Encode(0, m.mRun[0][0]);
    e.Encode(0, m.mRun[0][1]);
    e.Encode(1, m.mRun[0][2]);
    e.Encode(1, m.mAc[0][0][1][2]);      // position 3: value 2 directly
    e.Encode(0, m.mAc[0][0][1][3]);
    e.Encode(0, m.mAc[0][0][1][4]);
    e.Encode128(1);
    // The magnitude 2 before it is more than one, so the type index is 2 here.
    e.Encode(0, m.mAc[0][2][1][0]);      // position 4: end of block
    e.Encode(0, m.mAc[0][2][1][1]);
    const std::vector<uint8_t> bytes = e.Finish();
    d->mCoeffBool.Start(bytes.data(), bytes.size());
    int16_t c[64] = {};
    EXPECT_EQ(VP6_DecodeTokensBool(*d, c, 0, above, left), m.mSelector[4]);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[3], -2);
    EXPECT_EQ(above.mNonZero, 0);
}

TEST(VP6Tokens, DcPredictionFromNeighboursOfTheSameReference)
{
    struct Case
    {
        int16_t leftRef, leftDc, aboveRef, aboveDc, coded, expected;
    };
    const Case cases[] = {
        {1, -3, 1, 0, 0, -1},   // (-3 + 0) / 2 toward zero
        {1, -3, 1, -2, 0, -2},  // -5 / 2 toward zero
        {1, 7, 1, 4, 1, 6},
        {1, 7, 2, 4, 0, 7},     // only the left one has the reference
        {2, 7, 2, 4, 0, 50},    // none: the last DC of the reference
    };
    for (const Case& c : cases)
    {
        BlockContext left{0, c.leftRef, c.leftDc};
        BlockContext above{0, c.aboveRef, c.aboveDc};
        // Just the slot of reference 1 is non-zero, so a result of 50 proves that the fallback
        // read the right slot.
        int16_t last[3] = {0, 50, 0};
        int16_t coefficients[64] = {c.coded};
        VP6_PredictDc(coefficients, last, above, left, 1);
        EXPECT_EQ(coefficients[0], c.expected);
        // The full DC, prediction included, is stored for the next block: coded 1 on (7 + 4) / 2 =
        // 5 leaves 6 in the last value and in the contexts.
        EXPECT_EQ(last[1], c.expected);
        EXPECT_EQ(left.mDc, c.expected);
        EXPECT_EQ(above.mReference, 1);
    }
}

TEST(VP6Tokens, HuffmanAndBooleanCodingsGiveOnePicture)
{
    // Luma DC runs across blocks while the chroma blocks carry values, and runs of blocks
    // without AC tokens: the run counters are per plane type.
    FrameDescription f = KeyFrame(2, 3);
    std::mt19937 random(11);
    for (size_t i = 0; i < f.mMacroblocks.size(); ++i)
    {
        MacroblockDescription& mb = f.mMacroblocks[i];
        for (int b = 0; b < 6; ++b)
        {
            int16_t* c = mb.mBlocks[b].mCoefficients;
            // Luma DC is zero throughout the odd macroblocks, which gives runs that start and
            // stop, while chroma DC keeps changing.
            if (b >= 4 || i % 2 == 0)
                c[0] = static_cast<int16_t>(static_cast<int>(random() % 200) - 100);
            if (b == 1 || (b == 5 && i == 3))
                for (int k = 1; k < 64; k += 1 + static_cast<int>(random() % 12))
                    c[k] = static_cast<int16_t>(static_cast<int>(random() % 3000) - 1500);
        }
    }
    // A run of 62 zeros and then a value at the last position: the longest kind of run, and a
    // block that has no end-of-block token.
    f.mMacroblocks[4].mBlocks[2].mCoefficients[63] = 9;
    cVP6Encoder boolEncoder;
    // Each coding has its own encoder and decoder, because encoding a frame also changes the
    // encoder's models.
    cVP6Encoder huffEncoder;
    cTestDecoder boolDecoder(48, 32);
    cTestDecoder huffDecoder(48, 32);
    ASSERT_EQ(boolDecoder.Decode(boolEncoder.EncodeFrame(f)), kVP6Decoded);
    f.mHuffman = true;
    ASSERT_EQ(huffDecoder.Decode(huffEncoder.EncodeFrame(f)), kVP6Decoded);
    EXPECT_TRUE(boolDecoder.Picture() == huffDecoder.Picture());
}
