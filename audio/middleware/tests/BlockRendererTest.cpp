/*
 * Drives a BlockRenderer over voices built from scripted plug-ins and checks the 256-frame blocks
 * it produces. A test builds its chains with Make, which also runs the queued commands, then calls
 * Render, which gathers the system's time, rate and voice list into a MixInfo, and reads the
 * samples back from the renderer's current buffer. The source plays a ramp whose frame i holds i +
 * 1, so an output value tells which frame it came from. Recorder stages count their process calls
 * and write to a log shared by all tests.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

using namespace tz::audio::core;
using namespace tz::audio::test;

namespace {

class BlockRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log outlives a single test, so entries from an earlier one are dropped here.
        PlugInLog().clear();
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        mRamp.resize(1000);
        std::iota(mRamp.begin(), mRamp.end(), 1.0f); // frame i holds i + 1
    }
    void TearDown() override
    {
        // The renderer was made from the system, so it goes first; the live count is checked once
        // both have given back their memory.
        mRenderer.reset();
        mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }

    // plugIns receives the chain's instances in the order of the records. The voice is created
    // under the system lock, and the command buffer runs after the lock is let go, before Render
    // reads the voice list.
    Voice* Make(uint8_t order, const std::vector<VoiceCreationRecord>& records, PlugIn*** plugIns)
    {
        mSystem->Lock();
        Voice* voice = Voice::Create(order, uint32_t(records.size()), records.data(), plugIns, mSystem);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
        return voice;
    }

    // The result is 1 when a block was produced and 0 when no voice had anything to give.
    int32_t Render()
    {
        MixInfo mix;
        mix.mTime = mSystem->GetTime();
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = mSystem->GetSampleRate();
        return mRenderer->Render(mix);
    }

    std::vector<float> Output(uint32_t channel)
    {
        const float* p = mRenderer->Current().Channel(channel);
        // Returns a copy, so a later Render does not change what a test holds.
        return {p, p + BlockRenderer::kBlockFrames};
    }

    RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    std::vector<float> mRamp;
};

TEST_F(BlockRendererTest, ARateStageOfHundredFrameRunsIsAssembledIntoOneBlock)
{
    ScriptedSourceParams source;
    source.table = mRamp.data();
    source.tableFrames = uint32_t(mRamp.size());
    source.maxRun = 100;
    RecorderParams after{"after"};
    PlugIn** plugIns = nullptr;
    Make(1, {{&source, &ScriptedSource::Descriptor(), 1}, {&after, &Recorder::Descriptor(), 1}}, &plugIns);
    EXPECT_EQ(Render(), 1);
    auto* s = static_cast<ScriptedSource*>(plugIns[0]);
    EXPECT_EQ(s->mCalls, 3u);
    // A pull asks for what the block still lacks: 256, then 256 - 100 = 156, then 156 - 100 = 56.
    // The last run is cut to 56 frames, so the source never writes past the block.
    EXPECT_EQ(s->mWanted, (std::vector<int32_t>{256, 156, 56}));
    std::vector<float> expected(256);
    std::iota(expected.begin(), expected.end(), 1.0f);
    EXPECT_EQ(Output(0), expected);
    EXPECT_EQ(mRenderer->GetFramesProduced(), 256);
    EXPECT_EQ(mRenderer->GetChannelsProduced(), 1);
    EXPECT_EQ(static_cast<Recorder*>(plugIns[1])->mProcessCalls, 1u); // the rest of the chain runs once
    EXPECT_DOUBLE_EQ(mRenderer->GetBlockTime(), 0.0);                 // reset for the in-place stages
}

TEST_F(BlockRendererTest, ASourceEndingInsideTheBlockIsFollowedBySilence)
{
    ScriptedSourceParams source;
    source.table = mRamp.data();
    source.tableFrames = uint32_t(mRamp.size());
    source.endFrame = 40;
    source.channels = 1;
    PlugIn** plugIns = nullptr;
    Make(1, {{&source, &ScriptedSource::Descriptor(), 1}}, &plugIns);
    // The stale 7s make sure that the zeros after frame 40 were written by the renderer and not
    // merely left there.
    std::fill(mRenderer->Current().mpData, mRenderer->Current().mpData + 256, 7.0f); // stale data
    EXPECT_EQ(Render(), 1);
    const auto out = Output(0);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(out[i], float(i + 1)) << i;
    for (int i = 40; i < 256; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
}

TEST_F(BlockRendererTest, AFinishedSourceRendersSilenceUntilTheDecayMaximumThenNothing)
{
    ScriptedSourceParams source;
    source.table = mRamp.data();
    source.tableFrames = uint32_t(mRamp.size());
    source.endFrame = 0; // finished from the start
    source.channels = 2;
    // A decay maximum of 512 frames is two blocks of 256, which is why two renders succeed and the
    // third returns 0.
    RecorderParams tail{"tail", false, 512.0f};
    PlugIn** plugIns = nullptr;
    Voice* voice = Make(1, {{&source, &ScriptedSource::Descriptor(), 2}, {&tail, &Recorder::Descriptor(), 2}},
                        &plugIns);
    auto* recorder = static_cast<Recorder*>(plugIns[1]);
    for (int block = 0; block < 2; ++block) {
        // 512 floats cover both channels of 256 frames.
        std::fill(mRenderer->Current().mpData, mRenderer->Current().mpData + 512, 7.0f);
        EXPECT_EQ(Render(), 1) << block;
        EXPECT_EQ(Output(0), std::vector<float>(256, 0.0f));
        EXPECT_EQ(Output(1), std::vector<float>(256, 0.0f));
    }
    EXPECT_FLOAT_EQ(voice->mDecayElapsed, 512.0f);
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(Render(), 0);
    EXPECT_EQ(recorder->mProcessCalls, 2u);
    EXPECT_EQ(voice->mStartedCount, 0);
    EXPECT_FALSE(voice->IsExpelled()); // a playing voice waits for its owner
}

TEST_F(BlockRendererTest, VoicesWithoutPullStagesRunOncePerBlockInListOrder)
{
    RecorderParams a{"a"}, b{"b"}, c{"c"};
    PlugIn** plugIns = nullptr;
    Make(2, {{&a, &Recorder::Descriptor(), 2}}, &plugIns);
    Make(1, {{&b, &Recorder::Descriptor(), 2}}, &plugIns);
    Voice* held = Make(3, {{&c, &Recorder::Descriptor(), 2}}, &plugIns);
    held->mHold = 1;
    // Drops whatever the chains logged while they were created, so the log holds this block alone.
    // The voice of order 1 was made second but runs first, and the held voice does not run at all.
    PlugInLog().clear();
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(PlugInLog(), (std::vector<std::string>{"b.process", "a.process"}));
    for (uint32_t i = 0; i < mSystem->GetVoiceCount(); ++i) {
        Voice* voice = mSystem->GetVoiceList()[i].mpVoice;
        if (voice != held) {
            EXPECT_EQ(voice->mStartedCount, voice->mPlugInCount);
        }
    }
}

TEST_F(BlockRendererTest, ANoDataCallOfASourceStartsItsDecayAndOutputResumesAfter)
{
    ScriptedSourceParams source;
    source.table = mRamp.data();
    source.tableFrames = uint32_t(mRamp.size());
    // Calls are counted from 0, so this is the second one, made by the second Render.
    source.noDataCalls = {1};
    RecorderParams tail{"tail", false, 1024.0f};
    PlugIn** plugIns = nullptr;
    Voice* voice = Make(1, {{&source, &ScriptedSource::Descriptor(), 1}, {&tail, &Recorder::Descriptor(), 1}},
                        &plugIns);
    EXPECT_EQ(Render(), 1);
    EXPECT_EQ(Output(0)[255], 256.0f);
    EXPECT_EQ(Render(), 1); // no data: a block of decay silence
    EXPECT_EQ(Output(0), std::vector<float>(256, 0.0f));
    EXPECT_FLOAT_EQ(voice->mDecayElapsed, 256.0f);
    EXPECT_EQ(Render(), 1); // data again: the decay elapsed starts over
    // The dry call used up no frames: the first block ended at 256 and the ramp goes on with 257.
    EXPECT_EQ(Output(0)[0], 257.0f);
    EXPECT_FLOAT_EQ(voice->mDecayElapsed, 0.0f);
}

} // namespace
