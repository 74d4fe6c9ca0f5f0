/*
 * Checks whole decoded pictures against sample values worked out by hand: small frame descriptions
 * go through the test encoder, the bytes through a decoder, and the copied planes are compared
 * exactly. The first tests fix intra DC rounding and the chroma starting value, the later ones
 * motion compensation and field rows. The portable and SSE2 routines must give the same samples,
 * so two tests switch the shared routine set and put it back with VP6_Initialize. A set has to be
 * selected after the decoder is built, because the decoder's constructor runs VP6_Initialize
 * itself.
 */
#include "sharing/vp6/VP6Routines.h"
#include "sharing/vp6/tests/support/VP6TestDecoding.h"

#include <gtest/gtest.h>

#include <random>

using namespace vp6;
using namespace vp6test;

namespace {

// A key frame with texture in luma and chroma.
FrameDescription Textured(uint32_t rows, uint32_t columns, uint32_t seed)
{
    FrameDescription f = KeyFrame(rows, columns);
    // A fixed seed gives the same picture in every run, since the standard lays down the sequence
    // of mt19937.
    std::mt19937 random(seed);
    for (auto& mb : f.mMacroblocks)
        for (int b = 0; b < 6; ++b)
        {
            int16_t* c = mb.mBlocks[b].mCoefficients;
            // Chroma DC is predicted from 128 at the start, so -120 in the first macroblock brings
            // it down to 8, and steps of -4 to 4 move it from there. Luma starts from 0 and needs
            // no such offset.
            c[0] = static_cast<int16_t>(b >= 4 && &mb == &f.mMacroblocks[0] ? -120 : static_cast<int>(random() % 9) - 4);
            // Positions 1 to 14 get values from -6 to 6 and the rest stay zero, enough detail for
            // a wrong tap or a shifted row to show.
            for (int i = 1; i < 15; ++i)
                c[i] = static_cast<int16_t>(static_cast<int>(random() % 13) - 6);
        }
    return f;
}

// Sample of a plane with the border rule: coordinates clamp to the picture.
uint8_t At(const std::vector<uint8_t>& plane, int32_t width, int32_t height, int32_t x, int32_t y)
{
    // With a width of 32, x = -5 reads column 0 and x = 40 reads column 31.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return plane[static_cast<size_t>(y) * width + x];
}

} // namespace

TEST(VP6Reconstruction, IntraChromaStartsFrom128AndLumaFrom0)
{
    cTestDecoder decoder(16, 16);
    cVP6Encoder encoder;
    FrameDescription f = KeyFrame(1, 1);
    f.mQuantizer = 63;  // DC factor 2: q = 8, (128 * 8 + 15) >> 5 = 32
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded);
    const Planes p = decoder.Picture();
    // Luma DC stays 0 and (0 + 15) >> 5 is 0, which leaves the intra base of 128; chroma adds its
    // 32 to the same base and gives 160.
    EXPECT_EQ(p.mY, std::vector<uint8_t>(256, 128));
    EXPECT_EQ(p.mU, std::vector<uint8_t>(64, 160));
    EXPECT_EQ(p.mV, std::vector<uint8_t>(64, 160));
}

// The DC product is not a multiple of 32, so the rounding term matters: 203 >> 5 is 6, while 188
// >> 5 would be 5.
TEST(VP6Reconstruction, DcOnlyRounding)
{
    cTestDecoder decoder(16, 16);
    cVP6Encoder encoder;
    FrameDescription f = KeyFrame(1, 1);
    f.mQuantizer = 0;  // DC factor 47: q = 188
    f.mMacroblocks[0].mBlocks[0].mCoefficients[0] = 1;  // the other luma blocks predict 1 from it
    // Cancels the starting prediction of 128, so the chroma DC is 0 and the planes stay flat at
    // 128.
    f.mMacroblocks[0].mBlocks[4].mCoefficients[0] = -128;
    f.mMacroblocks[0].mBlocks[5].mCoefficients[0] = -128;
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded);
    const Planes p = decoder.Picture();
    EXPECT_EQ(p.mY, std::vector<uint8_t>(256, 128 + 6));  // (188 + 15) >> 5
    EXPECT_EQ(p.mU, std::vector<uint8_t>(64, 128));
}

