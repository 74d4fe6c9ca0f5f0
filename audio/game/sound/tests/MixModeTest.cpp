/*
 * Drives a mix mode table, alone or through its modes, against an audio system that records each
 * event it is sent, then checks the events, handles and counts. A test that uses modes first gives
 * each one a property list, adds the mode, and activates it through the table. Modes that name the
 * same sound share one counted entry in the table, so the sound is stopped or paused when the last
 * user lets go. The table and the property lists are reference counted, and the fixture holds one
 * reference to each until teardown. Many checks depend on event order or on clearing mSent between
 * phases.
 */
#include "audio/game/sound/MixMode.h"
#include "audio/game/sound/MixModeTable.h"

#include "audio/game/sound/AudioEvents.h"
#include "audio/game/sound/tests/FakePropertyList.h"
#include "audio/game/sound/tests/RecordingAudio.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Sound;
using SoundTesting::cFakePropertyList;
using SoundTesting::cRecordingAudioSystem;

namespace
{

constexpr uint32_t kSound = 0xAAAA0001;
constexpr uint32_t kModeA = 0x1000, kModeB = 0x2000;

class MixModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mAudio.Start());
        mTable->AddRef();
    }
    // The table goes first, while the recording audio system and the property lists still exist.
    // Each list then loses the one reference that Configure took for the map.
    void TearDown() override
    {
        mTable->Release();
        for (auto& [id, list] : mAudio.mLists)
            list->Release();
    }

    // Gives a mode id its property list. The map owns one reference, and a second call for the
    // same id releases the earlier list before replacing it. The returned reference stays usable
    // until then or until teardown, so a test can go on changing the list after the mode has
    // loaded.
    cFakePropertyList& Configure(uint32_t instance)
    {
        cFakePropertyList* list = new cFakePropertyList;
        list->AddRef();
        if (auto it = mAudio.mLists.find(instance); it != mAudio.mLists.end())
            it->second->Release();
        mAudio.mLists[instance] = list;
        return *list;
    }
    // Call Configure for the id first, because Load runs in here. The local reference is dropped
    // once the table has the mode, so the returned pointer relies on the table's own reference and
    // must not be used after ClearMixModes.
    cMixMode* AddMode(uint32_t id)
    {
        cMixMode* mode = new cMixMode(mTable, id, cMixMode::kResourceType, 0x021407EE);
        mode->AddRef();
        EXPECT_TRUE(mTable->AddMixMode(id, mode));
        mode->Release();
        mode->Load();
        return mode;
    }
    size_t Count(uint32_t eventId) const { return mAudio.Sent(eventId).size(); }

    cRecordingAudioSystem mAudio;
    cMixModeTable* mTable = new cMixModeTable;
};

} // namespace

TEST_F(MixModes, TwoModesShareOneSoundUntilTheLastRelease)
{
    // The same two acquires and two releases run for both endings: without stop the sound is
    // paused and kept, with stop it is stopped and its handle given back.
    for (bool stop : {false, true})
    {
        // The counts below are for one pass, so the events of the pass before must go.
        mAudio.mSent.clear();
        mTable->AcquireMixSound(kSound);
        mTable->AcquireMixSound(kSound);
        ASSERT_EQ(Count(Events::kStartSound), 1u);
        const uint32_t handle = uint32_t(mAudio.Sent(Events::kStartSound)[0].Int(Records::kHandle));
        EXPECT_NE(handle, 0u);
        EXPECT_EQ(uint32_t(mAudio.Sent(Events::kStartSound)[0].Int(Records::kSoundId)), kSound);
        mTable->ReleaseMixSound(kSound, stop);
        EXPECT_EQ(mAudio.mSent.size(), 1u) << "the first release only lowers the count";
        mTable->ReleaseMixSound(kSound, stop);
        if (stop)
        {
            ASSERT_EQ(Count(Events::kStopSound), 1u);
            EXPECT_EQ(mAudio.Sent(Events::kStopSound)[0].Int(Records::kHandle), int32_t(handle));
            EXPECT_EQ(mAudio.Sent(Events::kStopSound)[0].Int(Records::kStopFlag), 1);
            // A stopped sound leaves nothing behind: its handle is free again and its entry is
            // gone from the table.
            EXPECT_FALSE(mAudio.Handles().IsReserved(handle));
            EXPECT_TRUE(mTable->Sounds().empty());
        }
        else
        {
            ASSERT_EQ(Count(Events::kVoicePause), 1u);
            EXPECT_EQ(mAudio.Sent(Events::kVoicePause)[0].Int(Records::kHandle), int32_t(handle));
            EXPECT_EQ(mAudio.Sent(Events::kVoicePause)[0].Int(Records::kPause), 1);
            EXPECT_EQ(Count(Events::kStopSound), 0u);
            // The paused sound is still in the table here. Without the clear, the second pass
            // would resume it instead of sending a new start event.
            mTable->ClearMixModes();
        }
    }
}

