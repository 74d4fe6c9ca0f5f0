// The sample voice on the stand-in core: header decoding, loading, the chain, playing, the
// end of the sample and the release once the middleware has run the teardown.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PluginChain.h"
#include "audio/game/layer/SampleResource.h"
#include "audio/game/layer/SampleVoice.h"

#include "audio/game/tests/support/FakeAudioCore.h"
#include "audio/game/tests/support/MiddlewareTypes.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Audio;
using Audio::Testing::cFakeAudioCore;
using tz::audio::core::MakeTag;
using tz::audio::core::PluginRef;

namespace
{

// Used both for the cached record and for the voice's request; the two must agree or the voice
// would not find its sample.
constexpr uint32_t kGroup = 0x021407EE;
constexpr uint32_t kVoiceId = 1005;
constexpr uint32_t kGainId = 0x25DF0108;
constexpr uint32_t kX = 0x050C5D67, kY = 0x050C5D66;
constexpr uint32_t kMinDistance = 0x0F616B72, kMaxDistance = 0x03593710;
constexpr uint32_t kDurationId = 0xD24D4AFF, kFieldAId = 0xBA03D0CD, kFieldBId = 0x8F678117;
constexpr uint32_t kIsLoopedId = 0x6DD08218;

// Two channels, 22,050 Hz, field A 1, field B 1, looped, 33,075 samples.
const std::vector<uint8_t> kStereoHeader = {0x01, 0x04, 0x56, 0x22, 0x60, 0x00, 0x81, 0x33};

const Testing::MiddlewareTypes kTypes;

// The core is declared before the system, so it is destroyed after it and outlives everything that
// may still point to it.
struct Fixture
{
    Fixture()
    {
        kTypes.Register(core);
        system.SetCore(&core);
    }
    ~Fixture()
    {
        // Cached samples and listed updatables are dropped while the core is still attached, so
        // whatever their release sets off can still reach it.
        system.Samples().Clear();
        system.Updatables().Clear();
        system.SetCore(nullptr);
    }
    // Puts a sample record of these bytes into the cache under the instance.
    void AddSample(uint32_t instance, const std::vector<uint8_t>& bytes)
    {
        auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), false);
        stream->AddRef();
        SampleResource* sample = system.Samples().Factory()->Create(kSampleDataType);
        // A failed ASSERT leaves only this helper; the calling test goes on without the sample.
        ASSERT_TRUE(sample->Read(stream));
        // The cache is handed nothing but the sample, so the key has to be on it before the next
        // call.
        sample->SetResourceKey({instance, kSampleDataType, kGroup});
        system.CacheSampleData(sample);
        sample->Release();
        stream->Release();
    }
    // A voice (with the test's reference) prepared for the instance.
    SampleVoice* MakeVoice(uint32_t instance)
    {
        // The caller must release the returned voice. Nothing is loaded yet: the tests drive that
        // through UpdateLoading.
        auto* voice = new SampleVoice(system);
        voice->AddRef();
        voice->Acquire();
        voice->SetId(kVoiceId);
        voice->SetResourceKey(instance, 0, kGroup);
        voice->Prepare();
        return voice;
    }
    std::vector<AudioSystem::PendingNotification>& Notifications() { return system.PendingNotifications(); }
    cFakeAudioCore core;
    AudioSystem system;
};

// Searches everything reported since the fixture was made and removes nothing, so an early
// notification still counts later. Both values must match exactly, including a second value left
// at 0.
bool HasNotification(Fixture& f, uint32_t type, uint32_t a, uint32_t b = 0)
{
    for (const auto& n : f.Notifications())
        if (n.mType == type && n.mA == a && n.mB == b)
            return true;
    return false;
}

} // namespace

