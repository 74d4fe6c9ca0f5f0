// The six plug-ins of the audio layer, run by the stand-in core over real blocks of 256 frames.
#include "audio/game/layer/plugins/BitCrusher.h"
#include "audio/game/layer/plugins/Chorus.h"
#include "audio/game/layer/plugins/LevelMeter.h"
#include "audio/game/layer/plugins/RingModulator.h"
#include "audio/game/layer/plugins/SignalTap.h"
#include "audio/game/layer/plugins/StereoDelay.h"

#include "audio/game/tests/support/FakeAudioCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using namespace Audio::Plugins;
using Audio::Testing::cFakeAudioCore;
using tz::audio::core::kBlockFrames;
using tz::audio::core::PluginDescriptor;
using tz::audio::core::PluginRef;
using tz::audio::core::VoiceGraphEntry;
using tz::audio::core::VoiceGraphRef;

namespace
{

using Block = cFakeAudioCore::Block;

// One voice of one plug-in on the stand-in core.
struct Rig
{
    Rig(const PluginDescriptor& descriptor, uint32_t channels, float rate)
    {
        // The rate goes in before the voice is created, because the level meter test reads a
        // rate-dependent window length before running a block.
        core.SetSampleRate(rate);
        const VoiceGraphEntry entry{nullptr, &descriptor, channels};
        voice = core.CreateVoiceGraph(0, 1, &entry, &plugin);
    }
    ~Rig()
    {
        core.DestroyVoiceGraph(voice);
        core.MixBlock();
    }
    void Set(uint32_t index, float value) { core.SetPluginParameter(plugin, index, value); }
    float Get(uint32_t index)
    {
        float value = -1.0f;
        EXPECT_TRUE(core.GetPluginParameter(plugin, index, value));
        return value;
    }
    Block Run(const Block& input, float factor = 1.0f) { return core.ProcessBlock(voice, input, factor); }

    cFakeAudioCore core;
    VoiceGraphRef* voice = nullptr;
    PluginRef* plugin = nullptr;
};

Block Constant(uint32_t channels, float value) { return Block(channels, std::vector<float>(kBlockFrames, value)); }

// Runs Process directly and tells whether the plug-in exchanged the buffer sets.
template <class T>
bool Swaps(T& instance, float rate = 48000.0f)
{
    // One channel with stride 1, so index 0 of each set is enough. A plug-in that wrote its output
    // exchanges the two set pointers, and mInput then points at b; one that leaves the block alone
    // keeps it at a.
    std::vector<float> in(kBlockFrames, 0.25f), out(kBlockFrames, 0.0f);
    tz::audio::core::BlockContext::Channels a, b;
    a.mData[0] = in.data();
    b.mData[0] = out.data();
    a.mStride[0] = b.mStride[0] = 1;
    a.mCount = b.mCount = 1;
    tz::audio::core::BlockContext block;
    block.mInput = &a;
    block.mOutput = &b;
    block.mSampleRate = rate;
    instance.Process(block);
    return block.mInput == &b;
}

} // namespace

