/*
 * Plays animation states from a small text table on a fake creature and checks which animation
 * each request puts in the main or overlay slot. A test files a request on a record, then runs
 * updates that consume it and start, keep or end tracks. The creature's clock moves only after an
 * update, so an animation that runs out during one frame is noticed by the machine in the next.
 * Random numbers, time and morphology come from hooks that read file globals or fixed values,
 * which makes each choice repeatable.
 */
#include "client/animation/AnimationStateMachine.h"
#include "client/animation/CreatureAnimState.h"
#include "client/tests/support/FakeCreatureRuntime.h"

#include "simulator/core/GameObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Animation ids: 0x1n intros, 0x2n main, 0x3n outros. All hold their last pose unless noted.
const char* const kDefinitions = R"(
animState plain
    anim 0x21
end
animState with_outro
    anim 0x22
    outroAnim 0x31
end
animState with_intro
    introAnim 0x11
    anim 0x23
    outroAnim 0x32
end
animState windup_loop
    introAnim 0x12
    anim 0x24
    isWarmup true -loop
end
animState windup_outro
    introAnim 0x13
    anim 0x25
    outroAnim 0x33
    isWarmup true
end
animState windup_self
    introAnim 0x13
    anim 0x25
    outroAnim 0x33
    isWarmup true
    shouldInterruptSelf true
end
animState self_interrupting
    anim 0x26
    shouldInterruptSelf true
end
animState cutter
    anim 0x27
    shouldInterruptOthers true
end
animState catch_up
    introAnim 0x14
    anim 0x28
    anim 0x29
end
animState p
    anim 0x2A
end
animState q
    anim 0x2B
end
animState r
    anim 0x2C
end
metaAnimState pqr
    state p
    state q -morph quad
    state r
    playbackMode 4
end
metaAnimState either
    state plain -weight 1
    state with_outro -weight 3
    playbackMode 2
end
animState cycling
    anim 0x21
    anim 0x22
    anim 0x23
    playbackMode 4
end
animState weighted
    anim 0x21 -weight 1 -blendIn 0.2
    anim 0x22 -weight 3 -blendIn 0.4 -blendOut 0.1
    playbackMode 2
end
animState cycle_empty
    outroAnim 0x34
    playbackMode 4
end
)";

// Draws queued by a test, taken from the front. What remains after a call also serves as evidence:
// an untouched queue proves that nothing was drawn.
std::deque<float> gRandom;
// Milliseconds, the same unit as the start time kept on the object; catch-up works from the
// difference of the two.
uint64_t gNowMs = 0;

float TestRandom()
{
    // A draw that no test queued gives 0, so tests that don't care about chance still run the same
    // way each time.
    if (gRandom.empty())
        return 0.0f;
    const float r = gRandom.front();
    gRandom.pop_front();
    return r;
}

uint64_t TestNow()
{
    return gNowMs;
}

// Reports one morphology for whatever object is asked about, so an entry limited to another one,
// such as "-morph quad" in pqr, never matches here.
bool BipedMorphology(const cGameObject*, uint32_t& id)
{
    id = AnimStates::NameId("biped");
    return true;
}

uint32_t Id(const char* name)
{
    return AnimStates::NameId(name);
}

