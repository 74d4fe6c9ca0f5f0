/*
 * Exercises the lists that VideoRenderableManager keeps and the two functions that move frames
 * between them, SelectFilledFrame and ReleaseShownRenderable. The fixture owns eight renderables
 * and the lists hold pointers to them, so a test can read a frame's number or use count directly
 * after a call. A selected frame carries a use count until it is released; a held frame that is
 * passed over is parked with the renderer instead of becoming empty. The last test runs the same
 * cycle with a decoder thread on the other side.
 */
#include "sharing/movie/VideoRenderableManager.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace Movie;

class cMallocAllocator : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char*, int) override { return std::malloc(size); }
    void Free(void* block, size_t) override { std::free(block); }
};

class cCountingSignal : public IEmptyRenderableSignal
{
public:
    // A plain int is enough because the signal is handed only to select and release calls, which
    // the tests make on their own thread.
    void RenderableEmptied() override { ++mCount; }
    int mCount = 0;
};

class VideoRenderableManagerTest : public ::testing::Test
{
protected:
    // Fills the filled list with frames first .. first + count - 1 (in shuffled order).
    void Fill(uint32_t first, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // A count of 8 inserts slots 0, 5, 2, 7, 4, 1, 6, 3 and a count of 3 inserts 0, 2, 1.
            // A count of 5 would give slot 0 each time and insert one frame repeatedly.
            const uint32_t k = (i * 5) % count;  // 5 is prime to the counts used
            VideoRenderable& r = mFrames[k];
            r.mFrameNumber = first + k;
            r.mDone = 1;
            // A failure here leaves only Fill; the calling test carries on with a partly filled
            // list.
            ASSERT_TRUE(mManager.InsertFilled(&r));
        }
    }
    std::vector<uint32_t> FilledNumbers()
    {
        std::vector<uint32_t> numbers;
        for (uint32_t i = 0; i < mManager.FilledCount(); ++i)
            numbers.push_back(mManager.FilledAt(i)->mFrameNumber);
        return numbers;
    }

    cMallocAllocator mAllocator;
    // Declared after mAllocator because it is built with that pointer; the order also makes it go
    // first on destruction.
    VideoRenderableManager mManager{&mAllocator};
    std::array<VideoRenderable, 8> mFrames{};
    cCountingSignal mSignal;
};

