/*
 * Drives a Dac at the end of a mastering voice against a simulated DirectSound device, and checks
 * its probe, start and stop, ring writes, latency control, WAV output and shutdown. The DacTest
 * fixture turns the mixing thread off and runs the MixingLoop passes itself on a manual clock, so
 * times and positions are exact. Start and the mode and rate changes are posted as events and take
 * effect in a following pass. The DacThreadTest cases use a real mixing thread instead and count
 * the process's threads. Device settings and Dac state are shared by the whole process, so they
 * are reset around tests.
 */
#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/Dac.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"

#include "compat/dsound/DSoundControl.h"
#include "compat/dsound/tests/support/ReferenceTools.h"
#include "compat/win32/Win32Layer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "testing/paths/TestPaths.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tz::audio::core;
using namespace tz::audio::test;
using compat::dsound::test::RunCommand;

namespace {

// 1 kHz at 48 kHz: 48 frames on six channels, the sine on front left and right.
std::vector<float> SineTable(float amplitude)
{
    // 48 frames are one whole period of 1 kHz at 48 kHz, so the looping source repeats them
    // without a jump. Samples are interleaved by six, hence the offsets i * 6.
    std::vector<float> table(48 * 6, 0.0f);
    for (int i = 0; i < 48; ++i) {
        const float x = float(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
        table[i * 6 + 0] = x;
        table[i * 6 + 2] = x;
    }
    return table;
}

// A device whose buffers open at 22050, 32000 and 48000 Hz only, though its modes open at
// 44100: the probe's secondary buffers at 24000 and 44100 Hz fail (the 12th and 16th
// buffer made: four modes, then each rate, a primary and a secondary buffer each).
void SupportRates22050And32000And48000()
{
    // The four modes take buffers 1 to 8. The rates follow in rising order: 22050 takes 9 and 10,
    // 24000 takes 11 and 12, 32000 takes 13 and 14, 44100 takes 15 and 16. The even number is the
    // secondary buffer.
    compat::dsound::FailNth("CreateSoundBuffer", 12, DSERR_BADFORMAT);
    compat::dsound::FailNth("CreateSoundBuffer", 16, DSERR_BADFORMAT);
}

std::string TempPath(const std::string& name)
{
    return Zo::Test::ProcessScratchDirectory() / ("qm_dac_" + name);
}

class DacTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::dsound::ResetConfig();
        Win32Layer::Reset();
        mSystem = System::Create(&mAllocator, 64 * 1024);
        ASSERT_NE(mSystem, nullptr);
        // This has to come before Build, since creating the Dac is what would start a thread. With
        // it off, a pass happens when the test makes one.
        mSystem->SetMixingThreadEnabled(false);
    }

    // The loop uses the Dac, so it ends before the system is released and takes the Dac with it.
    // Tests that release the system themselves set mSystem to null, which keeps it from being
    // released twice.
    void TearDown() override
    {
        if (mLoop)
            mLoop->End();
        if (mSystem)
            mSystem->Release();
        EXPECT_EQ(mAllocator.LiveCount(), 0u);
        EXPECT_FALSE(Dac::IsRunning());
        EXPECT_EQ(compat::dsound::LiveObjects(), 0u);
        compat::dsound::ResetConfig();
    }

    // The mastering voice: a scripted six-channel source (or a stereo one, the sine on both
    // channels) and the Dac.
    void Build(float amplitude = 0.5f, uint32_t channels = 6)
    {
        mTable = SineTable(amplitude);
        if (channels == 2)
            for (int i = 0; i < 48; ++i) {
                // Packing in place works from the front: frame i writes at 2i and 2i + 1 and reads
                // at 6i and 6i + 2, so no sample is overwritten before it was read.
                mTable[i * 2 + 0] = mTable[i * 6 + 0];
                mTable[i * 2 + 1] = mTable[i * 6 + 2];
            }
        // The source is given a pointer into mTable. Both the table and its parameters are
        // members, so they stay in place for as long as the voice lives.
        mSource.table = mTable.data();
        mSource.tableFrames = 48;
        mSource.channels = channels;
        mSource.loop = true;
        const VoiceCreationRecord records[] = {{&mSource, &ScriptedSource::Descriptor(), uint8_t(channels)},
                                               {nullptr, &Dac::Descriptor(), 0}};
        PlugIn** plugIns = nullptr;
        mSystem->Lock();
        mVoice = Voice::Create(200, 2, records, &plugIns, mSystem);
        mSystem->Unlock();
        ASSERT_NE(mVoice, nullptr);
        mDac = static_cast<Dac*>(plugIns[1]);
        // The loop needs the Dac instance, which exists once the voice has been created.
        mLoop = std::make_unique<MixingLoop>(mDac);
        mLoop->Begin();
    }