TEST(BitCrusher, KeepsTheUpperBitsAndClampsInsteadOfWrapping)
{
    Rig rig(BitCrusher::kDescriptor, 2, 48000.0f);
    EXPECT_EQ(rig.Get(0), 16.0f);
    EXPECT_EQ(rig.Get(1), 0.0f);
    rig.Set(0, 8.0f);
    rig.Set(1, 1.0f);
    Block input = Constant(2, 0.0f);
    for (uint32_t f = 0; f < kBlockFrames; ++f)
    {
        input[0][f] = std::sin(float(f) * 0.05f) * 0.9f;
        input[1][f] = -input[0][f];
    }
    // At 8 bits the lower byte is masked off: 0.5 x 32767 gives 16383 = 0x3FFF, which becomes
    // 0x3F00 = 16128. 1.5 is clamped to 32767 first and becomes 0x7F00 = 32512. For -1.5, both
    // -32767 and -32768 would mask to 0x8000, hence -32768.
    input[0][0] = 0.5f;
    input[0][1] = 1.5f;
    input[0][2] = -1.5f;
    const Block output = rig.Run(input);
    EXPECT_EQ(output[0][0], 16128.0f / 32767.0f);
    EXPECT_EQ(output[0][1], 32512.0f / 32767.0f) << "0x7FFF masked, not a wrapped negative";
    EXPECT_EQ(output[0][2], -32768.0f / 32767.0f);
    for (const auto& channel : output)
        for (float y : channel)
        {
            const float steps = y * 32767.0f / 256.0f;
            EXPECT_NEAR(steps, std::round(steps), 1e-3f) << y;
        }

    // Half mixed: q x m + x x (1 - m).
    EXPECT_FLOAT_EQ(BitCrusher::Crush(0.5f, 8, 0.5f), 16128.0f / 32767.0f * 0.5f + 0.25f);
    EXPECT_EQ(BitCrusher::Crush(0.3f, 4, 0.0f), 0.3f);

    BitCrusher idle;
    idle.Initialize();
    EXPECT_FALSE(Swaps(idle)) << "at 16 bits the block is left alone";
    // The slot is written directly because this instance has no core behind it. The bit count is
    // the one thing changed between the two calls.
    idle.mSlots[0].mValue = 12.0f;
    EXPECT_TRUE(Swaps(idle));
}

TEST(SignalTap, DeliversEveryStepthFrameAsStereoPcmAndHandsBuffersBack)
{
    struct Case
    {
        uint32_t target;
        uint32_t framesPerBlock;
    };
    // 48000 / 24000 is a step of 2 and leaves 128 frames; 48000 / 16000 is a step of 3 and leaves
    // 256 / 3 = 85. A target of 0 or one above the system rate keeps every frame.
    for (const Case c : {Case{24000, 128}, Case{0, 256}, Case{96000, 256}, Case{16000, 85}})
    {
        EXPECT_EQ(kBlockFrames / SignalTap::Step(48000.0f, c.target), c.framesPerBlock) << c.target;
    }

    Rig rig(SignalTap::kDescriptor, 2, 48000.0f);
    std::vector<void*> done;
    // 1024 bytes hold 256 frames of two 16-bit samples. The lambda captures nothing, so it
    // converts to a plain function pointer and reaches done through user.
    const SignalTapStart start{1024, [](void* buffer, void* user) { static_cast<std::vector<void*>*>(user)->push_back(buffer); },
                               &done, 24000};
    // These buffers and done are declared after rig, so they are destroyed before ~Rig mixes its
    // last block. The kStop below has to hand the buffers back before the test ends.
    std::vector<uint8_t> first(1024, 0xEE), second(1024, 0xEE), third(1024, 0xEE);
    void* const buffers[] = {first.data(), second.data(), third.data()};
    const SignalTapBuffers add{buffers, 3};
    EXPECT_EQ(rig.core.PluginControl(rig.plugin, SignalTap::kStart, &start), 0);
    EXPECT_EQ(rig.core.PluginControl(rig.plugin, SignalTap::kAddBuffers, &add), 0);

    Block input = Constant(2, 0.0f);
    for (uint32_t f = 0; f < kBlockFrames; ++f)
    {
        input[0][f] = float(f) / 256.0f;
        input[1][f] = -2.0f; // clamped to -1
    }
    const Block output = rig.Run(input);
    EXPECT_EQ(output, input) << "the tap only listens";
    EXPECT_TRUE(done.empty()) << "128 frames fill half of a 256-frame buffer";
    // Frame 3 of the buffer is input frame 6: 6/256 x 32767 = 767.98 -> 767 = 0x02FF; -32767 = 0x8001.
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 12, first.begin() + 16), (std::vector<uint8_t>{0xFF, 0x02, 0x01, 0x80}));
    EXPECT_GT(rig.core.GetVoiceTailSeconds(rig.voice), 1e30) << "a capturing tap keeps its voice sounding";

    rig.Run(input);
    ASSERT_EQ(done, (std::vector<void*>{first.data()}));
    // Frame 255 starts at byte 1020 and comes from frame 127 x 2 = 254 of the second block. 254 x
    // 32767 / 256 = 32511 = 0x7EFF, so the upper byte at 1021 is 0x7E.
    EXPECT_EQ(first[1020 + 1], uint8_t(int16_t(254 * 32767 / 256) >> 8));
    rig.Run(input);
    EXPECT_EQ(rig.core.PluginControl(rig.plugin, SignalTap::kStop, nullptr), 0);
    EXPECT_EQ(done.size(), 3u) << "the partly filled buffer and the empty one come back";
    EXPECT_EQ(rig.core.GetVoiceTailSeconds(rig.voice), 0.0);
    EXPECT_EQ(rig.core.PluginControl(rig.plugin, SignalTap::kStart, nullptr), -1);
}

