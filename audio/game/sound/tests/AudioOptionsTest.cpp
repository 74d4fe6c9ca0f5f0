/*
 * Checks the audio options from both sides: what they store in a preferences list and which events
 * they send to a recording audio system. The fixture installs a fresh list and starts the
 * recorder, a test calls the option functions, and two helpers turn the recorded events back into
 * (id, value) pairs in the order sent. Because that order is kept, the comparisons check sequence
 * as well as content. The last test runs without the fixture, to see what happens when no
 * preferences are installed.
 */
#include "audio/game/sound/AudioOptions.h"

#include "audio/game/sound/AudioEvents.h"
#include "audio/game/sound/tests/RecordingAudio.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

using namespace Sound;
using SoundTesting::cRecordingAudioSystem;

namespace
{

class AudioOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture holds its own reference for as long as the list is installed; TearDown
        // uninstalls the list first and only then gives the reference up.
        mPreferencesList->AddRef();
        SetPreferences(mPreferencesList);
        ASSERT_TRUE(mAudio.Start());
    }
    void TearDown() override
    {
        SetPreferences(nullptr);
        mPreferencesList->Release();
    }

    // The (group, value) pairs of the group gain commands sent.
    std::vector<std::pair<uint32_t, float>> GroupGains() const
    {
        std::vector<std::pair<uint32_t, float>> out;
        for (const auto& e : mAudio.Sent(Events::kSoundProperty))
        {
            // Each property event is also checked for the gain's property id and for being applied
            // at once, so a different sound property sent by an option fails here instead of
            // passing as a gain.
            EXPECT_EQ(uint32_t(e.Int(Records::kPropertyId)), 0x25DF0108u);
            EXPECT_EQ(e.Int(Records::kApplyNow), 1);
            out.emplace_back(uint32_t(e.Int(Records::kHandle)), e.Float(Records::kValue));
        }
        return out;
    }
    std::vector<std::pair<uint32_t, float>> GlobalProperties() const
    {
        std::vector<std::pair<uint32_t, float>> out;
        for (const auto& e : mAudio.Sent(Events::kGlobalProperty))
            out.emplace_back(uint32_t(e.Int(Records::kPropertyId)), e.Float(Records::kValue));
        return out;
    }

    cPropertyList* mPreferencesList = new cPropertyList;
    cPropertyList& mPreferences = *mPreferencesList;
    cRecordingAudioSystem mAudio;
};

using Pairs = std::vector<std::pair<uint32_t, float>>;

} // namespace

TEST_F(AudioOptions, SpeakerModeIsOnlyStoredAsPendingForTheModesTaken)
{
    mPreferences.SetProperty(Preferences::kSpeakerMode, ZoVariant(uint32_t(2)));
    // Mode 3 is refused and leaves no pending value, while 4 is stored as pending. The current
    // mode still reads 2 afterwards and no event goes out.
    SetSpeakerModeOption(3);
    EXPECT_FALSE(mPreferences.HasProperty(Preferences::kPendingSpeakerMode));
    SetSpeakerModeOption(4);
    uint32_t pending = 0;
    EXPECT_TRUE(cPropertyList::GetUInt32(&mPreferences, Preferences::kPendingSpeakerMode, pending));
    EXPECT_EQ(pending, 4u);
    EXPECT_EQ(GetSpeakerModeOption(), 2u);
    EXPECT_TRUE(mAudio.mSent.empty());
}

TEST_F(AudioOptions, QualityAndMuteSendOnlyChanges)
{
    // Setting the values already in force, level 3 and not muted, sends nothing even though
    // neither has been stored yet.
    SetSoundQualityOption(3); // the default level
    SetMuteAllOption(false);
    EXPECT_TRUE(mAudio.mSent.empty());
    SetSoundQualityOption(1);
    SetMuteAllOption(true);
    // Both pairs carry 1.0 for different reasons: the first is quality level 1 as a float, the
    // second is mute turned on.
    EXPECT_EQ(GlobalProperties(), (Pairs{{0x6DF5822D, 1.0f}, {0x899EB157, 1.0f}}));
    EXPECT_EQ(GetSoundQualityOption(), 1u);
    EXPECT_TRUE(GetMuteAllOption());
    SetSoundQualityOption(1);
    // The count stays at the two events from before, so repeating level 1 sent nothing.
    EXPECT_EQ(GlobalProperties().size(), 2u);
}