// Gives each test its own machine, creature, record and object, with the record already past its
// first-frame setup so that a request can be tested in isolation.
class AnimationPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed parse is fatal and keeps the test body from running, so no test goes on with a
        // half-filled table.
        ASSERT_TRUE(mMachine.LoadText(kDefinitions, std::strlen(kDefinitions), "test"));
        // Starting from the defaults leaves usable hooks in place for those not replaced here.
        AnimationWorld world = AnimationWorld::Default();
        world.randomFloat = TestRandom;
        world.timeMs = TestNow;
        world.morphologyId = BipedMorphology;
        mMachine.SetWorld(world);
        // The queue and the clock outlive the fixture. Without this reset, the draw deliberately
        // left over by one test would be taken by the next.
        gRandom.clear();
        gNowMs = 0;
        // All of these last one second, so advancing by 1.0 brings any one of them exactly to its
        // end.
        for (uint32_t id : {0x11u, 0x12u, 0x13u, 0x21u, 0x22u, 0x23u, 0x24u, 0x25u, 0x26u, 0x27u, 0x2Au, 0x2Bu,
                            0x2Cu, 0x31u, 0x32u, 0x33u, 0x34u})
            mManager.Add(id, 1.0f);
        // The catch-up animations have different lengths, so an elapsed time points to one entry
        // and one position within it.
        mManager.Add(0x14, 1.0f, 0);
        mManager.Add(0x28, 3.0f, 0);
        mManager.Add(0x29, 2.0f, 0);
        mRecord.creature = &mCreature;
        mRecord.object = &mObject;
        // No request is a value of its own. A pending value of 0 is a request to stop, so leaving
        // the field at 0 would empty the slot in the first update.
        mRecord.mainPending = cCreatureAnimState::kNoRequest;
        mRecord.overlayPending = cCreatureAnimState::kNoRequest;
        mRecord.mainPhase = cCreatureAnimState::kPhaseStanding; // the base state plays
    }

    // One frame: the slot's update, then the clock.
    bool Frame(float seconds = 0.1f, AnimationStateMachine::Slot slot = AnimationStateMachine::kSlotMain)
    {
        // The result is taken before the clock moves, so it tells whether the slot was playing at
        // the start of this frame's time, not at its end.
        const bool playing = mMachine.UpdateSlot(slot, mRecord, &mObject);
        mCreature.Advance(seconds);
        return playing;
    }
    // Gives 0 when the slot has no track, so a comparison with an animation id fails as an
    // ordinary expectation instead of reading through null.
    uint32_t MainAnim()
    {
        const cFakeCreature::Track* track = mCreature.Find(mRecord.mainTrack);
        return track ? track->animId : 0;
    }

    AnimationStateMachine mMachine;
    cFakeAnimManager mManager;
    // Built from the manager, so it must stay declared after it: members are initialised in
    // declaration order.
    cFakeCreature mCreature{mManager};
    cCreatureAnimState mRecord;
    cGameObject mObject{};
};

// An unknown id is dropped when it is requested, so nothing becomes pending. The unchanged track
// number shows that the running state was not restarted either.
TEST_F(AnimationPlayback, UnknownIdLeavesTheSlotAlone)
{
    mMachine.RequestState(mRecord, Id("plain"), false, 1.0f);
    Frame();
    const uint32_t track = mRecord.mainTrack;
    mMachine.RequestState(mRecord, Id("nothing_by_this_name"), false, 2.0f);
    EXPECT_EQ(mRecord.mainPending, cCreatureAnimState::kNoRequest);
    EXPECT_EQ(mRecord.mainCurrent, Id("plain"));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(mRecord.mainTrack, track);
}

// A stop is a request for id 0. Without an outro the slot empties in the next update; with one it
// moves to the outro and keeps reporting that it plays.
TEST_F(AnimationPlayback, StoppingEndsAtOnceOrAfterTheOutro)
{
    mMachine.RequestState(mRecord, Id("plain"), false, 1.0f);
    EXPECT_TRUE(Frame());
    mMachine.RequestState(mRecord, 0, false, 1.0f);
    EXPECT_FALSE(Frame());

    // A second record on the same creature. Each record finds its own track by number, so the two
    // don't disturb each other.
    cCreatureAnimState other;
    other.creature = &mCreature;
    other.mainPending = cCreatureAnimState::kNoRequest;
    other.mainPhase = cCreatureAnimState::kPhaseStanding;
    mMachine.RequestState(other, Id("with_outro"), false, 1.0f);
    EXPECT_TRUE(mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, other, &mObject));
    mMachine.RequestState(other, 0, false, 1.0f);
    EXPECT_TRUE(mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, other, &mObject));
    EXPECT_EQ(other.mainPhase, cCreatureAnimState::kPhaseOutro);
    EXPECT_EQ(mCreature.Find(other.mainTrack)->animId, 0x31u);
    mCreature.Advance(0.5f);
    EXPECT_TRUE(mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, other, &mObject));
    // 0.5 + 0.6 = 1.1 s, past the end of the one-second outro, whereas the check after 0.5 s still
    // found it playing.
    mCreature.Advance(0.6f);
    EXPECT_FALSE(mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, other, &mObject));
}

// A request without the interrupt flag doesn't cut the intro off for good: the old state leaves
// through its outro 0x32, skipping its main animation 0x23, and the new state stays pending until
// that has ended.
TEST_F(AnimationPlayback, PlainRequestDuringAnIntroPlaysTheOutroThenTheNewState)
{
    mMachine.RequestState(mRecord, Id("with_intro"), false, 1.0f);
    Frame();
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseIntro);
    mMachine.RequestState(mRecord, Id("plain"), false, 1.0f);
    Frame();
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseOutro);
    EXPECT_EQ(MainAnim(), 0x32u);
    EXPECT_EQ(mRecord.mainPending, Id("plain"));
    // This frame's update sees the outro at 0.1 s and only then moves it to 1.1 s. The next frame
    // is needed for the machine to see the end and start the pending state.
    Frame(1.0f); // the outro runs out
    Frame();
    EXPECT_EQ(mRecord.mainCurrent, Id("plain"));
    EXPECT_EQ(MainAnim(), 0x21u);
}