    void Post(Dac::Event event, void* parameters = nullptr)
    {
        mSystem->Lock();
        mDac->HandleEvent(event, parameters);
        mSystem->Unlock();
    }

    void Start(int32_t mode = Dac::kStartRealtime)
    {
        Dac::Start2Params p{float(mode)};
        Post(Dac::kEventStart2, &p);
    }

    // Passes 20 ms apart on virtual time: each pass, then the wait it asks for.
    void Passes(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The clock moves after the pass, by the wait it returned, so the first pass runs at
            // the current time. kEnded is not a time and must not reach the clock.
            const int32_t wait = mLoop->Pass();
            ASSERT_NE(wait, MixingLoop::kEnded);
            mClock.AdvanceMilliseconds(uint64_t(wait));
        }
    }

    float Attribute(Dac::Attribute a) const { return mDac->mpAttributes[a].mFloat; }

    compat::dsound::BufferState Ring()
    {
        compat::dsound::BufferState s;
        EXPECT_TRUE(compat::dsound::ReadBuffer(mDac->GetRingBuffer(), &s));
        return s;
    }

    // The clock is declared ahead of the scope that installs it, so the scope is destroyed first
    // and never refers to a clock that is gone.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    std::vector<float> mTable;
    ScriptedSourceParams mSource;
    Voice* mVoice = nullptr;
    Dac* mDac = nullptr;
    std::unique_ptr<MixingLoop> mLoop;
};

TEST_F(DacTest, CreationStateAndProbe)
{
    // The probe runs while Build creates the Dac, so the device's limits must be set before that.
    SupportRates22050And32000And48000();
    Build();
    EXPECT_EQ(Dac::GetState(), Dac::kStopped);
    EXPECT_TRUE(Dac::IsRunning());
    EXPECT_EQ(Attribute(Dac::kAttributeMode), 1.0f);
    EXPECT_EQ(Attribute(Dac::kAttributeSampleRate), 48000.0f);
    EXPECT_EQ(mSystem->GetSampleRate(), 48000.0f);
    EXPECT_EQ(mDac->GetTargetLatency(), 45.0f);
    EXPECT_EQ(mSystem->GetPerformanceFrequency(), 1.0e9f); // the 10 MHz counter raised
    int32_t modes[4];
    ASSERT_EQ(Dac::GetSupportedModes(modes), 4u);
    EXPECT_EQ(modes[3], Dac::kMode5Point1);
    float rates[5];
    // With 24000 and 44100 failing, 22050, 32000 and 48000 remain in rising order, so index 1 is
    // 32000.
    ASSERT_EQ(Dac::GetSupportedRates(rates), 3u);
    EXPECT_EQ(rates[1], 32000.0f);
    EXPECT_EQ(compat::dsound::CountCalls("GetCaps"), 1u);
    const std::vector<std::string> calls = Win32Layer::CallLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "timeBeginPeriod 1"), 1); // the loop's 1 ms resolution
    // The answer field starts at -1, so a 0 read back was written by the Dac.
    Dac::EnumerateModeParams e{float(Dac::kModeProLogic2), -1.0f, nullptr};
    Post(Dac::kEventEnumerateMode, &e);
    EXPECT_EQ(e.isSupported, 0.0f);
    EXPECT_STREQ(e.pModeName, "Dolby Pro Logic II");
    e.mode = float(Dac::kModeQuad);
    Post(Dac::kEventEnumerateMode, &e);
    EXPECT_EQ(e.isSupported, 1.0f);
    EXPECT_STREQ(e.pModeName, "Quad");
    EXPECT_FALSE(Dac::HasMixingThread());
}

