/*
 * Renders short plug-in chains one block at a time and compares the samples with values worked out
 * by hand. Most tests start a chain through the shared harness, change it with an attribute or
 * event, and read the result of Step. The raw puller and pause tests call the renderer themselves,
 * because they also check whether a block had any data. The route tests build two voices, so they
 * have a fixture of their own. Changes are sent between blocks, so each one shows from the start
 * of the next block unless it carries a later start time.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/Gain.h"
#include "audio/middleware/plugins/GainFader.h"
#include "audio/middleware/plugins/Pause.h"
#include "audio/middleware/plugins/RawPuller2.h"
#include "audio/middleware/plugins/Resample.h"
#include "audio/middleware/plugins/Route.h"
#include "audio/middleware/plugins/SinePlayer.h"
#include "audio/middleware/plugins/SubMix.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::Noise;

class GainTest : public test::ChainHarness
{
};

TEST_F(GainTest, AChangeRampsOverTheFirst64Frames)
{
    Start(Gain::Descriptor(), std::vector<float>(2 * kFrames, 0.5f), 2);
    EXPECT_EQ(Step(2), std::vector<float>(2 * kFrames, 0.5f)); // first block: no ramp from anywhere
    // The gain at frame k of the ramp is 1 - k / 64, so frame 0 still has the old gain and frame
    // 64 is the first at the new one.
    Set(Gain::ATTRIBUTE_SETGAIN, 0.0f);
    const std::vector<float> out = Step(2);
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(out[c * kFrames], 0.5f);
        EXPECT_FLOAT_EQ(out[c * kFrames + 32], 0.25f); // 0.5 x (1 - 32/64)
        for (uint32_t k = 64; k < kFrames; ++k)
            ASSERT_EQ(out[c * kFrames + k], 0.0f) << k;
    }
    // A further block must stay silent, which shows that the ramp ran once and its end value was
    // kept.
    EXPECT_EQ(Step(2), std::vector<float>(2 * kFrames, 0.0f));
}

class GainFaderTest : public test::ChainHarness
{
protected:
    void Fade(const GainFader::StartFadeParams& params)
    {
        // The event is sent under the lock and the command buffer is run after it, so the fade is
        // in place before the next Step.
        mSystem->Lock();
        mPlugIn->HandleEvent(GainFader::EVENT_STARTFADE, const_cast<GainFader::StartFadeParams*>(&params));
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    float Current() const { return static_cast<GainFader*>(mPlugIn)->CurrentGain(); }
};

TEST_F(GainFaderTest, WithoutAFadeUnityGainPassesUntouched)
{
    const std::vector<float> noise = Noise(2 * kFrames, 1);
    Start(GainFader::Descriptor(), noise, 1);
    // With one channel, the interleaved table and the per-channel output have the same order and
    // can be compared directly.
    EXPECT_EQ(Step(1, 2), noise);
    EXPECT_EQ(Current(), 1.0f);
}

TEST_F(GainFaderTest, ALinearFadeAtOnceReachesItsEndAndHolds)
{
    Start(GainFader::Descriptor(), std::vector<float>(kFrames, 1.0f), 1);
    // The fields are start time, duration, target gain and curve. 512 frames are exactly two
    // blocks, so the first block ends halfway.
    Fade({0.0f, 512.0f / 48000.0f, 0.0f, 0}); // linear amplitude
    const std::vector<float> first = Step(1);
    // Frame k already has k + 1 steps of the fade, so frame 0 is at 511/512 and frame 255 at 0.5.
    // A stride of 51 checks both ends of the block.
    for (uint32_t k = 0; k < kFrames; k += 51)
        EXPECT_FLOAT_EQ(first[k], 1.0f - float(k + 1) / 512.0f) << k;
    EXPECT_FLOAT_EQ(Current(), 0.5f);
    const std::vector<float> second = Step(1);
    // Frame 511 of the fade has taken all 512 steps, so the end value is reached exactly on the
    // last sample.
    EXPECT_EQ(second[kFrames - 1], 0.0f);
    EXPECT_EQ(Current(), 0.0f);
    EXPECT_EQ(Step(1), std::vector<float>(kFrames, 0.0f));
}

TEST_F(GainFaderTest, AStartTimeInsideABlockStartsTheFadeAtItsFrame)
{
    Start(GainFader::Descriptor(), std::vector<float>(kFrames, 1.0f), 1);
    // Start times are absolute on this clock. Stored as a float near 10, a time is rounded by less
    // than a microsecond, a small fraction of a frame.
    mTime = 10.0;
    // Two blocks ahead, 100 frames in: the first block waits.
    Fade({float(10.0 + (2 * kFrames + 100) / 48000.0), 1000.0f / 48000.0f, 0.0f, 2}); // sine amplitude
    EXPECT_EQ(Step(1, 2), std::vector<float>(2 * kFrames, 1.0f));
    const std::vector<float> out = Step(1);
    for (uint32_t k = 0; k < 100; ++k)
        ASSERT_EQ(out[k], 1.0f) << k;
    // Falling sine: to - d sin(pi / 2L (L - g)) with g = 1 at frame 100.
    EXPECT_NEAR(out[100], std::sin(M_PI / 2000 * 999), 1e-4);
    // Frame 255 is step 156 of the fade, since frame 100 is step 1. That gives sin(pi / 2000 x
    // 844), about 0.970.
    EXPECT_NEAR(out[255], std::sin(M_PI / 2000 * (1000 - 156)), 1e-4);
    // The reported gain is that of the last rendered frame, not that of the frame to come.
    EXPECT_NEAR(Current(), out[255], 1e-7);
}

class ResampleTest : public test::ChainHarness
{
};

TEST_F(ResampleTest, RatioOnePassesBitExactlyAndPullsWhatIsWanted)
{
    const std::vector<float> noise = Noise(4 * kFrames, 9);
    Start(Resample::Descriptor(), noise, 1);
    EXPECT_EQ(Step(1, 4), noise);
    // At ratio one, no extra frame is pulled for interpolation: each of the four blocks asks for
    // exactly 256.
    EXPECT_EQ(mScripted->mWanted, std::vector<int32_t>(4, 256));
}

TEST_F(ResampleTest, HalfPitchReadsHalfAsFastAndInterpolates)
{
    // A ramp: input frame k is k, so output j of a half-speed read is j / 2.
    std::vector<float> ramp(4 * kFrames);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = float(k);
    Start(Resample::Descriptor(), ramp, 1);
    Set(Resample::ATTRIBUTE_SETPITCH, 0.5f);
    const std::vector<float> out = Step(1, 2);
    ASSERT_FALSE(mScripted->mWanted.empty());
    // The last output of the block lies at input position 127.5 and needs frames 127 and 128, so
    // 129 frames are wanted counting from 0.
    EXPECT_EQ(mScripted->mWanted[0], 129); // ((255 x 0.5 x 65536 + 0xFFFF) >> 16) + 1
    // The check runs across the block border: output 256 must be 128.0, so the read position has
    // to carry over from the first block.
    for (uint32_t j = 0; j < 2 * kFrames; ++j)
        ASSERT_FLOAT_EQ(out[j], float(j) * 0.5f) << j;
}

TEST_F(ResampleTest, ThePlugInsBeforeItRunAtTheRateScaleTimesThePitch)
{
    Start(Resample::Descriptor(), Noise(4 * kFrames, 3), 1);
    Step(1);
    Set(Resample::ATTRIBUTE_SETPITCH, 0.5f);
    Step(1);
    Set(Resample::ATTRIBUTE_SETPITCH, 1.5f);
    Step(1);
    // Each pass starts at 1.0; the source's pull comes after the resampler's.
    ASSERT_EQ(mScripted->mRateScales.size(), 3u);
    EXPECT_EQ(mScripted->mRateScales[0], 1.0f);
    EXPECT_EQ(mScripted->mRateScales[1], 0.5f);
    // The scale is the pitch of this block alone. Had it built up over the blocks, it would be
    // 0.75 here.
    EXPECT_EQ(mScripted->mRateScales[2], 1.5f);
}

class RawPuller2Test : public test::ChainHarness
{
protected:
    // Fills channel c of every frame with c + 1 + frame / 1000, or reports no data.
    static int32_t Deliver(int32_t frames, float* staging, float, void* context)
    {
        // The context is the address of mCalls, passed in PlayParams, which lets a static callback
        // count for the running test.
        auto* calls = static_cast<int*>(context);
        // The first two calls deliver and later ones return 0, which tells the plug-in that there
        // is no data.
        if (++*calls > 2)
            return 0;
        // Staging holds one run of frames per channel, so channel 1 starts at index frames. Its
        // frame 85 gets 2.085.
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t k = 0; k < frames; ++k)
                staging[c * frames + k] = float(c + 1) + float(k) / 1000.0f;
        return 1;
    }
    int32_t Render()
    {
        MixInfo mix;
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = 48000.0f;
        // The result is passed on because the tests tell a block with audio (1) from one without
        // (0) by it.
        return mRenderer->Render(mix);
    }
    int mCalls = 0;
};

TEST_F(RawPuller2Test, DeliversTheCallbacksFramesThenNoDataWhenItReturnsZero)
{
    StartAlone(RawPuller2::Descriptor(), nullptr, 2);
    RawPuller2::PlayParams play{2, 48000.0f, &mCalls, &RawPuller2Test::Deliver};
    Event(RawPuller2::EVENT_PLAY, &play);
    ASSERT_EQ(Render(), 1); // the format announcement, then the first call's frames
    // The stride of 85 reaches frames 0, 85, 170 and 255, so both ends of the block are checked.
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < kFrames; k += 85)
            EXPECT_FLOAT_EQ(mRenderer->Current().Channel(c)[k], float(c + 1) + float(k) / 1000.0f);
    EXPECT_EQ(mRenderer->GetProducedRate(), 48000.0f);
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Render(), 0); // the callback returned 0 and the voice has no decay to play
    EXPECT_EQ(mCalls, 3);
}

class PauseTest : public test::ChainHarness
{
protected:
    // Source of constant 1.0 -> Pause -> a recorder adding 600 frames of decay.
    void StartPaused()
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        // With a constant input of 1.0, each output sample is the gain that Pause applied to it.
        mTable.assign(kFrames, 1.0f);
        mSource.table = mTable.data();
        mSource.tableFrames = kFrames;
        mSource.loop = true;
        // The decay is longer than two blocks of 256, so the hold it causes can be seen in the
        // number of blocks rendered.
        mRecorder.decayFrames = 600.0f;
        const VoiceCreationRecord records[] = {{&mSource, &test::ScriptedSource::Descriptor(), 1},
                                               {nullptr, &Pause::Descriptor(), 1},
                                               {&mRecorder, &test::Recorder::Descriptor(), 1}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 3, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mScripted = static_cast<test::ScriptedSource*>(plugIns[0]);
        mPlugIn = plugIns[1];
    }
    int32_t Render()
    {
        MixInfo mix;
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = 48000.0f;
        return mRenderer->Render(mix);
    }
    std::vector<float> Output() const
    {
        const float* p = mRenderer->Current().Channel(0);
        // Returns a copy of the mono block, so a test can still compare it after rendering again.
        return {p, p + kFrames};
    }
    test::RecorderParams mRecorder;
};

TEST_F(PauseTest, RampsDownThenHoldsSilenceForTheDecayThenHasNoData)
{
    StartPaused();
    Set(Pause::ATTRIBUTE_SETPAUSECONTROL, 1.0f); // the update also sets the hold: 600 + 1 frames
    ASSERT_EQ(Render(), 1);
    const std::vector<float> ramp = Output();
    // Frame 0 is already one step down, at 63/64, and frame 63 reaches zero. The rest of the block
    // must be exactly silent.
    for (uint32_t k = 0; k < 64; ++k)
        ASSERT_FLOAT_EQ(ramp[k], 1.0f - float(k + 1) / 64.0f) << k;
    for (uint32_t k = 64; k < kFrames; ++k)
        ASSERT_EQ(ramp[k], 0.0f) << k;
    // Counted after the ramp block, because that block still needs source audio to fade out.
    const size_t pulls = mScripted->mWanted.size();
    // Two blocks cover only 512 of the 601 frames, so a third is needed, and the fourth call finds
    // no data.
    for (int block = 0; block < 3; ++block) { // 768 silent frames cover 601
        ASSERT_EQ(Render(), 1) << block;
        EXPECT_EQ(Output(), std::vector<float>(kFrames, 0.0f));
    }
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(mScripted->mWanted.size(), pulls); // the source was not pulled while paused
}

TEST_F(PauseTest, UnpausingRampsUpFromSilence)
{
    StartPaused();
    Set(Pause::ATTRIBUTE_SETPAUSECONTROL, 1.0f);
    // One block ramps down and one is held silent. That is still within the hold of 601 frames, so
    // the voice is producing data when the pause is lifted.
    ASSERT_EQ(Render(), 1);
    ASSERT_EQ(Render(), 1);
    Set(Pause::ATTRIBUTE_SETPAUSECONTROL, 0.0f);
    ASSERT_EQ(Render(), 1);
    const std::vector<float> out = Output();
    // The ramp up mirrors the one down: frame 0 is at 1/64 and frame 63 at full level.
    for (uint32_t k = 0; k < 64; ++k)
        ASSERT_FLOAT_EQ(out[k], float(k + 1) / 64.0f) << k;
    for (uint32_t k = 64; k < kFrames; ++k)
        ASSERT_EQ(out[k], 1.0f) << k;
}

class SinePlayerTest : public test::ChainHarness
{
};

TEST_F(SinePlayerTest, FourHundredEightyHertzRepeatsEveryHundredFrames)
{
    StartAlone(SinePlayer::Descriptor(), nullptr, 2);
    Set(SinePlayer::ATTRIBUTE_SETFREQUENCY, 480.0f);
    SinePlayer::PlayParams play{0.0};
    Event(SinePlayer::EVENT_PLAY, &play);
    const std::vector<float> out = Step(2, 2);
    EXPECT_EQ(out[0], 0.0f);
    // At 48000 Hz, a 480 Hz tone has a period of 100 frames, which puts its peak at frame 25 and
    // its trough at frame 75.
    EXPECT_NEAR(out[25], 1.0f, 1e-6f);
    EXPECT_NEAR(out[75], -1.0f, 1e-6f);
    // Block 1, channel 0 follows block 0, channel 0 (channel 1 sits between them).
    std::vector<float> channel0(out.begin(), out.begin() + kFrames);
    channel0.insert(channel0.end(), out.begin() + 2 * kFrames, out.begin() + 3 * kFrames);
    // For k from 156 to 255 the two samples lie in different blocks, so a phase that jumped at the
    // border would fail here.
    for (uint32_t k = 0; k + 100 < channel0.size(); ++k)
        ASSERT_NEAR(channel0[k + 100], channel0[k], 1e-5f) << k;
    for (uint32_t k = 0; k < kFrames; ++k)
        ASSERT_EQ(out[kFrames + k], out[k]) << k;
}

TEST_F(SinePlayerTest, AStartTimeInsideTheBlockStartsTheToneAtItsFrame)
{
    StartAlone(SinePlayer::Descriptor(), nullptr, 1);
    Set(SinePlayer::ATTRIBUTE_SETFREQUENCY, 480.0f);
    mTime = 5.0;
    // The start time is on the same clock as mTime, so it falls 100 frames into the block that
    // begins at 5.0.
    SinePlayer::PlayParams play{5.0 + 100.0 / 48000.0};
    Event(SinePlayer::EVENT_PLAY, &play);
    const std::vector<float> out = Step(1);
    for (uint32_t k = 0; k < 100; ++k)
        ASSERT_EQ(out[k], 0.0f) << k;
    EXPECT_NEAR(out[125], 1.0f, 1e-5f); // the phase ran on: sin(2 pi 125 / 100)
    EXPECT_NEAR(out[175], -1.0f, 1e-5f);
}

// A source voice with a Route feeding a SubMix voice rendered after it.
class RouteTest : public ::testing::Test
{
protected:
    void Start(uint8_t inputs, uint8_t subMixChannels)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        // Input channel c carries the constant c + 1.
        for (uint32_t k = 0; k < kFrames; ++k)
            for (uint32_t c = 0; c < inputs; ++c)
                mTable.push_back(float(c + 1));
        // The address is taken only once the table is full, since push_back may move the storage.
        mSource.table = mTable.data();
        mSource.tableFrames = kFrames;
        mSource.channels = inputs;
        mSource.loop = true;
        mName.pName = "route target";
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        const VoiceCreationRecord subMix[] = {{&mName, &SubMix::Descriptor(), subMixChannels}};
        ASSERT_NE(Voice::Create(1, 1, subMix, &plugIns, mSystem), nullptr);
        // The next Create call writes to the same plugIns variable, so this pointer has to be
        // saved first.
        mSubMix = static_cast<SubMix*>(plugIns[0]);
        const VoiceCreationRecord chain[] = {{&mSource, &test::ScriptedSource::Descriptor(), inputs},
                                             {nullptr, &Route::Descriptor(), inputs}};
        ASSERT_NE(Voice::Create(0, 2, chain, &plugIns, mSystem), nullptr);
        mRoute = static_cast<Route*>(plugIns[1]);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    void TearDown() override
    {
        // The renderer was built on the system, so it goes first. The allocation count is checked
        // last, when both have given back their memory.
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    void Connect(uint32_t source, uint32_t target, uint32_t count)
    {
        // Routes count channels in order, from source upwards on the input side and from target
        // upwards in the SubMix.
        Route::ConnectByPointerParams p{mSubMix, source, target, count};
        mSystem->Lock();
        mRoute->HandleEvent(Route::EVENT_CONNECTBYPOINTER, &p);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    // The SubMix's channels after one block: the first sample of each.
    std::vector<float> Render(uint32_t channels)
    {
        MixInfo mix;
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = 48000.0f;
        mRenderer->Render(mix);
        std::vector<float> firsts;
        // Reads frame 100 of each channel. The inputs are constant, so a single frame is enough to
        // tell which of them arrived.
        for (uint32_t c = 0; c < channels; ++c)
            firsts.push_back(mRenderer->Current().Channel(c)[100]);
        return firsts;
    }

    static constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;
    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    std::vector<float> mTable;
    test::ScriptedSourceParams mSource;
    SubMixParams mName;
    SubMix* mSubMix = nullptr;
    Route* mRoute = nullptr;
};

TEST_F(RouteTest, TwoChannelsFromZeroLandInFourAndFive)
{
    Start(2, 6);
    Connect(0, 4, 2);
    Render(6);
    // Only the second block is compared. Input channels 0 and 1 carry 1 and 2, which land in
    // channels 4 and 5, and the others stay silent.
    EXPECT_EQ(Render(6), (std::vector<float>{0, 0, 0, 0, 1, 2}));
}

// Channels missing on either side are not routed (reading or writing them would leave the
// buffers).
TEST_F(RouteTest, OnlyChannelsBothSidesHaveAreRouted)
{
    // With two inputs, source 1 and count 6, only input channel 1 exists, so its value 2 lands in
    // channel 0 and the other five pairs are dropped. With target 4 of 6, two pairs fit. In the
    // last two cases not even the first pair exists, so the output is silent.
    const struct
    {
        const char* name;
        uint8_t inputs, subMixChannels;
        uint32_t source, target, count;
        std::vector<float> expected;
    } cases[] = {
        {"source runs out", 2, 6, 1, 0, 6, {2, 0, 0, 0, 0, 0}},
        {"target runs out", 6, 6, 0, 4, 6, {0, 0, 0, 0, 1, 2}},
        {"source beyond the input", 2, 6, 63, 0, 6, {0, 0, 0, 0, 0, 0}},
        {"target beyond a stereo SubMix", 2, 2, 0, 5, 6, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.inputs, c.subMixChannels);
        Connect(c.source, c.target, c.count);
        Render(c.subMixChannels);
        EXPECT_EQ(Render(c.subMixChannels), c.expected);
        // Called by hand so that each case releases its system and has its allocations checked
        // before the next Start.
        TearDown();
        // The test framework calls TearDown once more after the test, and the null pointer keeps
        // it from releasing the system twice.
        mSystem = nullptr;
        // Start appends to the table, so samples left from this case would come first and be
        // played in the next one.
        mTable.clear();
    }
}

} // namespace
} // namespace tz::audio::plugins