TEST_F(AnimationPlayback, RequestsDuringTheBaseStateStartAtOnce)
{
    // Standing and stopping both belong to the base state, which has no outro to wait for, so the
    // very next update starts the requested intro.
    for (int32_t phase : {cCreatureAnimState::kPhaseStanding, cCreatureAnimState::kPhaseStopping})
    {
        mRecord.mainPhase = phase;
        mRecord.mainCurrent = 0;
        mMachine.RequestState(mRecord, Id("with_intro"), false, 1.0f);
        EXPECT_TRUE(Frame());
        EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseIntro) << phase;
        EXPECT_EQ(MainAnim(), 0x11u) << phase;
        // Empties the slot before the other phase is tried. The one-second frame outlasts the
        // outro, and the frame after it lets the machine notice the end.
        mMachine.RequestState(mRecord, 0, false, 1.0f);
        Frame();
        Frame(1.0f);
        Frame();
    }
}

// The state with shouldInterruptOthers replaces the running one in a single frame, without the
// outro 0x31 that a plain request would have brought first.
TEST_F(AnimationPlayback, InterruptingStateCutsInAndOthersWait)
{
    mMachine.RequestState(mRecord, Id("with_outro"), false, 1.0f);
    Frame();
    mMachine.RequestState(mRecord, Id("cutter"), false, 1.0f);
    Frame();
    EXPECT_EQ(mRecord.mainCurrent, Id("cutter"));
    EXPECT_EQ(MainAnim(), 0x27u);
}

// What follows a finished warm-up intro depends on the state and on the request. A "-loop" warm-up
// goes on to its main animation by itself; without it the outro follows, unless the request
// carried the interrupt flag.
TEST_F(AnimationPlayback, WarmupLoopsIntoItsMainOnlyWithLoopOrTheInterruptFlag)
{
    struct Case
    {
        const char* state;
        bool interrupt;
        // The animation and phase expected right after the intro has ended.
        uint32_t after;
        int32_t phase;
    } cases[] = {
        {"windup_loop", false, 0x24, cCreatureAnimState::kPhaseMain},
        {"windup_outro", false, 0x33, cCreatureAnimState::kPhaseOutro},
        {"windup_outro", true, 0x25, cCreatureAnimState::kPhaseMain},
    };
    for (const Case& c : cases)
    {
        cCreatureAnimState record;
        record.creature = &mCreature;
        record.mainPending = cCreatureAnimState::kNoRequest;
        // Moving is a base phase as well, so the intro starts in the first update.
        record.mainPhase = cCreatureAnimState::kPhaseMoving;
        mMachine.RequestState(record, Id(c.state), c.interrupt, 1.0f);
        mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, record, &mObject);
        EXPECT_EQ(record.mainPhase, cCreatureAnimState::kPhaseIntro) << c.state;
        // The intros used here are exactly 1.0 s long, so reaching the end already counts as
        // finished.
        mCreature.Advance(1.0f);
        EXPECT_TRUE(mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, record, &mObject));
        EXPECT_EQ(record.mainPhase, c.phase) << c.state << c.interrupt;
        EXPECT_EQ(mCreature.Find(record.mainTrack)->animId, c.after) << c.state << c.interrupt;
    }
}

// The two wind-up states share their animations and differ only in shouldInterruptSelf, so the
// different outcomes come from that setting alone.
TEST_F(AnimationPlayback, FlaggedWindupRepeatedPlainlyEndsThroughItsOutro)
{
    mMachine.RequestState(mRecord, Id("windup_outro"), true, 1.0f);
    Frame();
    mMachine.RequestState(mRecord, Id("windup_outro"), false, 1.0f);
    // Not self-interrupting: the repeat is no change and the intro goes on.
    Frame();
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseIntro);

    // Self-interrupting: a plain repeat of the flagged wind-up ends it through its outro.
    cCreatureAnimState record;
    record.creature = &mCreature;
    record.mainPending = cCreatureAnimState::kNoRequest;
    record.mainPhase = cCreatureAnimState::kPhaseStanding;
    mMachine.RequestState(record, Id("windup_self"), true, 1.0f);
    mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, record, &mObject);
    EXPECT_EQ(record.mainPhase, cCreatureAnimState::kPhaseIntro);
    EXPECT_TRUE(record.mainCurrentFlag);
    mMachine.RequestState(record, Id("windup_self"), false, 1.0f);
    EXPECT_TRUE(mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, record, &mObject));
    EXPECT_EQ(record.mainPhase, cCreatureAnimState::kPhaseOutro);
    // Checked as fatal because the lines below read through the pointer.
    const cFakeCreature::Track* outro = mCreature.Find(record.mainTrack);
    ASSERT_NE(outro, nullptr);
    EXPECT_EQ(outro->animId, 0x33u);
    EXPECT_EQ(outro->kind, ICreatureAnimTracks::kTrackMain); // a follow-up from the intro
    // The flag belongs to the request that set it, and the plain repeat has taken its place.
    EXPECT_FALSE(record.mainCurrentFlag);
}

