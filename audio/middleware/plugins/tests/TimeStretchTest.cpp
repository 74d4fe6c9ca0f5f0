/*
 * Runs a TimeStretch behind a looping scripted source and checks it at three levels: its static
 * helpers, the ratio it settles on, and the audio it renders. StartWith builds the system,
 * renderer and two-plug-in voice, Set changes the ratio, and Step renders blocks whose samples are
 * compared with the source table. The scripted source also records what was pulled from it, which
 * shows how fast input is consumed. A test that builds several chains calls Stop before the next
 * StartWith, because both work on the same fixture members.
 */
#include "audio/middleware/plugins/TimeStretch.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"
#include "audio/middleware/tests/support/IrFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::Noise;

class TimeStretchTest : public test::ChainHarness
{
protected:
    TimeStretch& Plug() { return *static_cast<TimeStretch*>(mPlugIn); }
    // Starts a voice of table through a TimeStretch made with params.
    void StartWith(std::vector<float> table, uint8_t channels, const TimeStretch::Parameters& params)
    {
        // The voice record takes the address of mParams and the source that of mTable's data, so
        // both live in the fixture and outlast this call.
        mParams = params;
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        mTable = std::move(table);
        mSource.table = mTable.data();
        // The table is interleaved, so 2048 samples in two channels make 1024 frames.
        mSource.tableFrames = uint32_t(mTable.size() / channels);
        mSource.channels = channels;
        mSource.loop = true;
        const VoiceCreationRecord records[] = {{&mSource, &test::ScriptedSource::Descriptor(), channels},
                                               {&mParams, &TimeStretch::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        // The plug-ins come back in the order of the records: source first, stretcher second.
        mScripted = static_cast<test::ScriptedSource*>(plugIns[0]);
        mPlugIn = plugIns[1];
    }
    TimeStretch::Parameters mParams;
};

TEST_F(TimeStretchTest, WindowLengthsAreMultiplesOfEight)
{
    // By hand: 9 ms x rate, then down to a multiple of 8 unless the remainder is above 4.
    EXPECT_EQ(TimeStretch::WindowLength(9.0f, 48000.0f), 432);
    // 396 leaves a remainder of 4, which is not above 4 and so rounds down; 198 leaves 6 and
    // rounds up.
    EXPECT_EQ(TimeStretch::WindowLength(9.0f, 44100.0f), 392); // 396.9 -> 396 -> 392
    EXPECT_EQ(TimeStretch::WindowLength(9.0f, 22050.0f), 200); // 198.45 -> 198 -> 200
}

TEST_F(TimeStretchTest, SilenceTakesTheFirstCoarseCandidate)
{
    // Zeros make all candidates match equally well, so the result shows who wins a tie: 216, half
    // the window of 432.
    const std::vector<float> silence(2 * 432, 0.0f);
    EXPECT_EQ(TimeStretch::FindCutPoint(silence.data(), 432, 16), 216);
}

TEST_F(TimeStretchTest, RatioOneIsBitIdenticalAndPullsWhatIsWanted)
{
    const std::vector<float> noise = Noise(2 * 4 * kFrames, 3);
    StartWith(noise, 2, {});
    const std::vector<float> out = Step(2, 4);
    // Output is stored block by block with one run per channel, while the table is interleaved.
    // Block 1, channel 1, frame 0 is out[768] and noise[513].
    for (uint32_t b = 0; b < 4; ++b)
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t k = 0; k < kFrames; ++k)
                ASSERT_EQ(out[(b * 2 + c) * kFrames + k], noise[(b * kFrames + k) * 2 + c]);
    EXPECT_EQ(mScripted->mWanted, std::vector<int32_t>(4, 256));
}

TEST_F(TimeStretchTest, RequestsAreKeptInRange)
{
    // Stereo with mode 0 is limited to 0.75 to 1.5. Mode 1 allows up to 2.0, and mono goes down to
    // 0.5 even with mode 0.
    const struct
    {
        const char* name;
        uint8_t channels;
        float mode, requested, used;
    } cases[] = {
        {"stereo apart", 2, 0.0f, 2.0f, 1.5f},    {"stereo apart, low", 2, 0.0f, 0.5f, 0.75f},
        {"stereo combined", 2, 1.0f, 2.0f, 2.0f}, {"combined above the range", 2, 1.0f, 3.0f, 2.0f},
        {"mono at zero", 1, 0.0f, 0.0f, 0.5f},     {"mono below zero", 1, 0.0f, -1.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(Noise(kFrames * c.channels, 4), c.channels, {9.0f, c.mode, 16.0f});
        Set(TimeStretch::ATTRIBUTE_STRETCHRATIO, c.requested);
        Step(c.channels);
        // The limited value must be in the attribute slot as well as in the working ratio, so that
        // the two agree.
        EXPECT_EQ(Plug().mSlots[0].mFloat, c.used);
        EXPECT_EQ(Plug().mRatio, c.used);
        Stop();
    }
}

// A 1 kHz tone keeps its frequency (the spectrum's peak, found by numpy, stays within one
// bin of 1 kHz) while the input read follows the ratio within 1 % over 2 s.
TEST_F(TimeStretchTest, AToneKeepsItsPitchAndTheLengthFollowsTheRatio)
{
    // One second holds exactly 1000 cycles, so the loop joins without a jump that would disturb
    // the spectrum.
    std::vector<float> tone(48000);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = 0.5f * float(std::sin(2 * M_PI * 1000.0 * double(k) / 48000.0));
    test::TemporaryFolder folder;
    for (const float ratio : {0.8f, 1.25f}) {
        SCOPED_TRACE(ratio);
        StartWith(tone, 1, {});
        Set(TimeStretch::ATTRIBUTE_STRETCHRATIO, ratio);
        const uint32_t blocks = 375; // 2 s
        const std::vector<float> out = Step(1, blocks);
        // Frames still buffered were pulled but not yet used, so they don't count as read. At
        // ratio 1.25, 96,000 output frames should use about 76,800 input frames.
        const double read = double(mScripted->mPosition - Plug().mBuffered);
        EXPECT_NEAR(double(out.size()) / read, ratio, 0.01 * ratio);
        FILE* file = std::fopen((folder / "out.f32").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(out.data(), sizeof(float), out.size(), file);
        // Closing flushes the samples to disk before the Python process opens the file.
        std::fclose(file);
        const std::string peak = compat::dsound::test::RunCommand(
            "/usr/bin/python3 -c \"import numpy as np; x = np.fromfile('" + (folder / "out.f32") +
            "', dtype=np.float32); print(int(np.argmax(np.abs(np.fft.rfft(x)))))\" 2>&1");
        // 96,000 samples: bins of 0.5 Hz, 1 kHz at bin 2000.
        EXPECT_NEAR(std::stoi(peak), 2000, 1) << peak;
        Stop();
    }
}

TEST_F(TimeStretchTest, ReturningToOneRealignsAndPassesThroughAgain)
{
    // Two channels carrying different signals, analysed apart.
    std::vector<float> table(2 * 48000);
    for (size_t k = 0; k < 48000; ++k) {
        table[2 * k] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(k) / 48000.0));
        table[2 * k + 1] = 0.5f * float(std::sin(2 * M_PI * 1234.0 * double(k) / 48000.0));
    }
    StartWith(table, 2, {});
    Set(TimeStretch::ATTRIBUTE_STRETCHRATIO, 1.25f);
    // Forty blocks at 1.25 give the two channels time to cut at different points and so buffer
    // different amounts.
    Step(2, 40);
    Set(TimeStretch::ATTRIBUTE_STRETCHRATIO, 1.0f);
    int blocks = 0;
    // The way back to pass-through takes several steps, and the limit of 20 blocks turns a
    // stretcher that never gets there into a failure instead of an endless loop.
    while (Plug().mState != TimeStretch::kPassThrough && blocks < 20) {
        Step(2);
        ++blocks;
        if (Plug().mState == TimeStretch::kDraining) { // realigned
            EXPECT_EQ(Plug().mChannel[0].fill, Plug().mChannel[1].fill) << blocks;
        }
    }
    ASSERT_EQ(Plug().mState, TimeStretch::kPassThrough);
    // From here the blocks are the source's own frames again.
    const int64_t position = mScripted->mPosition;
    // The position was taken before this step, so output frame k must be source frame position +
    // k, with nothing left over in a buffer. The modulo follows the loop: from position 47900, k =
    // 100 is table frame 0.
    const std::vector<float> out = Step(2);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < kFrames; ++k)
            ASSERT_EQ(out[c * kFrames + k], table[((position + k) % 48000) * 2 + c]) << k;
}

} // namespace
} // namespace tz::audio::plugins
