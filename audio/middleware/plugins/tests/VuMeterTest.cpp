/*
 * Plays short looped tables through a voice of two plug-ins, a scripted source followed by the
 * meter, and checks the RMS, peak and largest-peak attributes the meter shows. Start builds the
 * system, renderer and voice, Step runs one update and renders one block, and TearDown releases
 * the system and expects no live allocation. The tests count steps rather than frames, so their
 * expected window positions rest on a block of 256 frames.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/VuMeter.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::ScriptedSource;
using test::ScriptedSourceParams;

class VuMeterTest : public ::testing::Test
{
protected:
    // Has to come first in a test, because Step and mMeter depend on it. The table is interleaved:
    // 2,048 floats in stereo make 1,024 frames.
    void Start(float rate, std::vector<float> table, uint8_t channels)
    {
        mSystem = System::Create(&mAllocator, 16 * 1024);
        ASSERT_NE(mSystem, nullptr);
        mSystem->SetSampleRate(rate);
        mRenderer = std::make_unique<BlockRenderer>(mSystem);
        // mSource keeps a bare pointer into the table, so the vector moves into the fixture before
        // its address is taken and must not be resized while the voice plays.
        mTable = std::move(table);
        mSource.table = mTable.data();
        mSource.tableFrames = uint32_t(mTable.size() / channels);
        mSource.channels = channels;
        mSource.loop = true;
        const VoiceCreationRecord records[] = {{&mSource, &ScriptedSource::Descriptor(), channels},
                                               {nullptr, &VuMeter::Descriptor(), channels}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(0, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mSystem->ExecuteCommandBuffer();
        // Index 1 is the record made with the meter's descriptor, which is what makes the cast
        // valid.
        mMeter = static_cast<VuMeter*>(plugIns[1]);
    }
    void TearDown() override
    {
        // The renderer was built on the system, so it goes first.
        mRenderer.reset();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
    }
    // One update, then one block (as the Dac does).
    void Step()
    {
        mSystem->ExecuteCommandBuffer();
        MixInfo mix;
        mix.mpVoices = mSystem->GetVoiceList();
        mix.mVoiceCount = mSystem->GetVoiceCount();
        mix.mSampleRate = mSystem->GetSampleRate();
        mRenderer->Render(mix);
    }

    test::RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::unique_ptr<BlockRenderer> mRenderer;
    std::vector<float> mTable;
    ScriptedSourceParams mSource;
    Voice* mVoice = nullptr;
    VuMeter* mMeter = nullptr;
};

TEST_F(VuMeterTest, AFullScaleSineReadsItsRmsAndPeakOnTheCentreOnly)
{
    // 48 samples are one period, so a 480-frame window holds ten whole periods and its RMS is
    // 1/sqrt(2) wherever it begins. Sample 12 is exactly 1, which allows the exact peak checks.
    std::vector<float> sine(48);
    for (uint32_t k = 0; k < 48; ++k)
        sine[k] = float(std::sin(2.0 * std::numbers::pi * k / 48.0)); // 1 kHz at 48,000 Hz
    Start(48000.0f, sine, 1);
    EXPECT_EQ(mMeter->mWindowLength, 480);
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_NEAR(mMeter->Attribute(VuMeter::ATTRIBUTE_GETRMS_CENTER), 0.70710678f, 1e-4);
    EXPECT_EQ(mMeter->Attribute(VuMeter::ATTRIBUTE_GETPEAK_CENTER), 1.0f);
    EXPECT_EQ(mMeter->Attribute(VuMeter::ATTRIBUTE_GETLARGESTPEAK_CENTER), 1.0f);
    // Attributes come in groups of six speakers: RMS from 0, peak from 6, largest peak from 12.
    // Index 1 of a group is the centre.
    for (uint32_t i = 0; i < VuMeter::kAttributes; ++i) {
        if (i % 6 != 1) {
            EXPECT_EQ(mMeter->Attribute(i), 0.0f) << i;
        }
    }

    // The voice stops being rendered: the update after an unprocessed interval drops RMS and
    // peak; the largest peak stays until the reset.
    mVoice->mHold = 1;
    mSystem->ExecuteCommandBuffer(); // the last processed block's update
    EXPECT_GT(mMeter->Attribute(VuMeter::ATTRIBUTE_GETRMS_CENTER), 0.7f);
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(mMeter->Attribute(VuMeter::ATTRIBUTE_GETRMS_CENTER), 0.0f);
    EXPECT_EQ(mMeter->Attribute(VuMeter::ATTRIBUTE_GETPEAK_CENTER), 0.0f);
    EXPECT_EQ(mMeter->Attribute(VuMeter::ATTRIBUTE_GETLARGESTPEAK_CENTER), 1.0f);
    mSystem->Lock();
    mMeter->HandleEvent(VuMeter::EVENT_RESET, nullptr);
    mSystem->Unlock();
    mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(mMeter->Attribute(VuMeter::ATTRIBUTE_GETLARGESTPEAK_CENTER), 0.0f);
}

TEST_F(VuMeterTest, AllChannelsCloseTheirWindowsOnTheSameFramesAcrossBlocks)
{
    // 441 frames of (1, -0.5), then silence: at 44,100 Hz exactly the first window.
    std::vector<float> table(2 * 1024, 0.0f);
    for (uint32_t k = 0; k < 441; ++k) {
        table[2 * k] = 1.0f;
        table[2 * k + 1] = -0.5f;
    }
    Start(44100.0f, table, 2);
    EXPECT_EQ(mMeter->mWindowLength, 441);
    // 256 frames leave the 441-frame window open, yet the largest peak already follows the
    // samples.
    Step();
    EXPECT_EQ(mMeter->Attribute(0), 0.0f); // no window closed yet
    EXPECT_EQ(mMeter->Attribute(12), 1.0f);
    Step(); // frame 441 closes the first window
    EXPECT_EQ(mMeter->Attribute(0), 1.0f);  // front left
    EXPECT_EQ(mMeter->Attribute(2), 0.5f);  // front right
    EXPECT_EQ(mMeter->Attribute(6), 1.0f);
    EXPECT_EQ(mMeter->Attribute(8), 0.5f);
    EXPECT_EQ(mMeter->Attribute(1), 0.0f); // no centre in stereo
    // Two blocks are 512 frames, so 71 of them already count towards the second window.
    EXPECT_EQ(mMeter->mWindowPosition, 512 - 441);
    // Four blocks are 1,024 frames, exactly one pass of the table, so the loop does not bring the
    // loud frames back into the second window.
    Step();
    Step(); // frame 882 closes the silent second window for both
    EXPECT_EQ(mMeter->Attribute(0), 0.0f);
    EXPECT_EQ(mMeter->Attribute(2), 0.0f);
    EXPECT_EQ(mMeter->Attribute(8), 0.0f);
    EXPECT_EQ(mMeter->Attribute(14), 0.5f);
    EXPECT_EQ(mMeter->mWindowPosition, 1024 - 882);
}

TEST(VuMeterSpeakers, ChannelsMapToSpeakersByCount)
{
    // Speakers are numbered as inside an attribute group, so stereo skips 1, the centre, and its
    // second channel lands on 2.
    EXPECT_EQ(VuMeter::SpeakerOf(1, 0), 1u);
    EXPECT_EQ(VuMeter::SpeakerOf(2, 1), 2u);
    EXPECT_EQ(VuMeter::SpeakerOf(4, 2), 3u);
    EXPECT_EQ(VuMeter::SpeakerOf(4, 3), 4u);
    EXPECT_EQ(VuMeter::SpeakerOf(6, 5), 5u);
}

} // namespace
} // namespace tz::audio::plugins
