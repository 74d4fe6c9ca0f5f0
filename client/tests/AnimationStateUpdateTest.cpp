/*
 * Runs the full per-frame update and checks which base state it selects from movement, combat, hit
 * points, client state and a status animation. The world hooks read file globals; a test changes
 * one of these or the object's velocity, and the next update picks it up. Each frame is an update
 * followed by 0.1 s on the creature's clock, so the machine's timers and the tracks advance in
 * step. The record carries the phase, the timers and the track numbers from one frame to the next.
 */
#include "client/animation/AnimationStateMachine.h"
#include "client/animation/CreatureAnimState.h"
#include "client/tests/support/FakeCreatureRuntime.h"

#include "data/descriptors/tables/CharacterRecords.h"
#include "simulator/core/GameObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every base animation repeats except the walk stop (0.5 s) and the status animation.
const char* const kDefinitions = R"(
animState default_base
    anim 0x40
    playbackMode 1
end
animState idle
    anim 0x41
    playbackMode 1
end
animState move
    anim 0x42
    playbackMode 1
end
animState walk_stop
    anim 0x43
end
animState victory_idle
    anim 0x44
    playbackMode 1
end
animState special_idle
    anim 0x45
    playbackMode 1
end
animState combat_idle
    anim 0x46
    playbackMode 1
end
animState lobby_idle
    anim 0x47
    playbackMode 1
end
animState stunned
    anim 0x48
end
animState tail_overlay
    anim 0x49
    overlayScale 0.5
end
)";

uint32_t Id(const char* name)
{
    return AnimStates::NameId(name);
}

// The hook hands out the address of this one record, so its contents must be set again for each
// test.
cCharacterAnimation gCharacter;
bool gHasCharacter = true;
bool gInCombat = false;
float gHitPoints = 100.0f;
// The tests use two values: 6 leaves the normal choice of base state, and 2 brings up the lobby
// idle.
int32_t gClientState = 6;

// A null result stands for an object without a character record.
const cCharacterAnimation* TestCharacter(const cGameObject*)
{
    return gHasCharacter ? &gCharacter : nullptr;
}
bool TestCombat(const cGameObject*)
{
    return gInCombat;
}
float TestHitPoints(const cGameObject*)
{
    return gHitPoints;
}
// Must equal the step in Frames. Otherwise the machine's timers and the creature's tracks would
// run at different speeds, and the frame counts in the tests would no longer fit.
float TestFrame()
{
    return 0.1f;
}
int32_t TestClientState()
{
    return gClientState;
}

class AnimationUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mMachine.LoadText(kDefinitions, std::strlen(kDefinitions), "test"));
        AnimationWorld world = AnimationWorld::Default();
        world.characterAnimation = TestCharacter;
        world.inCombat = TestCombat;
        world.hitPoints = TestHitPoints;
        world.frameSeconds = TestFrame;
        world.clientState = TestClientState;
        world.defaultBaseState = Id("default_base");
        world.defaultWalkStopState = Id("walk_stop");
        mMachine.SetWorld(world);
        // Cleared first, so the fields not named below hold their defaults and nothing is carried
        // over from an earlier test.
        gCharacter = cCharacterAnimation{};
        gCharacter.gaitOverlay = 0x50;
        gCharacter.idleAnimState = Id("idle");
        gCharacter.lobbyIdleAnimState = Id("lobby_idle");
        gCharacter.specialIdleAnimState = Id("special_idle");
        gCharacter.walkStopState = Id("walk_stop");
        gCharacter.victoryIdleAnimState = Id("victory_idle");
        gCharacter.combatIdleAnimState = Id("combat_idle");
        gCharacter.moveAnimState = Id("move");
        // Only the middle one of the three overlays is set, which lets a test check that an unset
        // entry starts no track and that positions are kept.
        gCharacter.overlayAnimStates[1] = Id("tail_overlay");
        gHasCharacter = true;
        gInCombat = false;
        gHitPoints = 100.0f;
        gClientState = 6;
        // Makes the whole range repeat. The walk stop and the status animation are added again
        // afterwards and must stay after this loop to get their own length and play mode.
        for (uint32_t id = 0x40; id <= 0x50; ++id)
            mManager.Add(id, 1.0f, cCreatureAnimation::kPlayRepeating);
        mManager.Add(0x43, 0.5f);
        mManager.Add(0x48, 1.0f);
        mManager.Add(0x21, 1.0f);
        mRecord.creature = &mCreature;
        mRecord.object = &mObject;
    }

    // A number of frames of 0.1 s.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The update comes first, so an animation that runs out in the last frame is noticed
            // only when more frames are run.
            mMachine.Update(mRecord, &mObject);
            mCreature.Advance(0.1f);
        }
    }
    uint32_t MainAnim()
    {
        const cFakeCreature::Track* track = mCreature.Find(mRecord.mainTrack);
        return track ? track->animId : 0;
    }
    // Sets nothing but the velocity; the phase changes when the next update reads it.
    void Move(bool moving) { mObject.mLinearVelocity = moving ? OV::cOVVector3{1, 0, 0} : OV::cOVVector3{0, 0, 0}; }

    AnimationStateMachine mMachine;
    cFakeAnimManager mManager;
    cFakeCreature mCreature{mManager};
    cCreatureAnimState mRecord;
    cGameObject mObject{};
};