// A vector counts quarter samples in luma and, unchanged, eighths in chroma, whose planes are half
// as wide and high. The whole part rounds toward minus infinity and the rest sets the taps, 32 per
// quarter or 16 per eighth: luma -1 is whole -1 and fraction 3, so 32 * left + 96 * own. The
// second frame has no coefficients, so its picture is the bare prediction.
TEST(VP6Reconstruction, MotionCompensation)
{
    struct Case
    {
        const char* name;
        int16_t vx, vy;
        // Expected sample from the previous picture's planes (border rule included).
        int (*luma)(const Planes&, int x, int y);
        int (*chroma)(const std::vector<uint8_t>&, int x, int y);
    };
    // Static, so that the capture-free lambdas in the table can use them and still convert to
    // plain function pointers.
    static auto Y = [](const Planes& p, int x, int y) { return static_cast<int>(At(p.mY, 32, 32, x, y)); };
    static auto C = [](const std::vector<uint8_t>& c, int x, int y) { return static_cast<int>(At(c, 16, 16, x, y)); };
    const Case cases[] = {
        {"(-1, 0)", -1, 0, [](const Planes& p, int x, int y) { return (32 * Y(p, x - 1, y) + 96 * Y(p, x, y) + 64) >> 7; },
         // chroma -1 in eighths: whole -1, fraction 7: taps (16, 112)
         [](const std::vector<uint8_t>& c, int x, int y) { return (16 * C(c, x - 1, y) + 112 * C(c, x, y) + 64) >> 7; }},
        // Whole samples in luma; in chroma four eighths both ways, from one row up.
        {"(4, -4)", 4, -4, [](const Planes& p, int x, int y) { return Y(p, x + 1, y - 1); },
         [](const std::vector<uint8_t>& c, int x, int y) {
             // Vertical -4 in eighths is whole -1 and fraction 4, hence rows y - 1 and y. Both
             // rows are rounded before they are combined; one sum over four samples could differ
             // by one.
             const int a = (64 * C(c, x, y - 1) + 64 * C(c, x + 1, y - 1) + 64) >> 7;
             const int b = (64 * C(c, x, y) + 64 * C(c, x + 1, y) + 64) >> 7;
             return (64 * a + 64 * b + 64) >> 7;
         }},
        {"(3, 0)", 3, 0, [](const Planes& p, int x, int y) { return (32 * Y(p, x, y) + 96 * Y(p, x + 1, y) + 64) >> 7; },
         [](const std::vector<uint8_t>& c, int x, int y) { return (80 * C(c, x, y) + 48 * C(c, x + 1, y) + 64) >> 7; }},
        {"(2, 6)", 2, 6,
         [](const Planes& p, int x, int y) {
             // Vertical 6 in quarters is one whole row and fraction 2, hence rows y + 1 and y + 2
             // with equal taps.
             const int a = (64 * Y(p, x, y + 1) + 64 * Y(p, x + 1, y + 1) + 64) >> 7;
             const int b = (64 * Y(p, x, y + 2) + 64 * Y(p, x + 1, y + 2) + 64) >> 7;
             return (64 * a + 64 * b + 64) >> 7;
         },
         [](const std::vector<uint8_t>& c, int x, int y) {
             // The same vector in eighths has no whole part: taps 96 and 32 across, then 32 and 96
             // down.
             const int a = (96 * C(c, x, y) + 32 * C(c, x + 1, y) + 64) >> 7;
             const int b = (96 * C(c, x, y + 1) + 32 * C(c, x + 1, y + 1) + 64) >> 7;
             return (32 * a + 96 * b + 64) >> 7;
         }},
        // Far outside the 48-sample border: reads stay inside the plane and see its edge.
        {"(-1000, 0)", -1000, 0, [](const Planes& p, int, int y) { return Y(p, 0, y); },
         [](const std::vector<uint8_t>& c, int, int y) { return C(c, 0, y); }},
        {"(0, 900)", 0, 900, [](const Planes& p, int x, int) { return Y(p, x, 31); },
         [](const std::vector<uint8_t>& c, int x, int) { return C(c, x, 15); }},
    };
    for (eRoutineSet set : {eRoutineSet::kPortable, eRoutineSet::kSse2})
        for (const Case& c : cases)
        {
            cTestDecoder decoder(32, 32);
            SelectRoutineSet(set);
            cVP6Encoder encoder;
            ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(Textured(2, 2, 5))), kVP6Decoded);
            // Copied before the next Decode, because the expected samples are computed from this
            // reference.
            const Planes previous = decoder.Picture();
            FrameDescription f = InterFrame(2, 2, 0);
            // The first macroblock sends the vector; the others take it as nearest (mode 3).
            f.mMacroblocks[0].mMode = 2;
            f.mMacroblocks[0].mDifference = {c.vx, c.vy};
            for (int i = 1; i < 4; ++i)
                f.mMacroblocks[i].mMode = 3;
            ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded) << c.name;
            const Planes p = decoder.Picture();
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    ASSERT_EQ(p.mY[y * 32 + x], c.luma(previous, x, y)) << c.name << " luma " << x << "," << y;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                {
                    ASSERT_EQ(p.mU[y * 16 + x], c.chroma(previous.mU, x, y)) << c.name << " U " << x << "," << y;
                    ASSERT_EQ(p.mV[y * 16 + x], c.chroma(previous.mV, x, y)) << c.name << " V " << x << "," << y;
                }
        }
    // Keeps later tests in the same process from running with the last set chosen in the loop.
    VP6_Initialize();
}