TEST_F(AudioOptions, ApplySetsOnesThenTheStoredFloatVolumes)
{
    mPreferences.SetProperty(Preferences::kMusicVolume, ZoVariant(int32_t(0))); // not a float: ignored
    mPreferences.SetProperty(Preferences::kSfxVolume, ZoVariant(0.25f));
    mPreferences.SetProperty(Preferences::kMasterVolume, ZoVariant(0.5f));
    cAudioPreferences* preferences = new cAudioPreferences;
    preferences->AddRef();
    EXPECT_TRUE(preferences->Apply());
    preferences->Release();
    // Five properties are first set to 1, then the stored floats follow: master 0.5 and effects
    // 0.25. The integer music volume adds no second value, so its property stays at 1.
    EXPECT_EQ(GlobalProperties(), (Pairs{{0xADED51D5, 1.0f},
                                         {0x8BDD39EC, 1.0f},
                                         {0x09A0474A, 1.0f},
                                         {0x3AF239C4, 1.0f},
                                         {0x47CAE967, 1.0f},
                                         {0xADED51D5, 0.5f},
                                         {0x3AF239C4, 0.25f}}));
    // The opening ones reach no group. The stored master volume goes to one group and the effects
    // volume to two, which makes three gains.
    EXPECT_EQ(GroupGains(), (Pairs{{0x419C2C6E, 0.5f}, {0xEAFA4162, 0.25f}, {0x19C4E8AB, 0.25f}}));
}

TEST_F(AudioOptions, VolumeGoesToItsGroupsThenTheProperty)
{
    struct Case
    {
        uint32_t mId;
        Pairs mGains;
    };
    // The last id belongs to no volume: it has no groups, yet it is still stored and sent as a
    // global property.
    const Case cases[] = {
        {Preferences::kMasterVolume, {{0x419C2C6E, 0.75f}}},
        {Preferences::kMusicVolume, {{0x48D40DFA, 0.75f}}},
        {Preferences::kVoiceOverVolume, {{0x18AF3B80, 0.75f}}},
        {Preferences::kSfxVolume, {{0xEAFA4162, 0.75f}, {0x19C4E8AB, 0.75f}}},
        {Preferences::kAmbienceVolume, {{0x3DB1FFE5, 0.75f}}},
        {0x12345678, {}},
    };
    for (const Case& c : cases)
    {
        mAudio.mSent.clear();
        SetVolumeOption(c.mId, 0.75f);
        EXPECT_EQ(GroupGains(), c.mGains) << std::hex << c.mId;
        EXPECT_EQ(GlobalProperties(), (Pairs{{c.mId, 0.75f}}));
        ASSERT_FALSE(mAudio.mSent.empty());
        EXPECT_EQ(mAudio.mSent.back().mId, Events::kGlobalProperty); // the property comes last
        float stored = 0.0f;
        EXPECT_TRUE(GetAudioOptionFloat(c.mId, stored));
        EXPECT_EQ(stored, 0.75f);
    }
}

// It has a suite name of its own because GoogleTest does not let TEST and TEST_F share one. The
// setters have nowhere to store, so mute still reads false after being set to true and quality
// still reads its default of 3.
TEST(AudioOptionsWithoutPreferences, NothingIsStoredOrSentAndDefaultsAreRead)
{
    SetPreferences(nullptr);
    cRecordingAudioSystem audio;
    ASSERT_TRUE(audio.Start());
    SetVolumeOption(Preferences::kMasterVolume, 0.5f);
    SetMuteAllOption(true);
    SetSoundQualityOption(1);
    EXPECT_TRUE(audio.mSent.empty());
    EXPECT_EQ(GetSoundQualityOption(), 3u);
    EXPECT_EQ(GetSpeakerModeOption(), 0u);
    EXPECT_FALSE(GetMuteAllOption());
}