TEST_F(DacTest, SetModeSelectsTheBestSupportedLayout)
{
    struct Case
    {
        std::vector<uint32_t> channels;
        Dac::Mode request;
        float mode;
        uint8_t outputChannels;
    };
    // A request the device lacks falls to a layout with fewer channels, not to a larger one: quad
    // on a device with 2 and 6 channels gives stereo. Pro Logic II takes 5.1 where six channels
    // exist and stereo where two are the limit.
    const Case cases[] = {
        {{1, 2, 4, 6}, Dac::kMode7Point1, 3.0f, 6},   {{1, 2, 4, 6}, Dac::kModeProLogic2, 3.0f, 6},
        {{1, 2, 4}, Dac::kMode7Point1, 2.0f, 4},      {{1, 2}, Dac::kModeProLogic2, 1.0f, 2},
        {{1}, Dac::kMode5Point1, 0.0f, 1},            {{1, 2, 4, 6}, Dac::kModeMono, 0.0f, 1},
        {{2, 6}, Dac::kModeQuad, 1.0f, 2},
    };
    // This first Dac has no channel counts to offer and is thrown away by the first case. It is
    // there so that the loop can begin each case by taking the previous Dac down.
    compat::dsound::GetConfig().channelCounts = {};
    Build();
    for (const Case& c : cases) {
        // Each case probes a device of its own: a new Dac.
        mLoop->End();
        mLoop.reset();
        mSystem->Release();
        compat::dsound::GetConfig().channelCounts = c.channels;
        mSystem = System::Create(&mAllocator, 64 * 1024);
        // The new system starts with its own setting, so the thread is turned off again before
        // Build.
        mSystem->SetMixingThreadEnabled(false);
        Build();
        Dac::SetModeParams p{float(c.request)};
        Post(Dac::kEventSetMode, &p);
        Passes(1);
        EXPECT_EQ(Attribute(Dac::kAttributeMode), c.mode) << int(c.request) << " of " << c.channels.size();
        EXPECT_EQ(Dac::GetOutputChannels(), c.outputChannels);
    }
}

TEST_F(DacTest, SetSampleRateTakesTheNextSupportedRateOrTheHighest)
{
    SupportRates22050And32000And48000();
    Build();
    const struct
    {
        float request;
        // The choice is the lowest supported rate that is not below the request: 30000 gives 32000
        // and 1 gives 22050. 50000 is above them all and gets the highest, 48000.
        float chosen;
    } cases[] = {{30000.0f, 32000.0f}, {50000.0f, 48000.0f}, {22050.0f, 22050.0f}, {1.0f, 22050.0f}};
    for (const auto& c : cases) {
        Dac::SetSampleRateParams p{c.request};
        Post(Dac::kEventSetSampleRate, &p);
        Passes(1);
        EXPECT_EQ(Attribute(Dac::kAttributeSampleRate), c.chosen) << c.request;
        EXPECT_EQ(mSystem->GetSampleRate(), c.chosen);
        // The block stays 256 frames long, so its duration has to follow the rate.
        EXPECT_FLOAT_EQ(mSystem->GetBlockDuration(), 256.0f / c.chosen);
    }
}

TEST_F(DacTest, RatesOutsideTheCapsAreNotSupported)
{
    // 44100 and 48000 lie above this limit, which leaves 22050, 24000 and 32000.
    compat::dsound::GetConfig().maxSecondaryRate = 32000;
    Build();
    float rates[5];
    ASSERT_EQ(Dac::GetSupportedRates(rates), 3u);
    EXPECT_EQ(rates[2], 32000.0f);
}

TEST_F(DacTest, WithoutADeviceTimeAdvancesAtTheSystemRate)
{
    compat::dsound::GetConfig().devicePresent = false;
    Build();
    // A null array asks for the count alone.
    EXPECT_EQ(Dac::GetSupportedModes(nullptr), 0u);
    Dac::SetModeParams p{float(Dac::kMode5Point1)};
    Post(Dac::kEventSetMode, &p);
    Start();
    Passes(1); // runs SetMode and the start: no device, no-device mode from now
    EXPECT_EQ(Attribute(Dac::kAttributeMode), 1.0f);
    EXPECT_EQ(Dac::GetState(), Dac::kRealtime);
    EXPECT_TRUE(mDac->IsWithoutDevice());
    // 50 waits of 20 ms make one second, in which 187.5 blocks fall due. The half block is not
    // counted, so the time stands at 187 x 256 / 48000, about 0.9973 s.
    Passes(50); // 1000 ms since the start
    // floor(48000 x 1.000 / 256) = 187 blocks
    EXPECT_EQ(mDac->GetNoDeviceFrames(), 187.0 * 256.0);
    EXPECT_NEAR(mSystem->GetTime(), 187.0 * 256.0 / 48000.0, 1e-5);
}

