// The legacy mixer against hand values: the 16-frame gain ramp (k + 1)/17, the carry of a
// stopped voice (16 - k)/17, and the 3.05e-5 output scale (32767 -> 0.99939).
#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/SampleSources.h"

#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

class LegacyMixerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mMixer.Initialise(48000, 4, 6, 1, 25, mAllocator)); }
    void TearDown() override
    {
        mMixer.Shutdown();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    SourceDescriptor Pcm(int16_t value, uint32_t frames)
    {
        mData.assign(frames * 2, 0);
        for (uint32_t i = 0; i < frames; ++i)
            std::memcpy(&mData[i * 2], &value, 2);
        SourceDescriptor d;
        d.data = mData.data();
        d.dataBytes = mData.size();
        d.frames = frames;
        return d;
    }
    void MixBlock(uint32_t frames = 256)
    {
        float* out[6];
        for (uint32_t c = 0; c < 6; ++c) {
            mOut[c].assign(frames, -1.0f);
            out[c] = mOut[c].data();
        }
        mMixer.Mix(out, frames);
    }

    test::RecordingAllocator mAllocator;
    LegacyMixer mMixer;
    std::vector<uint8_t> mData;
    std::vector<float> mOut[6];
};

TEST_F(LegacyMixerTest, AGainFromZeroToOneRampsInOverSixteenFrames)
{
    ASSERT_TRUE(mMixer.SetUpVoice(0, 8, 0, Pcm(16384, 2000)));
    mMixer.ActivateVoice(0);
    mMixer.SetTargetGain(0, 0, 1.0f);
    MixBlock();
    const float unit = 16384.0f * 3.05e-5f;
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_NEAR(mOut[0][k], unit * float(k + 1) / 17.0f, 1e-6f) << k;
    for (uint32_t k = 16; k < 256; ++k)
        ASSERT_NEAR(mOut[0][k], unit, 1e-6f) << k;
    for (uint32_t c = 1; c < 6; ++c)
        EXPECT_EQ(mOut[c][100], 0.0f);
}

TEST_F(LegacyMixerTest, AStoppedVoiceFadesOutThroughTheCarry)
{
    ASSERT_TRUE(mMixer.SetUpVoice(1, 8, 0, Pcm(16384, 2000)));
    mMixer.SetTargetGain(1, 2, 1.0f);
    mMixer.ActivateVoice(1); // starts at the target: no ramp
    MixBlock();
    EXPECT_NEAR(mOut[2][0], 16384.0f * 3.05e-5f, 1e-6f);
    mMixer.FreeVoice(1);
    MixBlock();
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_NEAR(mOut[2][k], 16384.0f * float(16 - k) / 17.0f * 3.05e-5f, 1e-6f) << k;
    EXPECT_NEAR(mOut[2][15], 16384.0f / 17.0f * 3.05e-5f, 1e-6f);
    EXPECT_EQ(mOut[2][16], 0.0f);
    MixBlock();
    EXPECT_EQ(mOut[2][0], 0.0f);
}

TEST_F(LegacyMixerTest, FullScaleComesOutJustBelowOne)
{
    ASSERT_TRUE(mMixer.SetUpVoice(0, 8, 0, Pcm(32767, 300)));
    mMixer.SetTargetGain(0, 4, 1.0f);
    mMixer.ActivateVoice(0);
    MixBlock();
    // 32767 x 3.05e-5 = 0.99939 (about 0.9993, just below full scale).
    EXPECT_NEAR(mOut[4][10], 0.9993935f, 1e-6f);
}

TEST_F(LegacyMixerTest, AFinishedOneShotIsFreedAndReported)
{
    static std::vector<uint32_t> finished;
    finished.clear();
    mMixer.SetVoiceFinished([](uint32_t voice) { finished.push_back(voice); });
    ASSERT_TRUE(mMixer.SetUpVoice(3, 8, 0, Pcm(1000, 300)));
    mMixer.SetTargetGain(3, 0, 1.0f);
    mMixer.ActivateVoice(3);
    MixBlock();
    MixBlock(); // frames 256-299, then zeros
    EXPECT_TRUE(finished.empty());
    EXPECT_NEAR(mOut[0][43], 1000 * 3.05e-5f, 1e-6f);
    EXPECT_EQ(mOut[0][44], 0.0f);
    MixBlock();
    EXPECT_EQ(finished, std::vector<uint32_t>{3});
    EXPECT_EQ(mMixer.Voice(3)->state, MixerVoiceState::Free);
}

