/*
 * Checks the plug-in that captures a voice's sound and hands it to a callback as 16-bit samples. A
 * scripted source plays a known table, Step renders a block and then runs the command buffer, and
 * that update delivers the block to Collect, which keeps a copy. The tests compare the copies with
 * values worked out from the table, covering rate conversion, folding to mono, starting and
 * stopping, updates with nothing rendered and other formats. Order matters: Capture has to follow
 * Start, and it removes the zeroed delivery its own update causes, so that the counts cover the
 * later steps.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/SampleCapture.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::ScriptedSource;
using test::ScriptedSourceParams;

using Deliveries = std::vector<std::vector<uint8_t>>;

// Appends one entry per call, even for zero bytes, so an empty delivery can still be counted. The
// bytes are copied because the buffer belongs to the caller.
void Collect(const void* buffer, uint32_t bytes, void* userData)
{
    const auto* p = static_cast<const uint8_t*>(buffer);
    static_cast<Deliveries*>(userData)->emplace_back(p, p + bytes);
}

// The index counts samples, not frames: in stereo, frame k has its left sample at 2k and its right
// at 2k + 1. The bytes FF 3F give 0x3FFF = 16383.
int16_t Le16(const std::vector<uint8_t>& b, size_t sample) { return int16_t(uint16_t(b[2 * sample] | b[2 * sample + 1] << 8)); }

class SampleCaptureTest : public ::testing::Test
{
protected:
    // Source and capture have the same channel count here; folding to fewer channels is asked for
    // later, in Capture. Pass loop as false when the table must play once from end to end.
    void Start(float systemRate, std::vector<float> table, uint8_t channels, bool loop = true)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(systemRate);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        mTable = std::move(table);
        mSource.table = mTable.data();
        mSource.tableFrames = uint32_t(mTable.size() / channels);
        mSource.channels = channels;
        mSource.loop = loop;
        const VoiceCreationRecord records[] = {{&mSource, &ScriptedSource::Descriptor(), channels},
                                               {nullptr, &SampleCapture::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mCapture = static_cast<SampleCapture*>(plugIns[1]);
    }
    void TearDown() override
    {
        // The renderer uses the system and so goes first. The allocator is checked after the
        // release, when nothing may be left.
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    void Capture(float rate, float channels, Deliveries* into, float format = 0.0f)
    {
        SampleCapture::StartParams p{rate, channels, format, &Collect, into};
        mSystem->Lock();
        mCapture->HandleEvent(SampleCapture::EVENT_START, &p);
        mSystem->Unlock();
        // The delivery runs after the commands: the start's update delivers a block-free buffer.
        const size_t before = into->size();
        mSystem->ExecuteCommandBuffer();
        // Removes the delivery made before a block was rendered, after checking that it is a full
        // buffer of zeros. When a capture is already running, nothing new arrives in into and
        // nothing is removed; for other formats the caller clears the list.
        if (into->size() == before + 1 && format == 0.0f) {
            EXPECT_EQ(into->back(), std::vector<uint8_t>(mCapture->mBufferSize, 0));
            into->pop_back();
        }
    }
    // One block, then one update (which delivers it).
    void Step(bool render = true)
    {
        // With render false the update runs alone, which is how a test gets a delivery without a
        // new block.
        if (render) {
            MixInfo mix;
            mix.mpVoices = mSystem->GetVoiceList();
            mix.mVoiceCount = mSystem->GetVoiceCount();
            mix.mSampleRate = mSystem->GetSampleRate();
            mRenderer->Render(mix);
        }
        mSystem->ExecuteCommandBuffer();
    }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    std::vector<float> mTable;
    ScriptedSourceParams mSource;
    Voice* mVoice = nullptr;
    SampleCapture* mCapture = nullptr;
};

TEST_F(SampleCaptureTest, StereoAtTheSystemRateDeliversEveryBlockAsIs)
{
    // 100 frames do not divide 256, so the second block starts at table frame 56 and a block that
    // was repeated or dropped would show. The right channel lies outside the range of -1 to 1 to
    // test the clamp.
    std::vector<float> table(2 * 100);
    for (uint32_t k = 0; k < 100; ++k) {
        table[2 * k] = float(k) / 100.0f;
        table[2 * k + 1] = -1.5f;
    }
    Start(48000.0f, table, 2);
    Deliveries got;
    Capture(48000.0f, 2.0f, &got);
    EXPECT_EQ(mCapture->mSlots[0].mFloat, 1.0f);
    Step();
    Step();
    ASSERT_EQ(got.size(), 2u);
    for (uint32_t b = 0; b < 2; ++b) {
        ASSERT_EQ(got[b].size(), 1024u);
        for (uint32_t k = 0; k < 256; ++k) {
            const uint32_t frame = (256 * b + k) % 100;
            // The conversion cuts toward zero: frame 50 is 0.5 x 32767 = 16383.5 and becomes
            // 16383. The clamped -1.5 becomes -32767, not -32768.
            ASSERT_EQ(Le16(got[b], 2 * k), int16_t(float(frame) / 100.0f * 32767.0f)) << k;
            ASSERT_EQ(Le16(got[b], 2 * k + 1), -32767) << k;
        }
    }
}

TEST_F(SampleCaptureTest, HalfTheRateTakesEverySecondFrame)
{
    // 512 frames are two blocks, so the third block reads the start of the ramp again. The step is
    // exactly 2 input frames, so the samples can be compared for equality.
    std::vector<float> ramp(512);
    for (uint32_t k = 0; k < 512; ++k)
        ramp[k] = float(k) / 512.0f;
    Start(48000.0f, ramp, 1);
    Deliveries got;
    Capture(24000.0f, 1.0f, &got);
    for (int i = 0; i < 3; ++i)
        Step();
    ASSERT_EQ(got.size(), 3u);
    for (uint32_t b = 0; b < 3; ++b) {
        ASSERT_EQ(got[b].size(), 256u); // 128 frames
        for (uint32_t j = 0; j < 128; ++j)
            ASSERT_EQ(Le16(got[b], j), int16_t(float((256 * b + 2 * j) % 512) / 512.0f * 32767.0f)) << b << " " << j;
    }
}

TEST_F(SampleCaptureTest, ARateThatDriftsAcrossBlocksCarriesPhaseAndHistory)
{
    // A straight line is reproduced exactly by linear interpolation, wherever the phase falls.
    constexpr uint32_t kBlocks = 30;
    // The 7,680 values stay below 1 (the last is 7679 / 8192), so the clamp does not bend the
    // line.
    std::vector<float> line(kBlocks * 256);
    for (uint32_t k = 0; k < line.size(); ++k)
        line[k] = float(k) / 8192.0f;
    Start(48000.0f, line, 1, false);
    Deliveries got;
    Capture(44100.0f, 1.0f, &got);
    for (uint32_t i = 0; i < kBlocks; ++i)
        Step();
    // A block yields about 256 / 1.08844 = 235.2 samples, so the deliveries differ in length.
    // Joined together, they show a lost or doubled sample at a block edge.
    std::vector<int16_t> all;
    for (const auto& block : got)
        for (size_t s = 0; s < block.size() / 2; ++s)
            all.push_back(Le16(block, s));
    // The step is held to 16 fractional bits: 1.0884354 x 65536 = 71331.7 rounds to 71332, or
    // 1.08843994. The last output is then number floor(7679 / 1.08843994) = 7055, which makes
    // 7,056 in all.
    const double step = std::round(48000.0 / 44100.0 * 65536.0) / 65536.0;
    // Input frames 0 .. 7679 give outputs at m x step up to the last pair.
    EXPECT_EQ(all.size(), size_t(std::floor(7679.0 / step)) + 1);
    for (size_t m = 0; m < all.size(); ++m)
        ASSERT_NEAR(all[m], double(m) * step / 8192.0 * 32767.0, 1.0) << m;
}

TEST_F(SampleCaptureTest, AMonoCaptureOfSixChannelsFoldsThem)
{
    // Each value is twice the one before, so a sum tells which channels went into it. The excluded
    // one is the last, 0.32.
    Start(48000.0f, {0.01f, 0.02f, 0.04f, 0.08f, 0.16f, 0.32f}, 6);
    Deliveries got;
    Capture(48000.0f, 1.0f, &got);
    Step();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 512u);
    // Every channel but the low-frequency one: 0.31.
    EXPECT_NEAR(Le16(got[0], 0), 0.31 * 32767.0, 1.0);
    EXPECT_NEAR(Le16(got[0], 255), 0.31 * 32767.0, 1.0);
}

TEST_F(SampleCaptureTest, ASecondStartIsIgnoredAndStopEndsTheDeliveries)
{
    Start(48000.0f, {0.5f}, 1);
    Deliveries first, second;
    Capture(48000.0f, 1.0f, &first);
    // Asks for half the rate, so if this start took effect the next delivery would have 256 bytes
    // and not 512.
    Capture(24000.0f, 1.0f, &second); // its update delivers a block-free buffer to the first
    EXPECT_TRUE(second.empty());
    first.clear();
    Step();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].size(), 512u); // still 48,000 Hz
    EXPECT_EQ(Le16(first[0], 0), 16383);
    EXPECT_TRUE(second.empty());
    mSystem->Lock();
    mCapture->HandleEvent(SampleCapture::EVENT_STOP, nullptr);
    mSystem->Unlock();
    Step();
    Step();
    EXPECT_EQ(first.size(), 1u); // the stop runs before the update's delivery
    // The slot that reads 1 while a capture runs is back at 0.
    EXPECT_EQ(mCapture->mSlots[0].mFloat, 0.0f);
}

TEST_F(SampleCaptureTest, AnUpdateWithoutABlockDeliversTheZeroedBufferAtFullSize)
{
    Start(48000.0f, {0.5f, 0.5f}, 2);
    Deliveries got;
    Capture(22050.0f, 2.0f, &got);
    mVoice->mHold = 1;
    // Two updates with no block between them: both must call back, and the first is compared with
    // a buffer of zeros.
    Step(false);
    Step(false);
    ASSERT_EQ(got.size(), 2u);
    // ceil(22050 x 256 / 48000) = 118 frames x 4 bytes, rounded up to 16.
    EXPECT_EQ(got[0], std::vector<uint8_t>(480, 0));
}

TEST_F(SampleCaptureTest, FormatsOtherThanZeroDeliverNoSamples)
{
    Start(48000.0f, {0.5f}, 1);
    Deliveries got;
    Capture(48000.0f, 1.0f, &got, 1.0f);
    // Capture removes its own delivery for format 0 alone, so with format 1 the list is emptied
    // here.
    got.clear();
    Step();
    Step();
    // The callback still runs once per update, with a size of zero bytes.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].empty());
    EXPECT_TRUE(got[1].empty());
}

} // namespace
} // namespace tz::audio::plugins