TEST_F(VideoRenderableManagerTest, TargetAtTheFirstFrameKeepsEveryFrame)
{
    Fill(0, 8);
    EXPECT_EQ(FilledNumbers(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    VideoRenderable* current = SelectFilledFrame(mManager, 0, mSignal);
    EXPECT_EQ(current, &mFrames[0]);
    EXPECT_EQ(current->mUseCount, 1u);
    EXPECT_EQ(mManager.FilledCount(), 8u);
    EXPECT_EQ(mSignal.mCount, 0);
}

TEST_F(VideoRenderableManagerTest, TargetPastTheFramesKeepsTheLast)
{
    Fill(10, 8);
    mFrames[3].mUseCount = 1;  // frame 13 is still on screen
    VideoRenderable* current = SelectFilledFrame(mManager, 20, mSignal);
    EXPECT_EQ(current, &mFrames[7]);
    EXPECT_EQ(current->mFrameNumber, 17u);
    // All eight frames are accounted for: 17 stays filled, the six unheld ones become empty with
    // one signal each, and held frame 13 is parked.
    EXPECT_EQ(mManager.FilledCount(), 1u);
    EXPECT_EQ(mManager.EmptyCount(), 6u);
    EXPECT_EQ(mSignal.mCount, 6);
    ASSERT_EQ(mManager.SentToRendererCount(), 1u);

    // Released by the output, the parked frame returns to the empty list.
    ReleaseShownRenderable(mManager, &mFrames[3], mSignal);
    EXPECT_EQ(mManager.SentToRendererCount(), 0u);
    EXPECT_EQ(mManager.EmptyCount(), 7u);
    EXPECT_EQ(mSignal.mCount, 7);
}

TEST_F(VideoRenderableManagerTest, PictureCoversTheRepeatsAfterIt)
{
    Fill(5, 3);
    mFrames[1].mRepeat = 1;
    mFrames[2].mRepeat = 1;
    for (uint32_t target : {5u, 6u, 7u})
    {
        VideoRenderable* current = SelectFilledFrame(mManager, target, mSignal);
        EXPECT_EQ(current, &mFrames[0]) << target;
        // The picture takes the number of the last repeat behind it: 5 followed by repeats 6 and 7
        // reads 7, already for target 5.
        EXPECT_EQ(current->mFrameNumber, 7u) << target;
        ReleaseShownRenderable(mManager, current, mSignal);
    }
    // Three selections and three releases cancel out. The picture was still in the filled list, so
    // no release made it empty and no signal came.
    EXPECT_EQ(mFrames[0].mUseCount, 0u);
    EXPECT_EQ(mSignal.mCount, 0);

    // Past the repeats, with no later picture decoded yet, the picture stays on screen.
    VideoRenderable* current = SelectFilledFrame(mManager, 9, mSignal);
    EXPECT_EQ(current, &mFrames[0]);
    ReleaseShownRenderable(mManager, current, mSignal);
    // A later picture replaces it and the repeats before it.
    mFrames[3].mFrameNumber = 8;
    mFrames[3].mDone = 1;
    ASSERT_TRUE(mManager.InsertFilled(&mFrames[3]));
    EXPECT_EQ(SelectFilledFrame(mManager, 9, mSignal), &mFrames[3]);
    // The old picture and its two repeats, none of them held any more, are the three that moved.
    EXPECT_EQ(mManager.EmptyCount(), 3u);
}

TEST_F(VideoRenderableManagerTest, FinishedDecoderFramesJoinInOrder)
{
    Fill(0, 2);
    VideoRenderable& late = mFrames[5];
    late.mFrameNumber = 2;
    late.mDone = 0;
    ASSERT_TRUE(mManager.PushSentToDecoder(&late));
    SelectFilledFrame(mManager, 0, mSignal);
    EXPECT_EQ(mManager.SentToDecoderCount(), 1u);  // not done yet
    late.mDone = 1;
    // The test never calls InsertFilled for frame 2, so it can reach the filled list only through
    // the selection, which takes over decoder frames once mDone is set.
    VideoRenderable* current = SelectFilledFrame(mManager, 2, mSignal);
    EXPECT_EQ(current, &late);
    EXPECT_EQ(mManager.SentToDecoderCount(), 0u);
    EXPECT_EQ(mManager.SentToRendererCount(), 1u);  // frame 0 was still held by the first choice
}

TEST_F(VideoRenderableManagerTest, NothingFilledGivesNoFrame)
{
    EXPECT_EQ(SelectFilledFrame(mManager, 3, mSignal), nullptr);
    ASSERT_TRUE(mManager.PushEmpty(&mFrames[0]));
    EXPECT_EQ(mManager.PopEmpty(), &mFrames[0]);
    // An empty list answers with null, which the decoder loop in the threaded test relies on to
    // wait.
    EXPECT_EQ(mManager.PopEmpty(), nullptr);
}

} // namespace

namespace {

// The decode thread's side (empty -> filled) against the main thread's choice and release: every
// renderable stays in exactly one list and the frames shown never go back.
TEST(VideoRenderableManagerThreads, DecodeAndSelectShareTheLists)
{
    cMallocAllocator allocator;
    VideoRenderableManager manager(&allocator);
    std::array<VideoRenderable, 8> frames{};
    for (VideoRenderable& r : frames)
        ASSERT_TRUE(manager.PushEmpty(&r));
    constexpr uint32_t kFrames = 400;
    std::atomic<uint32_t> decoded{0};
    // The lambda holds references to the locals, so join must come before they go. Up to the join
    // the checks are EXPECT, since an ASSERT returning early would destroy a running thread object
    // and end the process.
    std::thread decoder([&] {
        uint32_t number = 0;
        while (number < kFrames)
        {
            VideoRenderable* r = manager.PopEmpty();
            if (r == nullptr)
            {
                std::this_thread::yield();
                continue;
            }
            r->mFrameNumber = number++;
            r->mDone = 1;
            manager.InsertFilled(r);
            // Stored after the insert, so the target gets at most one frame ahead of the list:
            // once frame 0 is in, decoded is 1 and target 0 may rise to 1.
            decoded.store(number);
        }
    });
    cCountingSignal signal;
    uint32_t lastShown = 0;
    // Ends when frame 399 has been shown, not when the target arrives there. The target may reach
    // 400, which still selects the last frame.
    for (uint32_t target = 0; lastShown + 1 < kFrames;)
    {
        VideoRenderable* current = SelectFilledFrame(manager, target, signal);
        if (current != nullptr)
        {
            EXPECT_GE(current->mFrameNumber, lastShown);
            lastShown = current->mFrameNumber;
            // Without the release the frames would stay held, the eight would run out and the
            // decoder would yield forever.
            ReleaseShownRenderable(manager, current, signal);
        }
        if (decoded.load() > target)
            ++target;
    }
    decoder.join();
    // Counted after the join, when the decoder can no longer have a popped frame in hand that is
    // in no list.
    EXPECT_EQ(manager.EmptyCount() + manager.FilledCount() + manager.SentToRendererCount(), 8u);
    EXPECT_EQ(lastShown, kFrames - 1);
}

} // namespace