// In a field macroblock blocks 0 and 1 fill the even rows and blocks 2 and 3 the odd ones. Flat
// blocks with different DC values make this visible as alternating rows.
TEST(VP6Reconstruction, FieldMacroblockRows)
{
    cTestDecoder decoder(16, 16);
    cVP6Encoder encoder;
    FrameDescription f = KeyFrame(1, 1);
    f.mInterlaced = true;
    f.mMacroblocks[0].mField = true;
    f.mQuantizer = 63;  // q = 8: DC d gives (8d + 15) >> 5
    f.mMacroblocks[0].mBlocks[0].mCoefficients[0] = 40;   // 40 -> 10
    f.mMacroblocks[0].mBlocks[1].mCoefficients[0] = -40;  // predicted 40: DC 0
    f.mMacroblocks[0].mBlocks[2].mCoefficients[0] = 40;   // predicted 40 from above: 80 -> 20
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(f)), kVP6Decoded);
    const Planes p = decoder.Picture();
    for (int y = 0; y < 16; ++y)
    {
        EXPECT_EQ(p.mY[y * 16 + 0], y % 2 == 0 ? 138 : 148) << "row " << y;
        // Block 3 predicts (0 + 80) / 2 = 40 from block 1 above and block 2 on its left.
        EXPECT_EQ(p.mY[y * 16 + 8], y % 2 == 0 ? 128 : 138) << "row " << y;
    }

    // An inter field macroblock predicts each block from eight consecutive reference rows.
    const Planes previous = p;
    // The encoder keeps the interlaced setting of the last key frame, so this description sets
    // just the macroblock's own flag.
    FrameDescription g = InterFrame(1, 1, 2);
    g.mMacroblocks[0].mField = true;
    g.mMacroblocks[0].mDifference = {0, 4};  // one row down
    ASSERT_EQ(decoder.Decode(encoder.EncodeFrame(g)), kVP6Decoded);
    const Planes q = decoder.Picture();
    // Column 0 of the reference alternates between 138 and 148, so a predictor that stepped two
    // rows at a time would give a flat block and fail here.
    for (int r = 0; r < 8; ++r)
    {
        // Block 0 on the even rows reads rows 1 to 8; block 2 on the odd rows reads 2 to 9.
        EXPECT_EQ(q.mY[(2 * r) * 16], previous.mY[(r + 1) * 16]) << "even row " << 2 * r;
        EXPECT_EQ(q.mY[(2 * r + 1) * 16], previous.mY[(r + 2) * 16]) << "odd row " << 2 * r + 1;
    }
}

