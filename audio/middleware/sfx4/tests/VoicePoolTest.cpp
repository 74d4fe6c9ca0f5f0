// Legacy voices: allocation and stealing, handles, the 100 Hz ramps and envelopes, and the
// pitch ratio (octaves exact; the fractional table from its formula worked by hand:
// t[0] = 0, t[1] = 1, t[127] = floor(256 x 0.41421) = 106, t[128] = 107, t[255] = 255).
#include "audio/middleware/sfx4/VoicePool.h"

#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/ResamplerNode.h"
#include "audio/middleware/sfx4/SampleSources.h"
#include "audio/middleware/sfx4/SpeakerTable.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

// The pool works on the mixer and speaker table handed to Initialise, so both are built before it
// and freed after it. One RecordingAllocator serves all three, which lets TearDown check that a
// test gave back everything it took.
class VoicePoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mSpeakers.Build(5, mAllocator));
        ASSERT_TRUE(mMixer.Initialise(48000, 4, 6, 1, 25, mAllocator));
        Make(true);
        // 4000 bytes make 2000 mono 16-bit frames, about 42 ms at 48000 Hz. No test here asks the
        // mixer to render, so a voice does not run out of data even over hundreds of ticks.
        mData.assign(4000, 0);
        for (size_t i = 0; i < mData.size(); i += 2)
            mData[i + 1] = 0x40; // 16384
    }
    void TearDown() override
    {
        mPool.Shutdown();
        mMixer.Shutdown();
        mSpeakers.Free(mAllocator);
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    // SetUp calls this before the pool was ever initialised, so Shutdown has to accept an empty
    // pool. A later call gives the test a fresh pool of four voices under the other stealing rule,
    // and Fill can expect indexes 0 to 3 again.
    void Make(bool stealing)
    {
        mPool.Shutdown();
        ASSERT_TRUE(mPool.Initialise(4, stealing, mMixer, mSpeakers, mAllocator));
        mPool.SetOutputRate(48000);
    }
    // Fills the pool with four single voices allocated one tick apart.
    std::vector<int32_t> Fill(uint8_t priority)
    {
        std::vector<int32_t> handles;
        // Expecting index i needs an empty pool. The tick after each allocation gives the four
        // voices different ages: voice 0 is the oldest, voice 3 the newest.
        for (int i = 0; i < 4; ++i) {
            int32_t handle = -1;
            EXPECT_EQ(mPool.AllocateGroup(1, priority, handle, 0, 3), i);
            handles.push_back(handle);
            mPool.Tick();
        }
        return handles;
    }
    // Plays 48000 Hz data on the 48000 Hz output, so at pitch 0 the ratio is exactly 1. In a fresh
    // pool the group lands in voice 0, which is why the tests read Voice(0) of both the pool and
    // the mixer.
    int32_t StartMono(uint8_t priority = 50)
    {
        int32_t handle = -1;
        EXPECT_GE(mPool.AllocateGroup(1, priority, handle, 0, 3), 0);
        SourceDescriptor d;
        d.data = mData.data();
        d.dataBytes = mData.size();
        d.frames = uint32_t(mData.size() / 2);
        EXPECT_EQ(mPool.StartGroup(handle, 8, 0, &d, 48000), 0);
        return handle;
    }

    test::RecordingAllocator mAllocator;
    SpeakerTable mSpeakers;
    LegacyMixer mMixer;
    VoicePool mPool;
    std::vector<uint8_t> mData;
};