TEST_F(MixModes, KeptPausedSoundResumesWithinHalfASecondAndIsStoppedAfter)
{
    mTable->AcquireMixSound(kSound);
    const int32_t handle = mAudio.mSent[0].Int(Records::kHandle);
    mTable->ReleaseMixSound(kSound, false);
    // 0.25 + 0.25 is exactly 0.5 in binary floating point, so this tests the limit itself: a sound
    // kept for exactly half a second can still be resumed.
    mTable->UpdateMixSounds(0.25f);
    mTable->UpdateMixSounds(0.25f); // 0.5 s: not past it yet
    mTable->AcquireMixSound(kSound);
    // The first pause event, with value 1, came from the release; the second carries 0 for the
    // same handle and resumes the sound. No second start is sent.
    ASSERT_EQ(Count(Events::kVoicePause), 2u);
    EXPECT_EQ(mAudio.Sent(Events::kVoicePause)[1].Int(Records::kHandle), handle);
    EXPECT_EQ(mAudio.Sent(Events::kVoicePause)[1].Int(Records::kPause), 0);
    EXPECT_EQ(Count(Events::kStartSound), 1u);

    mTable->ReleaseMixSound(kSound, false);
    // 0.3 + 0.3 = 0.6 s goes past the limit, so the table stops the sound by itself. That stop
    // carries flag 0, where a release with stop set sends 1.
    mTable->UpdateMixSounds(0.3f);
    mTable->UpdateMixSounds(0.3f);
    ASSERT_EQ(Count(Events::kStopSound), 1u);
    EXPECT_EQ(mAudio.Sent(Events::kStopSound)[0].Int(Records::kHandle), handle);
    EXPECT_EQ(mAudio.Sent(Events::kStopSound)[0].Int(Records::kStopFlag), 0);
    EXPECT_FALSE(mAudio.Handles().IsReserved(uint32_t(handle)));
    // After the timed stop there is nothing to resume, so the same id starts afresh and the start
    // count goes from 1 to 2.
    mTable->AcquireMixSound(kSound);
    EXPECT_EQ(Count(Events::kStartSound), 2u);
}

TEST_F(MixModes, ClearStopsKeptPausedAndPlayingSoundsAndReturnsTheirHandles)
{
    mTable->AcquireMixSound(kSound);
    mTable->AcquireMixSound(kSound + 1);
    // Leaves one sound paused with no users and the other playing with one, so the clear has to
    // deal with both kinds.
    mTable->ReleaseMixSound(kSound, false);
    std::vector<uint32_t> handles;
    // The handles are copied now because the clear empties the map they are read from.
    for (const auto& [id, sound] : mTable->Sounds())
        handles.push_back(sound.mHandle);
    // Registering first gives the clear a registration to undo, which the IsRegistered check at
    // the end looks for.
    mTable->RegisterMessages(Zo::Messaging::GetMessageServer());
    mTable->ClearMixModes();
    EXPECT_EQ(Count(Events::kStopSound), 2u);
    for (uint32_t handle : handles)
        EXPECT_FALSE(mAudio.Handles().IsReserved(handle));
    EXPECT_TRUE(mTable->Sounds().empty());
    EXPECT_FALSE(mTable->IsRegistered());
}

TEST_F(MixModes, TheTwoMessagesAreHandledAndChangeNothing)
{
    mTable->AcquireMixSound(kSound);
    const size_t sent = mAudio.mSent.size();
    // Both known ids are accepted even with a null message, while an id the table does not handle
    // returns false. Neither the events sent nor the sound's count may move.
    EXPECT_TRUE(mTable->HandleMessage(cMixModeTable::kRestartDoneMessage, nullptr));
    EXPECT_TRUE(mTable->HandleMessage(cMixModeTable::kSecondMessage, nullptr));
    EXPECT_FALSE(mTable->HandleMessage(0x0578F804, nullptr));
    EXPECT_EQ(mAudio.mSent.size(), sent);
    EXPECT_EQ(mTable->Sounds().at(kSound).mCount, 1);
}

