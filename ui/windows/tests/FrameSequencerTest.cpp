// The frame sequencer over a recording frame source: loop modes, directions, pausing and the
// edge cases of a source without frames.

#include "ui/windows/behaviours/FrameSequencer.h"

#include "ui/controls/framework/WinClassFactory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OV::UI;

namespace {

class cSource final : public IUIFrameSource
{
public:
    cSource(uint32_t count, float cycleMs, uint32_t mode, uint32_t direction = kSequenceForward)
        : mCount(count), mCycle(cycleMs), mMode(mode), mDirection(direction)
    {
    }
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    uint32_t GetFrameCount() override { return mCount; }
    void SetFrame(uint32_t frame) override { mFrames.push_back(frame); }
    uint32_t GetCurrentFrame() override { return mFrames.empty() ? 0 : mFrames.back(); }
    float GetCycleDurationMs() override { return mCycle; }
    uint32_t GetLoopMode() override { return mMode; }
    uint32_t GetDirection() override { return mDirection; }
    bool IsSourceReady() override { return true; }

    uint32_t mCount;
    float mCycle;
    uint32_t mMode;
    uint32_t mDirection;
    int32_t mRefs = 0;
    std::vector<uint32_t> mFrames;
};

cOVUIFrameSequencer* NewSequencer()
{
    auto* sequencer = Zo::AxlWin::NewAllocated<cOVUIFrameSequencer>("test/Sequencer", nullptr);
    sequencer->AddRef();
    return sequencer;
}

// 4 frames over 4000 ms: a frame lasts 4000 / 3.99999 = 1000.0025 ms, so 1001 ms per frame
// moves exactly one frame each time and k frames at once take k x 1000 + 1 ms.
TEST(FrameSequencer, LoopModesAndDirectionsAtTheEnds)
{
    struct Case
    {
        uint32_t mode;
        uint32_t direction;
        uint32_t limit;
        float ms;         // one advance after Play
        uint32_t frame;   // where it ends
        uint32_t heading; // the direction afterwards
        bool playing;
    };
    const Case cases[] = {
        {kSequencePingPong, kSequenceForward, 0, 5001, 1, kSequenceBackward, true},  // 0 1 2 3 2 1
        {kSequencePingPong, kSequenceBackward, 0, 5001, 2, kSequenceForward, true},  // 3 2 1 0 1 2
        {kSequencePingPong, kSequenceForward, 0, 8001, 2, kSequenceForward, true},   // ... 1 0 1 2
        {kSequenceLoop, kSequenceForward, 0, 6001, 2, kSequenceForward, true},       // 6 mod 4
        {kSequenceLoop, kSequenceBackward, 0, 5001, 2, kSequenceBackward, true},     // 3 - 5 = -2 -> 2
        {kSequenceOnce, kSequenceForward, 0, 4501, 3, kSequenceForward, false},      // stops on the last
        {kSequenceOnce, kSequenceBackward, 0, 4501, 0, kSequenceBackward, false},    // and on the first
        {kSequenceLoopTimes, kSequenceForward, 2, 4001, 0, kSequenceForward, true},  // loop 1 of 2
        {kSequenceLoopTimes, kSequenceForward, 1, 4001, 3, kSequenceForward, false}, // the only loop
        {kSequenceOnce, kSequenceForward, 0, 2001, 2, kSequenceForward, true},       // inside the sheet
    };
    for (const Case& c : cases) {
        cSource source(4, 4000.0f, c.mode, c.direction);
        cOVUIFrameSequencer* sequencer = NewSequencer();
        sequencer->SetSource(&source);
        EXPECT_EQ(source.mRefs, 1);
        sequencer->SetLoopLimit(c.limit);
        sequencer->Play();
        ASSERT_TRUE(sequencer->IsPlaying());
        EXPECT_EQ(sequencer->GetCurrentFrame(), c.direction == kSequenceBackward ? 3u : 0u);
        sequencer->Advance(c.ms);
        EXPECT_EQ(sequencer->GetCurrentFrame(), c.frame) << c.mode << "/" << c.direction << "/" << c.ms;
        EXPECT_EQ(source.mFrames.back(), c.frame);
        EXPECT_EQ(sequencer->GetDirection(), c.heading) << c.mode << "/" << c.ms;
        EXPECT_EQ(sequencer->IsPlaying(), c.playing) << c.mode << "/" << c.ms;
        sequencer->Release();
        EXPECT_EQ(source.mRefs, 0);
    }
}

TEST(FrameSequencer, TimeCarriesOverBetweenAdvancesAndPauseHoldsIt)
{
    cSource source(4, 4000.0f, kSequenceLoop);
    cOVUIFrameSequencer* sequencer = NewSequencer();
    sequencer->SetSource(&source);
    EXPECT_FLOAT_EQ(sequencer->GetFrameDuration(), 4000.0f / 3.99999f);
    // Not playing: nothing moves unless forced.
    sequencer->Advance(1500.0f);
    EXPECT_EQ(sequencer->GetCurrentFrame(), 0u);
    sequencer->Play();
    sequencer->Advance(600.0f);
    EXPECT_EQ(sequencer->GetCurrentFrame(), 0u);
    sequencer->Advance(600.0f); // 1200 ms: one frame, 199.9975 ms left over
    EXPECT_EQ(sequencer->GetCurrentFrame(), 1u);
    EXPECT_NEAR(sequencer->GetElapsed(), 199.9975f, 0.01f);
    sequencer->Pause();
    EXPECT_TRUE(sequencer->IsPaused());
    sequencer->Advance(5000.0f);
    EXPECT_EQ(sequencer->GetCurrentFrame(), 1u);
    sequencer->Advance(1000.0f, true); // forced: 1199.9975 ms moves one frame
    EXPECT_EQ(sequencer->GetCurrentFrame(), 2u);
    sequencer->Resume();
    sequencer->Advance(1000.0f);
    EXPECT_EQ(sequencer->GetCurrentFrame(), 3u);
    // The same source again keeps the play state.
    sequencer->SetSource(&source);
    EXPECT_TRUE(sequencer->IsPlaying());
    sequencer->Release();
}

TEST(FrameSequencer, NoSourceNoFramesAndAZeroCycle)
{
    cOVUIFrameSequencer* sequencer = NewSequencer();
    sequencer->SetDirection(kSequenceBackward);
    sequencer->SetCycleDuration(250.0f);
    sequencer->SetSource(nullptr); // already none: nothing changes
    EXPECT_EQ(sequencer->GetDirection(), kSequenceBackward);
    cSource one(4, 4000.0f, kSequenceLoop);
    sequencer->SetSource(&one);
    sequencer->SetSource(nullptr);
    EXPECT_EQ(sequencer->GetDirection(), kSequenceForward);
    EXPECT_EQ(sequencer->GetCycleDuration(), 1000.0f);
    EXPECT_FALSE(sequencer->IsReady());
    sequencer->Play();
    EXPECT_FALSE(sequencer->IsPlaying());

    // A source without frames plays but never moves, nor names a frame.
    cSource empty(0, 1000.0f, kSequenceLoop, kSequenceBackward);
    sequencer->SetSource(&empty);
    sequencer->Play();
    sequencer->Advance(1e6f);
    EXPECT_TRUE(empty.mFrames.empty());
    EXPECT_EQ(sequencer->GetCurrentFrame(), 0u);

    cSource zero(2, 0.0f, kSequenceLoop);
    sequencer->SetSource(&zero);
    EXPECT_EQ(sequencer->GetCycleDuration(), 1.0f);
    sequencer->SetCycleDuration(-5.0f);
    EXPECT_EQ(sequencer->GetCycleDuration(), 1.0f);
    sequencer->Release();
}

} // namespace