TEST_F(VoicePoolTest, StealsTheLeastRecentlyAllocatedOnlyWhenStealingIsOn)
{
    std::vector<int32_t> old = Fill(50);
    int32_t handle = -1;
    // All four voices are taken, so a group of two must steal two. The oldest are 0 and 1; voice 0
    // becomes the leader and voice 1 its second member, while voices 2 and 3 keep their handles.
    ASSERT_EQ(mPool.AllocateGroup(2, 50, handle, 0, 3), 0);
    // The low byte of a handle is the leader's voice index.
    EXPECT_EQ(handle & 0xFF, 0);
    EXPECT_EQ(mPool.ValidateHandle(old[0]), kBadHandle);
    EXPECT_EQ(mPool.ValidateHandle(old[1]), kBadHandle); // member of the new group now
    EXPECT_EQ(mPool.ValidateHandle(old[2]), 2);
    EXPECT_EQ(mPool.Voice(1)->leader, 0);
    EXPECT_EQ(mPool.Voice(0)->members[1], 1);

    Make(false);
    Fill(50);
    EXPECT_EQ(mPool.AllocateGroup(2, 50, handle, 0, 3), kNoFreeSlot);
    EXPECT_EQ(mPool.AllocateGroup(1, 51, handle, 0, 3), 0); // a higher priority still steals
}

TEST_F(VoicePoolTest, PriorityAbove100IsNeverStolen)
{
    // SetUp left stealing on, so the refusals come from the priority of the playing voices alone:
    // neither an equal request nor the highest one, 255, can take a slot.
    Fill(kStreamPriority);
    int32_t handle = -1;
    EXPECT_EQ(mPool.AllocateGroup(1, 255, handle, 0, 3), kNoFreeSlot);
    EXPECT_EQ(mPool.AllocateGroup(1, kStreamPriority, handle, 0, 3), kNoFreeSlot);
}

TEST_F(VoicePoolTest, HandlesCarryASerialAndGoStale)
{
    int32_t first = -1, second = -1;
    ASSERT_EQ(mPool.AllocateGroup(1, 50, first, 0, 0), 0);
    EXPECT_EQ(mPool.ValidateHandle(first), 0);
    EXPECT_EQ(mPool.StopGroup(first), 0);
    EXPECT_EQ(mPool.ValidateHandle(first), kBadHandle);
    EXPECT_EQ(mPool.StopGroup(first), kBadHandle);
    ASSERT_EQ(mPool.AllocateGroup(1, 50, second, 0, 0), 0);
    // Both groups sit in voice 0, so the low bytes match and the serial above them has gone up by
    // one. That difference of 256 is what makes the first handle stale although its slot is in use
    // again.
    EXPECT_EQ(second - first, 256);
    EXPECT_EQ(mPool.ValidateHandle(first), kBadHandle);
    EXPECT_EQ(mPool.SetVolume(first, 0.5f), kBadHandle);
    // The low byte of -1 is 255, far past the four voices.
    EXPECT_EQ(mPool.ValidateHandle(-1), kBadHandle);
}

TEST_F(VoicePoolTest, AFallingRampCrossingZeroStopsTheGroupAtThatTick)
{
    const int32_t handle = StartMono();
    ASSERT_EQ(mPool.SetVolume(handle, 0.25f), 0);
    // The target of -1 lies below zero, so the ramp crosses zero long before it could arrive:
    // 0.25, 0.15, 0.05, -0.05. Stopping at the crossing is therefore what ends the group, and the
    // mixer voice is freed in the same tick.
    ASSERT_EQ(mPool.SetVolumeRamp(handle, -1.0f, -0.1f), 0);
    mPool.Tick(); // 0.15
    mPool.Tick(); // 0.05
    EXPECT_EQ(mPool.ValidateHandle(handle), 0);
    EXPECT_NEAR(mPool.Voice(0)->volume, 0.05f, 1e-6f);
    mPool.Tick(); // -0.05
    EXPECT_EQ(mPool.ValidateHandle(handle), kBadHandle);
    EXPECT_EQ(mMixer.Voice(0)->state, MixerVoiceState::Free);
}

TEST_F(VoicePoolTest, ARisingRampStopsAtItsTarget)
{
    const int32_t handle = StartMono();
    ASSERT_EQ(mPool.SetVolume(handle, 0.5f), 0);
    // 0.5 plus two steps of 0.125 is 0.75, so the third tick shows that the ramp has ended and
    // cleared its step. These values are exact in binary, which is why plain equality is enough.
    ASSERT_EQ(mPool.SetVolumeRamp(handle, 0.75f, 0.125f), 0);
    mPool.Tick();
    mPool.Tick();
    mPool.Tick();
    EXPECT_EQ(mPool.Voice(0)->volume, 0.75f);
    EXPECT_EQ(mPool.Voice(0)->rampStep, 0.0f);
}