// Each mode in the table is a control of the audio system under its id: its value, 1 while the
// mode is active, reaches the audio thread; clearing the table takes the controls back.
TEST_F(MixModes, EachModeIsAControlOfTheAudioSystem)
{
    Configure(kModeA);
    cMixMode* mode = AddMode(kModeA);
    const auto added = mAudio.Sent(0x0399197F);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(uint32_t(added[0].Int(Records::kHandle)), kModeA);
    // Adding the mode already sends its value, 0 while it is inactive, before any activation.
    const auto values = mAudio.Sent(0x03991984);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].Float(Records::kValue), 0.0f);
    Audio::IControl* control = nullptr;
    ASSERT_TRUE(mAudio.FindControl(kModeA, control));
    ASSERT_NE(control, nullptr);
    // Marking the value as sent clears the changed state, so the HasChanged check after the
    // activation can be true only because the value went from 0 to 1.
    control->MarkSent(1);
    EXPECT_FALSE(control->HasChanged());
    ASSERT_TRUE(mTable->ActivateMixMode(kModeA));
    EXPECT_EQ(control->GetValue(), 1.0f);
    EXPECT_TRUE(control->HasChanged());
    control->MarkSent(2);
    EXPECT_FALSE(control->HasChanged());
    EXPECT_EQ(mode->GetValue(), 1.0f);
    // FindControl handed out a counted reference. It is given back before the clear, after which
    // the id must no longer be found.
    control->Release();
    mTable->ClearMixModes();
    EXPECT_FALSE(mAudio.FindControl(kModeA, control));
}

TEST_F(MixModes, ActivationPlaysPausesStopsAndSendsTheMix)
{
    cFakePropertyList& list = Configure(kModeA);
    list.SetInstances(cMixMode::kStartSounds, {kSound});
    list.SetInstances(cMixMode::kPauseGroups, {0x61});
    list.SetInstances(cMixMode::kStopGroups, {0x71});
    list.mUIntArrays[0x8750500D] = {4, 5, 6};
    list.mUIntArrays[cMixMode::kPreloadArray] = {0x91, 0x92};
    cMixMode* mode = AddMode(kModeA);
    mAudio.mSent.clear(); // the mode's control events

    // An id that is not in the table gives false. Activating a mode that is already active still
    // gives true further down, so the result does not tell whether anything changed.
    EXPECT_FALSE(mTable->ActivateMixMode(0x9999));
    EXPECT_TRUE(mTable->ActivateMixMode(kModeA));
    EXPECT_EQ(mode->GetValue(), 1.0f);
    EXPECT_TRUE(mode->IsActive());
    std::vector<uint32_t> ids;
    for (const auto& e : mAudio.mSent)
        ids.push_back(e.mId);
    // The whole sequence is compared, so the order counts as well as the content: start sounds,
    // pause groups, stop groups, mix, preload.
    EXPECT_EQ(ids, (std::vector<uint32_t>{Events::kStartSound, Events::kSoundProperty, Events::kStopGroup,
                                          Events::kMix, Events::kPreload}));
    const auto pause = mAudio.Sent(Events::kSoundProperty)[0];
    EXPECT_EQ(pause.Int(Records::kHandle), 0x61);
    EXPECT_EQ(uint32_t(pause.Int(Records::kPropertyId)), 0xB85523E5u);
    EXPECT_EQ(pause.Float(Records::kValue), 1.0f);
    EXPECT_EQ(pause.Int(Records::kApplyNow), 0);
    EXPECT_EQ(mAudio.Sent(Events::kStopGroup)[0].Int(Records::kGroup), 0x71);
    const auto mix = mAudio.Sent(Events::kMix)[0];
    ASSERT_EQ(mix.mRecords.size(), 1u);
    EXPECT_EQ(mix.mRecords[0].mId, 0x8750500Du);
    // The mix record holds the configured array as raw bytes under the array's own id: three
    // 32-bit values make 12 bytes, and the last one is 6. The two preload entries make 8 bytes in
    // the same way.
    uint32_t limits[3] = {};
    ASSERT_EQ(mix.mRecords[0].mBytes.size(), 12u);
    std::memcpy(limits, mix.mRecords[0].mBytes.data(), 12);
    EXPECT_EQ(limits[2], 6u);
    EXPECT_EQ(mAudio.Sent(Events::kPreload)[0].Find(0x060C631D)->mBytes.size(), 8u);

    mAudio.mSent.clear();
    EXPECT_TRUE(mTable->ActivateMixMode(kModeA)); // already active: nothing
    EXPECT_TRUE(mAudio.mSent.empty());

    EXPECT_TRUE(mTable->DeactivateMixMode(kModeA, true));
    ids.clear();
    for (const auto& e : mAudio.mSent)
        ids.push_back(e.mId);
    // Deactivation takes back the group pause with value 0, stops the sound and sends a mix event
    // with no records. The stop group and preload events have no counterpart.
    EXPECT_EQ(ids, (std::vector<uint32_t>{Events::kSoundProperty, Events::kStopSound, Events::kMix}));
    EXPECT_EQ(mAudio.Sent(Events::kSoundProperty)[0].Float(Records::kValue), 0.0f);
    EXPECT_TRUE(mAudio.Sent(Events::kMix)[0].mRecords.empty());
    mAudio.mSent.clear();
    EXPECT_TRUE(mTable->DeactivateMixMode(kModeA, true)); // inactive: nothing
    EXPECT_TRUE(mAudio.mSent.empty());
    mTable->ClearMixModes();
}