TEST(LevelMeter, MeasuresTenMillisecondWindowsAndKeepsLargestPeaksWhenDisabled)
{
    Rig rig(LevelMeter::kDescriptor, 2, 48000.0f);
    auto* meter = static_cast<LevelMeter*>(rig.core.Instance(rig.plugin));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->WindowLength(), 480u);
    EXPECT_EQ(rig.core.BlockCallbackCount(), 1u);

    rig.Set(LevelMeter::kEnable, 1.0f);
    Block input = Constant(2, 0.5f);
    for (uint32_t f = 0; f < kBlockFrames; f += 2)
        input[1][f] = -0.25f; // right: alternating 0.5 and -0.25
    input[0][7] = -0.9f;
    rig.Run(input);
    // Parameters from 0 are the window's RMS levels, from 6 its peaks and from 12 the largest
    // peaks; in each group offset 0 is front left, 1 center and 2 front right. The largest peak is
    // a magnitude and does not wait for the window, so -0.9 reads as 0.9 after 256 frames.
    EXPECT_EQ(rig.Get(0), 0.0f) << "no window complete yet";
    EXPECT_EQ(rig.Get(12), 0.9f);
    rig.Run(Constant(2, 0.5f)); // 512 samples: one window
    // The window takes 256 samples of the first block and 224 of the second. On the left one
    // sample squares to 0.81 and 479 to 0.25; on the right 128 square to 0.0625 and 128 + 224 to
    // 0.25.
    EXPECT_NEAR(rig.Get(0), std::sqrt((479.0 * 0.25 + 0.81) / 480.0), 1e-6);
    EXPECT_EQ(rig.Get(6), 0.9f);
    EXPECT_NEAR(rig.Get(2), std::sqrt((128 * 0.0625 + 128 * 0.25 + 224 * 0.25) / 480.0), 1e-6);
    EXPECT_EQ(rig.Get(14), 0.5f);
    EXPECT_EQ(rig.Get(1), 0.0f) << "stereo publishes front left and front right";

    rig.Set(LevelMeter::kEnable, 0.0f);
    rig.Run(Constant(2, 0.0f));
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(rig.Get(i), 0.0f) << i;
    EXPECT_EQ(rig.Get(12), 0.9f);
    EXPECT_EQ(rig.Get(14), 0.5f);

    EXPECT_EQ(rig.core.PluginControl(rig.plugin, 7, nullptr), 0);
    EXPECT_EQ(rig.Get(12), 0.9f) << "the reset waits for the mixing thread";
    rig.core.MixBlock();
    EXPECT_EQ(rig.Get(12), 0.0f);
}

