/*
 * Checks how macroblock modes and motion vectors are predicted, coded and stored. The search for
 * near vectors is tested directly on a small hand-made grid; the other frame tests send a textured
 * key frame first, as inter frames need a reference, and then read modes, vectors and counts from
 * the decoder. Stored grids have a margin of three macroblocks on each side, so a row is the
 * picture's columns plus 6 wide and the first macroblock sits at row 3, column 3. Vector coding is
 * checked with the bool encoder alone, using the same model probabilities on both sides.
 */
#include "sharing/vp6/VP6Modes.h"
#include "sharing/vp6/VP6Tables.h"
#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include <gtest/gtest.h>

#include <random>

using namespace vp6;
using namespace vp6test;

namespace {

// A grid of 9 columns (three macroblocks and their margins), all intra.
struct Grid
{
    uint8_t mModes[81];
    MotionVector mVectors[81];
    int32_t mOffsets[12];
    Grid()
    {
        // Mode 1 is intra, which the search passes over, so a test sees only the neighbours it
        // sets itself.
        std::fill(mModes, mModes + 81, uint8_t{1});
        for (int i = 0; i < 12; ++i)
            mOffsets[i] = kNeighbours[i][0] * 9 + kNeighbours[i][1];
    }
    void Set(int32_t at, uint8_t mode, int16_t x, int16_t y)
    {
        mModes[at] = mode;
        mVectors[at] = MotionVector{x, y};
    }
};

// Row 5, column 5: the last macroblock inside the margins, with room above and to the left for its
// neighbours.
constexpr int32_t kAt = 5 * 9 + 5;

FrameDescription TexturedKey(uint32_t rows, uint32_t columns, uint32_t seed)
{
    FrameDescription f = KeyFrame(rows, columns);
    std::mt19937 random(seed);
    for (auto& mb : f.mMacroblocks)
        for (auto& b : mb.mBlocks)
            for (int i = 0; i < 10; ++i)
                b.mCoefficients[i] = static_cast<int16_t>(static_cast<int>(random() % 15) - 7);
    return f;
}

} // namespace

// A neighbour counts only if its mode refers to the frame being searched, 1 for the previous and 2
// for the golden one. The intra neighbour carries a vector on purpose, to show that the mode
// decides. Index 12, one past the last of the twelve candidates, means that nothing was found, and
// so does context 1.
TEST(VP6Modes, IntraAndGoldenNeighboursGiveContextOne)
{
    Grid g;
    g.Set(kAt - 9, 6, 4, 4);  // above: golden
    g.Set(kAt - 1, 1, 2, 2);  // left: intra
    const NearVectors previous = VP6_FindNearVectors(g.mModes, g.mVectors, kAt, g.mOffsets, 1);
    EXPECT_EQ(previous.mContext, 1u);
    EXPECT_EQ(previous.mNearestIndex, 12u);
    EXPECT_EQ(VectorPredictor(previous), MotionVector{});
    const NearVectors golden = VP6_FindNearVectors(g.mModes, g.mVectors, kAt, g.mOffsets, 2);
    EXPECT_EQ(golden.mNearestIndex, 0u);
    EXPECT_EQ(golden.mNearest, (MotionVector{4, 4}));
}

// The search skips zero vectors and repeats of the nearest one. Context 0 means that both nearest
// and near were found, 2 that only nearest was. A nearest vector from candidate 2 is still
// reported, but the predictor stays zero.
TEST(VP6Modes, NearestFromTheThirdCandidateIsNoPredictor)
{
    Grid g;
    g.Set(kAt - 10, 2, 8, 4);      // (-1, -1): candidate 2
    g.Set(kAt - 18, 3, 8, 4);      // (-2, 0): the same vector is no near vector
    g.Set(kAt - 11, 4, 1, 1);      // (-1, -2): candidate 6
    g.Set(kAt - 1, 0, 0, 0);       // (0, -1): previous frame, zero vector
    const NearVectors s = VP6_FindNearVectors(g.mModes, g.mVectors, kAt, g.mOffsets, 1);
    EXPECT_EQ(s.mNearestIndex, 2u);
    EXPECT_EQ(s.mNearest, (MotionVector{8, 4}));
    EXPECT_EQ(s.mNear, (MotionVector{1, 1}));
    EXPECT_EQ(s.mContext, 0u);
    EXPECT_EQ(VectorPredictor(s), MotionVector{});
    // Making the only source of the near vector intra leaves nearest alone.
    g.Set(kAt - 11, 1, 1, 1);
    EXPECT_EQ(VP6_FindNearVectors(g.mModes, g.mVectors, kAt, g.mOffsets, 1).mContext, 2u);
}