TEST(SampleVoice, HeaderFieldsAndBadHeaders)
{
    struct Case
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
        bool mOk;
        float mFieldA = 0.0f;
        uint32_t mChannels = 0, mRate = 0;
        float mFieldB = 0.0f;
        bool mLooped = false;
        uint32_t mCount = 0;
        float mDuration = 0.0f;
    };
    const Case cases[] = {
        {"stereo", kStereoHeader, true, 1.0f, 2, 22050, 1.0f, true, 33075, 1.0f},
        // 1.5 s of samples: the duration keeps whole seconds.
        {"mono", {0x03, 0x00, 0xAC, 0x44, 0x80, 0x01, 0x02, 0x66}, true, 3.0f, 1, 44100, 2.0f, false, 66150, 1.0f},
        {"rate 0", {0x01, 0x04, 0x00, 0x00, 0x60, 0x00, 0x81, 0x33}, false},
        {"7 bytes", {0x01, 0x04, 0x56, 0x22, 0x60, 0x00, 0x81}, false},
        {"field B 0", {0x01, 0x04, 0x56, 0x22, 0x20, 0x00, 0x81, 0x33}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // A new fixture for each row, since all rows use instance 7 and an older row's record or
        // finish notification would spoil the result.
        Fixture f;
        f.AddSample(7, c.mBytes);
        SampleVoice* voice = f.MakeVoice(7);
        EXPECT_EQ(voice->UpdateLoading(), c.mOk);
        EXPECT_EQ(voice->ResourcesResolved(), c.mOk);
        // A sample that cannot be used is reported as a finished voice, so whoever waits for the
        // end hears of it; a good one must not report that.
        EXPECT_EQ(HasNotification(f, SampleVoice::kVoiceFinishedNotification, kVoiceId), !c.mOk);
        if (c.mOk)
        {
            float value = 0.0f;
            EXPECT_EQ(voice->Channels(), c.mChannels);
            EXPECT_EQ(voice->SampleRate(), c.mRate);
            EXPECT_EQ(voice->SampleCount(), c.mCount);
            ASSERT_TRUE(voice->GetFloat(kFieldAId, value));
            EXPECT_EQ(value, c.mFieldA);
            ASSERT_TRUE(voice->GetFloat(kFieldBId, value));
            EXPECT_EQ(value, c.mFieldB);
            ASSERT_TRUE(voice->GetFloat(kIsLoopedId, value));
            EXPECT_EQ(value, c.mLooped ? 1.0f : 0.0f);
            ASSERT_TRUE(voice->GetFloat(kDurationId, value));
            // The stereo row also holds 1.5 s (33,075 / 22,050) and must likewise give 1.
            EXPECT_EQ(value, c.mDuration);
            // The plug-in chain already exists once loading succeeds, before Play is called.
            EXPECT_NE(voice->FlagsA() & SampleVoice::kChainBuilt, 0u);
        }
        voice->Release();
    }
}

TEST(SampleVoice, StreamNameSpellsTheKeyLowNibbleFirst)
{
    // Exactly enough: 7 characters of prefix, 24 letters and the terminator.
    char name[32];
    uint32_t needed = 0;
    ASSERT_TRUE(SampleVoice::BuildStreamName({1, 0x01EEF63A, 0}, name, sizeof name, needed));
    // Bytes 01 00 00 00 | 3A F6 EE 01 | 00 00 00 00, each as 'A' + low nibble, 'A' + high nibble.
    EXPECT_EQ(std::string(name), "resman:BAAAAAAAKDGPOOBAAAAAAAAA");
    char small[31];
    needed = 0;
    // One byte short must fail, yet still tell the caller the full size including the terminator.
    EXPECT_FALSE(SampleVoice::BuildStreamName({1, 0x01EEF63A, 0}, small, sizeof small, needed));
    EXPECT_EQ(needed, 32u);
}

TEST(SampleVoice, AttenuationByDistance)
{
    struct Case
    {
        float mDistance, mRolloff, mMin, mExpected;
    };
    // 1 / ((d / min - 1) * rolloff + 1), and 1 below the minimum or without rolloff.
    const Case cases[] = {{0.5f, 1.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 1.0f, 0.5f}, {3.0f, 0.5f, 1.0f, 0.5f},
                          {4.0f, 2.0f, 2.0f, 1.0f / 3.0f}, {50.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}};
    Fixture f;
    auto* voice = new SampleVoice(f.system);
    voice->AddRef();
    // The fourth row gives ((4 / 2 - 1) * 2 + 1) = 3, hence 1/3. The last row has a minimum of 0,
    // which must give 1 instead of a division by zero. No sample is needed, as the result depends
    // on the arguments alone.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(voice->Attenuation(c.mDistance, c.mRolloff, c.mMin, 10.0f), c.mExpected)
            << c.mDistance << " " << c.mMin;
    voice->Release();
}

