/*
 * Tests the delay line by feeding it a running input whose value names its frame, so an output
 * sample shows exactly which input frame it came from. The fixture connects line, processor,
 * scratch and a recording allocator; Block pushes one block through and advances mFrame, and X
 * gives the expected value. A test that starts over calls Allocate and Reset and sets mFrame back
 * to 0, since the expected values count from there.
 */
#include "audio/middleware/dsp/DelayLine.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace tz::audio::core {
namespace {

class DelayLineTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kFrames = 256;

    void SetUp() override
    {
        mLine.SetProcessor(&mProcessor);
        mLine.SetScratch(mScratch.data(), uint32_t(mScratch.size()));
    }
    void TearDown() override
    {
        // Freeing first makes the count meaningful: a ring lost in repeated Allocate or Resize
        // calls would leave it above 0 and fail the test.
        mLine.Free();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    // One mono block of the running input x[n] = n + 1 (or the given values).
    std::vector<float> Block()
    {
        // With mInput set, its values are played once and followed by zeros; otherwise the ramp
        // continues from mFrame. All values stay small enough for a float to hold them exactly,
        // which allows ASSERT_EQ.
        std::vector<float> in(kFrames), out(kFrames);
        for (uint32_t k = 0; k < kFrames; ++k)
            in[k] = mInput.empty() ? float(mFrame + k + 1) : (mFrame + k < mInput.size() ? mInput[mFrame + k] : 0.0f);
        const float* ins[1] = {in.data()};
        float* outs[1] = {out.data()};
        EXPECT_TRUE(mLine.ProcessBlock(kFrames, ins, outs, nullptr));
        mFrame += kFrames;
        return out;
    }
    // The running input's value at frame n (0 before the start).
    static float X(int64_t n) { return n >= 0 ? float(n + 1) : 0.0f; }

    test::RecordingAllocator mAllocator;
    DelayLine mLine{&mAllocator};
    FeedbackProcessor mProcessor;
    // Enough for the largest case used here, 644 floats for 3 extra frames.
    std::vector<float> mScratch = std::vector<float>(704);
    std::vector<float> mInput;
    uint32_t mFrame = 0;
};

TEST_F(DelayLineTest, ADelayWithoutFeedbackShiftsTheInputAfterZeros)
{
    // The delays cover one frame, part of a block, exactly one block and more than two blocks.
    // Four blocks are 1024 frames, so even a delay of 700 outputs 324 frames of real input.
    for (uint32_t delay : {1u, 100u, 256u, 700u}) {
        ASSERT_TRUE(mLine.Allocate(1, 1000, 0));
        mLine.Reset(delay);
        mFrame = 0;
        for (uint32_t b = 0; b < 4; ++b) {
            const std::vector<float> out = Block();
            for (uint32_t k = 0; k < kFrames; ++k)
                ASSERT_EQ(out[k], X(int64_t(b * kFrames + k) - delay)) << delay << " " << b << " " << k;
        }
    }
    EXPECT_EQ(mAllocator.Calls()[0].name, DelayLine::kBufferName);
    EXPECT_EQ(mAllocator.Calls()[0].alignment, 128u);
    // max(1000, 255) + 32 down to 32: 1024 frames.
    EXPECT_EQ(mLine.GetRingLength(), 1024u);
}

// Stores the input and outputs the tap value extra - 1 frames beyond each frame, checking
// every value before it against the running input.
struct ExtraTapProcessor : DelaySegmentProcessor
{
    ExtraTapProcessor() : DelaySegmentProcessor{&Run, [](DelaySegmentProcessor*) {}} {}
    static void Run(DelaySegmentProcessor* self, uint32_t frames, void*, uint32_t, DelaySegment& s)
    {
        const auto* p = static_cast<ExtraTapProcessor*>(self);
        // Neighbouring tap values must rise by 1. Where a value is 0, before the input's start,
        // the check compares the next value with itself and passes.
        for (uint32_t k = 0; k < frames; ++k) {
            s.mix[k] = s.in[k];
            for (uint32_t j = 0; j + 1 < p->extra; ++j)
                EXPECT_EQ(s.tapNew[k + j + 1], s.tapNew[k + j] == 0.0f ? s.tapNew[k + j + 1] : s.tapNew[k + j] + 1.0f);
            s.out[k] = s.tapNew[k + p->extra - 1];
        }
    }
    uint32_t extra = 1;
};

TEST_F(DelayLineTest, ExtraFramesReadTheTapFurtherOnWithoutReachingUnwrittenFrames)
{
    // The line is set to D + extra - 1 so the last value read is the input D frames back.
    for (uint32_t extra : {2u, 3u})
        for (uint32_t d : {1u, 5u, 300u}) {
            ExtraTapProcessor processor;
            processor.extra = extra;
            mLine.SetProcessor(&processor);
            ASSERT_TRUE(mLine.Allocate(1, 1000, extra));
            ASSERT_GE(mScratch.size(), DelayLine::ScratchFrames(extra));
            // With extra = 3 and d = 5 the line is set to 7, and the processor reads 2 frames
            // further on, which is 5 frames back.
            mLine.Reset(d + extra - 1);
            mFrame = 0;
            for (uint32_t b = 0; b < 3; ++b) {
                const std::vector<float> out = Block();
                for (uint32_t k = 0; k < kFrames; ++k)
                    ASSERT_EQ(out[k], X(int64_t(b * kFrames + k) - d)) << extra << " " << d << " " << k;
            }
        }
    // 256 + 2 x (extra - 1) + 128 + 256 floats of scratch.
    EXPECT_EQ(DelayLine::ScratchFrames(3), 644u);
    // Asking for 0 extra frames needs 256 + 128 + 256 floats; the extra - 1 term does not go below
    // 0.
    EXPECT_EQ(DelayLine::ScratchFrames(0), 640u);
}

TEST_F(DelayLineTest, AChangedDelayCrossFadesOver128Frames)
{
    ASSERT_TRUE(mLine.Allocate(1, 1000, 0));
    mLine.Reset(300);
    // After 768 frames even the 500-frame delay reads real input, from frame 268 on, so both sides
    // of the fade are nonzero.
    for (uint32_t b = 0; b < 3; ++b)
        Block();
    mLine.SetDelay(500);
    const std::vector<float> out = Block();
    const int64_t start = 3 * kFrames;
    for (uint32_t k = 0; k < kFrames; ++k) {
        // w is the old delay's share: 127 / 128 at the first frame and 0 at frame 127. Frame 0
        // mixes 269 and 469 into 467.4375.
        const float w = k < 128 ? float(127 - k) / 128.0f : 0.0f;
        const float expected = (1.0f - w) * X(start + k - 500) + w * X(start + k - 300);
        ASSERT_NEAR(out[k], expected, 1e-3f) << k;
    }
}

TEST_F(DelayLineTest, FeedbackIsClampedToPlusOrMinus099)
{
    struct Case
    {
        float set, used;
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{1.5f, 0.99f}, Case{-2.0f, -0.99f}}) {
        ASSERT_TRUE(mLine.Allocate(1, 1000, 0));
        mLine.Reset(10);
        mProcessor.reset(&mProcessor);
        mProcessor.SetFeedback(c.set);
        // A single 1 followed by zeros keeps the echoes apart, so each can be read at its own
        // frame.
        mInput = {1.0f};
        mFrame = 0;
        const std::vector<float> out = Block();
        // An impulse comes back every 10 frames, multiplied by the feedback each time.
        EXPECT_EQ(out[10], 1.0f);
        // Frame 10 is the plain delay; the echo at 20 has passed the feedback once and the one at
        // 30 twice. For -2 they are -0.99 and 0.9801.
        EXPECT_FLOAT_EQ(out[20], c.used);
        EXPECT_FLOAT_EQ(out[30], c.used * c.used);
    }
}