TEST(VP6Modes, VectorsOfAFrameFollowTheirNeighbours)
{
    struct Case
    {
        const char* name;
        uint32_t modes[4];
        MotionVector differences[4];
        MotionVector expected[4];
    };
    const Case cases[] = {
        // The difference of the second macroblock adds to its left neighbour's vector
        // (candidate 1); the lower ones take nearest and near.
        {"nearest and near", {2, 2, 3, 4}, {{8, 4}, {-4, 0}, {}, {}}, {{8, 4}, {4, 4}, {8, 4}, {8, 4}}},
        // The only vector lies at candidate 2 of the last macroblock: mode 3 takes it, mode 2
        // starts from (0, 0).
        {"diagonal nearest, mode 3", {2, 1, 1, 3}, {{8, 4}, {}, {}, {}}, {{8, 4}, {}, {}, {8, 4}}},
        {"diagonal nearest, mode 2", {2, 1, 1, 2}, {{8, 4}, {}, {}, {1, -1}}, {{8, 4}, {}, {}, {1, -1}}},
        {"golden search", {6, 2, 1, 8}, {{-4, 12}, {3, 0}, {}, {}}, {{-4, 12}, {3, 0}, {}, {-4, 12}}},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new pair, so no vectors or models carry over from the case before.
        cTestDecoder decoder(32, 32);
        cVP6Encoder encoder;
        ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(TexturedKey(2, 2, 1))), kVP6Decoded) << c.name;
        FrameDescription f = InterFrame(2, 2, 0);
        for (int i = 0; i < 4; ++i)
        {
            f.mMacroblocks[i].mMode = c.modes[i];
            f.mMacroblocks[i].mDifference = c.differences[i];
        }
        ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded) << c.name;
        const MotionVector* vectors = reinterpret_cast<const MotionVector*>(decoder.Get()->mSized.mVectors.mpData);
        const uint8_t* modes = decoder.Get()->mSized.mModes.mpData;
        for (int i = 0; i < 4; ++i)
        {
            // Two columns make rows of 8 entries: macroblock 3 is at (3 + 1) * 8 + 3 + 1 = 36.
            const int at = (3 + i / 2) * 8 + 3 + i % 2;
            EXPECT_EQ(modes[at], c.modes[i]) << c.name << " macroblock " << i;
            EXPECT_EQ(vectors[at], c.expected[i]) << c.name << " macroblock " << i;
        }
    }
}

// A delta's index is 2 * mode + count, so 7 is mode 3, count 1. Sums outside 0 to 255 are held at
// the bounds: 69 - 80 gives 0 and 42 + 240 gives 255.
TEST(VP6Modes, CountDeltasClamp)
{
    cTestDecoder decoder(16, 16);
    cVP6Encoder encoder;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(KeyFrame(1, 1))), kVP6Decoded);
    FrameDescription f = InterFrame(1, 1, 0);
    f.mCountDeltas[0][0] = -80;   // 69 - 80
    f.mCountDeltas[0][1] = 240;   // 42 + 240
    f.mCountDeltas[0][7] = 8;     // mode 3, count 1: 42 + 8
    // The preset is loaded before the deltas are added; the other way round, the 25 would
    // overwrite the change and 21 would not come out.
    f.mPreset[1] = 0;
    f.mCountDeltas[1][17] = -4;   // preset 0, mode 8, count 1: 25 - 4
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded);
    const VP6Models& m = decoder.Get()->mModels;
    EXPECT_EQ(m.mMbStats[0][0][0], 0);
    EXPECT_EQ(m.mMbStats[0][0][1], 255);
    EXPECT_EQ(m.mMbStats[0][3][1], 50);
    EXPECT_EQ(m.mMbStats[1][8][0], 98);
    EXPECT_EQ(m.mMbStats[1][8][1], 21);
    EXPECT_EQ(m.mMbStats[2][0][0], 122);  // untouched default
}

// The sum is rounded by magnitude and the sign put back. For -6, (6 + 2) >> 2 = 2 gives -2,
// whereas (-6 + 2) >> 2 would give -1 and pull negative vectors towards zero.
TEST(VP6Modes, ChromaVectorOfFourLumaVectors)
{
    EXPECT_EQ(ChromaAverage(1, 1, 0, 0), 1);
    EXPECT_EQ(ChromaAverage(-1, -1, 0, 0), -1);
    EXPECT_EQ(ChromaAverage(1, 0, 0, 0), 0);
    EXPECT_EQ(ChromaAverage(-1, 0, 0, 0), 0);
    EXPECT_EQ(ChromaAverage(-3, -3, 0, 0), -2);  // halves round away from zero
    EXPECT_EQ(ChromaAverage(3, 3, 0, 0), 2);
}