// Without a character record there is no move state to switch to. Three moving frames change
// neither the base state nor the phase.
TEST_F(AnimationUpdate, WithoutACharacterRecordTheDefaultBaseStatePlays)
{
    gHasCharacter = false;
    Frames(1);
    const int32_t phase = mRecord.mainPhase;
    Move(true);
    Frames(3);
    EXPECT_EQ(mRecord.baseState, Id("default_base"));
    EXPECT_EQ(MainAnim(), 0x40u);
    EXPECT_EQ(mRecord.mainPhase, phase);
}

// The choice depends on the time since combat. A new record starts with five seconds on that timer
// and so goes to idle; a single frame in combat resets it, and the victory idle plays once combat
// ends.
TEST_F(AnimationUpdate, VictoryIdleFirstThenIdleThenSpecialIdleAfterFiveSeconds)
{
    Frames(1);
    EXPECT_EQ(mRecord.baseState, Id("idle")); // catch-up sets 5 s since combat
    gInCombat = true;
    Frames(1);
    EXPECT_EQ(mRecord.baseState, Id("combat_idle"));
    gInCombat = false;
    Frames(1);
    EXPECT_EQ(mRecord.baseState, Id("victory_idle"));
    EXPECT_EQ(MainAnim(), 0x44u);
    // The frame before already counted 0.1 s, so fifty more make 5.1 s. That is past the
    // five-second mark for both leaving the victory idle and starting the special idle.
    Frames(50); // 5.1 s since combat, 5.1 s standing
    EXPECT_EQ(mRecord.baseState, Id("special_idle"));
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseStanding);
}

// The walk stop isn't played out when movement resumes. One frame has used 0.1 s of its 0.5 s, and
// the next update already starts the move animation.
TEST_F(AnimationUpdate, MovingDuringTheWalkStopSwitchesToMoveAtOnce)
{
    Frames(1);
    Move(true);
    Frames(2);
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseMoving);
    EXPECT_EQ(MainAnim(), 0x42u);
    Move(false);
    Frames(1);
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseStopping);
    EXPECT_EQ(MainAnim(), 0x43u);
    Move(true);
    Frames(1);
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseMoving);
    EXPECT_EQ(MainAnim(), 0x42u);
    Move(false);
    // Eight frames are 0.8 s, enough for the 0.5 s animation to end and for the following update
    // to see it.
    Frames(8); // the 0.5 s walk stop runs out: standing again
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseStanding);
}

// While a status animation is set it takes the place of the base state, and starting to move
// doesn't bring the move animation in.
TEST_F(AnimationUpdate, StatusAnimationReplacesIdleAndMoveAndClearsInTheSameFrame)
{
    Frames(1);
    mObject.mStatusAnimation = Id("stunned");
    Frames(1);
    EXPECT_EQ(MainAnim(), 0x48u);
    EXPECT_TRUE(mRecord.statusActive);
    Move(true);
    Frames(1);
    EXPECT_EQ(MainAnim(), 0x48u);
    Move(false);
    Frames(1);
    mObject.mStatusAnimation = 0;
    // A single update without the clock: the status must be dropped and another base state put in
    // its place within this one call.
    mMachine.Update(mRecord, &mObject);
    EXPECT_FALSE(mRecord.statusActive);
    EXPECT_NE(mRecord.baseState, Id("stunned"));
    EXPECT_NE(MainAnim(), 0x48u);
}

// The overlays run only while hit points are above zero. Reaching zero ends their tracks and
// clears the numbers in the record; getting points back starts new tracks.
TEST_F(AnimationUpdate, CharacterOverlaysFollowLife)
{
    Frames(1);
    ASSERT_TRUE(mRecord.characterOverlaysOn);
    // Kept aside because the record's entry is set to 0 on death, while the ended track still has
    // to be looked up.
    const uint32_t first = mRecord.characterOverlayTracks[1];
    ASSERT_NE(first, 0u);
    EXPECT_EQ(mRecord.characterOverlayTracks[0], 0u);
    // The overlayScale of the state becomes the weight of its track.
    EXPECT_FLOAT_EQ(mCreature.Find(first)->weight, 0.5f);
    gHitPoints = 0.0f;
    Frames(1);
    EXPECT_FALSE(mRecord.characterOverlaysOn);
    EXPECT_EQ(mRecord.characterOverlayTracks[1], 0u);
    EXPECT_TRUE(mCreature.Find(first)->ended);
    gHitPoints = 10.0f;
    Frames(1);
    EXPECT_TRUE(mRecord.characterOverlaysOn);
    EXPECT_NE(mRecord.characterOverlayTracks[1], 0u);
    EXPECT_NE(mRecord.characterOverlayTracks[1], first);
}