TEST_F(VoicePoolTest, AnEnvelopeRisesThenANegativeDurationHolds)
{
    const int32_t handle = StartMono();
    // A segment is a duration in ticks and the change in level over it. The level is kept with 16
    // fraction bits, so one tick of the first segment adds 8 << 16 and the whole segment ends at
    // 64 << 16.
    const EnvelopeSegment segments[] = {{8, 64}, {-1, 0}};
    ASSERT_EQ(mPool.SetEnvelope(handle, segments, 2), 0);
    mPool.Tick(); // takes segment 0: 8 ticks of 64/8
    for (int i = 0; i < 8; ++i)
        mPool.Tick();
    EXPECT_EQ(mPool.Voice(0)->envelopeLevel, 64 << 16);
    for (int i = 0; i < 500; ++i)
        mPool.Tick();
    EXPECT_EQ(mPool.ValidateHandle(handle), 0);
    EXPECT_EQ(mPool.Voice(0)->envelopeLevel, 64 << 16);
    // 64 x 127 x 1.0 / 16129; the mono voice at 0 degrees sits on speaker 0 (gain 1).
    EXPECT_NEAR(mPool.Voice(0)->effectiveVolume, 64.0f / 127.0f, 1e-6f);
    EXPECT_NEAR(mMixer.Voice(0)->target[0], 64.0f / 127.0f, 1e-6f);
    EXPECT_EQ(mMixer.Voice(0)->target[1], 0.0f);
}

TEST_F(VoicePoolTest, AnEnvelopePastItsLastSegmentStopsTheGroup)
{
    const int32_t handle = StartMono();
    // Without a closing negative duration nothing holds the level: the group lasts the two ticks
    // of its one segment, and the third finds no segment to go on with.
    const EnvelopeSegment segments[] = {{2, 127}};
    ASSERT_EQ(mPool.SetEnvelope(handle, segments, 1), 0);
    mPool.Tick();
    mPool.Tick();
    EXPECT_EQ(mPool.ValidateHandle(handle), 0);
    mPool.Tick();
    EXPECT_EQ(mPool.ValidateHandle(handle), kBadHandle);
}

TEST_F(VoicePoolTest, AVolumeTableStepsEachTickAndACurveMapsTheResult)
{
    const int32_t handle = StartMono();
    const uint8_t table[] = {127, 0, 64};
    float curve[128];
    // Entry i holds i / 1000, so a result shows which entry was read: 0.064 can only come from
    // entry 64.
    for (int i = 0; i < 128; ++i)
        curve[i] = float(i) * 0.001f;
    ASSERT_EQ(mPool.SetVolumeTable(handle, table, 3), 0);
    // Table value / 127 per tick, wrapping; the voice sits on speaker 0 at gain 1.
    const float plain[] = {1.0f, 0.0f, 64.0f / 127.0f, 1.0f};
    for (float expected : plain) {
        // The first value is checked before any tick, so setting a table has to apply its entry 0
        // at once. The fourth value is entry 0 again, after the index wrapped from 2.
        EXPECT_NEAR(mMixer.Voice(0)->target[0], expected, 1e-6f);
        mPool.Tick();
    }
    // With the curve, from index 0 again: entries at round(volume x 127) = 127, 0, 64.
    ASSERT_EQ(mPool.SetVolumeCurve(handle, curve), 0);
    const float curved[] = {0.127f, 0.0f, 0.064f, 0.127f};
    // Four ticks over three entries left the index at 1. Setting the table again is what takes it
    // back to entry 0.
    ASSERT_EQ(mPool.SetVolumeTable(handle, table, 3), 0);
    for (float expected : curved) {
        EXPECT_NEAR(mPool.Voice(0)->effectiveVolume, expected, 1e-6f);
        EXPECT_NEAR(mMixer.Voice(0)->target[0], expected, 1e-6f);
        mPool.Tick();
    }
    // A null table of length 0 hands the level back to SetVolume, while the curve stays in force
    // until it is cleared as well.
    ASSERT_EQ(mPool.SetVolumeTable(handle, nullptr, 0), 0);
    ASSERT_EQ(mPool.SetVolume(handle, 0.5f), 0); // round(63.5) = 64
    EXPECT_NEAR(mPool.Voice(0)->effectiveVolume, 0.064f, 1e-6f);
    ASSERT_EQ(mPool.SetVolumeCurve(handle, nullptr), 0);
    EXPECT_NEAR(mPool.Voice(0)->effectiveVolume, 0.5f, 1e-6f);
    // This names the right slot with a serial it has not reached yet, so it is refused like a
    // stale handle.
    EXPECT_EQ(mPool.SetVolumeCurve(handle + 256, curve), kBadHandle);
}

