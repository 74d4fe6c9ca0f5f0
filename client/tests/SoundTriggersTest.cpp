// Sound triggers: started at once or by a player entering their volume, the listener rule,
// repeat, stop and move, the pool's limit, voice-line triggers, and the trigger-volume handler
// names that pass contacts to them.

#include "client/tests/support/FeedbackFixture.h"

#include "client/audio/SoundTriggers.h"

#include "data/descriptors/tables/TriggerVolumes.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstring>

namespace {

// Runs the sound trigger functions against the base fixture's fake world and fake sound system,
// with no simulator to detect contacts. SetUp makes the trigger pool and two players. Most tests
// then create a trigger, enter or leave it by calling the handlers with a trigger handle and an
// object id, and read the outcome from the trigger record, from the fake voice or from the number
// of starts counted for kSound. The pool is shared state behind free functions, so it has to exist
// before the first trigger is created.
constexpr uint32_t kSound = 0x5D5D0001;
constexpr uint32_t kLocalCreature = 0x10;
constexpr uint32_t kOtherCreature = 0x20;

class SoundTriggersTest : public FeedbackFixture
{
protected:
    void SetUp() override
    {
        FeedbackFixture::SetUp();
        ASSERT_TRUE(CreateSoundTriggerPool());
        // Player index 0 is the local one, so kLocalCreature is the local player's object and
        // kOtherCreature belongs to somebody else.
        mWorld.mLocalIndex = 0;
        mWorld.AddPlayer(0, 1, kLocalCreature, 5);
        mWorld.AddPlayer(1, 1, kOtherCreature, 6);
    }
    void TearDown() override
    {
        // Teardown runs in reverse order: the pool goes while the base fixture's services are
        // still up.
        DestroySoundTriggerPool();
        FeedbackFixture::TearDown();
    }
    // A trigger with a volume (none is made without a simulator: entries are driven directly).
    uint32_t MakeVolumeTrigger(int32_t listener, bool repeatable)
    {
        cSoundTriggerDef def;
        def.mListener = listener;
        def.mSoundId = kSound;
        def.mRepeatable = repeatable;
        def.mStopAtOnce = true;
        // A non-null volume is what keeps creation from starting the sound. It points at a fixture
        // member, so it stays valid for the whole test.
        def.mVolume = &mVolumeDef;
        const float at[3] = {1.0f, 2.0f, 3.0f};
        return CreateSoundTrigger(def, at, nullptr);
    }