TEST(VP6Modes, FourVectorMacroblock)
{
    cTestDecoder decoder(16, 16);
    cVP6Encoder encoder;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(TexturedKey(1, 1, 2))), kVP6Decoded);
    FrameDescription f = InterFrame(1, 1, 7);
    MacroblockDescription& mb = f.mMacroblocks[0];
    // Block mode 2 reads a new vector and 0 means the zero vector, so block 2 has no difference.
    // With no neighbours that hold vectors, the predictor is zero and the differences come out
    // unchanged.
    const uint8_t blockModes[4] = {2, 2, 0, 2};
    for (int b = 0; b < 4; ++b)
        mb.mBlockModes[b] = blockModes[b];
    mb.mBlockDifference[0] = {-1, 3};
    mb.mBlockDifference[1] = {-1, 2};
    mb.mBlockDifference[3] = {6, -2};
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded);
    const VP6Decoder& d = *decoder.Get();
    EXPECT_EQ(d.mBlockVector[0], (MotionVector{-1, 3}));
    EXPECT_EQ(d.mBlockVector[2], MotionVector{});
    EXPECT_EQ(d.mBlockVector[3], (MotionVector{6, -2}));
    // Sums 4 and 3: (4 + 2) >> 2 = 1 and (3 + 2) >> 2 = 1.
    EXPECT_EQ(d.mBlockVector[4], (MotionVector{1, 1}));
    EXPECT_EQ(d.mBlockVector[5], (MotionVector{1, 1}));
    // The macroblock as a whole is stored with the vector of its last luma block, which is what
    // later neighbours see.
    EXPECT_EQ(reinterpret_cast<const MotionVector*>(d.mSized.mVectors.mpData)[3 * 7 + 3], (MotionVector{6, -2}));
}

// Magnitudes up to 7 fit the short form, so a long form without any bit above 3 must have bit 3
// set, and the bit is not sent. Coded 0b101 thus reads as 5 + 8 = 13. With a higher bit set, bit 3
// is open and must be sent, as in 0x18 = 24.
TEST(VP6Modes, LongFormCodesEightToFifteenWithoutBitThree)
{
    VP6Models m;
    ResetModeModels(m);
    struct Case
    {
        uint32_t coded;  // bits 0 to 7 as sent (bit 3 only above 15)
        int32_t expected;
    };
    const Case cases[] = {{0b101, 13}, {0, 8}, {0b111, 15}, {0x18, 24}, {0xFF, 255}};
    for (const Case& c : cases)
    {
        cBoolEncoder e;
        e.Encode(1, m.mVectorLong[0]);
        // Bit 3 has to come last, because whether it is present depends on bits 4 to 7.
        static const int kOrder[7] = {0, 1, 2, 7, 6, 5, 4};
        for (int k : kOrder)
            e.Encode((c.coded >> k) & 1u, m.mVectorBits[0][k]);
        if (c.coded > 15)
            e.Encode((c.coded >> 3) & 1u, m.mVectorBits[0][3]);
        e.Encode(1, m.mVectorSign[0]);  // negative
        // A zero component has no sign bit; a decoder that read one would swallow the marker
        // below.
        e.Encode(0, m.mVectorLong[1]);   // vertical: short form 0
        e.Encode(0, m.mVectorShort[1][0]);
        e.Encode(0, m.mVectorShort[1][1]);
        e.Encode(0, m.mVectorShort[1][2]);
        e.Encode(1, 128);  // a marker: it reads as 1 only when nothing else was read
        const std::vector<uint8_t> bytes = e.Finish();
        BoolDecoder d;
        d.Start(bytes.data(), bytes.size());
        const MotionVector v = VP6_DecodeVector(d, m, MotionVector{});
        EXPECT_EQ(v.mX, -c.expected);
        EXPECT_EQ(v.mY, 0);
        EXPECT_EQ(d.DecodeBool(128), 1u);
    }
}

TEST(VP6Modes, InterlacedStreamFollowsItsFieldFlags)
{
    // A field flag read with another probability would put every later decision of the
    // first partition out of step: the modes would come out otherwise.
    std::mt19937 random(4);
    cTestDecoder decoder(48, 32);
    cVP6Encoder encoder;
    FrameDescription key = TexturedKey(2, 3, 3);
    // Only the key frame description sets the interlaced flag, and the inter frames after it still
    // carry field flags.
    key.mInterlaced = true;
    key.mInterlaceProb = 90;
    for (auto& mb : key.mMacroblocks)
        mb.mField = random() % 2 == 0;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(key)), kVP6Decoded);
    for (int n = 0; n < 4; ++n)
    {
        FrameDescription f = InterFrame(2, 3, 0);
        // Takes 40, 90, 140 and 190, so a probability kept from the frame before would be noticed.
        f.mInterlaceProb = static_cast<uint8_t>(40 + 50 * n);
        // Alternates the coefficient coding, as field flags and modes must read the same with
        // either.
        f.mHuffman = n % 2 == 1;
        for (auto& mb : f.mMacroblocks)
        {
            mb.mField = random() % 3 == 0;
            mb.mMode = random() % 10;
            mb.mDifference = {static_cast<int16_t>(static_cast<int>(random() % 17) - 8), 2};
            // Gives macroblocks that draw mode 7 a block with a new vector.
            mb.mBlockModes[1] = 2;
        }
        ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded) << "frame " << n;
        const uint8_t* modes = decoder.Get()->mSized.mModes.mpData;
        // Three columns make rows of 9 entries, and the mode of every macroblock must match what
        // was sent.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(modes[(3 + i / 3) * 9 + 3 + i % 3], f.mMacroblocks[i].mMode) << "frame " << n << " macroblock " << i;
        EXPECT_EQ(decoder.Get()->mModels.mInterlaceProb, f.mInterlaceProb);
    }
}