TEST_F(DacTest, AStartWritesFiveSilentPassesThenFadesTheFirstBlockIn)
{
    Build();
    Start();
    Passes(1); // the start runs in the stopped state's pass
    EXPECT_EQ(Dac::GetState(), Dac::kRealtime);
    // 24064 frames are 94 whole blocks, a little over half a second at 48000 Hz. A stereo frame of
    // 16-bit samples takes 4 bytes.
    EXPECT_EQ(mDac->GetRingFrames(), 24064);
    EXPECT_EQ(Ring().bytes, 24064u * 4);
    EXPECT_EQ(mDac->GetCountdown(), 5);
    Passes(5);
    // Write cursor 10 ms ahead of the play cursor, 45 ms of latency, whole blocks: the
    // passes at 20, 40, 60, 80 and 100 ms end at 3840, 4608, 5632, 6656 and 7680 frames.
    EXPECT_EQ(mDac->GetWritePosition(), 7680);
    EXPECT_EQ(mDac->GetCountdown(), 0);
    auto ring = Ring();
    for (uint32_t i = 0; i < 7680 * 4; ++i)
        ASSERT_EQ(ring.ring[i], 0) << i;
    Passes(1);
    // At 120 ms the same sum gives 8400 frames, rounded up to 33 blocks, or 8448. This first pass
    // after the countdown therefore writes three blocks, and the fade covers half of the first.
    EXPECT_EQ(mDac->GetWritePosition(), 8448);
    ring = Ring();
    auto sample = [&](uint32_t frame, uint32_t channel) {
        int16_t v;
        std::memcpy(&v, &ring.ring[(frame * 2 + channel) * 2], 2);
        return v;
    };
    for (uint32_t i = 0; i < 256; ++i) {
        const float x = mTable[(i % 48) * 6];
        // The gain rises in a straight line from 0 at frame 0 to 127/128 at frame 127, and is 1
        // from frame 128 on. Both outputs carry the same sine, so one expected value serves for
        // both.
        const float faded = i < 128 ? x * (float(i) / 128.0f) : x;
        const int16_t expected = int16_t(std::lrint(faded * 32767.0f));
        ASSERT_EQ(sample(7680 + i, 0), expected) << i;
        ASSERT_EQ(sample(7680 + i, 1), expected) << i;
    }
    EXPECT_EQ(sample(7680 + 12, 0), 1536); // 0.5 sin(90 deg) faded by 12/128: round(0.046875 x 32767)
}

TEST_F(DacTest, Start2WhileRunningAndStopWhileStoppedChangeNothing)
{
    Build();
    Post(Dac::kEventStop);
    // Build's probe has filled the log, so it is cleared here to leave the calls of the next pass
    // alone.
    compat::dsound::ClearCallLog();
    Passes(1);
    EXPECT_TRUE(compat::dsound::CallLog().empty()); // the device is not touched
    EXPECT_EQ(Dac::GetState(), Dac::kStopped);
    Start();
    Passes(3);
    const int32_t position = mDac->GetWritePosition();
    compat::dsound::ClearCallLog();
    // A start asking for another mode is ignored as well: the state stays realtime, the device is
    // not opened again and the ring goes on from where it was.
    Start(Dac::kStartOffline);
    Passes(1);
    EXPECT_EQ(Dac::GetState(), Dac::kRealtime);
    EXPECT_EQ(compat::dsound::CountCalls("DirectSoundCreate"), 0u);
    EXPECT_EQ(compat::dsound::CountCalls("Play"), 0u);
    EXPECT_GT(mDac->GetWritePosition(), position); // not restarted from 0
    EXPECT_TRUE(mDac->StartAndWait(Dac::kStartRealtime)); // already so: returns at once
}

