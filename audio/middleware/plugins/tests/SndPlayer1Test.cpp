/*
 * Plays generated samples through a SndPlayer1 voice and compares the rendered floats with the
 * formula in Pcm. A test calls Start to build a System, a renderer and a one-plug-in voice, Make
 * to write an asset and Play to post a request, which takes effect when an update
 * (ExecuteCommandBuffer) runs. Block then renders a whole block through the voice list, while Pull
 * calls the process function directly so that partial frame counts show. The streamed tests add a
 * file system and a stream pool, which have to go in the order pool, System, file system.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/StreamPool.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/SndPlayer1.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileSystem.h"
#include "platform/src/core/StreamBuffer.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using compat::dsound::test::ReadWholeFile;
using compat::dsound::test::RunCommand;

// The tests' literals assume 256 here: 384 is one and a half blocks, 1024 is four, and 56 is what
// a 200-frame sample leaves of one.
constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

// The frames the asset generator writes, as the "P6B0" decoder turns them into floats.
float Pcm(int64_t frame, uint32_t channel)
{
    // The result is a whole number from -16000 to 16000 divided by 32768, so a float holds it
    // exactly and the tests can compare with EQ. Frame 0 of channel 0 gives -2000 * 8 / 32768 =
    // -0.48828125. As 7 and 4001 share no factor, a channel repeats a value only after 4001
    // frames, so in these shorter assets a frame taken from the wrong place is noticed.
    return float(((frame * 7 + channel * 1000) % 4001 - 2000) * 8) / 32768.0f;
}

// Play passes pointers into both members, so an Asset has to stay alive and unmoved for as long as
// its request is being rendered.
struct Asset
{
    std::vector<uint8_t> ram;
    std::string streamPath;
};

class SndPlayer1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mScratch.Path();
        ASSERT_FALSE(mFolder.empty());
    }
    void TearDown() override
    {
        // The renderer was built on the System, so it goes first. A test or derived fixture that
        // has already released the System leaves mSystem null, which prevents a second release
        // here. The live count is read last, when the System and what it owned have been given
        // back.
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    void Start(uint8_t channels, float maxRequests = 1.0f)
    {
        // This overwrites mSystem without releasing an earlier one, so a test that calls Start
        // twice has to release the System and clear the pointer in between.
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        ASSERT_TRUE(mSystem->RegisterAllDecoders());
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        SndPlayer1::CreateParams params{maxRequests};
        const VoiceCreationRecord records[] = {{&params, &SndPlayer1::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 1, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        // The update runs the commands queued by the voice's creation, so a test begins with a
        // voice that is ready to take events.
        mSystem->ExecuteCommandBuffer();
        mPlayer = static_cast<SndPlayer1*>(plugIns[0]);
    }
    // A "P6B0" asset from the generator: type, channels, rate, frames, loop start (-1 none),
    // RAM frames (gigastreams), frames per chunk.
    Asset Make(int type, int channels, int rate, int count, int loop, int ramFrames, int chunkFrames)
    {
        // The counter gives each asset of a test its own file names; a second asset would
        // otherwise overwrite the stream file of one that is still playing.
        const std::string name = mFolder + "/a" + std::to_string(mAssets++);
        const std::string command = "/usr/bin/python3 '" + QmTest::TestPath("QM_CODECS_TEST_DATA") + "/sample_asset.py' pcm '" + name + ".ram' '" + name +
                                    ".sns' " + std::to_string(type) + " " + std::to_string(channels) + " " +
                                    std::to_string(rate) + " " + std::to_string(count) + " " + std::to_string(loop) +
                                    " " + std::to_string(ramFrames) + " " + std::to_string(chunkFrames);
        // The generator is expected to print nothing, so any text it does print fails the test and
        // appears in the message.
        EXPECT_EQ(RunCommand(command), "");
        Asset asset{ReadWholeFile(name + ".ram"), name + ".sns"};
        if (asset.ram.size() < 8)
            asset.ram.assign(8, 0); // the failure above is reported; the header is unusable
        return asset;
    }
    void Event(uint32_t index, void* parameters)
    {
        // Events are posted under the System lock. The parameter block works both ways: the
        // handler writes results such as requestHandle and isRequestDone into it before returning,
        // so callers can read them without running an update.
        mSystem->Lock();
        mPlayer->HandleEvent(index, parameters);
        mSystem->Unlock();
    }
    float Play(const Asset& asset, double startTime = 0.0, uint32_t pool = 0)
    {
        SndPlayer1::PlayParams p;
        p.startTime = startTime;
        p.pRamData = asset.ram.data();
        p.ramDataBytes = uint32_t(asset.ram.size());
        p.pStreamFilePath = asset.streamPath.c_str();
        p.streamPoolGuid = pool;
        Event(SndPlayer1::EVENT_PLAY, &p);
        return p.requestHandle;
    }
    float Done(float handle)
    {
        // The answer is preset to -1, which is neither of the expected values 0 and 1, so a
        // handler that wrote nothing would be noticed.
        SndPlayer1::IsRequestDoneParams p{handle, -1.0f};
        Event(SndPlayer1::EVENT_ISREQUESTDONE, &p);
        return p.isRequestDone;
    }
    // One update and one rendered block; the block's channels, planar, appended to out.
    int32_t Block(std::vector<float>& out, uint32_t channels = 1)
    {
        mSystem->ExecuteCommandBuffer();
        MixInfo mix;
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = 48000.0f;
        mix.mTime = mTime;
        // The mix clock moves on by one block even when nothing was rendered, because start times
        // are measured against it.
        mTime += kFrames / 48000.0;
        const int32_t result = mRenderer->Render(mix);
        // A block without output still appends zeros, so block b, channel c, frame k is found at
        // (b * channels + c) * kFrames + k whatever the earlier blocks returned.
        for (uint32_t c = 0; c < channels; ++c) {
            const float* p = mRenderer->Current().Channel(c);
            if (result == 1)
                out.insert(out.end(), p, p + kFrames);
            else
                out.insert(out.end(), kFrames, 0.0f);
        }
        return result;
    }
    // One update and one direct call of the process function for wanted frames: the frames
    // produced (-1 when it reported no data).
    int32_t Pull(int32_t wanted = kFrames)
    {
        mSystem->ExecuteCommandBuffer();
        mPlayer->mWanted = wanted;
        // The count is preset to -7, so a process call that claims success without reporting its
        // frames can't pass for a real count, for 0 frames or for the -1 used for no data.
        mRenderer->SetProduced(-7, 0, 0.0f);
        if (SndPlayer1::Descriptor().mProcess(mPlayer, *mRenderer, false) == 0)
            return -1;
        return mRenderer->GetFramesProduced();
    }
    double Attribute(uint32_t index) const { return mPlayer->mpAttributes[index].mDouble; }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    Voice* mVoice = nullptr;
    SndPlayer1* mPlayer = nullptr;
    double mTime = 0.0;
    Zo::Test::ScratchDirectory mScratch; // the streamed assets' files, removed with the fixture
    std::string mFolder;
    int mAssets = 0;
};

// 600 frames fill two blocks and 88 frames of the third; the other 168 have to be zero while the
// block still counts as output. Only the fourth block, with nothing left to play, returns 0.
TEST_F(SndPlayer1Test, ARamSamplePlaysItsFramesThenHasNoData)
{
    Start(2);
    const Asset a = Make(0, 2, 48000, 600, -1, 0, 100);
    EXPECT_EQ(Play(a), 1.0f);
    std::vector<float> out;
    for (int b = 0; b < 3; ++b)
        ASSERT_EQ(Block(out, 2), 1) << b;
    for (int b = 0; b < 3; ++b)
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t k = 0; k < kFrames; ++k) {
                const int64_t frame = b * kFrames + k;
                ASSERT_EQ(out[(b * 2 + c) * kFrames + k], frame < 600 ? Pcm(frame, c) : 0.0f) << frame << " " << c;
            }
    EXPECT_EQ(Block(out, 2), 0);
    EXPECT_EQ(Done(1.0f), 1.0f);
}

TEST_F(SndPlayer1Test, ARamSampleIsFullyBufferedAndAnUnknownHandleIsNot)
{
    Start(1);
    const Asset a = Make(0, 1, 48000, 600, -1, 0, 100);
    const float h = Play(a);
    mSystem->ExecuteCommandBuffer();
    // Both answers are preset to -1 so that a written 0 can be told from an untouched field. No
    // stream is involved, so the buffered byte count is 0 although the request is fully buffered.
    SndPlayer1::GetRequestBufferedParams b{h, -1.0f, -1.0f};
    Event(SndPlayer1::EVENT_GETREQUESTBUFFERED, &b);
    EXPECT_EQ(b.streamBytesBuffered, 0.0f);
    EXPECT_EQ(b.isFullyBuffered, 1.0f);
    SndPlayer1::GetRequestBufferedParams unknown{h + 5.0f, -1.0f, -1.0f};
    Event(SndPlayer1::EVENT_GETREQUESTBUFFERED, &unknown);
    EXPECT_EQ(unknown.streamBytesBuffered, 0.0f);
    EXPECT_EQ(unknown.isFullyBuffered, 0.0f);
}

TEST_F(SndPlayer1Test, AFinishedRequestInDieModeStartsTheVoicesDecay)
{
    Start(1);
    const Asset a = Make(0, 1, 48000, 100, -1, 0, 100);
    SndPlayer1::PlayParams p;
    p.pRamData = a.ram.data();
    p.ramDataBytes = uint32_t(a.ram.size());
    p.expelMode = float(SndPlayer1::EXPELMODE_DIE);
    Event(SndPlayer1::EVENT_PLAY, &p);
    std::vector<float> out;
    ASSERT_EQ(Block(out), 1);
    // The 100 frames ended inside this block, but the voice still plays: a finished request is
    // noticed by the next update, not by the render that used up its last frame.
    EXPECT_EQ(mVoice->mState, Voice::kPlaying);
    mSystem->ExecuteCommandBuffer(); // retires the finished request
    EXPECT_EQ(mVoice->mState, Voice::kDecaying);
}

// With 64-frame chunks, loop start 150 lies 22 frames into the third chunk (128 to 191), so the
// player has to decode that chunk again and drop its first 22 frames on every pass.
TEST_F(SndPlayer1Test, ALoopedRamSampleReturnsToItsLoopStartInsideAChunk)
{
    Start(1);
    const Asset a = Make(0, 1, 48000, 300, 150, 0, 64);
    Play(a);
    std::vector<float> out;
    for (int b = 0; b < 4; ++b)
        ASSERT_EQ(Block(out), 1);
    int64_t frame = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        ASSERT_EQ(out[k], Pcm(frame, 0)) << k;
        // Frame 299 is followed by frame 150, so after the first 300 frames the output repeats
        // with a period of 150.
        frame = frame + 1 == 300 ? 150 : frame + 1;
    }
    EXPECT_EQ(Done(1.0f), 0.0f);
    mSystem->ExecuteCommandBuffer();
    EXPECT_DOUBLE_EQ(Attribute(SndPlayer1::ATTRIBUTE_GETSAMPLELENGTH), 300.0 / 48000.0);
    // 1024 frames played: 300, then 150-frame loops; the position is back inside the loop.
    EXPECT_DOUBLE_EQ(Attribute(SndPlayer1::ATTRIBUTE_GETSAMPLEPOSITION), (150.0 + (1024 - 300) % 150) / 48000.0);
}

// The first block takes 256 frames of a. The second takes the last 44 of a, the 100 of b directly
// after them and 112 zeros, which also shows that the dropped third play left nothing behind. A
// dropped play still uses up a handle.
TEST_F(SndPlayer1Test, RequestsQueueStitchWithoutAGapAndAFullQueueDropsAPlay)
{
    Start(1, 2.0f);
    const Asset a = Make(0, 1, 48000, 300, -1, 0, 128);
    const Asset b = Make(0, 1, 48000, 100, -1, 0, 128);
    EXPECT_EQ(Play(a), 1.0f);
    EXPECT_EQ(Play(b), 2.0f);
    EXPECT_EQ(Play(a), 3.0f); // the queue holds two: dropped
    std::vector<float> out;
    ASSERT_EQ(Block(out), 1);
    EXPECT_EQ(Done(3.0f), 0.0f); // something plays
    ASSERT_EQ(Block(out), 1);
    for (uint32_t k = 0; k < 2 * kFrames; ++k) {
        const float want = k < 300 ? Pcm(k, 0) : (k < 400 ? Pcm(k - 300, 0) : 0.0f);
        ASSERT_EQ(out[k], want) << k;
    }
    ASSERT_EQ(Block(out), 0);
    EXPECT_EQ(Done(1.0f), 1.0f);
    EXPECT_EQ(Done(2.0f), 1.0f);
    EXPECT_EQ(Done(3.0f), 1.0f); // read done once nothing plays
}

TEST_F(SndPlayer1Test, AnotherRateCostsOneCallOfNoFramesAndHandlesWrap)
{
    Start(1, 2.0f);
    // Handles run up to 4194304 (2 to the power of 22) and then start again at 1; starting one
    // below the limit shows both steps with two plays.
    mPlayer->SetLastHandle(4194303.0f);
    const Asset a = Make(0, 1, 48000, 200, -1, 0, 100);
    const Asset b = Make(0, 1, 44100, 200, -1, 0, 100);
    EXPECT_EQ(Play(a), 4194304.0f);
    EXPECT_EQ(Play(b), 1.0f);
    // At equal rates the second request would fill the other 56 frames, as in the stitching test.
    // A block has a single rate, so here the call stops at 200.
    EXPECT_EQ(Pull(), 200); // the first request to its end
    // 0 frames is not the same as no data: Pull would return -1 for that. The caller has to ask
    // again to get the first frames at the new rate.
    EXPECT_EQ(Pull(56), 0); // the format switches
    EXPECT_EQ(mPlayer->GetOutputRate(), 44100.0f);
    EXPECT_EQ(Pull(56), 56);
    EXPECT_EQ(mRenderer->GetProducedRate(), 44100.0f);
    EXPECT_EQ(mRenderer->Current().Channel(0)[0], Pcm(0, 0));
}

// 384 frames are one block of 256 plus 128. The first block ends before the start and yields
// nothing; the second contains it, so it has output with 128 leading zeros.
TEST_F(SndPlayer1Test, AStartTimeOneAndAHalfBlocksAheadGivesASilentBlockThen128Zeros)
{
    Start(1);
    const Asset a = Make(0, 1, 48000, 1000, -1, 0, 256);
    Play(a, 384.0 / 48000.0);
    std::vector<float> out;
    EXPECT_EQ(Block(out), 0);
    ASSERT_EQ(Block(out), 1);
    for (uint32_t k = 0; k < kFrames; ++k)
        ASSERT_EQ(out[kFrames + k], k < 128 ? 0.0f : Pcm(k - 128, 0)) << k;
}

TEST_F(SndPlayer1Test, ModifyStartTimeMovesOnlyAStartStillToCome)
{
    Start(1, 2.0f);
    const Asset a = Make(0, 1, 48000, 1000, -1, 0, 256);
    const float h = Play(a, 10.0);
    // The new start is the first frame of the second block, so the first block stays silent and
    // the second begins with frame 0 and no leading zeros.
    SndPlayer1::ModifyStartTimeParams m{h, 256.0 / 48000.0};
    Event(SndPlayer1::EVENT_MODIFYSTARTTIME, &m);
    std::vector<float> out;
    EXPECT_EQ(Block(out), 0);
    mSystem->AdvanceTime(1.0); // the System's clock is now past the new start
    ASSERT_EQ(Block(out), 1);
    EXPECT_EQ(out[kFrames], Pcm(0, 0));
    SndPlayer1::ModifyStartTimeParams late{h, 100.0};
    Event(SndPlayer1::EVENT_MODIFYSTARTTIME, &late); // its start has passed: no effect
    ASSERT_EQ(Block(out), 1);
    EXPECT_EQ(out[2 * kFrames], Pcm(256, 0));
}

TEST_F(SndPlayer1Test, StopRampsTheOutputToZeroOver16Frames)
{
    Start(1);
    const Asset a = Make(0, 1, 48000, 1000, -1, 0, 256);
    Play(a);
    ASSERT_EQ(Pull(100), 100);
    // The ramp begins at the last value produced, frame 99, not at the next sample: (99 * 7 -
    // 2000) * 8 / 32768 is about -0.319.
    const float v = Pcm(99, 0);
    ASSERT_NE(v, 0.0f);
    Event(SndPlayer1::EVENT_STOP, nullptr);
    ASSERT_EQ(Pull(), 16);
    const float* out = mRenderer->Current().Channel(0);
    // The first ramp frame is already down to 15/16 of v and the sixteenth is exactly 0. Although
    // 256 frames were wanted, the call reports 16, and the next one finds no data.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(out[k], v - v * float(k + 1) / 16.0f, 1e-6f) << k;
    EXPECT_EQ(Pull(), -1);
    EXPECT_EQ(Done(1.0f), 1.0f);
}

TEST_F(SndPlayer1Test, SeekingStartsInsideTheTableEntryAndIsIgnoredForLoops)
{
    Start(1, 2.0f);
    const Asset a = Make(0, 1, 48000, 400, -1, 0, 100);
    // Fixed-layout table: four entries of one 100-frame chunk (208 bytes) each, pre-roll 0.
    std::vector<uint8_t> table = {0, 0x00, 0, 0, 0, 0, 0, 0};
    for (int e = 0; e < 4; ++e) {
        const uint8_t entry[16] = {0, 0, 0, 208, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, uint8_t(e == 3)};
        table.insert(table.end(), entry, entry + 16);
    }
    SndPlayer1::PlayParams1 p;
    // Frame 250 lies in the third entry, which covers frames 200 to 299, so the player skips two
    // chunks (416 bytes) and then drops 50 decoded frames.
    p.seekTime = 250.0 / 48000.0;
    p.pRamData = a.ram.data();
    p.ramDataBytes = uint32_t(a.ram.size());
    p.pSeekTable = table.data();
    p.seekTableBytes = uint32_t(table.size());
    Event(SndPlayer1::EVENT_PLAY1, &p);
    const Asset looped = Make(0, 1, 48000, 400, 0, 0, 100);
    // The parameter block is refilled before any update has run, so the test relies on EVENT_PLAY1
    // having taken the first request's values by the time it returns. seekTime keeps its value,
    // yet the looped sample has to start at frame 0.
    p.pRamData = looped.ram.data();
    p.ramDataBytes = uint32_t(looped.ram.size());
    Event(SndPlayer1::EVENT_PLAY1, &p);
    ASSERT_EQ(Pull(), 256); // frames 250 to 399, then the looped one from its start
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(mRenderer->Current().Channel(0)[k], k < 150 ? Pcm(250 + k, 0) : Pcm(k - 150, 0)) << k;
}

TEST_F(SndPlayer1Test, UnusableAssetsEndTheirRequests)
{
    Start(1, 3.0f);
    // A chunk whose size field is 4 after two good ones: the request plays what came before.
    Asset a = Make(0, 1, 48000, 300, -1, 0, 100);
    // The asset header takes 8 bytes and a chunk of 100 mono frames takes 8 + 200, so the third
    // chunk starts at byte 424. Its size field is big-endian; 4 is less than the chunk's own
    // 8-byte header.
    const size_t third = 8 + 2 * (8 + 200);
    a.ram[third + 3] = 4;
    a.ram[third + 2] = 0;
    Play(a);
    // Sample rate 0 and codec 3 ("ZXm0", no decoder).
    Asset silent = Make(0, 1, 48000, 300, -1, 0, 100);
    silent.ram[1] = 0;
    silent.ram[2] = 0;
    silent.ram[3] = 0;
    Asset noCodec = Make(0, 1, 48000, 300, -1, 0, 100);
    noCodec.ram[0] = 0x03;
    Play(silent);
    Play(noCodec);
    std::vector<float> out;
    EXPECT_EQ(Pull(), 200);
    for (int k = 0; k < 200; ++k)
        ASSERT_EQ(mRenderer->Current().Channel(0)[k], Pcm(k, 0)) << k;
    // The two unusable requests deliver no frames and don't block the queue: once the 200 good
    // frames are out there is no data, and all three handles read as done.
    EXPECT_EQ(Pull(), -1);
    EXPECT_EQ(Pull(), -1);
    for (float h = 1.0f; h <= 3.0f; h += 1.0f)
        EXPECT_EQ(Done(h), 1.0f) << h;
}

// A file system and a stream pool (id 77) for the streamed tests.
class SndPlayer1StreamTest : public SndPlayer1Test
{
protected:
    static constexpr uint32_t kPool = 77;
    void SetUp() override
    {
        // The base SetUp creates no System, so the file system is in place before StartWithPool
        // makes a pool that reads through it.
        SndPlayer1Test::SetUp();
        tz::core::FileSystemParams p;
        p.Init(0, tz::core::GetAllocator());
        ASSERT_NE(tz::core::FileSystem::Create(p), nullptr);
    }
    void TearDown() override
    {
        // Reads may still be running, so the System, and with it the pool, goes before the file
        // system they use. Clearing mSystem keeps the base TearDown from releasing it again; that
        // call then still checks for leaks.
        mRenderer.reset();
        if (mSystem)
            mSystem->Release(); // releases the pool once its reads are over
        mSystem = nullptr;
        tz::core::FileSystem::Destroy();
        SndPlayer1Test::TearDown();
    }
    void StartWithPool(uint8_t channels, float maxRequests = 1.0f)
    {
        Start(channels, maxRequests);
        core::StreamPoolParams params;
        params.mId = kPool;
        params.mStreamCount = 2;
        params.mBufferBytes = 64 * 1024;
        params.mQueueDepth = 4;
        params.mpSystem = mSystem;
        // The pool's memory comes from the counting allocator, so a pool that is still alive at
        // the end of the test fails the leak check.
        params.mpAllocator = &mAllocator;
        mPool = core::StreamPool::CreateInstance(params);
        ASSERT_NE(mPool, nullptr);
    }
    // Updates until the stream of slot 0 has nothing left to read (and the player took what
    // its chunk slots hold).
    void Settle()
    {
        // The update comes before the check because a play just posted reaches the stream only
        // through an update; an idle stream could otherwise end the wait at once. The wait gives
        // up after 5000 rounds of about 1 ms without reporting a failure, so a stuck read shows in
        // the assertions that follow.
        for (int i = 0; i < 5000; ++i) {
            mSystem->ExecuteCommandBuffer();
            if (mPool->GetSlot(0)->mpStream->IsStopped())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mSystem->ExecuteCommandBuffer();
    }
    void ReleasePool()
    {
        mSystem->Lock();
        mPool->Release();
        mSystem->Unlock();
    }
    core::StreamPool* mPool = nullptr;
};

// Reads of "gate:" files wait until the gate opens; the files' bytes are set by the test.
class GateDriver final : public tz::core::FileDriver
{
public:
    GateDriver() : FileDriver("gate:") {}
    // The handle is a heap-allocated read position, which Close deletes. The path is ignored, so
    // every open file shows the same bytes.
    void* Open(const char*, uint32_t, tz::core::FileHandle**) override { return new size_t(0); }
    void Close(void* handle) override { delete static_cast<size_t*>(handle); }
    uint32_t Read(void* handle, void* buffer, uint32_t count) override
    {
        // This blocks the thread that reads. The test opens the gate from its own thread, so reads
        // have to run on another one.
        while (!open)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        size_t& at = *static_cast<size_t*>(handle);
        // At or past the end the count is 0, which also keeps the subtraction from wrapping.
        const uint32_t n = at >= bytes.size() ? 0 : uint32_t(std::min<size_t>(count, bytes.size() - at));
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return n;
    }
    // The offset is taken as an absolute position; the third argument is ignored.
    uint64_t Seek(void* handle, int64_t offset, int) override { return *static_cast<size_t*>(handle) = size_t(offset); }
    uint64_t GetSize(void*) override { return bytes.size(); }
    // No lock protects this vector, so a test fills it before it plays the file and leaves it
    // alone afterwards.
    std::vector<uint8_t> bytes;
    std::atomic<bool> open{false};
};

TEST_F(SndPlayer1StreamTest, StreamsAndGigastreamsPlayTheSamplesOfTheirRamTwin)
{
    StartWithPool(2);
    const struct
    {
        // The first case has its 700 frames in the stream file; the second keeps 200 in RAM and
        // streams the other 500. Both must give the same output.
        int type, ramFrames;
    } cases[] = {{1, 0}, {2, 200}};
    for (const auto& c : cases) {
        Asset a = Make(c.type, 2, 48000, 700, -1, c.ramFrames, 64);
        // The stream part 100 bytes into its file.
        std::vector<uint8_t> file(100, 0xEE);
        const std::vector<uint8_t> part = ReadWholeFile(a.streamPath);
        // The filler bytes make the offset matter: a player that ignored streamFileOffset would
        // take them for a chunk header.
        file.insert(file.end(), part.begin(), part.end());
        FILE* f = std::fopen(a.streamPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        SndPlayer1::PlayParams p;
        p.pRamData = a.ram.data();
        p.ramDataBytes = uint32_t(a.ram.size());
        p.pStreamFilePath = a.streamPath.c_str();
        p.streamFileOffset = 100.0;
        p.streamPoolGuid = kPool;
        Event(SndPlayer1::EVENT_PLAY, &p);
        Settle();
        SndPlayer1::GetRequestBufferedParams b{p.requestHandle, -1.0f, -1.0f};
        Event(SndPlayer1::EVENT_GETREQUESTBUFFERED, &b);
        EXPECT_EQ(b.isFullyBuffered, 1.0f) << c.type;
        // The chunks handed to the decoder (the whole part, none consumed yet) plus what the
        // first read delivered (the whole part again).
        EXPECT_EQ(b.streamBytesBuffered, float(2 * part.size())) << c.type;
        std::vector<float> out;
        for (int blk = 0; blk < 3; ++blk)
            ASSERT_EQ(Block(out, 2), 1) << c.type << " " << blk;
        for (int blk = 0; blk < 3; ++blk)
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t k = 0; k < kFrames; ++k) {
                    const int64_t frame = blk * kFrames + k;
                    ASSERT_EQ(out[(blk * 2 + ch) * kFrames + k], frame < 700 ? Pcm(frame, ch) : 0.0f)
                        << c.type << " " << frame;
                }
        ASSERT_EQ(Block(out, 2), 0);
        EXPECT_EQ(Done(p.requestHandle), 1.0f);
    }
    ReleasePool();
}

TEST_F(SndPlayer1StreamTest, LoopedStreamsAndGigastreamsReReadTheirLoops)
{
    // Eight blocks are 2048 frames. The stream case plays 300, then ten loops of 172 and 28 frames
    // more. The RAM loop crosses from RAM into the stream at frame 256 on every pass; the last
    // loop starts 192 frames into the stream part and never returns to RAM.
    const struct
    {
        const char* what;
        int type, count, loop, ramFrames;
    } cases[] = {
        {"stream", 1, 300, 128, 0},
        {"gigastream looping in its RAM part", 2, 700, 100, 256},
        {"gigastream looping in its stream part", 2, 700, 448, 256},
    };
    for (const auto& c : cases) {
        StartWithPool(1);
        const Asset a = Make(c.type, 1, 48000, c.count, c.loop, c.ramFrames, 64);
        Play(a, 0.0, kPool);
        std::vector<float> out;
        for (int blk = 0; blk < 8; ++blk) {
            // Waiting before each block keeps late data, which would render as silence, from being
            // mistaken for a looping error.
            Settle();
            ASSERT_EQ(Block(out), 1) << c.what << " " << blk;
        }
        int64_t frame = 0;
        for (size_t k = 0; k < out.size(); ++k) {
            ASSERT_EQ(out[k], Pcm(frame, 0)) << c.what << " " << k;
            frame = frame + 1 == c.count ? c.loop : frame + 1;
        }
        // Each case builds its own System, so this one is taken down here; the cleared pointer
        // lets the next Start, or TearDown, begin without an old System.
        ReleasePool();
        mRenderer.reset();
        mSystem->Release();
        mSystem = nullptr;
    }
}

TEST_F(SndPlayer1StreamTest, AStreamChunkLargerThanTheBufferEndsTheRequest)
{
    StartWithPool(1);
    Asset a = Make(1, 1, 48000, 300, -1, 0, 100);
    std::vector<uint8_t> part = ReadWholeFile(a.streamPath);
    // A stream file has no 8-byte asset header, so byte 208 (8 + 200) is the top byte of the
    // second chunk's size. Such a chunk can't fit into the 64 KiB buffer; waiting for it would
    // never end, so the request ends after the first 100 frames.
    part[208] = 0x7F; // the second chunk claims almost 2 GB
    FILE* f = std::fopen(a.streamPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(part.data(), 1, part.size(), f);
    std::fclose(f);
    Play(a, 0.0, kPool);
    Settle();
    std::vector<float> out;
    ASSERT_EQ(Block(out), 1);
    for (uint32_t k = 0; k < kFrames; ++k)
        ASSERT_EQ(out[k], k < 100 ? Pcm(k, 0) : 0.0f) << k;
    EXPECT_EQ(Block(out), 0);
    EXPECT_EQ(Done(1.0f), 1.0f);
    ReleasePool();
}

TEST_F(SndPlayer1StreamTest, LateDataGivesSilenceAndPlaybackResumes)
{
    GateDriver gate;
    tz::core::FileSystem::Get()->AddDevice(&gate, 0);
    StartWithPool(1);
    Asset a = Make(1, 1, 48000, 500, -1, 0, 100);
    gate.bytes = ReadWholeFile(a.streamPath);
    a.streamPath = "gate:late.sns";
    Play(a, 0.0, kPool);
    std::vector<float> out;
    EXPECT_EQ(Block(out), 0); // nothing has arrived
    EXPECT_EQ(Block(out), 0);
    gate.open = true;
    Settle();
    // The two empty blocks skipped nothing: playback starts at frame 0 when the data is there, not
    // 512 frames further on.
    ASSERT_EQ(Block(out), 1);
    for (uint32_t k = 0; k < kFrames; ++k)
        ASSERT_EQ(out[2 * kFrames + k], Pcm(k, 0)) << k;
    // The gate is a local of this test and is destroyed before TearDown runs, so the whole
    // teardown is done here in the fixture's order.
    ReleasePool();
    mRenderer.reset();
    mSystem->Release();
    mSystem = nullptr;
    tz::core::FileSystem::Destroy(); // before the driver goes
}

} // namespace
} // namespace tz::audio::plugins
