/*
 * Drives a PacketPlayer voice by calling its process function directly: packets of 16-bit samples
 * go in through events, and float blocks are read back from the renderer. Start builds the system,
 * renderer and voice, MakePackets fills member buffers that outlive the submits, and Play, Submit
 * and Done send events under the system lock. Pull runs the command buffer before one process
 * call, so events sent earlier have taken effect by then. Because Sample and Decoded give each
 * frame a predictable value, the tests can check order, rate changes, running dry and stopping
 * sample by sample.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/PacketPlayer.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using Packet = PacketPlayer::Packet;

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

// Packet p's frame k, channel c: a distinct 16-bit value.
int16_t Sample(int p, int k, int c) { return int16_t(p * 1000 + k * 3 + c * 500 - 16000); }
// The float the 16-bit little-endian decoder makes of it: v x 32769 / 2^30.
float Decoded(int p, int k, int c) { return float(double(Sample(p, k, c)) * 32769.0 / 1073741824.0); }

class PacketPlayerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The renderer was built on mSystem, so it goes before the system is released. The leak
        // check comes last, when nothing should be left alive.
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    void Start(uint8_t channels)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        ASSERT_TRUE(mSystem->RegisterAllDecoders());
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        const VoiceCreationRecord records[] = {{nullptr, &PacketPlayer::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 1, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        // Creation is completed through the command buffer, so it runs once before the tests touch
        // the player.
        mSystem->ExecuteCommandBuffer();
        mPlayer = static_cast<PacketPlayer*>(plugIns[0]);
    }
    // count packets of frames frames, channels wide, little-endian.
    void MakePackets(int count, int frames, int channels)
    {
        // Both outer vectors get their full size first, so the address of a Packet stays fixed
        // while the player holds it and Done can look it up by pointer.
        mData.assign(count, {});
        mPackets.assign(count, Packet{});
        for (int p = 0; p < count; ++p) {
            for (int k = 0; k < frames; ++k)
                for (int c = 0; c < channels; ++c) {
                    const uint16_t v = uint16_t(Sample(p, k, c));
                    mData[p].push_back(uint8_t(v));
                    mData[p].push_back(uint8_t(v >> 8));
                }
            mPackets[p].frameCount = uint32_t(frames);
            // Taken only after the row is filled, because push_back may move the bytes.
            mPackets[p].data = mData[p].data();
        }
    }
    void Event(uint32_t index, void* parameters)
    {
        mSystem->Lock();
        mPlayer->HandleEvent(index, parameters);
        mSystem->Unlock();
    }
    void Play(float rate, float channels)
    {
        PacketPlayer::PlayParams p{0.0f, rate, channels};
        Event(PacketPlayer::EVENT_PLAY, &p);
    }
    void Submit(Packet* packet)
    {
        PacketPlayer::SubmitParams p{packet};
        Event(PacketPlayer::EVENT_SUBMIT, &p);
    }
    float Done(Packet* packet)
    {
        // The answer is read as soon as HandleEvent returns, with no command buffer run between.
        // Starting at -1 keeps an unanswered query apart from 0 (still held) and 1 (done).
        PacketPlayer::IsPacketDoneParams p{packet, -1.0f};
        Event(PacketPlayer::EVENT_ISPACKETDONE, &p);
        return p.isPacketDone;
    }
    int32_t Pull(int32_t wanted = kFrames)
    {
        mSystem->ExecuteCommandBuffer();
        mPlayer->mWanted = wanted;
        // Plants an impossible frame count, so a process call that reports data without setting
        // its count shows up as -7. The helper's own -1 means no data, which differs from 0, a
        // call that succeeded with no frames.
        mRenderer->SetProduced(-7, 0, 0.0f);
        if (PacketPlayer::Descriptor().mProcess(mPlayer, *mRenderer, false) == 0)
            return -1;
        return mRenderer->GetFramesProduced();
    }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    Voice* mVoice = nullptr;
    PacketPlayer* mPlayer = nullptr;
    std::vector<std::vector<uint8_t>> mData;
    std::vector<Packet> mPackets;
};

TEST_F(PacketPlayerTest, ThirtyPacketsFillTwentySlotsAndTheRestFollowInOrder)
{
    Start(2);
    MakePackets(30, 64, 2);
    Play(48000.0f, 2.0f);
    for (Packet& p : mPackets)
        Submit(&p);
    mSystem->ExecuteCommandBuffer();
    // 30 submitted less the 20 that found a slot.
    EXPECT_EQ(mPlayer->GetPendingCount(), 10u);
    for (uint32_t i = 0; i < PacketPlayer::kChunkSlots; ++i)
        EXPECT_EQ(mPlayer->GetSlot(i).mState, 1) << i;
    EXPECT_EQ(Done(&mPackets[0]), 0.0f);
    EXPECT_EQ(Done(&mPackets[29]), 0.0f);
    // Each call plays from one slot (the renderer calls again until its block is full).
    std::vector<float> out[2];
    for (int call = 0; call < 100 && out[0].size() < 30 * 64; ++call) {
        const int32_t n = Pull();
        ASSERT_GT(n, 0) << call;
        for (int c = 0; c < 2; ++c)
            out[c].insert(out[c].end(), mRenderer->Current().Channel(c), mRenderer->Current().Channel(c) + n);
        // Calls 0 to 3 used up packets 0 to 3. By the end of the fifth call their slots hold
        // packets 20 to 23, so 10 - 4 = 6 still wait, while packet 4 has only just been played.
        if (call == 4) {
            EXPECT_EQ(mPlayer->GetPendingCount(), 6u); // four slots reclaimed and fed
        }
    }
    EXPECT_EQ(Done(&mPackets[0]), 1.0f);
    ASSERT_EQ(out[0].size(), 30u * 64);
    for (int c = 0; c < 2; ++c) {
        for (int f = 0; f < 30 * 64; ++f)
            ASSERT_FLOAT_EQ(out[c][f], Decoded(f / 64, f % 64, c)) << c << " " << f;
    }
    EXPECT_EQ(Pull(), -1); // nothing left: no data
    mSystem->ExecuteCommandBuffer();
    // 30 x 64 = 1,920 frames at 48,000 Hz, or 0.04 s. The command buffer runs first so that the
    // attribute is up to date.
    EXPECT_DOUBLE_EQ(mPlayer->mpAttributes[PacketPlayer::ATTRIBUTE_GETTIMEPLAYED].mDouble, 30 * 64 / 48000.0);
    EXPECT_EQ(Done(&mPackets[29]), 1.0f);
}

TEST_F(PacketPlayerTest, AnotherRateCostsOneCallOfNoFramesAndUnsubmittedPacketsReadDone)
{
    Start(1);
    MakePackets(2, 100, 1);
    Packet never;
    EXPECT_EQ(Done(&never), 1.0f);
    Play(44100.0f, 1.0f);
    Submit(&mPackets[0]);
    // The output starts at another rate than 44,100 Hz, so this call only switches the rate;
    // packet 0 is kept whole for the next one.
    EXPECT_EQ(Pull(), 0);
    EXPECT_EQ(mPlayer->GetOutputRate(), 44100.0f);
    EXPECT_EQ(Pull(), 100);
    EXPECT_EQ(mRenderer->GetProducedRate(), 44100.0f);
    EXPECT_FLOAT_EQ(mRenderer->Current().Channel(0)[0], Decoded(0, 0, 0));
    // Data that runs dry gives no data; the next packet resumes playback.
    EXPECT_EQ(Pull(), -1);
    Submit(&mPackets[1]);
    EXPECT_EQ(Pull(), 100);
    EXPECT_FLOAT_EQ(mRenderer->Current().Channel(0)[0], Decoded(1, 0, 0));
}

TEST_F(PacketPlayerTest, StopDropsWaitingPacketsAndRampsToZeroOver16Frames)
{
    Start(1);
    MakePackets(25, 200, 1);
    Play(48000.0f, 1.0f);
    for (Packet& p : mPackets)
        Submit(&p);
    // Asking for 100 of packet 0's 200 frames leaves the player in mid-packet, with packets 20 to
    // 24 still waiting for slots.
    ASSERT_EQ(Pull(100), 100);
    const float v = Decoded(0, 99, 0);
    Event(PacketPlayer::EVENT_STOP, nullptr);
    ASSERT_EQ(Pull(), 16);
    // The ramp starts from the last sample played, not from further packet data: frame 0 is v x
    // 15/16 and frame 15 is exactly 0.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(mRenderer->Current().Channel(0)[k], v - v * float(k + 1) / 16.0f, 1e-6f) << k;
    EXPECT_EQ(Pull(), -1);
    EXPECT_EQ(mPlayer->GetPlayState(), PacketPlayer::kStopped);
    EXPECT_EQ(mPlayer->GetPendingCount(), 0u);
    EXPECT_EQ(Done(&mPackets[24]), 1.0f);
}

} // namespace
} // namespace tz::audio::plugins