TEST_F(VoicePoolTest, AVibratoTableMovesThePitchEachTick)
{
    const int32_t handle = StartMono();
    const uint8_t table[] = {64, 128, 0, 96};
    ASSERT_EQ(mPool.SetPitch(handle, 300), 0);
    ASSERT_EQ(mPool.SetVibrato(handle, table, 4, 100), 0);
    // 300 cents plus 100 x (value - 64) / 64: 300, 400, 200, 350, then 300 again; the ratios
    // from the fractional-octave table by hand.
    const uint32_t ratios[] = {4864, 5168, 4592, 5008, 4864};
    for (uint32_t expected : ratios) {
        EXPECT_EQ(mPool.Voice(0)->effectivePitch, expected);
        mPool.Tick();
    }
    // Index 1 now (400 cents) on 48000 Hz data at 48000 Hz: step 65536 x 5168 / 4096.
    ASSERT_NE(mMixer.Voice(0)->resampler, nullptr);
    EXPECT_EQ(static_cast<ResamplerNode*>(mMixer.Voice(0)->resampler)->step, 82688u);
    // Removing the table has to recompute the pitch at once, without waiting for a tick; the tick
    // after it shows that nothing moves the pitch any more.
    ASSERT_EQ(mPool.SetVibrato(handle, nullptr, 0, 0), 0);
    EXPECT_EQ(mPool.Voice(0)->effectivePitch, 4864u);
    mPool.Tick();
    EXPECT_EQ(mPool.Voice(0)->effectivePitch, 4864u);
}