TEST_F(LegacyMixerTest, AVoiceSendingIntoAnEffectIsHeardThroughIt)
{
    // A mono effect whose only node reads the send: heard on all six outputs.
    std::vector<uint8_t> effect(56 + 4, 0);
    effect[11] = 1; // one filter record for one channel
    effect[57] = 1; // the input reader, routing 1
    ASSERT_NE(mMixer.Effects().AddEffect(0, effect.data(), effect.size()), nullptr);
    ASSERT_TRUE(mMixer.SetUpVoice(0, 8, 0, Pcm(1000, 2000)));
    mMixer.SetTargetSendGain(0, 0, 0.5f);
    mMixer.ActivateVoice(0); // output gains all 0
    MixBlock();
    for (uint32_t c = 0; c < 6; ++c)
        EXPECT_NEAR(mOut[c][100], 500.0f * 3.05e-5f, 1e-6f) << c;
    // The send's gain ramps down like an output gain.
    mMixer.SetTargetSendGain(0, 0, 0.0f);
    MixBlock();
    EXPECT_NEAR(mOut[3][0], 1000.0f * 0.5f * 16.0f / 17.0f * 3.05e-5f, 1e-6f);
    EXPECT_EQ(mOut[3][16], 0.0f);
}

TEST_F(LegacyMixerTest, KindsWithoutADecoderColumnGetNone)
{
    for (uint8_t kind : {uint8_t(16), uint8_t(0), uint8_t(99)})
        EXPECT_FALSE(mMixer.SetUpVoice(0, kind, 0, Pcm(1, 10))) << int(kind);
    EXPECT_EQ(mMixer.Voice(0)->state, MixerVoiceState::Free);
    EXPECT_EQ(DecoderColumn(8), 0);
    EXPECT_EQ(DecoderColumn(10), 1);
    EXPECT_EQ(DecoderColumn(4), 2);
    EXPECT_EQ(DecoderColumn(22), 3);
    EXPECT_EQ(DecoderColumn(23), 5);
}

TEST_F(LegacyMixerTest, AHalfStepPlaysTheSourceAtHalfSpeed)
{
    // A ramp 0, 1, 2, ... through the linear resampler at step 0.5: the output advances by
    // half a frame each frame.
    mData.resize(2000 * 2);
    for (int16_t i = 0; i < 2000; ++i)
        std::memcpy(&mData[size_t(i) * 2], &i, 2);
    SourceDescriptor d;
    d.data = mData.data();
    d.dataBytes = mData.size();
    d.frames = 2000;
    ASSERT_TRUE(mMixer.SetUpVoice(0, 8, 0, d));
    mMixer.SetTargetGain(0, 0, 1.0f);
    mMixer.ActivateVoice(0);
    mMixer.SetStep(0, 0x8000);
    MixBlock();
    const float d1 = (mOut[0][101] - mOut[0][100]) / 3.05e-5f;
    EXPECT_NEAR(d1, 0.5f, 1e-3f);
}

