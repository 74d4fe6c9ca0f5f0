#include "audio/middleware/plugins/Delay.h"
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

class DelayTest : public test::ChainHarness
{
protected:
    void StartDelay(float maxDelay, std::vector<float> table, uint8_t channels = 1)
    {
        mParams = {maxDelay};
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        mTable = std::move(table);
        mSource = test::ScriptedSourceParams{};
        mSource.table = mTable.data();
        mSource.tableFrames = uint32_t(mTable.size() / channels);
        mSource.channels = channels;
        mSource.loop = true;
        const VoiceCreationRecord records[] = {{&mSource, &test::ScriptedSource::Descriptor(), channels},
                                               {&mParams, &Delay::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mPlugIn = plugIns[1];
    }
    Delay& Plug() { return *static_cast<Delay*>(mPlugIn); }
    // Runs a python or sox command over in.f32 in a fresh folder and reads out.f32.
    std::vector<float> Reference(const std::vector<float>& input, const std::string& command)
    {
        const Zo::Test::ScratchDirectory folder;
        const std::string in = folder / "in.f32", out = folder / "out.f32";
        {
            std::FILE* file = std::fopen(in.c_str(), "wb");
            std::fwrite(input.data(), sizeof(float), input.size(), file);
            std::fclose(file);
        }
        std::string line = command;
        for (auto [from, to] : {std::pair<std::string, std::string>{"IN", in}, {"OUT", out}})
            line.replace(line.find(from), from.size(), "'" + to + "'");
        EXPECT_EQ(compat::dsound::test::RunCommand(line + " 2>&1"), "");
        const std::vector<uint8_t> bytes = compat::dsound::test::ReadWholeFile(out);
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }

    Delay::CreationParams mParams = {};
};

TEST_F(DelayTest, ADelayTimeOfZeroPassesTheSignalWithNoDecay)
{
    const std::vector<float> noise = Noise(512, 3);
    StartDelay(0.1f, noise);
    EXPECT_EQ(Step(1, 2), noise);
    EXPECT_EQ(Plug().mDecayApplied, 0.0f);
}

TEST_F(DelayTest, WithoutFeedbackTheOutputIsSoxsDelay)
{
    const std::vector<float> noise = Noise(8 * 256, 11, 0.5f);
    StartDelay(0.05f, noise);
    Set(Delay::ATTRIBUTE_SETDELAYTIME, 0.01f); // 480 frames
    const std::vector<float> out = Step(1, 8);
    const std::vector<float> expected = Reference(noise, "sox -t f32 -r 48000 -c 1 IN -t f32 OUT delay 0.01");
    ASSERT_GE(expected.size(), out.size());
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_NEAR(out[k], expected[k], 1e-7f) << k;
    EXPECT_EQ(Plug().mDecayApplied, 480.0f);
}

TEST_F(DelayTest, WithFeedbackTheOutputIsTheCombSampleForSample)
{
    const std::vector<float> noise = Noise(8 * 256, 12, 0.5f);
    StartDelay(0.05f, noise);
    Set(Delay::ATTRIBUTE_SETDELAYTIME, 0.003f); // 144 frames, shorter than a block
    Set(Delay::ATTRIBUTE_SETFEEDBACK, -0.6f);
    const std::vector<float> out = Step(1, 8);
    const std::vector<float> expected =
        Reference(noise, "/usr/bin/python3 '" + QmTest::TestPath("QM_AUDIO_TEST_SUPPORT") + "/comb_model.py' IN OUT 144 -0.6");
    ASSERT_EQ(expected.size(), out.size());
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ(out[k], expected[k]) << k;
}

TEST_F(DelayTest, FeedbackOneHalfOverOneSecondDecaysFor845263Frames)
{
    StartDelay(1.0f, std::vector<float>(256, 0.0f));
    Set(Delay::ATTRIBUTE_SETDELAYTIME, 1.0f);
    Set(Delay::ATTRIBUTE_SETFEEDBACK, 0.5f);
    Step(1);
    // 48000 - 5 x 48000 / log10(0.5)
    EXPECT_NEAR(Plug().mDecayApplied, 845263.0f, 1.0f);
}

TEST_F(DelayTest, ALongerDelayGrowsTheRingAndHoldsTheOldDelayUntilItIsFilled)
{
    std::vector<float> ramp(40 * 256);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = float(k + 1);
    StartDelay(0.01f, ramp);
    Set(Delay::ATTRIBUTE_SETDELAYTIME, 0.005f); // 240 frames
    Step(1, 2);
    const uint32_t before = Plug().mLine.GetRingLength();
    Set(Delay::ATTRIBUTE_SETDELAYTIME, 0.02f); // 960 frames: beyond the ring, grown at this batch
    EXPECT_GT(Plug().mLine.GetRingLength(), before);
    std::vector<float> out = Step(1);
    EXPECT_EQ(Plug().mLine.GetDelay(), 240u); // the old delay holds
    EXPECT_EQ(out[100], float(2 * 256 + 100 + 1 - 240));
    uint32_t blocks = 3;
    while (Plug().mLine.GetDelay() != 960u && blocks < 20) {
        out = Step(1);
        ++blocks;
    }
    EXPECT_EQ(Plug().mLine.GetDelay(), 960u);
    out = Step(1);
    EXPECT_EQ(out[200], float(blocks * 256 + 200 + 1 - 960));
}

TEST_F(DelayTest, ARateChangeRestartsTheDelay)
{
    StartDelay(0.1f, std::vector<float>(256, 1.0f));
    Set(Delay::ATTRIBUTE_SETDELAYTIME, 0.001f); // 48 frames
    Step(1, 2);
    mSystem->SetSampleRate(44100.0f);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(Plug().mState, Delay::kOff);
    const std::vector<float> out = Step(1); // reset: 48 frames of silence again
    EXPECT_EQ(out[47], 0.0f);
    EXPECT_EQ(out[48], 1.0f);
}

} // namespace
} // namespace tz::audio::plugins