TEST(ChannelTables, ChannelsAndMembers)
{
    struct Case
    {
        uint32_t n;
        int32_t memberOfChannel[6];
        int32_t channelOfMember[6];
    };
    // The two columns undo each other, and -1 marks a channel with no member. With n = 2, channel
    // 1 holds member 0 and member 0 names channel 1; with n = 6, members 0 and 1 trade places.
    const Case cases[] = {
        {1, {0, -1, -1, -1, -1, -1}, {0}},
        {2, {-1, 0, 1, -1, -1, -1}, {1, 2}},
        {4, {-1, 0, 1, 2, 3, -1}, {1, 2, 3, 4}},
        {6, {1, 0, 2, 3, 4, 5}, {1, 0, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(MemberOfChannel(c.n, i), c.memberOfChannel[i]) << c.n << " " << i;
        for (uint32_t m = 0; m < c.n; ++m)
            EXPECT_EQ(ChannelOfMember(c.n, m), c.channelOfMember[m]) << c.n << " " << m;
    }
}

TEST(PitchRatio, OctavesAndTheFractionalTable)
{
    struct Case
    {
        int32_t cents;
        uint32_t ratio;
    };
    // A negative pitch counts up from the octave below. That makes -600 land on k = 128 of that
    // octave and 600 on k = 127, so 2904 is not exactly half of 5792.
    const Case cases[] = {
        {0, 4096}, {1200, 8192}, {-1200, 2048}, {2400, 16384}, {-2400, 1024},
        {600, 5792},  // k = 127: 4096 x (256 + 106) / 256
        {-600, 2904}, // k = -128: 4096 x (256 + 107) / 512
        {1800, 11584},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PitchRatio(c.cents), c.ratio) << c.cents;
    EXPECT_EQ(OctaveFraction(0), 0);
    EXPECT_EQ(OctaveFraction(1), 1);
    EXPECT_EQ(OctaveFraction(127), 106);
    EXPECT_EQ(OctaveFraction(128), 107);
    EXPECT_EQ(OctaveFraction(255), 255);
}

TEST_F(VoicePoolTest, PitchAndRatesSetTheMixerStep)
{
    const int32_t handle = StartMono();
    EXPECT_EQ(mMixer.Voice(0)->resampler, nullptr); // 48000 on 48000: no resampler
    ASSERT_EQ(mPool.SetPitch(handle, 1200), 0);
    ASSERT_NE(mMixer.Voice(0)->resampler, nullptr);
    EXPECT_EQ(mPool.Voice(0)->effectivePitch, 8192u);
    // The multiplier is in units of 4096, so 2048 halves the ratio: 8192 x 2048 / 4096 = 4096.
    ASSERT_EQ(mPool.SetPitchMultiplier(handle, 2048), 0);
    EXPECT_EQ(mPool.Voice(0)->effectivePitch, 4096u);
}

TEST_F(VoicePoolTest, ANewOutputRateChangesTheStepsOfPlayingVoices)
{
    const int32_t handle = StartMono(); // 48000 Hz data
    ASSERT_EQ(mMixer.Voice(0)->resampler, nullptr);
    // The rate is set first because the steps are worked out from it: 48000 / 24000 is 2.0, or
    // 0x20000 with 16 fraction bits. The voice gains a resampler while it plays and keeps its
    // handle.
    mPool.SetOutputRate(24000);
    mPool.RecomputeSteps();
    ASSERT_NE(mMixer.Voice(0)->resampler, nullptr);
    EXPECT_EQ(static_cast<ResamplerNode*>(mMixer.Voice(0)->resampler)->step, 0x20000u);
    EXPECT_EQ(mPool.ValidateHandle(handle), 0);
}

TEST_F(VoicePoolTest, GroupMembersArePannedByTheirDefaultsAndTheLfeMemberOnChannel5)
{
    int32_t handle = -1;
    Make(true);
    // A group of six does not fit the fixture's four voices, so this test has its own pool and
    // mixer of six. They share the fixture's speaker table and allocator, and must be shut down
    // here, before TearDown counts what is live.
    VoicePool big;
    LegacyMixer mixer;
    ASSERT_TRUE(mixer.Initialise(48000, 6, 6, 1, 25, mAllocator));
    ASSERT_TRUE(big.Initialise(6, true, mixer, mSpeakers, mAllocator));
    ASSERT_EQ(big.AllocateGroup(6, 50, handle, 0, 5), 0);
    SourceDescriptor d[6];
    for (SourceDescriptor& one : d) {
        one.data = mData.data();
        one.dataBytes = mData.size();
        one.frames = uint32_t(mData.size() / 2);
    }
    ASSERT_EQ(big.StartGroup(handle, 8, 0, d, 48000), 0);
    // Member 1 at 0 degrees: speaker 0 only; member 0 at -32 x 256 (315 degrees): speaker 4.
    EXPECT_EQ(big.OutputGains(1)[0], 1.0f);
    EXPECT_EQ(big.OutputGains(0)[4], 1.0f);
    EXPECT_EQ(big.OutputGains(0)[0], 0.0f);
    for (uint32_t c = 0; c < 5; ++c)
        EXPECT_EQ(big.OutputGains(5)[c], 0.0f);
    EXPECT_EQ(big.OutputGains(5)[5], 1.0f);
    EXPECT_TRUE(big.Voice(5)->lfe);
    big.Shutdown();
    mixer.Shutdown();
}

} // namespace
} // namespace tz::audio::sfx4
