// The movie's sound through the legacy library started on a System of the test's own (its
// command batches, which also mix, run on the test thread): the audio decoder queues the
// movie's SC chunks once their end chunk is in, and the mixer output's clock follows what the
// voice has played, holding while paused.
#include "sharing/movie/AudioDecoderStream.h"
#include "sharing/movie/AudioRendererMixer.h"

#include "sharing/movie/tests/support/SampleMovie.h"

#include "audio/game/layer/CoreAllocator.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/sfx4/MovieSound.h"
#include "audio/middleware/sfx4/Sfx4Library.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/FileSystem.h"

#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

namespace {

using namespace Movie;
using MovieSample::Bytes;

// Hands out the chunks given so far; counts the releases.
class cSoundChunks final : public IMovieChunkStream
{
public:
    bool NextChunk(MovieChunk& chunk) override
    {
        if (mWaiting.empty())
            return false;
        mOut.push_back(mWaiting.front());
        mWaiting.pop_front();
        chunk.mpData = mOut.back().data();
        chunk.mSize = uint32_t(mOut.back().size());
        return true;
    }
    void ReleaseChunk(const MovieChunk&) override { ++mReleased; }
    std::deque<Bytes> mWaiting;
    std::deque<Bytes> mOut;
    size_t mReleased = 0;
};

class MovieSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tz::core::FileSystemParams files;
        files.Init(0, tz::core::GetAllocator());
        mMadeFileSystem = tz::core::FileSystem::Get() == nullptr;
        ASSERT_NE(tz::core::FileSystem::Create(files), nullptr);
        ASSERT_EQ(tz::audio::core::System::Get(), nullptr);
        mSystem = tz::audio::core::System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        tz::audio::sfx4::GetConfiguration() = tz::audio::sfx4::Configuration{};
        std::atomic<bool> done{false};
        std::thread pump([&] {
            while (!done.load())
            {
                mSystem->ExecuteCommandBuffer();
                std::this_thread::yield();
            }
        });
        const int32_t started = tz::audio::sfx4::Start(*mSystem);
        done = true;
        pump.join();
        ASSERT_EQ(started, 0);
        mSystem->ExecuteCommandBuffer();
    }
    void TearDown() override
    {
        tz::audio::sfx4::StopMovieSound();
        tz::audio::sfx4::StopBridge();
        mSystem->ExecuteCommandBuffer();
        EXPECT_FALSE(tz::audio::sfx4::IsInitialised());
        mSystem->Release();
        if (mMadeFileSystem)
            tz::core::FileSystem::Destroy();
    }
    // Runs command batches (each mixes) until the condition holds, for at most a minute.
    template <class Condition>
    bool MixUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            mSystem->ExecuteCommandBuffer();
            std::this_thread::yield();
        }
        return true;
    }

    Audio::CoreAllocator mAllocator;
    tz::audio::core::System* mSystem = nullptr;
    bool mMadeFileSystem = false;
};

TEST_F(MovieSound, TheSoundIsQueuedWholeAndItsClockFollowsThePlayedFrames)
{
    // 40 chunks of 480 frames at 48000 Hz: 400 ms.
    const std::vector<Bytes> sound = MovieSample::SampleSound(48000, 480, 40, 440.0, 8000.0);
    cSoundChunks chunks;
    AudioDecoder_Stream decoder;
    ASSERT_TRUE(decoder.Open(Zo::GetDefaultCoreAllocator(), &chunks));
    AudioRenderer_Mixer output(&decoder);
    chunks.mWaiting.assign(sound.begin(), sound.begin() + 10);
    decoder.Pump();
    EXPECT_FALSE(decoder.Queued());
    EXPECT_EQ(chunks.mReleased, 10u);
    chunks.mWaiting.assign(sound.begin() + 10, sound.end());
    decoder.Pump();
    ASSERT_TRUE(decoder.Queued());
    Bytes whole;
    for (const Bytes& chunk : sound)
        whole.insert(whole.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(decoder.Sound(), whole);

    EXPECT_EQ(output.TimeMilliseconds(), -1);
    output.Start();
    int64_t time = -1;
    ASSERT_TRUE(MixUntil([&] { return (time = output.TimeMilliseconds()) >= 20; }));
    EXPECT_LE(time, 400);
    // Paused, the voice takes nothing more: the clock holds over some mixing.
    output.Pause();
    mSystem->ExecuteCommandBuffer();
    const int64_t held = output.TimeMilliseconds();
    for (int i = 0; i < 20; ++i)
        mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(output.TimeMilliseconds(), held);
    output.Resume();
    ASSERT_TRUE(MixUntil([&] { return output.TimeMilliseconds() > held; }));
    // Closed, the voice is gone and the clock has no time.
    decoder.Close();
    EXPECT_EQ(output.TimeMilliseconds(), -1);
}

} // namespace
