/*
 * Checks the algorithmic reverb at two levels. The shape tests call its static functions directly
 * and compare comb distances, prime delays and damping with figures worked out by hand. The
 * fixture tests put the reverb behind a looping mono source, change its attributes through the
 * command buffer, and read either its fields or the rendered blocks. The last test compares an
 * impulse response sample by sample with an external model for one, two, four and six outputs.
 * Rendered output is ordered by block and then channel, the model's by channel over the whole run.
 */
#include "audio/middleware/plugins/ReverbModel1.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::Noise;

class ReverbModel1Test : public test::ChainHarness
{
protected:
    // A mono source looping table into a reverb of channels outputs.
    void StartReverb(uint8_t channels, std::vector<float> table)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        // Stored before its address is taken: the source reads the samples through a bare pointer,
        // so the table has to live as long as the voice.
        mTable = std::move(table);
        // Back to default values, since some tests call this method several times with Stop in
        // between and settings must not carry over.
        mSource = test::ScriptedSourceParams{};
        mSource.table = mTable.data();
        mSource.tableFrames = uint32_t(mTable.size());
        mSource.channels = 1;
        mSource.loop = true;
        const VoiceCreationRecord records[] = {{&mSource, &test::ScriptedSource::Descriptor(), 1},
                                               {nullptr, &ReverbModel1::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mPlugIn = plugIns[1];
    }
    // An unchecked downcast of the second plug-in in the voice, valid once StartReverb has
    // succeeded.
    ReverbModel1& Reverb() { return *static_cast<ReverbModel1*>(mPlugIn); }
    // The model's output for input, planar, each channel as long as the input.
    std::vector<float> Model(const std::vector<float>& input, uint32_t channels, float time, float size)
    {
        const Zo::Test::ScratchDirectory folder;
        const std::string in = folder / "in.f32", out = folder / "out.f32";
        std::FILE* file = std::fopen(in.c_str(), "wb");
        std::fwrite(input.data(), sizeof(float), input.size(), file);
        std::fclose(file);
        // The rate is fixed at the 48000 that StartReverb sets. Brightness is not passed, so a
        // test that uses the model has to choose it to match. Error output is merged into the
        // normal output, and the expectation of an empty result then catches a failing script.
        const std::string command = "/usr/bin/python3 '" + QmTest::TestPath("QM_AUDIO_TEST_SUPPORT") +
                                    "/reverb_model.py' '" + in + "' '" + out + "' " + std::to_string(channels) +
                                    " 48000 " + std::to_string(time) + " " + std::to_string(size) + " 2>&1";
        EXPECT_EQ(compat::dsound::test::RunCommand(command), "");
        const std::vector<uint8_t> bytes = compat::dsound::test::ReadWholeFile(out);
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
};

TEST(ReverbModel1Shape, SizesGiveTheirCombDistances)
{
    // A room size in metres and the six distances it should give. At 15 m the first is 0.8 x 15 =
    // 12, the last 1.5 x 12 = 18, and the step between them (18 - 12) / 5 = 1.2.
    struct Case
    {
        float size;
        float distances[6];
    };
    // a = 0.8 size, b = 1.5 a, five equal steps between; sizes above 83.3 m are clamped.
    const Case cases[] = {{15.0f, {12.0f, 13.2f, 14.4f, 15.6f, 16.8f, 18.0f}},
                          {80.0f, {64.0f, 70.4f, 76.8f, 83.2f, 89.6f, 96.0f}},
                          {83.3f, {66.64f, 73.304f, 79.968f, 86.632f, 93.296f, 99.96f}},
                          {500.0f, {66.64f, 73.304f, 79.968f, 86.632f, 93.296f, 99.96f}},
                          {1.0f, {1.6f, 1.76f, 1.92f, 2.08f, 2.24f, 2.4f}}};
    // The row for 1 m shows a lower limit as well: its first distance is 1.6 = 0.8 x 2, so the
    // size is taken as 2 m.
    for (const Case& c : cases) {
        float distances[6];
        ReverbModel1::Distances(c.size, distances);
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_NEAR(distances[i], c.distances[i], 1e-4f) << c.size << " " << i;
    }
}

TEST(ReverbModel1Shape, CombDelaysAreTheNextPrimesOnward)
{
    float distances[6];
    ReverbModel1::Distances(15.0f, distances);
    uint32_t delays[6];
    ReverbModel1::CombDelays(distances, 48000.0f, delays);
    // 12 m x 0.002900232 x 48000 = 1670.5: the next prime is 1693; then above 1837.4, 2004.4,
    // 2171.5, 2338.5 and 2505.6.
    const uint32_t expected[6] = {1693, 1847, 2011, 2179, 2339, 2521};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(delays[i], expected[i]) << i;
    // Above 48000 Hz the 48000 Hz delays are scaled by the rate: 1693 x 2 = 3386.
    ReverbModel1::CombDelays(distances, 96000.0f, delays);
    // 3386 is even and so not prime: above 48000 Hz the delay is a scaled prime, and no new search
    // for primes is made.
    EXPECT_EQ(delays[0], 3386u);
}

// Interpolation runs in two directions, over distance within a row and over frequency between
// rows. At 48 kHz the weights are (50 - 48) / 25 = 0.08 and (48 - 25) / 25 = 0.92; at 12.5 m the
// rows give 0.12 and 0.31, which makes 0.0096 + 0.2852 = 0.2948.
TEST(ReverbModel1Shape, DampingInterpolatesTheRowsAtTheDistance)
{
    // 10 kHz row at 18.75 m: halfway between 0.03 and 0.07.
    EXPECT_NEAR(ReverbModel1::Damping(18.75f, 10000.0f), 0.05f, 1e-6f);
    // 48 kHz: 0.08 of the 25 kHz row and 0.92 of the 50 kHz row; at 12.5 m 0.0096 + 0.2852.
    EXPECT_NEAR(ReverbModel1::Damping(12.5f, 48000.0f), 0.2948f, 1e-6f);
    EXPECT_NEAR(ReverbModel1::Damping(100.0f, 96000.0f), 0.70f, 1e-6f);
}

TEST_F(ReverbModel1Test, ATimeOfZeroSilencesEveryOutput)
{
    // No attribute is set, so this also fixes the starting state: a new reverb has a time of zero
    // and stays silent while its source plays noise.
    StartReverb(6, Noise(256, 5));
    const std::vector<float> out = Step(6, 2);
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ(out[k], 0.0f) << k;
    EXPECT_EQ(Reverb().mDecayApplied, 0.0f);
}

TEST_F(ReverbModel1Test, TurningTheTimeToZeroEmptiesTheLines)
{
    // The table is 64 blocks long and the test renders 16 + 1 + 8 = 25, so the source does not
    // loop round and send a second impulse.
    std::vector<float> impulse(64 * kFrames, 0.0f);
    impulse[0] = 1.0f;
    StartReverb(2, impulse);
    Set(ReverbModel1::ATTRIBUTE_SETREVERBTIME, 2.0f);
    const std::vector<float> tail = Step(2, 16);
    float energy = 0.0f; // the tail rings on through the last block
    // Starts at the last of the 16 blocks: 15 blocks of two channels come before it.
    for (size_t k = 15 * 2 * kFrames; k < tail.size(); ++k)
        energy += tail[k] * tail[k];
    EXPECT_GT(energy, 0.0f);
    // Zero has to clear the delay lines and not just mute the output. The single silent block
    // below could not tell the two apart; the eight blocks after the time is raised again can.
    Set(ReverbModel1::ATTRIBUTE_SETREVERBTIME, 0.0f);
    for (float v : Step(2, 1))
        ASSERT_EQ(v, 0.0f);
    // Back on with no new input: nothing of the old tail is left.
    Set(ReverbModel1::ATTRIBUTE_SETREVERBTIME, 2.0f);
    for (float v : Step(2, 8))
        ASSERT_EQ(v, 0.0f);
}

TEST_F(ReverbModel1Test, AShortTimeIsTakenAs0366SecondsWithAllGainsZero)
{
    StartReverb(2, Noise(256, 6));
    // The comb gain has the form (1 - 0.366 / time)(1 - damping). Taking 0.2 as 0.366 makes the
    // first factor exactly 0, where 0.2 itself would make it negative.
    Set(ReverbModel1::ATTRIBUTE_SETREVERBTIME, 0.2f);
    for (float gain : Reverb().mGains)
        EXPECT_EQ(gain, 0.0f);
    // Combs without feedback and the diffusers still pass the input, delayed.
    const std::vector<float> out = Step(2, 12);
    float energy = 0.0f;
    for (float v : out)
        energy += v * v;
    EXPECT_GT(energy, 0.0f);
}

TEST_F(ReverbModel1Test, TheDecayCoversBothStagesFallingBy200Decibels)
{
    // A silent source is enough, because the decay follows from the settings alone. The expected
    // figure is the sum, over both stages, of delay x (1 + 200 / (-20 log10 gain)): with g6 =
    // 0.526684 the comb gives about 2521 x 36.913 = 93058 frames, and the diffuser about 320 x
    // 92.622 = 29639.
    StartReverb(2, std::vector<float>(256, 0.0f));
    Set(ReverbModel1::ATTRIBUTE_SETREVERBTIME, 2.0f);
    // Size 15 m at 48000 Hz: L6 = 2521, d6 = 0.355344, g6 = (1 - 0.366 / 2)(1 - d6); the
    // longer diffuser 320 frames with gain 0.7777778.
    EXPECT_NEAR(Reverb().mDecayApplied, 122696.87f, 0.5f);
}

TEST_F(ReverbModel1Test, ABrightnessChangeDividesTheDampingRaisedAboveTheLastLine)
{
    struct Case
    {
        // The attribute value, then the damping expected in the first and in the last of the six
        // lines.
        float brightness;
        float first;
        float last;
    };
    // Undivided at 12 and 18 m: 0.283008 and 0.355344; a brightness below 0.356344 is raised to it.
    const Case cases[] = {{1.0f, 0.283008f, 0.355344f}, {2.0f, 0.141504f, 0.177672f}, {0.1f, 0.794199f, 0.997194f}};
    // For a brightness of 0.1 the divisor becomes 0.355344 + 0.001 = 0.356344, which gives
    // 0.355344 / 0.356344 = 0.997194. The raised divisor keeps the largest damping below 1.
    for (const Case& c : cases) {
        StartReverb(1, std::vector<float>(256, 0.0f));
        // Both attributes are posted under one lock and run by one ExecuteCommandBuffer, so the
        // dampings are read after both have taken effect.
        mSystem->Lock();
        mPlugIn->PostSetAttribute(ReverbModel1::ATTRIBUTE_SETREVERBTIME, 2.0f);
        mPlugIn->PostSetAttribute(ReverbModel1::ATTRIBUTE_SETBRIGHTNESS, c.brightness);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
        EXPECT_NEAR(Reverb().mDampings[0], c.first, 1e-5f) << c.brightness;
        EXPECT_NEAR(Reverb().mDampings[5], c.last, 1e-5f) << c.brightness;
        // Takes the chain down, so that the next case can build a new one on the same fixture.
        Stop();
    }
}

TEST_F(ReverbModel1Test, ARateChangeRebuildsTheDelays)
{
    StartReverb(6, std::vector<float>(256, 0.0f));
    Set(ReverbModel1::ATTRIBUTE_SETREVERBTIME, 1.0f);
    const uint32_t at48[3] = {320, 288, 259}; // round(0.006666667, 0.006, 0.0054 x 48000)
    const float gains[3] = {0.63f, 0.7f, 0.7777778f};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Reverb().mDiffuserDelays[i], at48[i]);
        EXPECT_EQ(Reverb().mDiffuserGains[i], gains[i]);
    }
    // The reverb gets no event of its own here: it has to pick up the new system rate by the time
    // the command buffer has run.
    mSystem->SetSampleRate(96000.0f);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(Reverb().mCombDelays[0], 3386u); // 1693 x 96000 / 48000
    // Computed afresh from the times in seconds: 0.0054 x 96000 = 518.4, rounded to 518.
    const uint32_t at96[3] = {640, 576, 518};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Reverb().mDiffuserDelays[i], at96[i]);
}

