/*
 * Checks the gain stages that spread, map or fold channels: Pan2D, Pan2D1, MatrixPanner,
 * MapChannels and Rechannel. Most tests run a looping table through one plug-in with StartPanner,
 * set attributes, and compare one frame of the rendered block with gains worked out by hand. The
 * grid test instead calls the gain code directly, without a voice, and compares it with numbers
 * written by a Python model. Changed gains ramp over 64 frames, which is why many checks read a
 * frame beyond that or look at the first block, where no ramp applies.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/FoldChannels.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/MapChannels.h"
#include "audio/middleware/plugins/MatrixPanner.h"
#include "audio/middleware/plugins/Pan2D.h"
#include "audio/middleware/plugins/Pan2D1.h"
#include "audio/middleware/plugins/Rechannel.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::Noise;

class PannerTest : public test::ChainHarness
{
protected:
    // A looping source of inputs channels (interleaved table) into the plug-in
    // with outputs.
    void StartPanner(PlugInDescriptor& descriptor, const void* parameters, std::vector<float> table, uint8_t inputs,
                     uint8_t outputs)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        mTable = std::move(table);
        mSource = test::ScriptedSourceParams{};
        mSource.table = mTable.data();
        // The table is interleaved, so its frames are its values divided by the inputs. Eight
        // values for eight inputs make one looping frame, a constant signal with a different level
        // in each channel.
        mSource.tableFrames = uint32_t(mTable.size() / inputs);
        mSource.channels = inputs;
        mSource.loop = true;
        const VoiceCreationRecord records[] = {{&mSource, &test::ScriptedSource::Descriptor(), inputs},
                                               {parameters, &descriptor, outputs}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mPlugIn = plugIns[1];
    }
    // Frame k of every output channel.
    std::vector<float> Frame(const std::vector<float>& block, uint32_t channels, uint32_t k)
    {
        std::vector<float> out;
        for (uint32_t c = 0; c < channels; ++c)
            out.push_back(block[c * kFrames + k]);
        // The block is planar, unlike the source table: channel c starts at c * kFrames.
        return out;
    }
};

TEST_F(PannerTest, Pan2DOnTwoOutputsFollowsTheSineOfTheAzimuth)
{
    StartPanner(Pan2D::Descriptor(), nullptr, std::vector<float>(256, 1.0f), 1, 2);
    Set(Pan2D::ATTRIBUTE_SETMAINLEVEL, 0.5f);
    // Frame 10 already holds the final gains, since the first block does not ramp.
    std::vector<float> out = Frame(Step(2), 2, 10);
    EXPECT_NEAR(out[0], 0.35355339f, 1e-6); // sqrt(0.5) x 0.5
    EXPECT_NEAR(out[1], 0.35355339f, 1e-6);
    Set(Pan2D::ATTRIBUTE_SETAZIMUTH, 90.0f);
    const std::vector<float> block = Step(2);
    // The left gain falls from 0.35355 to 0 over 64 frames, so frame 32 holds half of it, about
    // 0.17678.
    EXPECT_NEAR(block[32], 0.35355339f * 0.5f, 1e-6); // halfway along the ramp
    out = Frame(block, 2, 64);
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[1], 0.5f, 1e-6);
}

TEST_F(PannerTest, Pan2DAtRadiusZeroGivesTheInteriorGainsOnly)
{
    // Speakers at 45 and 135 degrees: b = r = 1 / (2 cos 45), d = 1 / sqrt(4
    // b^2), all 0.5, the front pair's forward pull cancelling the rear pair's.
    StartPanner(Pan2D::Descriptor(), nullptr, std::vector<float>(256, 1.0f), 1, 4);
    Set(Pan2D::ATTRIBUTE_SETRADIUS, 0.0f);
    // Any azimuth should do here, because at radius 0 the direction drops out. With b = 0.70711
    // and d = 1 / sqrt(2), each gain is b x d = 0.5.
    Set(Pan2D::ATTRIBUTE_SETAZIMUTH, 70.0f);
    for (float g : Frame(Step(4), 4, 100))
        EXPECT_NEAR(g, 0.5f, 1e-6);
}

TEST_F(PannerTest, Pan2DClampsAFrontAngleOf90)
{
    // At 90 degrees cos F = 0 would divide the interior gains by zero; 89 is
    // used.
    const Pan2D::CreationParams params = {90.0f, 135.0f};
    StartPanner(Pan2D::Descriptor(), &params, std::vector<float>(256, 1.0f), 1, 6);
    Set(Pan2D::ATTRIBUTE_SETRADIUS, 0.0f);
    // Turning the centre off leaves the front energy to the left and right speakers, so the
    // formula below needs no centre term.
    Set(Pan2D::ATTRIBUTE_SETCENTERLEVEL, 0.0f);
    const std::vector<float> out = Frame(Step(6), 6, 100);
    // b = 1 / (2 cos 89), r = 1 / (2 cos 45), d = 1 / sqrt(2 r^2 + 2 b^2).
    const double b = 1.0 / (2.0 * std::cos(89.0 * M_PI / 180.0)), r = 1.0 / std::sqrt(2.0);
    const double d = 1.0 / std::sqrt(2.0 * r * r + 2.0 * b * b);
    // With the angle held at 89, b is about 28.65 and d about 0.02467. The front gain is then
    // about 0.7069 and the rear one about 0.0174: large but finite interior gains, normalised to a
    // total power of 1.
    EXPECT_NEAR(out[0], b * d, 1e-5);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_NEAR(out[3], r * d, 1e-5);
    EXPECT_EQ(out[5], 0.0f); // LFE level 0
}

TEST_F(PannerTest, Pan2DWithoutParametersTakesTheProcessWideDefaults)
{
    // Front speakers at 30 degrees: b = 1 / (2 cos 30) = 0.57735, r = 0.70711,
    // d = 1 / sqrt(2 r^2 + 2 b^2) = 0.774597; front 0.447214, rear 0.547723.
    Pan2D::SetDefaultFrontSpeakerAngle(30.0f);
    StartPanner(Pan2D::Descriptor(), nullptr, std::vector<float>(256, 1.0f), 1, 4);
    // The default is process-wide, so it is put back for the tests that rely on 45 degrees. Doing
    // so before the first Step also shows that the panner took its angle when it was created.
    Pan2D::SetDefaultFrontSpeakerAngle(45.0f);
    Set(Pan2D::ATTRIBUTE_SETRADIUS, 0.0f);
    const std::vector<float> out = Frame(Step(4), 4, 100);
    EXPECT_NEAR(out[0], 0.447214f, 1e-5);
    EXPECT_NEAR(out[1], 0.447214f, 1e-5);
    EXPECT_NEAR(out[2], 0.547723f, 1e-5);
}

TEST_F(PannerTest, Pan2D1PutsAMonoSourceAtNegativeDistanceBehind)
{
    // Distance -1 at pan angle 0: the source sits on the circle straight behind,
    // between the rear pair at 135 degrees: each sqrt(0.5) x main x 1 (one input,
    // mode 2).
    StartPanner(Pan2D1::Descriptor(), nullptr, std::vector<float>(256, 1.0f), 1, 4);
    Set(Pan2D1::ATTRIBUTE_SETPANDISTANCE, -1.0f);
    const std::vector<float> out = Frame(Step(4), 4, 100);
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[1], 0.0f, 1e-6);
    EXPECT_NEAR(out[2], 0.70710678f, 1e-6);
    EXPECT_NEAR(out[3], 0.70710678f, 1e-6);
}

TEST_F(PannerTest, Pan2D1TreatsAnUnknownNormalisationModeAsTheSquareRoot)
{
    // Two inputs at the centre with size 0: each slot of a stereo output gets c =
    // 0.5 scaled to main x N / sqrt(0.5); with N = 1 / sqrt 2 every output is (l
    // + r) x 0.5.
    const Pan2D1::CreationParams params = {45.0f, 135.0f, 7.0f};
    std::vector<float> table = {0.2f, 0.6f};
    // Two values for two inputs loop as a constant pair. The scale is 1 x (1 / sqrt 2) / sqrt(0.5)
    // = 1, which leaves c at 0.5, and (0.2 + 0.6) x 0.5 = 0.4.
    StartPanner(Pan2D1::Descriptor(), &params, table, 2, 2);
    Set(Pan2D1::ATTRIBUTE_SETPANSIZE, 0.0f);
    Set(Pan2D1::ATTRIBUTE_SETPANDISTANCE, 0.0f);
    const std::vector<float> out = Frame(Step(2), 2, 7);
    EXPECT_NEAR(out[0], 0.4f, 1e-6);
    EXPECT_NEAR(out[1], 0.4f, 1e-6);
}

TEST_F(PannerTest, Pan2D1SendsEveryInputToTheLfeUnlessTheInputHasOne)
{
    std::vector<float> table = {0.1f, 0.2f, 0.3f, 0.4f};
    StartPanner(Pan2D1::Descriptor(), nullptr, table, 4, 6);
    Set(Pan2D1::ATTRIBUTE_SETLFELEVEL, 0.5f);
    // Four inputs carry no LFE of their own, so all of them are summed: (0.1 + 0.2 + 0.3 + 0.4) x
    // 0.5 = 0.5.
    EXPECT_NEAR(Frame(Step(6), 6, 3)[5], 0.5f, 1e-6);
}

// The gains of both panners over a grid, against the float32 model in
// pan_model.py.
TEST(PanGainsTest, BothPannersEqualTheModelOverAGrid)
{
    const Zo::Test::ScratchDirectory folder;
    const std::string script = QmTest::TestPath("QM_AUDIO_TEST_SUPPORT") + "/pan_model.py";
    // The script writes one file of raw floats per panner. Its error output is merged into the
    // text compared with the empty string, so a Python failure stops the test here with its
    // message.
    ASSERT_EQ(compat::dsound::test::RunCommand("/usr/bin/python3 '" + script + "' '" + (folder / "p2d.f32") +
                                               "' '" + (folder / "p2d1.f32") + "' 2>&1"),
              "");
    auto read = [&](const char* name) {
        const std::vector<uint8_t> bytes = compat::dsound::test::ReadWholeFile(folder / name);
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    };
    const std::vector<float> pan2d = read("p2d.f32"), pan2d1 = read("p2d1.f32");

    // The model files hold no keys, only gains in sequence, so this running index is the sole link
    // between a value and its case. The loops below must nest in the same order as those in the
    // script.
    size_t at = 0, mismatches = 0;
    auto compare = [&](const std::vector<float>& model, const float* gains, const char* what) {
        // Running past the end of the model counts as a mismatch, so a short file cannot be read
        // out of bounds. Only the first four mismatches are printed, but all are counted for the
        // check at the end.
        for (uint32_t k = 0; k < 5; ++k, ++at)
            if (at >= model.size() || std::fabs(model[at] - gains[k]) > 1e-5f)
                if (++mismatches < 5)
                    ADD_FAILURE() << what << " slot " << k << " at " << at << ": " << gains[k];
    };
    Pan2DGeometry geometry;
    geometry.SetUp(30.0f, 110.0f);
    for (uint32_t outputs : {2u, 4u, 6u})
        for (int az = 0; az < 360; az += 5)
            for (float radius : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
                float slots[5];
                geometry.Gains(float(az), radius, 0.5f, 0.8f, outputs, slots);
                compare(pan2d, slots, "Pan2D");
            }
    // 3 layouts x 72 azimuths x 5 radii x 5 slots = 5,400 values. The size check catches a model
    // file that is longer than the grid.
    EXPECT_EQ(at, pan2d.size());

    at = 0;
    const Pan2D1::CreationParams params = {30.0f, 110.0f, 2.0f};
    for (uint8_t inputs : {1, 2, 4, 6})
        for (uint8_t outputs : {2, 4, 6}) {
            // The header's two leading pointers are null: Init and ComputeGains are called here
            // with no system or voice behind them.
            const PlugInHeader header = {nullptr, nullptr, &Pan2D1::Descriptor(), inputs, outputs};
            Pan2D1 panner(header);
            ASSERT_TRUE(panner.Init(&params));
            for (int angle = 0; angle < 360; angle += 5)
                for (float distance : {-1.25f, -0.5f, 0.0f, 0.5f, 1.25f})
                    for (float size : {0.0f, 0.45f, 0.8f})
                        for (float twist : {0.0f, 40.0f, 200.0f}) {
                            const float attributes[7] = {float(angle), distance, size, twist, 0.5f, 0.8f, 0.0f};
                            // Writes the attribute values straight into the array that
                            // ComputeGains reads, so their order must match the plug-in's
                            // attribute indices.
                            std::copy(attributes, attributes + 7, panner.mLast);
                            panner.ComputeGains();
                            // A six-channel input has five rows to compare, as its LFE is not
                            // panned. The rows for 1, 2, 4 and 6 inputs add up to 12, so the whole
                            // grid is 12 x 3 x 72 x 5 x 3 x 3 x 5 = 583,200 values.
                            for (uint32_t i = 0; i < (inputs == 6 ? 5u : inputs); ++i)
                                compare(pan2d1, panner.mGains[i], "Pan2D1");
                        }
        }
    EXPECT_EQ(at, pan2d1.size());
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(PannerTest, MatrixPannerRampsAChangedGainToItsEndAtFrame64)
{
    StartPanner(MatrixPanner::Descriptor(), nullptr, std::vector<float>(256, 1.0f), 1, 6);
    Set(MatrixPanner::ATTRIBUTE_SETGAIN_REARLEFT, -0.5f);
    const std::vector<float> first = Step(6);
    EXPECT_EQ(Frame(first, 6, 0), (std::vector<float>{1, 1, 1, -0.5f, 1, 1})); // first call: no ramp
    Set(MatrixPanner::ATTRIBUTE_SETGAIN_FRONTRIGHT, 0.0f);
    const std::vector<float> block = Step(6);
    EXPECT_EQ(block[2 * kFrames], 1.0f);
    // The gain at frame k is 1 - k / 64, so one step remains at frame 63 and frame 64 is exactly
    // 0. Channel 0 did not change and must stay at 1 throughout.
    EXPECT_FLOAT_EQ(block[2 * kFrames + 63], 1.0f / 64.0f);
    EXPECT_EQ(block[2 * kFrames + 64], 0.0f);
    EXPECT_EQ(block[0 * kFrames + 64], 1.0f);
}

TEST_F(PannerTest, MatrixPannerOnTwoOutputsUsesTheFrontPair)
{
    StartPanner(MatrixPanner::Descriptor(), nullptr, std::vector<float>(256, 1.0f), 1, 2);
    Set(MatrixPanner::ATTRIBUTE_SETGAIN_FRONTLEFT, 0.25f);
    Set(MatrixPanner::ATTRIBUTE_SETGAIN_CENTER, 0.0f);
    Set(MatrixPanner::ATTRIBUTE_SETGAIN_FRONTRIGHT, 2.0f);
    // The centre gain of 0 has no effect on two outputs, and the gain of 2 is not clamped.
    EXPECT_EQ(Frame(Step(2), 2, 9), (std::vector<float>{0.25f, 2.0f}));
}

TEST_F(PannerTest, MapChannelsSwapsOrSilencesByItsMap)
{
    struct Case
    {
        float map[2];
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{1.0f, 0.0f}, {0.75f, 0.25f}}, {{0.0f, -1.0f}, {0.25f, 0.0f}}, {{5.0f, 1.0f}, {0.0f, 0.75f}}};
    for (const Case& c : cases) {
        MapChannels::CreationParams params;
        // Entry n names the input that feeds output n. All 64 start as the identity, and each case
        // then replaces the first two.
        for (uint32_t n = 0; n < 64; ++n)
            params.outputChannel[n] = float(n);
        params.outputChannel[0] = c.map[0];
        params.outputChannel[1] = c.map[1];
        StartPanner(MapChannels::Descriptor(), &params, {0.25f, 0.75f}, 2, 2);
        // An entry of -1, or one past the last input such as 5 with two inputs, leaves that output
        // silent.
        EXPECT_EQ(Frame(Step(2), 2, 5), c.expected) << c.map[0] << " " << c.map[1];
        // StartPanner overwrites mSystem and mVoice, so each case is shut down before the next
        // begins.
        Stop();
    }
}

TEST_F(PannerTest, MapChannelsIdentityZeroesAddedChannels)
{
    StartPanner(MapChannels::Descriptor(), nullptr, {0.25f, 0.75f}, 2, 4);
    // Without parameters the map is the identity. Outputs 2 and 3 have no matching input and must
    // be written as zeros, not left with old buffer contents.
    EXPECT_EQ(Frame(Step(4), 4, 5), (std::vector<float>{0.25f, 0.75f, 0.0f, 0.0f}));
}

TEST_F(PannerTest, RechannelFoldsLikeFoldChannels)
{
    // One table pass is exactly one block of 256 frames, so the first Step lines up with the table
    // from frame 0.
    const std::vector<float> table = Noise(6 * 256, 4);
    StartPanner(Rechannel::Descriptor(), nullptr, table, 6, 2);
    const std::vector<float> out = Step(2);
    // The reference: FoldChannels of the same planar block.
    std::vector<float> planar(6 * 256), expected(2 * 256);
    for (uint32_t c = 0; c < 6; ++c)
        for (uint32_t k = 0; k < 256; ++k)
            planar[c * 256 + k] = table[k * 6 + c];
    const float* source[6];
    for (uint32_t c = 0; c < 6; ++c)
        source[c] = &planar[c * 256];
    float* destination[2] = {&expected[0], &expected[256]};
    FoldChannels(destination, source, 1.0f, 2, 6, 256);
    // Compared without a tolerance, so the plug-in must give bit-for-bit the values of
    // FoldChannels at gain 1.
    EXPECT_EQ(out, expected);
}

TEST_F(PannerTest, RechannelDropsInputsBeyondSix)
{
    // Eight inputs to six outputs: the first six fold straight across, seven and
    // eight vanish.
    std::vector<float> table = {1, 2, 3, 4, 5, 6, 7, 8};
    StartPanner(Rechannel::Descriptor(), nullptr, table, 8, 6);
    EXPECT_EQ(Frame(Step(6), 6, 11), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

} // namespace
} // namespace tz::audio::plugins