// The record remembers which meta state made the choice. Asking for that meta state again keeps
// the earlier pick, so a repeated request can't flip between variants.
TEST_F(AnimationPlayback, RequestingTheChoosingMetaStateAgainDoesNotRedraw)
{
    gRandom = {0.9f}; // with_outro (running sum 1.0 after plain's 0.25)
    mMachine.RequestState(mRecord, Id("either"), false, 1.0f);
    // The draw happens at the request, not at the update: the pending value is already the chosen
    // state and no longer the meta state.
    EXPECT_EQ(mRecord.mainPending, Id("with_outro"));
    Frame();
    EXPECT_EQ(mRecord.mainCurrentMeta, Id("either"));
    // 0.1 is below plain's share of 0.25, so a second draw would show twice: in the changed
    // pending state and in the emptied queue.
    gRandom = {0.1f};
    mMachine.RequestState(mRecord, Id("either"), false, 1.0f);
    EXPECT_EQ(mRecord.mainPending, Id("with_outro"));
    EXPECT_EQ(gRandom.size(), 1u) << "no draw";
}

// The position is kept on the record between calls, and q is passed over because its morphology
// doesn't fit. Four calls therefore alternate between p and r; a position that started over would
// give p each time.
TEST_F(AnimationPlayback, CyclingMetaStateSkipsEntriesThatDoNotMatch)
{
    std::string chosen;
    for (int i = 0; i < 4; ++i)
    {
        uint32_t meta = 0;
        uint32_t state = 0;
        mMachine.ResolveMetaState(Id("pqr"), mRecord, &mObject, meta, state);
        EXPECT_EQ(meta, Id("pqr"));
        chosen += state == Id("p") ? "p" : state == Id("q") ? "q" : state == Id("r") ? "r" : "?";
    }
    EXPECT_EQ(chosen, "prpr");
}

// The state cycles but has no main entry to take. The update must go straight to the outro and
// must not move the cycle position off zero.
TEST_F(AnimationPlayback, CyclingAnEmptyListStartsNothing)
{
    mMachine.RequestState(mRecord, Id("cycle_empty"), false, 1.0f);
    Frame();
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseOutro); // only an outro to play
    auto found = mRecord.cycleIndex.find(Id("cycle_empty"));
    EXPECT_TRUE(found == mRecord.cycleIndex.end() || found->second == 0u);
}

// An overlay request is kept waiting unless its state interrupts others. It clears the main slot's
// pending flag but leaves the state playing there alone.
TEST_F(AnimationPlayback, OverlaySlotPlaysOverlayTracksAndClearsTheMainPendingFlag)
{
    // An empty overlay slot waits for states that cut in.
    mMachine.RequestOverlayState(mRecord, Id("plain"));
    // The slot reports true while a request waits, although no track has been started yet.
    EXPECT_TRUE(Frame(0.1f, AnimationStateMachine::kSlotOverlay));
    EXPECT_EQ(mRecord.overlayTrack, 0u);
    // Set by hand, so that only the overlay request below can be what clears it.
    mRecord.mainPendingFlag = true;
    mMachine.RequestOverlayState(mRecord, Id("cutter"));
    EXPECT_FALSE(mRecord.mainPendingFlag);
    EXPECT_TRUE(Frame(0.1f, AnimationStateMachine::kSlotOverlay));
    const cFakeCreature::Track* track = mCreature.Find(mRecord.overlayTrack);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->kind, ICreatureAnimTracks::kTrackOverlay);
    EXPECT_EQ(track->animId, 0x27u);
    EXPECT_EQ(mRecord.overlayCurrent, Id("cutter"));
    EXPECT_EQ(mRecord.mainCurrent, 0u);
}