// Plays, hears the end of the sample from the player, stops, and lets go of itself only after
// the core has run the teardown.
TEST(SampleVoice, PlaysToTheEndAndReleasesAfterTheTeardownRan)
{
    Fixture f;
    f.AddSample(7, kStereoHeader);
    SampleVoice* voice = f.MakeVoice(7);
    ASSERT_TRUE(voice->UpdateLoading());
    ASSERT_TRUE(voice->Play(0.25));
    EXPECT_EQ(voice->RefCount(), 3) << "the test's, the update list's and its own";
    EXPECT_TRUE(HasNotification(f, SampleVoice::kVoiceStartedNotification, kVoiceId, 7));
    PluginRef* player = voice->Chain().FindPluginByTag(MakeTag("SnP1"));
    ASSERT_NE(player, nullptr);
    const auto controls = f.core.Controls(player);
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls.back().first, 5u);
    // The payload is an untyped pointer; the control number checked above is what says it is a
    // play record.
    const auto* record = static_cast<const SampleVoice::PlayRecord*>(controls.back().second);
    EXPECT_EQ(record->mStartTime, 0.25);
    EXPECT_EQ(record->mStreamName, nullptr);
    EXPECT_EQ(record->mHeader[2], 0x56);
    EXPECT_EQ(record->mStreamPool, 0x2EA8FB98u);

    voice->UpdateInterface()->Update(0.0f, 0.02f);
    EXPECT_EQ(voice->FlagsA() & SampleVoice::kStopped, 0u) << "the player has not ended";
    // Stands for the player running out of samples. The voice only notices when its next Update
    // looks at the flag.
    f.core.SetEndFlag(player, 1);
    voice->UpdateInterface()->Update(0.0f, 0.02f);
    EXPECT_TRUE(HasNotification(f, SampleVoice::kVoiceFinishedNotification, kVoiceId));
    EXPECT_NE(voice->FlagsA() & SampleVoice::kStopped, 0u);
    EXPECT_EQ(f.core.LiveVoices(), 1u) << "destroyed on the mixing thread";

    // An extra Update before the mix must not release anything, because the core still has the
    // voice's plug-ins.
    voice->UpdateInterface()->Update(0.0f, 0.02f);
    EXPECT_EQ(voice->RefCount(), 3) << "the teardown has not run yet";
    f.core.MixBlock();
    EXPECT_EQ(f.core.LiveVoices(), 0u);
    // Only this Update, after the mix, sees the finished teardown and gives up two references: the
    // voice's own and the update list's.
    voice->UpdateInterface()->Update(0.0f, 0.02f);
    EXPECT_EQ(voice->RefCount(), 1);
    EXPECT_EQ(f.system.Updatables().Size(), 0u);
    voice->Release();
}

// Loading the new key takes four calls: the first sends the stop, the second waits, the third,
// after the mix, asks the cache, and the fourth finds the sample ready.
TEST(SampleVoice, NewKeyWhilePlayingStopsFirstAndLoadsAfterTheConfirmedStop)
{
    Fixture f;
    f.AddSample(7, kStereoHeader);
    f.AddSample(8, kStereoHeader);
    SampleVoice* voice = f.MakeVoice(7);
    ASSERT_TRUE(voice->UpdateLoading());
    ASSERT_TRUE(voice->Play(0.0));
    PluginRef* player = voice->Chain().FindPluginByTag(MakeTag("SnP1"));
    // The hit count shows when the cache is asked, which the false results of UpdateLoading alone
    // could not tell apart.
    const uint32_t hits = f.system.Samples().Hits();

    voice->SetResourceKey(8, 0, kGroup);
    EXPECT_FALSE(voice->UpdateLoading());
    EXPECT_EQ(f.core.Controls(player).back().first, 1u) << "stop";
    EXPECT_EQ(voice->FlagsA() & SampleVoice::kPlaying, 0u);
    EXPECT_FALSE(voice->UpdateLoading());
    EXPECT_EQ(f.system.Samples().Hits(), hits) << "nothing asked before the stop ran";
    f.core.MixBlock();
    EXPECT_FALSE(voice->UpdateLoading());
    EXPECT_EQ(f.system.Samples().Hits(), hits + 1);
    EXPECT_TRUE(voice->UpdateLoading());
    voice->Stop();
    // The stop has to be mixed and then seen by an Update before the test drops its reference, as
    // in the test above.
    f.core.MixBlock();
    voice->UpdateInterface()->Update(0.0f, 0.02f);
    voice->Release();
}