TEST(LevelMeter, ChannelsPublishByLayout)
{
    // Each table maps a channel to its offset in the parameter groups: mono goes to 1, the center,
    // and quad leaves 1 out. Three channels use the start of the six-channel order.
    const uint8_t mono[] = {1}, quad[] = {0, 2, 3, 4}, six[] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(LevelMeter::Positions(1), mono, 1), 0);
    EXPECT_EQ(std::memcmp(LevelMeter::Positions(4), quad, 4), 0);
    EXPECT_EQ(std::memcmp(LevelMeter::Positions(6), six, 6), 0);
    EXPECT_EQ(std::memcmp(LevelMeter::Positions(3), six, 3), 0);
    EXPECT_STREQ(LevelMeter::kDescriptor.mAttributes[13].mName, "ATTRIBUTE_GETLARGESTPEAK_CENTER");
    EXPECT_STREQ(LevelMeter::kDescriptor.mAttributes[13].mDisplayName, "largest peak - Center");

    // A bare core instead of a Rig, because the failure has to be armed before the voice graph is
    // created, and Rig creates it in its constructor.
    cFakeAudioCore core;
    core.FailNext("AddBlockCallback");
    const VoiceGraphEntry entry{nullptr, &LevelMeter::kDescriptor, 2};
    PluginRef* plugin = nullptr;
    EXPECT_EQ(core.CreateVoiceGraph(0, 1, &entry, &plugin), nullptr) << "a refused callback fails the meter";
}

TEST(Chorus, TableIsASixteenSixteenSine)
{
    const int32_t* table = Chorus::SineTable();
    // 65536 x sin(2 pi k / 4096) is 100.53 for k = 1 and 301.59 for k = 3, both rounded down. k =
    // 4095 turns -100.53 into -101, so rounding goes toward minus infinity and not toward zero.
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 100);
    EXPECT_EQ(table[2], 201);
    EXPECT_EQ(table[3], 301);
    EXPECT_EQ(table[1024], 65536);
    EXPECT_EQ(table[4095], -101);
    const float* ring = RingModulator::SineTable();
    for (int k = 0; k < 4096; ++k)
        ASSERT_NEAR(ring[k], std::sin(2.0 * std::numbers::pi * k / 4096.0), 2e-5) << k;
    EXPECT_EQ(ring[1024], 1.0f);
    EXPECT_EQ(ring[3072], -1.0f);
}

TEST(Chorus, WithoutDepthItIsAPlainFeedbackDelay)
{
    Rig rig(Chorus::kDescriptor, 1, 48000.0f);
    rig.Set(0, 1.0f);      // wet
    rig.Set(1, 0.01f);     // 480 samples
    rig.Set(2, 0.5f);      // feedback
    rig.Set(3, 5.0f);      // an LFO, but no depth
    Block input = Constant(1, 0.0f);
    input[0][10] = 1.0f;
    std::vector<float> heard;
    // Six blocks are 1536 frames, enough for the third echo at 10 + 3 x 480 = 1450. Fully wet, the
    // impulse itself is not heard at 10. The levels 1, 0.5 and 0.25 are exact in float, so they
    // can be compared for equality.
    for (int b = 0; b < 6; ++b)
    {
        const Block out = rig.Run(b == 0 ? input : Constant(1, 0.0f));
        heard.insert(heard.end(), out[0].begin(), out[0].end());
    }
    const auto* chorus = static_cast<Chorus*>(rig.core.Instance(rig.plugin));
    EXPECT_EQ(chorus->LineOf(0).mLength, 481u) << "no frequency term in the length";
    for (size_t i = 0; i < heard.size(); ++i)
    {
        const float expected = i == 490 ? 1.0f : i == 970 ? 0.5f : i == 1450 ? 0.25f : 0.0f;
        ASSERT_EQ(heard[i], expected) << i;
    }

    Chorus idle;
    idle.Initialize();
    EXPECT_FALSE(Swaps(idle)) << "all-zero parameters leave the block alone";
}

TEST(Chorus, ALineBeyondThirtyTwoBitsPassesTheChannelThrough)
{
    Rig rig(Chorus::kDescriptor, 1, 96000.0f);
    rig.Set(0, 1.0f);
    rig.Set(1, 0.5f);
    rig.Set(3, 95000.0f); // 95,000 x 96,000 x 2 samples of sweep
    rig.Set(4, 10.0f);
    Block input = Constant(1, 0.0f);
    input[0][3] = 0.75f;
    // The factor 2 passed here is the last term of the sweep: 95,000 x 96,000 x 2 =
    // 18,240,000,000, above 2^32 = 4,294,967,296. No line is allocated, and the input comes
    // through although the wet share is 1.
    EXPECT_EQ(rig.Run(input, 2.0f), input);
    EXPECT_EQ(static_cast<Chorus*>(rig.core.Instance(rig.plugin))->LineOf(0).mBuffer, nullptr);
}