TEST_F(DacTest, AWriteCursorMoreThanHalfARingAheadRendersNothing)
{
    Build();
    Start();
    Passes(20);
    const int32_t position = mDac->GetWritePosition();
    // Half of the 24064-frame ring is 12032 frames, and a gap of 14400 exceeds it. The pass must
    // leave the write position alone, and writing goes on once the gap is normal again.
    compat::dsound::GetConfig().writeGapMilliseconds = 300.0; // 14400 frames: beyond half the ring
    Passes(1);
    EXPECT_EQ(mDac->GetWritePosition(), position);
    compat::dsound::GetConfig().writeGapMilliseconds = 10.0;
    Passes(1);
    EXPECT_NE(mDac->GetWritePosition(), position);
}

TEST_F(DacTest, TargetLatencyRisesWhenTheDeviceCatchesUpAfterTheFirstSecond)
{
    Build();
    Start();
    Passes(10);
    EXPECT_EQ(mDac->GetTargetLatency(), 45.0f);
    // The last pass wrote to 10 + 45 = 55 ms past its own time. At the next one, 20 ms later, the
    // cursor stands 120 ms past that time, so the device has overtaken the data.
    compat::dsound::GetConfig().writeGapMilliseconds = 100.0; // the device jumps ahead of our data
    Passes(1);
    EXPECT_EQ(mDac->GetTargetLatency(), 45.0f); // not within the first second
    compat::dsound::GetConfig().writeGapMilliseconds = 10.0;
    // 50 passes take the run past its first second, after which the same jump counts. The latency
    // may have been lowered meanwhile, so the rise is measured from the value read just before it.
    Passes(50);
    const float before = mDac->GetTargetLatency();
    compat::dsound::GetConfig().writeGapMilliseconds = 100.0;
    Passes(1);
    EXPECT_FLOAT_EQ(mDac->GetTargetLatency(), before * 1.1f);
    // Stalls of 190 ms keep catching it up until the ceiling holds it.
    float highest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        const int32_t wait = mLoop->Pass();
        ASSERT_NE(wait, MixingLoop::kEnded);
        // The wait asked for is ignored on purpose, since oversleeping is what lets the device
        // catch up. Even from 25 ms, 22 rises of a tenth would pass 200, so 40 passes leave room
        // to reach the ceiling.
        mClock.AdvanceMilliseconds(190);
        highest = std::max(highest, mDac->GetTargetLatency());
    }
    EXPECT_EQ(highest, 200.0f);
}

TEST_F(DacTest, TargetLatencyStaysWithinItsBoundsOverALongRun)
{
    Build();
    Start();
    float lowest = 1000.0f, highest = 0.0f;
    for (int i = 0; i < 2500; ++i) { // 50 s
        Passes(1);
        lowest = std::min(lowest, mDac->GetTargetLatency());
        highest = std::max(highest, mDac->GetTargetLatency());
    }
    EXPECT_GE(lowest, 25.0f);
    // Without this check a latency that never moved from 45 would pass the bounds as well.
    EXPECT_LT(lowest, 45.0f); // the evaluations lowered it
    EXPECT_LE(highest, 200.0f);
    EXPECT_EQ(Ring().underruns, 0u);
}

TEST_F(DacTest, TenSecondsOfSineReachTheWavSinkSampleForSample)
{
    const std::string path = TempPath("sine.wav");
    compat::dsound::GetConfig().wavPath = path;
    Build(0.5f);
    Start();
    // 500 passes of 20 ms are 10 s, or 480000 frames at 48000 Hz.
    Passes(500);
    const auto ring = Ring();
    EXPECT_EQ(ring.framesPlayed, 480000u);
    EXPECT_EQ(ring.underruns, 0u);
    // The file's sizes are final once the Dac has stopped, so the loop and the system must be gone
    // before the tools read it. Clearing mSystem keeps TearDown from releasing it again.
    mLoop->End();
    mLoop.reset();
    mSystem->Release(); // the Dac stops and the sink patches its sizes
    mSystem = nullptr;
    EXPECT_EQ(RunCommand("soxi -s '" + path + "' 2>&1"), "480000\n");
    const char* data = std::getenv("QM_TEST_DATA"); // set by CTest; a run by hand uses the paths file
    const std::string model =
        (data ? std::string(data) : QmTest::TestPath("QM_SOURCE_DIR") + "/audio/middleware/tests/data") + "/dac_model.py";
    // The numbers repeat this run: 7680 silent frames from the start, 480000 frames in all, 2
    // channels, 1000 Hz, amplitude 0.5 and a rate of 48000.
    EXPECT_EQ(RunCommand("python3 '" + model + "' '" + path + "' 7680 480000 2 1000 0.5 48000 2>&1"), "match 480000\n");
    std::filesystem::remove(path);
}