TEST_F(DelayLineTest, AGrownRingKeepsItsContentsAndFillsBlockByBlock)
{
    ASSERT_TRUE(mLine.Allocate(1, 300, 0));
    EXPECT_EQ(mLine.GetRingLength(), 320u);
    mLine.Reset(300);
    for (uint32_t b = 0; b < 3; ++b)
        Block();
    ASSERT_TRUE(mLine.Resize(2000));
    // 2000 + 32 = 2032, rounded down to a multiple of 32, is 2016.
    EXPECT_EQ(mLine.GetRingLength(), 2016u);
    // Right after growing, only the old 320 frames can be read back. Each block written adds 256
    // until the requested 2000 caps it, at b = 10 in this loop.
    uint32_t usable = 320;
    for (uint32_t b = 3; b < 12; ++b) {
        EXPECT_EQ(mLine.UsableDelay(), std::min(usable, 2000u)) << b;
        const std::vector<float> out = Block();
        for (uint32_t k = 0; k < kFrames; ++k)
            ASSERT_EQ(out[k], X(int64_t(b * kFrames + k) - 300)) << b << " " << k;
        usable += 256;
    }
}

TEST_F(DelayLineTest, AFailedResizeKeepsTheOldRings)
{
    ASSERT_TRUE(mLine.Allocate(1, 300, 0));
    mLine.Reset(300);
    Block();
    Block();
    // Makes the ring allocation inside Resize fail.
    mAllocator.FailNth(1);
    EXPECT_FALSE(mLine.Resize(5000));
    EXPECT_EQ(mLine.GetRingLength(), 320u);
    const std::vector<float> out = Block();
    // The ramp has to go on without a gap, which shows that the failed call changed neither the
    // ring's contents nor its position.
    for (uint32_t k = 0; k < kFrames; ++k)
        ASSERT_EQ(out[k], X(int64_t(2 * kFrames + k) - 300)) << k;
}

} // namespace
} // namespace tz::audio::core