// In this client state the lobby idle wins over movement: the object has a velocity, yet neither
// the move animation nor the moving phase appears.
TEST_F(AnimationUpdate, LobbyIdlePlaysWhileMovingAndLeavesThePhase)
{
    Frames(1);
    const int32_t phase = mRecord.mainPhase;
    gClientState = 2;
    Move(true);
    Frames(2);
    EXPECT_EQ(mRecord.baseState, Id("lobby_idle"));
    EXPECT_EQ(MainAnim(), 0x47u);
    EXPECT_EQ(mRecord.mainPhase, phase);
}

// The gait overlay is tied to the main track it accompanies, so it is started with the move
// animation and ended in the first frame without movement.
TEST_F(AnimationUpdate, MovingStartsTheGaitOverlayAndStandingStopsIt)
{
    Frames(1);
    Move(true);
    Frames(1);
    const uint32_t gait = mCreature.mGaitOverlayTrack;
    ASSERT_NE(gait, 0u);
    EXPECT_EQ(mCreature.Find(gait)->animId, 0x50u);
    EXPECT_EQ(mCreature.mGaitBaseTrack, mRecord.mainTrack);
    Move(false);
    Frames(1);
    EXPECT_EQ(mCreature.mGaitOverlayTrack, 0u);
    // The fake keeps ended tracks, so the old number can still be asked about.
    EXPECT_TRUE(mCreature.Find(gait)->ended);
}

// Here the walk stop is requested like any other state and so occupies the slot. When its 0.5 s
// are over, the slot must go back to no request rather than to a stop request, and the base state
// takes over.
TEST_F(AnimationUpdate, EmptiedMainSlotHandsBackToTheBaseState)
{
    Frames(1);
    mMachine.RequestState(mRecord, Id("walk_stop"), false, 1.0f);
    Frames(1);
    EXPECT_EQ(mRecord.mainCurrent, Id("walk_stop"));
    Frames(8);
    EXPECT_EQ(mRecord.mainCurrent, 0u);
    EXPECT_EQ(mRecord.mainPending, cCreatureAnimState::kNoRequest);
    EXPECT_EQ(mRecord.baseState, Id("idle"));
}

// The pending value is still the initial 0, not the no-request value that catch-up writes. This
// shows that the update returned before setting anything up.
TEST_F(AnimationUpdate, RecordWithoutCreatureIsLeftAlone)
{
    cCreatureAnimState record;
    mMachine.Update(record, &mObject);
    EXPECT_EQ(record.mainPending, 0u);
    EXPECT_EQ(record.baseState, 0u);
}

// Records hold state ids, which can outlive the definitions. When the id no longer resolves, the
// slot lets go of it and the base state returns.
TEST_F(AnimationUpdate, RecordsHoldingARemovedStateDropItOnTheirNextUpdate)
{
    Frames(1);
    mMachine.RequestState(mRecord, Id("stunned"), false, 1.0f);
    Frames(1);
    ASSERT_EQ(mRecord.mainCurrent, Id("stunned"));
    mMachine.Clear(); // a reload without the state
    // Keeps only the idle state, so the base state can still be found while the playing one is
    // gone.
    const char* text = "animState idle\n anim 0x41\n playbackMode 1\nend\n";
    ASSERT_TRUE(mMachine.LoadText(text, std::strlen(text), "reload"));
    Frames(1);
    Frames(1);
    EXPECT_EQ(mRecord.mainCurrent, 0u);
    EXPECT_EQ(mRecord.baseState, Id("idle"));
}

// Each key gets a different instance number, so two fields swapped in the conversion would show up
// as wrong values.
TEST(CharacterAnimationData, StateKeysGiveTheRecordsStateIds)
{
    OV::CharacterAnimation data{};
    data.mGaitOverlay = 0x50;
    data.mIdleAnimStateKey.mInstance = 1;
    data.mLobbyIdleAnimStateKey.mInstance = 2;
    data.mSpecialIdleAnimStateKey.mInstance = 3;
    data.mWalkStopStateKey.mInstance = 4;
    data.mVictoryIdleAnimStateKey.mInstance = 5;
    data.mCombatIdleAnimStateKey.mInstance = 6;
    data.mMoveAnimStateKey.mInstance = 7;
    data.mCombatMoveAnimStateKey.mInstance = 8;
    data.mOverlay1AnimStateKey.mInstance = 9;
    data.mOverlay2AnimStateKey.mInstance = 10;
    data.mOverlay3AnimStateKey.mInstance = 11;
    data.mMorphologyKey.mInstance = 0x3A72D28Eu;
    uint32_t morphology = 0;
    // The morphology isn't part of the record and comes back through the pointer.
    const cCharacterAnimation record = ReadCharacterAnimation(data, &morphology);
    const uint32_t got[] = {record.gaitOverlay,          record.idleAnimState,       record.lobbyIdleAnimState,
                            record.specialIdleAnimState, record.walkStopState,       record.victoryIdleAnimState,
                            record.combatIdleAnimState,  record.moveAnimState,       record.combatMoveAnimState,
                            record.overlayAnimStates[0], record.overlayAnimStates[1], record.overlayAnimStates[2]};
    // In the same order as the list above, so the index printed on a failure names the field: 3 is
    // the special idle.
    const uint32_t want[] = {0x50, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(morphology, 0x3A72D28Eu);
}

} // namespace