TEST_F(ReverbModel1Test, AnImpulseEqualsTheModelForEveryChannelCount)
{
    // One second (188 blocks) for six outputs; a quarter second for the others.
    for (uint8_t channels : {6, 1, 2, 4}) {
        // 188 x 256 = 48128 frames is just over a second at 48000 Hz, and 47 x 256 = 12032 just
        // over a quarter.
        const uint32_t blocks = channels == 6 ? 188 : 47;
        // As long as the run itself, so the looping source plays the impulse once.
        std::vector<float> impulse(blocks * kFrames, 0.0f);
        impulse[0] = 1.0f;
        StartReverb(channels, impulse);
        mSystem->Lock();
        mPlugIn->PostSetAttribute(ReverbModel1::ATTRIBUTE_SETREVERBTIME, 2.0f);
        mPlugIn->PostSetAttribute(ReverbModel1::ATTRIBUTE_SETSPACESIZE, 20.0f);
        mPlugIn->PostSetAttribute(ReverbModel1::ATTRIBUTE_SETBRIGHTNESS, 1.0f);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
        const std::vector<float> out = Step(channels, blocks);
        const std::vector<float> expected = Model(impulse, channels, 2.0f, 20.0f);
        ASSERT_EQ(expected.size(), out.size());
        const size_t length = impulse.size();
        float peak = 0.0f;
        for (uint32_t b = 0; b < blocks; ++b)
            for (uint32_t c = 0; c < channels; ++c)
                for (uint32_t k = 0; k < kFrames; ++k) {
                    // The two layouts differ. With six outputs, block 1, channel 2, frame 3 is at
                    // (6 + 2) x 256 + 3 = 2051 in out and at 2 x 48128 + 256 + 3 = 96515 in
                    // expected.
                    const float got = out[(size_t(b) * channels + c) * kFrames + k];
                    peak = std::max(peak, std::fabs(got));
                    ASSERT_NEAR(got, expected[c * length + b * kFrames + k], 1e-4f)
                        << int(channels) << " " << c << " " << b * kFrames + k;
                }
        // Without this, two silent signals would count as a match.
        EXPECT_GT(peak, 0.01f);
        // The sixth channel must be exactly zero. The comparison above would let a leak of up to
        // 1e-4 through.
        if (channels == 6) {
            for (uint32_t b = 0; b < blocks; ++b)
                for (uint32_t k = 0; k < kFrames; ++k)
                    ASSERT_EQ(out[(size_t(b) * 6 + 5) * kFrames + k], 0.0f);
        }
        Stop();
    }
}

} // namespace
} // namespace tz::audio::plugins