// One stream, a key frame and six inter frames, is encoded once and decoded with both sets.
// Decoded pictures serve as references, so a wrong sample can spread to later frames; the first
// frame reported is where it began.
TEST(VP6Reconstruction, RoutineSetsGiveIdenticalFrames)
{
    std::vector<std::vector<uint8_t>> frames;
    {
        cVP6Encoder encoder;
        std::mt19937 random(21);
        frames.push_back(encoder.EncodeFrame(Textured(3, 4, 9)));
        for (int n = 0; n < 6; ++n)
        {
            FrameDescription f = InterFrame(3, 4, 0);
            // Odd steps use Huffman tokens, the others boolean ones, so both token paths feed the
            // routines.
            f.mHuffman = n % 2 == 1;
            f.mGoldenRefresh = n == 2;
            for (auto& mb : f.mMacroblocks)
            {
                // Modes 0 to 9 appear once each. The block modes and block differences below
                // matter just for mode 7; the encoder ignores them otherwise.
                static const uint32_t kModes[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 7};
                mb.mMode = kModes[random() % 10];
                mb.mDifference = {static_cast<int16_t>(static_cast<int>(random() % 41) - 20),
                                  static_cast<int16_t>(static_cast<int>(random() % 41) - 20)};
                for (int b = 0; b < 4; ++b)
                {
                    static const uint8_t kBlockModes[] = {0, 2, 3, 4};
                    mb.mBlockModes[b] = kBlockModes[random() % 4];
                    mb.mBlockDifference[b] = {static_cast<int16_t>(static_cast<int>(random() % 9) - 4),
                                              static_cast<int16_t>(static_cast<int>(random() % 9) - 4)};
                }
                // Steps of 1 to 9 leave gaps of zeros between values from -10 to 10, so blocks end
                // at many different positions.
                for (auto& block : mb.mBlocks)
                    for (int i = 0; i < 64; i += 1 + static_cast<int>(random() % 9))
                        block.mCoefficients[i] = static_cast<int16_t>(static_cast<int>(random() % 21) - 10);
            }
            frames.push_back(encoder.EncodeFrame(f));
        }
    }
    std::vector<Planes> pictures[2];
    const eRoutineSet sets[2] = {eRoutineSet::kPortable, eRoutineSet::kSse2};
    for (int s = 0; s < 2; ++s)
    {
        SelectRoutineSet(sets[s]);
        cTestDecoder decoder(64, 48);
        SelectRoutineSet(sets[s]);
        for (const auto& frame : frames)
        {
            ASSERT_EQ(decoder.Decode(frame), kVP6Decoded);
            pictures[s].push_back(decoder.Picture());
        }
    }
    VP6_Initialize();
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(pictures[0][i] == pictures[1][i]) << "frame " << i;
}

// SSE2 needs the feature bit, bit 26 of EDX from CPUID leaf 1, and a matching vendor string. The
// last two cases have the bit and still get the portable set.
TEST(VP6Reconstruction, ProcessorVendorChoosesTheSet)
{
    struct Case
    {
        const char* vendor;
        uint32_t edx;
        eRoutineSet expected;
    };
    const Case cases[] = {
        {"GenuineIntel", 1u << 26, eRoutineSet::kSse2},
        {"AuthenticAMD", 1u << 26, eRoutineSet::kSse2},
        {"AuthenticAMD", 0, eRoutineSet::kPortable},
        {"CentaurHauls", 1u << 26, eRoutineSet::kPortable},
        {"HygonGenuine", 1u << 26, eRoutineSet::kPortable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseRoutineSet(c.vendor, c.edx), c.expected) << c.vendor;
}