TEST_F(DacTest, AStereoChainReachesTheStereoSinkAsItIsWithNothingOfTheBlocksOtherChannels)
{
    const std::string path = TempPath("stereo.wav");
    compat::dsound::GetConfig().wavPath = path;
    // The model gets the same arguments as for the six-channel chain, so a stereo source must give
    // the same file. A sample taken from one of the block's other channels would break the match.
    Build(0.5f, 2);
    Start();
    Passes(500);
    mLoop->End();
    mLoop.reset();
    mSystem->Release();
    mSystem = nullptr;
    const char* data = std::getenv("QM_TEST_DATA");
    const std::string model =
        (data ? std::string(data) : QmTest::TestPath("QM_SOURCE_DIR") + "/audio/middleware/tests/data") + "/dac_model.py";
    EXPECT_EQ(RunCommand("python3 '" + model + "' '" + path + "' 7680 480000 2 1000 0.5 48000 2>&1"), "match 480000\n");
    std::filesystem::remove(path);
}

TEST_F(DacTest, AFivePointOneRunWritesSixChannelsWithTheirMask)
{
    const std::string path = TempPath("51.wav");
    compat::dsound::GetConfig().wavPath = path;
    Build(0.25f);
    Dac::SetModeParams p{float(Dac::kMode5Point1)};
    // The mode is posted ahead of the start, so the ring is already opened with six channels.
    Post(Dac::kEventSetMode, &p);
    Start();
    Passes(20);
    EXPECT_EQ(Dac::GetOutputChannels(), 6);
    mLoop->End();
    mLoop.reset();
    mSystem->Release();
    mSystem = nullptr;
    const std::string info = RunCommand("sndfile-info '" + path + "' 2>&1");
    EXPECT_NE(info.find("Channels    : 6"), std::string::npos) << info;
    // 0x3F has six bits set, one speaker for each of the six channels.
    EXPECT_NE(info.find("0x3F"), std::string::npos) << info;
    EXPECT_EQ(RunCommand("soxi -c '" + path + "' 2>&1"), "6\n");
    std::filesystem::remove(path);
}

TEST_F(DacTest, OfflineModeRendersOnlyThroughOfflineFrames)
{
    Build();
    Start(Dac::kStartOffline);
    Passes(1);
    EXPECT_EQ(Dac::GetState(), Dac::kOffline);
    const double time = mSystem->GetTime();
    // These passes still move the manual clock by their waits, so an unchanged system time shows
    // that the loop itself renders nothing in this state.
    Passes(3); // the thread stays idle
    EXPECT_EQ(mSystem->GetTime(), time);
    auto* source = static_cast<ScriptedSource*>(mVoice->PlugIns()[0]);
    const uint32_t calls = source->mCalls;
    // No pass follows this event: the block is rendered inside the call, which pulls the source
    // once and moves the time on by 256 frames.
    Post(Dac::kEventOfflineMixFrame);
    EXPECT_EQ(source->mCalls, calls + 1);
    EXPECT_FLOAT_EQ(float(mSystem->GetTime() - time), 256.0f / 48000.0f);
    mDac->StopAndWait();
    EXPECT_EQ(Dac::GetState(), Dac::kStopped);
}