    OV::TriggerVolumeDef mVolumeDef{};
};

TEST_F(SoundTriggersTest, ATriggerWithoutAVolumeStartsAtOnceWhereItStands)
{
    cSoundTriggerDef def;
    def.mSoundId = kSound;
    def.mPositional = true;
    const float at[3] = {1.0f, 2.0f, 3.0f};
    const uint32_t handle = CreateSoundTrigger(def, at, nullptr);
    ASSERT_NE(handle, 0u);
    const SoundTrigger* trigger = FindSoundTrigger(handle);
    ASSERT_NE(trigger, nullptr);
    // Voice 0 means that no voice was started.
    ASSERT_NE(trigger->mVoice, 0u);
    const cFakeSoundSystem::Voice& voice = Sound().mVoices[trigger->mVoice];
    EXPECT_TRUE(voice.mPlaying);
    EXPECT_TRUE(voice.mPositional);
    EXPECT_EQ(voice.mSound, kSound);
    EXPECT_EQ(voice.mPosition[2], 3.0f);

    const float to[3] = {7.0f, 8.0f, 9.0f};
    MoveSoundTrigger(handle, to, OV::cOVQuaternion{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(Sound().mVoices[trigger->mVoice].mPosition[0], 7.0f);
    // The voice handle is copied first, because the trigger record can no longer be looked up
    // after the destroy.
    const uint32_t voiceHandle = trigger->mVoice;
    DestroySoundTrigger(handle);
    EXPECT_FALSE(Sound().mVoices[voiceHandle].mPlaying);
    EXPECT_EQ(FindSoundTrigger(handle), nullptr);
}

TEST_F(SoundTriggersTest, ANonRepeatableTriggerPlaysOnceAndARepeatableOneOnEachEntry)
{
    const uint32_t once = MakeVolumeTrigger(0, false);
    EXPECT_EQ(Started(kSound), 0u);
    EXPECT_TRUE(OnSoundTriggerEnter(once, kLocalCreature));
    EXPECT_TRUE(OnSoundTriggerExit(once, kLocalCreature));
    // Leaving does not rearm a non-repeatable trigger: the second entry is refused and the start
    // count stays at 1.
    EXPECT_FALSE(OnSoundTriggerEnter(once, kLocalCreature));
    EXPECT_EQ(Started(kSound), 1u);

    const uint32_t again = MakeVolumeTrigger(0, true);
    std::vector<uint32_t> voices;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(OnSoundTriggerEnter(again, kLocalCreature));
        // Read between entry and exit, while the trigger holds its voice.
        voices.push_back(FindSoundTrigger(again)->mVoice);
        EXPECT_TRUE(OnSoundTriggerExit(again, kLocalCreature));
        EXPECT_FALSE(Sound().mVoices[voices.back()].mPlaying);
        // The trigger was made with mStopAtOnce set, and the stop reaches the voice with flag 1.
        EXPECT_EQ(Sound().mVoices[voices.back()].mStopFlag, 1u);
    }
    // One start from the first trigger plus two from the repeatable one.
    EXPECT_EQ(Started(kSound), 3u);
    EXPECT_NE(voices[0], voices[1]);
    // Leaving without a voice does nothing.
    EXPECT_FALSE(OnSoundTriggerExit(again, kLocalCreature));
}

TEST_F(SoundTriggersTest, TheListenerRuleDecidesWhoTriggers)
{
    mWorld.AddObject(0x30, 1); // not player-controlled
    struct Row
    {
        int32_t mListener;
        uint32_t mObject;
        bool mActs;
    };
    // Listener 0 takes the local creature only, and 1 takes the other player's but not 0x30, which
    // no player controls. Listener 2 refuses even the local creature, and 0x99 is not in the
    // world.
    const Row rows[] = {{0, kLocalCreature, true}, {0, kOtherCreature, false}, {1, kOtherCreature, true},
                        {1, 0x30, false},          {2, kLocalCreature, false}, {0, 0x99, false}};
    for (const Row& row : rows)
    {
        // A fresh trigger for each row, so that mPlayed reflects this row's entry alone.
        const uint32_t trigger = MakeVolumeTrigger(row.mListener, true);
        EXPECT_EQ(OnSoundTriggerEnter(trigger, row.mObject), row.mActs) << row.mListener << " " << row.mObject;
        EXPECT_EQ(FindSoundTrigger(trigger)->mPlayed, row.mActs);
    }
}

TEST_F(SoundTriggersTest, WithoutASoundSystemVoicesAreZeroAndExitsDoNothing)
{
    gNeighbourServices.mSoundSystem = nullptr;
    const uint32_t trigger = MakeVolumeTrigger(0, true);
    // The entry still counts as handled without a sound system. The voice stays 0, and that makes
    // the exit below report that it did nothing.
    EXPECT_TRUE(OnSoundTriggerEnter(trigger, kLocalCreature));
    EXPECT_EQ(FindSoundTrigger(trigger)->mVoice, 0u);
    EXPECT_FALSE(OnSoundTriggerExit(trigger, kLocalCreature));
}

TEST_F(SoundTriggersTest, AFullPoolGivesNoHandleAndStartsNothing)
{
    cSoundTriggerDef def;
    def.mSoundId = kSound;
    const float at[3] = {};
    for (uint32_t i = 0; i < kSoundTriggerCapacity; ++i)
        ASSERT_NE(CreateSoundTrigger(def, at, nullptr), 0u) << i;
    EXPECT_EQ(CreateSoundTrigger(def, at, nullptr), 0u);
    // These triggers have no volume, so each successful creation starts a sound. A count equal to
    // the capacity shows that the refused one started nothing.
    EXPECT_EQ(Started(kSound), kSoundTriggerCapacity);
}

TEST_F(SoundTriggersTest, AStaleHandleIsRefused)
{
    const uint32_t trigger = MakeVolumeTrigger(0, true);
    DestroySoundTrigger(trigger);
    // Creating right after the destroy lets the pool reuse the slot. The old handle must still
    // differ, or an old contact would start the new trigger.
    const uint32_t reused = MakeVolumeTrigger(0, true);
    EXPECT_NE(reused, trigger);
    EXPECT_FALSE(OnSoundTriggerEnter(trigger, kLocalCreature));
    EXPECT_EQ(Started(kSound), 0u);
}

TEST_F(SoundTriggersTest, AVoiceLineTriggerGoesThroughTheAnnouncerQueueWithItsDelay)
{
    Feedback().PlayVoiceLine({0xABCD0001, 0, 0}); // the announcer is busy
    cSoundTriggerDef def;
    def.mSoundId = kSound;
    def.mVoiceLine = true;
    def.mDelaySeconds = 2.5009f; // rounded down to whole milliseconds
    def.mVolume = &mVolumeDef;
    const float at[3] = {};
    const uint32_t trigger = CreateSoundTrigger(def, at, nullptr);
    EXPECT_TRUE(OnSoundTriggerEnter(trigger, kLocalCreature));
    cVoiceLineRequest queued;
    ASSERT_TRUE(Feedback().FindQueued(kSound, queued));
    // 2.5009 s is 2500.9 ms, which is cut to 2500; rounding to nearest would give 2501.
    EXPECT_EQ(queued.mWaitMs, 2500u);
}

TEST_F(SoundTriggersTest, TheAudioTriggerHandlerNamesPassContactsToTheInstalledHandlers)
{
    // Both functions are fetched before any handler is installed. They forward to whatever is
    // installed at the time of the call, so the same pointers give different answers below.
    const OV::TriggerHandlerFn enter =
        OV::TriggerHandler(OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase("AudioTrigger_OnEnter")));
    const OV::TriggerHandlerFn exit =
        OV::TriggerHandler(OV::TriggerHandlers().Find(Zo::StdC::FNV1HashString8NoCase("AudioTrigger_OnExit")));
    ASSERT_NE(enter, nullptr);
    ASSERT_NE(exit, nullptr);
    const uint32_t trigger = MakeVolumeTrigger(0, true);
    cTriggerVolume volume{};
    volume.mUserHandle = trigger;
    cGameObject creature{};
    creature.mHandle = kLocalCreature;

    OV::SetAudioTriggerHandlers(nullptr, nullptr);
    EXPECT_FALSE(enter(&volume, &creature));
    // The casts pick the overloads that take a volume and an object; the other tests call the ones
    // that take a handle and an object id.
    OV::SetAudioTriggerHandlers(static_cast<OV::TriggerHandlerFn>(&OnSoundTriggerEnter),
                                static_cast<OV::TriggerHandlerFn>(&OnSoundTriggerExit));
    EXPECT_TRUE(enter(&volume, &creature));
    EXPECT_TRUE(exit(&volume, &creature));
    // The installed handlers are global and would otherwise outlast this test.
    OV::SetAudioTriggerHandlers(nullptr, nullptr);
    EXPECT_EQ(Started(kSound), 1u);
}

} // namespace