TEST_F(MixModes, AModeWithoutMixArraysSendsNoMixEvent)
{
    Configure(kModeA).SetInstances(cMixMode::kStartSounds, {kSound});
    AddMode(kModeA);
    mTable->ActivateMixMode(kModeA);
    mTable->DeactivateMixMode(kModeA, false);
    EXPECT_EQ(Count(Events::kMix), 0u);
    // One cancelled event is counted over the activation and the deactivation together, and no mix
    // event is recorded.
    EXPECT_EQ(mAudio.mCancelled, 1);
    mTable->ClearMixModes();
}

TEST_F(MixModes, TwoActiveModesKeepTheirSharedSoundUntilBothAreOff)
{
    Configure(kModeA).SetInstances(cMixMode::kStartSounds, {kSound});
    Configure(kModeB).SetInstances(cMixMode::kStartSounds, {kSound});
    AddMode(kModeA);
    AddMode(kModeB);
    mTable->ActivateMixMode(kModeA);
    mTable->ActivateMixMode(kModeB);
    // Asks for a stop, but mode B still uses the sound: the count falls from 2 to 1 and nothing is
    // sent. B's own deactivation brings it to 0 and sends the stop.
    mTable->DeactivateMixMode(kModeA, true);
    EXPECT_EQ(Count(Events::kStartSound), 1u);
    EXPECT_EQ(Count(Events::kStopSound), 0u);
    mTable->DeactivateMixMode(kModeB, true);
    EXPECT_EQ(Count(Events::kStopSound), 1u);
    mTable->ClearMixModes();
}

TEST_F(MixModes, ReloadingAnActiveModeRestartsItWithTheNewLists)
{
    cFakePropertyList& list = Configure(kModeA);
    list.SetInstances(cMixMode::kStartSounds, {kSound});
    cMixMode* mode = AddMode(kModeA);
    mTable->ActivateMixMode(kModeA);
    // Changing the list does not reach the mode yet. It keeps the start list it loaded until a
    // reload message names it.
    list.SetInstances(cMixMode::kStartSounds, {kSound + 5}); // the resource reloaded in place
    OV::MessageBasicRC other(0x02B0C259), reloaded(0x02B0C259);
    // Value 2 of the message carries the id of the reloaded resource. The message for mode B must
    // leave mode A's start list as it was.
    other.SetUInt32(2, kModeB);
    reloaded.SetUInt32(2, kModeA);
    mode->HandleMessage(0x02B0C259, &other);
    EXPECT_EQ(mode->StartList(), (std::vector<uint32_t>{kSound}));
    mode->HandleMessage(0x02B0C259, &reloaded);
    EXPECT_EQ(mode->StartList(), (std::vector<uint32_t>{kSound + 5}));
    EXPECT_TRUE(mode->IsActive());
    const auto starts = mAudio.Sent(Events::kStartSound);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(uint32_t(starts[1].Int(Records::kSoundId)), kSound + 5);
    ASSERT_EQ(Count(Events::kVoicePause), 1u); // the old sound is kept paused
    // The restart released the old sound without a stop, so its entry is still in the table with
    // no users while the new sound plays.
    EXPECT_EQ(mTable->Sounds().at(kSound).mCount, 0);
    mTable->ClearMixModes();
}
