#include "sharing/movie/MovieDecoder.h"

#include "sharing/movie/VideoDecoderVp6.h"
#include "sharing/movie/VideoRenderableAllocator.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

using namespace Movie;

// Both forms of Alloc end in malloc, so Free can pass the block to free and ignore the size.
class cMallocAllocator : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char*, int) override { return std::malloc(size); }
    void Free(void* block, size_t) override { std::free(block); }
};

// Stands in for the VP6 adapter: frame n writes n into the first byte; every third frame after
// a picture is a repeat.
class cCountingDecoder : public VideoDecoder_Vp6
{
public:
    bool Open(Zo::ICoreAllocator*, uint32_t, uint32_t) override { return true; }
    void Close() override {}
    void DecodeFrame(uint32_t, VideoRenderable* r) override
    {
        const uint32_t n = mCounter++;
        r->mFrameNumber = n;
        r->mBottomUp = 1;
        // Frames 2, 5, 8 and so on are repeats: they write no pixels and no data size, but are
        // still marked done and counted.
        if (n % 3 == 2)
        {
            r->mRepeat = 1;
        }
        else
        {
            r->mpData[0][0] = static_cast<uint8_t>(n);
            // 64 * 48 * 3 / 2 = 4608 bytes, one full plane plus two quarter-size ones.
            r->mDataSize[0] = 64 * 48 * 3 / 2;
        }
        r->mDone = 1;
        mDecoded.fetch_add(1);
    }
    uint32_t mCounter = 0;
    std::atomic<uint32_t> mDecoded{0};
};

struct cDecoderSetup
{
    cMallocAllocator mAllocator;
    cCountingDecoder mVideo;
    VideoRenderableAllocator mBuffers;
    // Declared last, so it is destroyed first, while the allocator, video decoder and buffers it
    // was given still exist.
    MovieDecoder mDecoder{&mAllocator};

    cDecoderSetup()
    {
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
        // does not compile in a constructor.
        EXPECT_TRUE(mDecoder.SetVideoDecoder(&mVideo, nullptr));
        EXPECT_TRUE(mDecoder.SetRenderableAllocator(&mBuffers));
    }
};

TEST(MovieDecoderThreads, StartUpEndsForMovieShorterThanTheRenderables)
{
    cDecoderSetup setup;
    ASSERT_TRUE(setup.mDecoder.Configure(64, 48, 3, 2, 8, 1));
    // Start-up has to settle for the movie's 3 frames; waiting for more would never end.
    EXPECT_EQ(setup.mDecoder.FramesDecoded(), 3u);
    VideoRenderable* current = setup.mDecoder.SelectFrame(0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->mpData[0][0], 0);
    setup.mDecoder.Stop();
    EXPECT_EQ(setup.mDecoder.State(), uint32_t{MovieDecoder::kStopping});
}

TEST(MovieDecoderThreads, FramesFollowTheTargetToTheEnd)
{
    cDecoderSetup setup;
    constexpr uint32_t kFrames = 30;
    ASSERT_TRUE(setup.mDecoder.Configure(64, 48, kFrames, 2, 8, 1));
    EXPECT_EQ(setup.mDecoder.Renderables().EmptyCount(), 0u);
    uint32_t lastShown = 0;
    for (uint32_t target = 0; target < kFrames;)
    {
        VideoRenderable* current = setup.mDecoder.SelectFrame(target);
        ASSERT_NE(current, nullptr);
        EXPECT_GE(current->mFrameNumber, lastShown);
        EXPECT_EQ(current->mRepeat, 0) << "a picture is shown, never a repeat's own buffer (target " << target << ")";
        lastShown = current->mFrameNumber;
        MovieDecoder::OnRenderableReleased(current, &setup.mDecoder);
        // The thread may lag behind, so the same target is asked for again until the shown frame
        // has caught up.
        if (current->mFrameNumber >= target)
            ++target;
    }
    // Frame 29 is itself a repeat (29 % 3 == 2), so the picture on show must take over the
    // repeat's number for the loop to finish.
    EXPECT_EQ(lastShown, kFrames - 1);
    setup.mDecoder.Stop();
    // An exact match: no frame is decoded twice and none past the end.
    EXPECT_EQ(setup.mVideo.mDecoded.load(), kFrames);
}

TEST(MovieDecoderThreads, StopEndsAWaitingThread)
{
    cDecoderSetup setup;
    ASSERT_TRUE(setup.mDecoder.Configure(64, 48, 1000, 2, 4, 1));
    // Nothing is selected: the thread waits for an empty renderable until Stop wakes it.
    setup.mDecoder.Stop();
    EXPECT_LT(setup.mVideo.mDecoded.load(), 1000u);
}

} // namespace
