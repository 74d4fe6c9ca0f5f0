// The layer-3 stages after the Huffman decode against a double-precision model of the
// standards' formulas (data/layer3_model.py, numpy), and the power law against the octave
// polynomials worked out by hand.
#include "audio/middleware/codecs/Layer3Stages.h"

#include "CodecTestSupport.h"
#include "compat/dsound/tests/support/ReferenceTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tz::audio::codecs::layer3 {
namespace {

// Runs the model (Debian's python3 with numpy) and returns in.bin's bytes and out.bin's floats.
bool RunModel(const std::string& args, test::TempFolder& folder, std::vector<uint8_t>& in, std::vector<float>& out)
{
    const std::string model = test::DataFolder() + "/layer3_model.py";
    // args is the model's mode, a space and the parameters; the folder goes between them on the
    // command line. "hybrid 9 2 1" splits into "hybrid" and " 9 2 1", which keeps the space that
    // parts it from the folder. Without a space in args, the second substr throws
    // std::out_of_range.
    const std::string kind = args.substr(0, args.find(' '));
    const std::string rest = args.substr(args.find(' '));
    // Success is exactly this text. Since stderr is joined to stdout, a Python error or even a
    // warning changes it, and the caller's ASSERT_TRUE ends the test before the files are used.
    if (compat::dsound::test::RunCommand("/usr/bin/python3 '" + model + "' " + kind + " '" + folder.Path("") + "'" +
                                         rest + " 2>&1") != "made\n")
        return false;
    in = compat::dsound::test::ReadWholeFile(folder.Path("in.bin"));
    out = test::ReadFloats(folder.Path("out.bin"));
    return true;
}

// Fills only the block fields; the gains, the scale and the preflag stay zero. The bitstream
// cannot signal block type 0 with window switching on, so the flag follows from the type.
GranuleChannelInfo Info(uint32_t blockType, uint32_t mixed)
{
    GranuleChannelInfo info{};
    info.mWindowSwitching = blockType != 0;
    info.mBlockType = uint8_t(blockType);
    info.mMixedBlock = uint8_t(mixed);
    return info;
}

// The two laws lie further apart than the tolerances, so mixing them up fails: at 100 they give
// 464.14929 and 464.15888, 0.0096 apart against limits of 0.002 and 0.001.
TEST(Layer3PowerLaw, TableAndOctaves)
{
    // Worked out in double precision by a small script: n^(4/3) up to 31, then the octave's
    // c0 + c1 x + c2 x^2 + c3 x^3 (x = 100 in the octave of 64, 8206 in that of 8192).
    EXPECT_FLOAT_EQ(PowerFourThirds(2, PowerLaw::Octaves), 2.5198421f);
    EXPECT_FLOAT_EQ(PowerFourThirds(31, PowerLaw::Octaves), 97.382800f);
    // 32 is the first value that comes from a polynomial, so this line and the one above hold the
    // seam. 8206 is the largest magnitude layer 3 can code: 15 plus 13 extra bits, 15 + 8191.
    EXPECT_NEAR(PowerFourThirds(32, PowerLaw::Octaves), 101.593687f, 2e-3f);
    EXPECT_NEAR(PowerFourThirds(100, PowerLaw::Octaves), 464.14929f, 2e-3f);
    EXPECT_NEAR(PowerFourThirds(8206, PowerLaw::Octaves), 165517.03f, 0.1f);
    EXPECT_NEAR(PowerFourThirds(8206, PowerLaw::Table), 165516.78f, 0.05f);
    EXPECT_NEAR(PowerFourThirds(100, PowerLaw::Table), 464.15888f, 1e-3f);
}

// MidSide works in place: left becomes (M + S) r and right (M - S) r, so the pair 3, -1 gives 2r
// and 4r. The comparison is exact, so a root rounded differently would fail.
TEST(Layer3Stages, MidSideUsesTheDecodersRootOfOneHalf)
{
    float left[2] = {1.0f, 3.0f}, right[2] = {1.0f, -1.0f};
    MidSide(left, right, 2);
    EXPECT_EQ(left[0], 2.0f * 0.70710677f);
    EXPECT_EQ(right[0], 0.0f);
    EXPECT_EQ(left[1], 2.0f * 0.70710677f);
    EXPECT_EQ(right[1], 4.0f * 0.70710677f);
}

// Shared by the requantise and hybrid suites; the hybrid tests do not read row. The name ends up
// in the test's name, so it must be alphanumeric and unique within its suite.
struct StageCase
{
    const char* name;
    uint32_t row; // model row: 0 MPEG-1 44100, 3 MPEG-2 22050
    uint32_t blockType;
    uint32_t mixed;
};

class RequantiseAgainstModel : public ::testing::TestWithParam<StageCase>
{
};

TEST_P(RequantiseAgainstModel, MatchesTheStandardFormulas)
{
    const StageCase& c = GetParam();
    test::TempFolder folder;
    std::vector<uint8_t> in;
    std::vector<float> expected;
    ASSERT_TRUE(RunModel("requantise 5 " + std::to_string(c.row) + " " + std::to_string(c.blockType) + " " +
                             std::to_string(c.mixed),
                         folder, in, expected));
    // The model writes 643 words: global gain, scale, preflag and three subblock gains at 0 to 5,
    // 22 long scale factors from 6, 39 short ones from 28 and the 576 quantised lines from 67.
    // Changing one count moves the offsets after it.
    std::vector<int32_t> words(in.size() / 4);
    std::memcpy(words.data(), in.data(), in.size());
    ASSERT_EQ(words.size(), 6u + 22 + 39 + 576);
    ASSERT_EQ(expected.size(), 576u);
    GranuleChannelInfo info = Info(c.blockType, c.mixed);
    info.mGlobalGain = uint16_t(words[0]);
    info.mScalefacScale = uint8_t(words[1]);
    info.mPreflag = uint8_t(words[2]);
    for (int w = 0; w < 3; ++w)
        info.mSubblockGain[w] = uint8_t(words[3 + w]);
    ScaleFactors sf{};
    for (int i = 0; i < 22; ++i)
        sf.mLong[i] = uint8_t(words[6 + i]);
    // 13 bands of 3 windows with the window running fastest: word 28 + 38 goes to mShort[12][2].
    for (int i = 0; i < 39; ++i)
        sf.mShort[i / 3][i % 3] = uint8_t(words[28 + i]);
    // Three sample rates to a version, so row 3 is MPEG-2 with rate index 0.
    const BandTable& bands = *Bands(c.row < 3 ? MpegVersion::Mpeg1 : MpegVersion::Mpeg2, c.row % 3);
    std::vector<float> xr(576);
    Requantise(words.data() + 67, xr.data(), info, sf, bands, c.row < 3, PowerLaw::Table);
    // The expected lines are in the order Reorder leaves, so a mismatch below can come from either
    // stage.
    Reorder(xr.data(), info, bands);
    for (int i = 0; i < 576; ++i)
        ASSERT_NEAR(xr[i], expected[i], std::fabs(expected[i]) * 2e-6f + 1e-30f) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Blocks, RequantiseAgainstModel,
                         ::testing::Values(StageCase{"Long44100", 0, 0, 0}, StageCase{"Start22050", 3, 1, 0},
                                           StageCase{"Short44100", 0, 2, 0}, StageCase{"Mixed44100", 0, 2, 1},
                                           StageCase{"Mixed22050", 3, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class HybridAgainstModel : public ::testing::TestWithParam<StageCase>
{
};

TEST_P(HybridAgainstModel, TwoGranulesOverlapAsTheStandardSays)
{
    const StageCase& c = GetParam();
    test::TempFolder folder;
    std::vector<uint8_t> in;
    std::vector<float> expected;
    ASSERT_TRUE(RunModel("hybrid 9 " + std::to_string(c.blockType) + " " + std::to_string(c.mixed), folder, in,
                         expected));
    ASSERT_EQ(in.size(), 2u * 576 * 4);
    ASSERT_EQ(expected.size(), 2u * 576);
    // The history starts silent and is kept across both granules: the second one overlaps with
    // what the first left there. Clearing it inside the loop would break granule 1.
    std::vector<float> spectra(2 * 576), history(576, 0.0f);
    std::memcpy(spectra.data(), in.data(), in.size());
    const GranuleChannelInfo info = Info(c.blockType, c.mixed);
    for (int g = 0; g < 2; ++g) {
        float* xr = spectra.data() + 576 * g;
        // Antialias must run first, as it works on the spectrum that Hybrid then overwrites with
        // samples.
        Antialias(xr, info);
        Hybrid(xr, history.data(), info);
        // Sums of 18 terms near 3000: float rounding stays well under 0.05.
        for (int i = 0; i < 576; ++i)
            ASSERT_NEAR(xr[i], expected[576 * g + i], 0.05f) << "granule " << g << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, HybridAgainstModel,
                         ::testing::Values(StageCase{"Normal", 0, 0, 0}, StageCase{"Start", 0, 1, 0},
                                           StageCase{"Short", 0, 2, 0}, StageCase{"Stop", 0, 3, 0},
                                           StageCase{"Mixed", 0, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(HybridAgainstModel, FourLanesGiveTheScalarResults)
{
    const StageCase& c = GetParam();
    // The seeds are 0, 2, 4, 6 and 5 for the five cases, so each has its own data and a failure
    // repeats on the next run.
    std::mt19937 random(c.blockType * 2 + c.mixed);
    std::uniform_real_distribution<float> value(-3000.0f, 3000.0f);
    const GranuleChannelInfo info = Info(c.blockType, c.mixed);
    alignas(16) float scalar[576], lanes[576], scalarHistory[576] = {}, lanesHistory[576] = {};
    for (int g = 0; g < 2; ++g) {
        // With 18 lines to a subband, 400 ends four lines into subband 22, which gives full,
        // partly filled and silent subbands in one granule.
        for (int i = 0; i < 576; ++i)
            scalar[i] = lanes[i] = i < 400 ? value(random) : 0.0f; // the top bands silent
        Hybrid(scalar, scalarHistory, info);
        Hybrid(lanes, lanesHistory, info, true);
        for (int i = 0; i < 576; ++i) {
            ASSERT_NEAR(lanes[i], scalar[i], 1e-6f * std::max(1.0f, std::fabs(scalar[i]))) << g << " " << i;
            // The history is compared too, since an error in it would reach the output only in the
            // next granule.
            ASSERT_NEAR(lanesHistory[i], scalarHistory[i], 1e-6f * std::max(1.0f, std::fabs(scalarHistory[i])));
        }
    }
}

} // namespace
} // namespace tz::audio::codecs::layer3
