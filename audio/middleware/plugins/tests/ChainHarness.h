#pragma once
// A voice of two plug-ins for the in-place plug-in tests: a scripted source looping a table
// into the plug-in under test, rendered block by block.

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace tz::audio::test {

inline std::vector<float> Noise(size_t count, uint32_t seed, float amplitude = 0.25f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> values(count);
    for (float& v : values)
        v = uniform(random);
    return values;
}

class ChainHarness : public ::testing::Test
{
protected:
    static constexpr uint32_t kFrames = core::BlockRenderer::kBlockFrames;

    // table is interleaved, channels wide; a rate of 0 leaves the System without one.
    void Start(core::PlugInDescriptor& descriptor, std::vector<float> table, uint8_t channels, float rate = 48000.0f)
    {
        mSystem = core::System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        if (rate > 0.0f)
            mSystem->SetSampleRate(rate);
        mRenderer = std::make_unique<core::BlockRenderer>(mSystem);
        mTable = std::move(table);
        mSource = ScriptedSourceParams{};
        mSource.table = mTable.data();
        mSource.tableFrames = uint32_t(mTable.size() / channels);
        mSource.channels = channels;
        mSource.loop = true;
        const core::VoiceCreationRecord records[] = {{&mSource, &ScriptedSource::Descriptor(), channels},
                                                     {nullptr, &descriptor, channels}};
        core::PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = core::Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mScripted = static_cast<ScriptedSource*>(plugIns[0]);
        mPlugIn = plugIns[1];
    }
    // A voice of the one plug-in (a source) with its creation parameters.
    void StartAlone(core::PlugInDescriptor& descriptor, const void* parameters, uint8_t channels)
    {
        mSystem = core::System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(48000.0f);
        mRenderer = std::make_unique<core::BlockRenderer>(mSystem);
        const core::VoiceCreationRecord records[] = {{parameters, &descriptor, channels}};
        core::PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = core::Voice::Create(0, 1, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        mPlugIn = plugIns[0];
    }
    // Posts an event and runs it.
    void Event(uint32_t index, void* parameters)
    {
        mSystem->Lock();
        mPlugIn->HandleEvent(index, parameters);
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    // Ends the voice started last, so a test can start another.
    void Stop()
    {
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        mSystem = nullptr;
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    void TearDown() override { Stop(); }
    void Set(uint32_t index, float value)
    {
        mSystem->Lock();
        EXPECT_TRUE(mPlugIn->PostSetAttribute(index, value));
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }
    // blocks blocks; the output channels, planar per block.
    std::vector<float> Step(uint32_t channels, uint32_t blocks = 1)
    {
        std::vector<float> out;
        for (uint32_t b = 0; b < blocks; ++b) {
            core::MixInfo mix;
            mix.mpVoices = mSystem->GetVoiceList();
            mix.mVoiceCount = mSystem->GetVoiceCount();
            mix.mSampleRate = 48000.0f;
            mix.mTime = mTime;
            mTime += kFrames / 48000.0;
            EXPECT_EQ(mRenderer->Render(mix), 1);
            for (uint32_t c = 0; c < channels; ++c) {
                const float* p = mRenderer->Current().Channel(c);
                out.insert(out.end(), p, p + kFrames);
            }
        }
        return out;
    }

    RecordingAllocator mAllocator;
    core::System* mSystem = nullptr;
    std::unique_ptr<core::BlockRenderer> mRenderer;
    std::vector<float> mTable;
    ScriptedSourceParams mSource;
    core::Voice* mVoice = nullptr;
    core::PlugIn* mPlugIn = nullptr;
    ScriptedSource* mScripted = nullptr; // the source of Start's voice
    double mTime = 0.0; // the next block's time in seconds
};

} // namespace tz::audio::test