TEST_F(DacTest, ReleasingTheDacVoiceEndsTheLoopAndFreesTheRenderer)
{
    Build();
    Start();
    Passes(3);
    mSystem->Lock();
    mVoice->Release();
    mSystem->Unlock();
    int32_t wait = 0;
    // The release is carried out by the loop and may need more than one pass. The limit of ten
    // keeps the test from running forever if the loop does not end.
    for (int i = 0; i < 10 && wait != MixingLoop::kEnded; ++i) {
        wait = mLoop->Pass();
        // A fixed step is used because the value returned may be kEnded, which is not a time.
        mClock.AdvanceMilliseconds(20);
    }
    EXPECT_EQ(wait, MixingLoop::kEnded);
    EXPECT_FALSE(Dac::IsRunning());
    mLoop->End();
    mLoop.reset();
    // The system is still alive and holds memory of its own, so the test looks for the renderer by
    // name instead of expecting a live count of 0.
    for (const auto& a : mAllocator.Live())
        EXPECT_NE(a.name, "tz::audio::core::BlockRenderer");
}

size_t ThreadCount()
{
    size_t count = 0;
    // Linux lists one directory here for each thread of the process.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The count once it is back to expected, else after 5 s: a thread that has ended and was waited
// for can stay listed for a moment, until the kernel has let go of it.
size_t ThreadCountSettlingAt(size_t expected)
{
    // This waits in real time, as the kernel's clean-up does not follow a manual clock. On a
    // timeout the last count is returned, so the caller's check fails with the number it saw.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t count = ThreadCount();
    while (count != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ThreadCount();
    }
    return count;
}

TEST(DacThreadTest, ARealMixingThreadStartedAndReleasedAHundredTimesLeavesNothing)
{
    compat::dsound::ResetConfig();
    RecordingAllocator allocator;
    // Taken before the first system exists, so threads that were already running do not count as
    // left behind.
    const size_t threads = ThreadCount();
    for (int round = 0; round < 100; ++round) {
        System* system = System::Create(&allocator, 16 * 1024);
        ASSERT_NE(system, nullptr);
        const VoiceCreationRecord record{nullptr, &Dac::Descriptor(), 0};
        PlugIn** plugIns = nullptr;
        system->Lock();
        Voice* voice = Voice::Create(200, 1, &record, &plugIns, system);
        system->Unlock();
        ASSERT_NE(voice, nullptr);
        EXPECT_TRUE(Dac::HasMixingThread());
        EXPECT_NE(system->GetMixingThread(), 0u);
        // Odd rounds release straight after creation without waiting for a start, so the hundred
        // rounds cover both ways of shutting down.
        if (round % 2 == 0) { // the thread is in its loop: the release runs on it
            EXPECT_TRUE(static_cast<Dac*>(plugIns[0])->StartAndWait(Dac::kStartRealtime));
        }
        system->Release(); // the release command runs on the mixing thread
        EXPECT_FALSE(Dac::HasMixingThread());
        // Checked in each round, so a leak is reported with the round that caused it.
        ASSERT_EQ(allocator.LiveCount(), 0u) << round;
    }
    EXPECT_EQ(ThreadCountSettlingAt(threads), threads);
    EXPECT_EQ(compat::dsound::LiveObjects(), 0u);
    EXPECT_EQ(allocator.BadFrees(), 0u);
}

} // namespace

namespace {

TEST(DacThreadTest, ReleaseInOfflineModeEndsTheIdleThread)
{
    compat::dsound::ResetConfig();
    RecordingAllocator allocator;
    const size_t threads = ThreadCount();
    System* system = System::Create(&allocator, 16 * 1024);
    ASSERT_NE(system, nullptr);
    const VoiceCreationRecord record{nullptr, &Dac::Descriptor(), 0};
    PlugIn** plugIns = nullptr;
    system->Lock();
    ASSERT_NE(Voice::Create(200, 1, &record, &plugIns, system), nullptr);
    system->Unlock();
    auto* dac = static_cast<Dac*>(plugIns[0]);
    // StartAndWait returns when the Dac is offline. From here the thread renders nothing, so the
    // time can only move through the call below.
    ASSERT_TRUE(dac->StartAndWait(Dac::kStartOffline));
    const double time = system->GetTime();
    dac->HandleEvent(Dac::kEventOfflineMixFrame, nullptr); // the caller renders; the thread idles
    EXPECT_GT(system->GetTime(), time);
    system->Release(); // the release runs here, and the idle thread must leave its loop
    EXPECT_FALSE(Dac::HasMixingThread());
    EXPECT_EQ(allocator.LiveCount(), 0u);
    EXPECT_EQ(ThreadCountSettlingAt(threads), threads);
}

} // namespace