// Pan size follows the distance between the two distances, and is left alone when they are
// equal; a NaN position keeps the last attenuation and gain.
TEST(SampleVoice, PlacementPanSizeAndNonFiniteValues)
{
    Fixture f;
    f.AddSample(7, kStereoHeader);
    SampleVoice* voice = f.MakeVoice(7);
    ASSERT_TRUE(voice->UpdateLoading());
    voice->SetFloat(0x12D2A4D4, 1.0f, true); // is3d
    voice->SetAttenuationEnabled(true);
    ASSERT_TRUE(voice->Play(0.0));
    PluginRef* panner = voice->Chain().FindPluginByTag(MakeTag("Pn21"));
    // The last plug-in of the chain carries the final gain, with the attenuation multiplied in.
    PluginRef* last = voice->Chain().FindPluginById(voice->Chain().InstanceIds().back());
    ASSERT_NE(panner, nullptr);

    // Listeners at the origin: 5.5 straight ahead with distances 1 and 10.
    voice->SetFloat(kY, 5.5f, false);
    voice->ApplyChanges(0.02f, false);
    f.core.MixBlock();
    EXPECT_FLOAT_EQ(f.core.Slot(panner, 2), 0.5f); // 1 - (5.5 - 1) / 9
    EXPECT_FLOAT_EQ(f.core.Slot(panner, 0), 0.0f);
    EXPECT_FLOAT_EQ(f.core.Slot(panner, 1), 1.0f);
    EXPECT_FLOAT_EQ(f.core.Slot(last, 0), 1.0f / 5.5f); // 1 / ((5.5 - 1) + 1)

    voice->SetFloat(kMinDistance, 4.0f, true);
    voice->SetFloat(kMaxDistance, 4.0f, true);
    voice->SetFloat(kY, 0.0f, true);
    voice->SetFloat(kX, 2.0f, false);
    // No ApplyChanges comes before this mix, yet the panner must already show the new place; the
    // attenuated gain is checked only after the call further down.
    f.core.MixBlock();
    // With both distances at 4 the range is 0 and the formula would divide by it, so the 0.5 from
    // the first placement stays.
    EXPECT_FLOAT_EQ(f.core.Slot(panner, 2), 0.5f) << "no pan size with equal distances";
    EXPECT_FLOAT_EQ(f.core.Slot(panner, 0), 90.0f);
    EXPECT_FLOAT_EQ(f.core.Slot(panner, 1), 0.5f);
    voice->ApplyChanges(0.02f, false);
    f.core.MixBlock();
    EXPECT_FLOAT_EQ(f.core.Slot(last, 0), 1.0f) << "inside the minimum distance";

    voice->SetFloat(kX, 12.0f, false);
    // Makes 1/3 the last good attenuation. Without this step the NaN checks would fall back to the
    // 1.0 from inside the minimum distance.
    voice->ApplyChanges(0.02f, false);
    voice->SetFloat(kX, NAN, false);
    voice->ApplyChanges(0.02f, false);
    voice->SetFloat(kGainId, NAN, false);
    // Each NaN gets its own ApplyChanges, so position and gain are each tried against good earlier
    // values.
    voice->ApplyChanges(0.02f, false);
    f.core.MixBlock();
    EXPECT_FLOAT_EQ(f.core.Slot(last, 0), 1.0f / 3.0f); // 1 / ((12 / 4 - 1) + 1)
    float gain = 0.0f;
    // The value read from the voice must agree with the one the core received.
    ASSERT_TRUE(voice->GetFloat(0xC2D1F579, gain));
    EXPECT_FLOAT_EQ(gain, 1.0f / 3.0f);

    voice->Stop();
    f.core.MixBlock();
    voice->UpdateInterface()->Update(0.0f, 0.02f);
    voice->Release();
}