TEST(StereoDelay, EchoesExactlyTheDelayLaterAndReportsItsTail)
{
    Rig rig(StereoDelay::kDescriptor, 2, 48000.0f);
    rig.Set(0, 1.0f);
    rig.Set(1, 0.5f); // left 0.5 s
    rig.Set(2, 0.5f);
    rig.Set(3, 0.25f); // right 0.25 s, no feedback
    Block input = Constant(2, 0.0f);
    input[0][0] = 1.0f;
    input[1][5] = -1.0f;
    std::vector<float> left, right;
    // 200 blocks are 51,200 frames, past the left channel's second echo at 48000. The right echo
    // lands at 5 + 0.25 x 48000 = 12005.
    for (int b = 0; b < 200; ++b)
    {
        const Block out = rig.Run(b == 0 ? input : Constant(2, 0.0f));
        left.insert(left.end(), out[0].begin(), out[0].end());
        right.insert(right.end(), out[1].begin(), out[1].end());
    }
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ(left[i], i == 24000 ? 1.0f : i == 48000 ? 0.5f : 0.0f) << i;
        ASSERT_EQ(right[i], i == 12005 ? -1.0f : 0.0f) << i;
    }
    // The tail is the time the left feedback takes to fall to 1%: ln 0.01 / ln 0.5 = 6.64 rounds
    // of 24000 samples, about 3.32 s.
    const double tail = std::log(0.01) / std::log(0.5) * 24000.0;
    EXPECT_NEAR(rig.core.GetVoiceTailSeconds(rig.voice) * 48000.0, tail, tail * 1e-6);

    StereoDelay idle;
    idle.Initialize();
    EXPECT_FALSE(Swaps(idle));
}

TEST(RingModulator, MultipliesBySineAndPassesAtFrequencyZero)
{
    Rig rig(RingModulator::kDescriptor, 1, 48000.0f);
    EXPECT_EQ(rig.Get(1), 1.0f) << "fully wet at start";
    const Block input = Constant(1, 0.5f);
    // Fully wet, a sine resting at phase 0 would silence the block; frequency 0 passes it through
    // instead.
    EXPECT_EQ(rig.Run(input), input) << "frequency 0";
    auto* ring = static_cast<RingModulator*>(rig.core.Instance(rig.plugin));
    EXPECT_FALSE(Swaps(*ring));

    rig.Set(0, 375.0f); // 128 samples a period: a step of 2^21
    Block out = rig.Run(input);
    for (uint32_t f = 0; f < kBlockFrames; ++f)
        ASSERT_NEAR(out[0][f], 0.5 * std::sin(2.0 * std::numbers::pi * f / 128.0), 1e-6) << f;
    // The table index is the phase >> 16, so 4096 entries make a period of 2^28. 256 steps of 2^21
    // add up to 2^29, and the 0 shows that the phase is kept within one period.
    EXPECT_EQ(ring->Phase(), 0u) << "two whole periods";

    rig.Set(1, 0.0f);
    EXPECT_EQ(rig.Run(input), input) << "dry: a copy";
    // The dry block before this one also ran two whole periods, so the phase starts from 0 here
    // and 256 steps of 2^19 end at 2^27, half a period.
    rig.Set(0, 93.75f); // a step of 2^19
    rig.Run(input);
    EXPECT_EQ(ring->Phase(), 256u << 19) << "the phase runs on while dry";

    rig.Set(1, 1.0f);
    // The step is 2 x 2^28, so the phase stays at 2^27 and each sample reads the same table entry,
    // 2048.
    rig.Set(0, 96000.0f); // twice the system rate: every step a whole number of periods
    out = rig.Run(input);
    for (float y : out[0])
        ASSERT_NEAR(y, 0.5f * RingModulator::SineTable()[(256u << 19) >> 16], 1e-7);
}