TEST_F(LegacyMixerTest, VoiceFilterNodesKeepTheirPriorityOrder)
{
    ASSERT_TRUE(mMixer.SetUpVoice(0, 8, 0, Pcm(100, 2000)));
    MixerVoice& voice = *mMixer.Voice(0);
    mMixer.SetStep(0, 0x8000);
    ASSERT_TRUE(mMixer.SetHighPass(0, 200.0f));
    ASSERT_TRUE(mMixer.SetLowPass(0, 0.5f));
    static int calls = 0;
    calls = 0;
    ASSERT_TRUE(mMixer.AddClientNode(0, sizeof(FilterNode), 100, [](FilterNode* node, void*, int32_t) {
        node->process = [](FilterNode* self, int32_t frames, float* scratch, float* out, uint8_t bus) {
            ++calls;
            return self->source->process(self->source, frames, scratch, out, bus);
        };
    }, nullptr, 0));
    std::vector<uint16_t> order;
    for (FilterNode* node = voice.head; node; node = node->source)
        order.push_back(node->order);
    EXPECT_EQ(order, (std::vector<uint16_t>{40, 80, 100, 160, 240}));

    ASSERT_TRUE(mMixer.SetLowPass(0, 1.0f)); // removes it
    EXPECT_EQ(voice.head->order, 80);
    ASSERT_TRUE(mMixer.SetLowPass(0, 0.5f)); // and again
    EXPECT_EQ(voice.head->order, 40);
    ASSERT_TRUE(mMixer.SetHighPass(0, 0.0f));
    EXPECT_EQ(voice.head->source->order, 100);
    EXPECT_TRUE(mMixer.RemoveNode(0, 100));
    EXPECT_FALSE(mMixer.RemoveNode(0, 240)); // never the decoder
    mMixer.SetTargetGain(0, 0, 1.0f);
    mMixer.ActivateVoice(0);
    MixBlock();
    EXPECT_EQ(calls, 0);
}

TEST_F(LegacyMixerTest, TheLowPassDampsAnAlternatingSignal)
{
    mData.resize(2000 * 2);
    for (uint32_t i = 0; i < 2000; ++i) {
        const int16_t v = i % 2 ? 10000 : -10000;
        std::memcpy(&mData[size_t(i) * 2], &v, 2);
    }
    SourceDescriptor d;
    d.data = mData.data();
    d.dataBytes = mData.size();
    d.frames = 2000;
    ASSERT_TRUE(mMixer.SetUpVoice(0, 8, 0, d));
    ASSERT_TRUE(mMixer.SetLowPass(0, 0.05f)); // 1200 Hz at 48000 Hz
    mMixer.SetTargetGain(0, 0, 1.0f);
    mMixer.ActivateVoice(0);
    MixBlock();
    MixBlock();
    float peak = 0.0f;
    for (float v : mOut[0])
        peak = std::max(peak, std::abs(v) / 3.05e-5f);
    // k = 2 x 1200 / 48000 = 0.05, y = 0.95 y + 0.05 x: at the Nyquist rate the gain is
    // 0.05 / 1.95, so 10000 settles to 256.4.
    EXPECT_NEAR(peak, 256.4f, 3.0f);
}

TEST_F(LegacyMixerTest, TimeStretchDataPutsAStretchNodeBeforeTheDecoder)
{
    // 400 frames of 1000 with splice data of L = 200 (H = 100) and offsets s + H = 100. At
    // 1.0 both segments are kept: 400 frames. At 2.0 the first segment is repeated by 100
    // (300 frames) and the second, with fewer than 2L left, kept: 500 frames. H = 0 is refused
    // and the voice plays unstretched.
    struct Case
    {
        uint8_t half;
        int32_t value;
        bool node;
        uint32_t heard;
    };
    const Case cases[] = {{100, 4096, true, 400}, {100, 8192, true, 500}, {0, 8192, false, 400}};
    for (const Case& c : cases) {
        const uint8_t stretch[] = {0, c.half, 0, 0, 400 >> 8, 400 & 0xFF, 0, 0};
        SourceDescriptor d = Pcm(1000, 400);
        d.timeStretch = stretch;
        d.timeStretchBytes = sizeof(stretch);
        ASSERT_TRUE(mMixer.SetUpVoice(0, 8, 0, d));
        EXPECT_EQ(mMixer.Voice(0)->timeStretch != nullptr, c.node) << c.value;
        mMixer.SetTimeStretch(0, c.value);
        mMixer.SetTargetGain(0, 0, 1.0f);
        mMixer.ActivateVoice(0);
        MixBlock(768);
        uint32_t heard = 0;
        for (float v : mOut[0])
            if (v != 0.0f) {
                ++heard;
                ASSERT_NEAR(v, 1000.0f * 3.05e-5f, 1e-6f);
            }
        EXPECT_EQ(heard, c.heard) << c.value;
        EXPECT_EQ(mMixer.Voice(0)->state, MixerVoiceState::Free) << c.value;
    }
}

} // namespace
} // namespace tz::audio::sfx4