// A model made after the object's state began joins at the point that state would have reached by
// now, instead of replaying its intro.
TEST_F(AnimationPlayback, CatchUpStartsPartWayThroughTheNetworkState)
{
    mRecord.mainPhase = cCreatureAnimState::kPhaseIdle; // a model just made
    mObject.mLastAnimationState = Id("catch_up");
    mObject.mLastAnimationPlayTimeMs = 10000;
    gNowMs = 12500; // 2.5 s: 1.0 s of intro, then 1.5 s into the 3.0 s first entry
    mMachine.CatchUpMainSlot(mRecord, &mObject);
    EXPECT_EQ(mRecord.mainPending, cCreatureAnimState::kNoRequest);
    // The time since combat starts at five seconds, which keeps a new model from behaving as if a
    // fight had just ended.
    EXPECT_FLOAT_EQ(mRecord.sinceCombat, 5.0f);
    EXPECT_EQ(mRecord.mainCurrent, Id("catch_up"));
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseMain);
    const cFakeCreature::Track* track = mCreature.Find(mRecord.mainTrack);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->animId, 0x28u);
    EXPECT_FLOAT_EQ(track->time, 1.5f);
}

// A state that has run its full course isn't started late: no track appears and the phase stays as
// it was.
TEST_F(AnimationPlayback, CatchUpPastEverythingStartsNothing)
{
    mRecord.mainPhase = cCreatureAnimState::kPhaseIdle; // a model just made
    mObject.mLastAnimationState = Id("catch_up");
    mObject.mLastAnimationPlayTimeMs = 1000;
    gNowMs = 9000; // 8 s: past 1 + 3 + 2 s and there is no outro
    mMachine.CatchUpMainSlot(mRecord, &mObject);
    EXPECT_EQ(mRecord.mainPhase, cCreatureAnimState::kPhaseIdle);
    EXPECT_TRUE(mCreature.mTracks.empty());
}

TEST_F(AnimationPlayback, CyclingStateStartsTheNextEntryEachTimePerCreature)
{
    std::vector<uint32_t> started;
    for (int i = 0; i < 4; ++i)
    {
        // Phase and current state are put back by hand, so each request counts as a new start and
        // not as a repeat of the running state.
        mRecord.mainPhase = cCreatureAnimState::kPhaseStanding;
        mRecord.mainCurrent = 0;
        mMachine.RequestState(mRecord, Id("cycling"), false, 1.0f);
        Frame();
        started.push_back(MainAnim());
    }
    EXPECT_EQ(started, (std::vector<uint32_t>{0x21, 0x22, 0x23, 0x21}));
    // The position lives in the record. This one shares the fake creature with the first, yet it
    // begins at the first entry.
    cCreatureAnimState other; // another creature starts at the first entry
    other.creature = &mCreature;
    other.mainPending = cCreatureAnimState::kNoRequest;
    other.mainPhase = cCreatureAnimState::kPhaseStanding;
    mMachine.RequestState(other, Id("cycling"), false, 1.0f);
    mMachine.UpdateSlot(AnimationStateMachine::kSlotMain, other, &mObject);
    EXPECT_EQ(mCreature.Find(other.mainTrack)->animId, 0x21u);
}

// The weights 1 and 3 split the range at 0.25. The pick is stored on the object together with its
// blend times, so every model of that object can show the same variant.
TEST_F(AnimationPlayback, WeightedDrawRecordsTheObjectsVariantAndCatchUpReusesIt)
{
    gRandom = {0.3f}; // past 0.25: the weight-3 entry
    mMachine.RequestState(mRecord, Id("weighted"), false, 1.0f);
    Frame();
    EXPECT_EQ(MainAnim(), 0x22u);
    EXPECT_EQ(mObject.mChosenVariant.mAnimId, 0x22u);
    EXPECT_FLOAT_EQ(mObject.mChosenVariant.mBlendIn, 0.4f);
    EXPECT_FLOAT_EQ(mObject.mChosenVariant.mBlendOut, 0.1f);

    cCreatureAnimState late; // a model made later follows the same variant without a draw
    late.creature = &mCreature;
    mObject.mLastAnimationState = Id("weighted");
    mObject.mLastAnimationPlayTimeMs = 1000;
    gNowMs = 1400;
    // A draw of 0 would pick the first entry, 0x21. Catch-up must use the stored variant and leave
    // this number in the queue; 1400 - 1000 ms puts the track at 0.4 s.
    gRandom = {0.0f};
    mMachine.CatchUpMainSlot(late, &mObject);
    const cFakeCreature::Track* track = mCreature.Find(late.mainTrack);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->animId, 0x22u);
    EXPECT_FLOAT_EQ(track->time, 0.4f); // holding animation, 0.4 s in
    EXPECT_FLOAT_EQ(track->blendIn, 0.4f);
    EXPECT_EQ(gRandom.size(), 1u);
}

} // namespace
