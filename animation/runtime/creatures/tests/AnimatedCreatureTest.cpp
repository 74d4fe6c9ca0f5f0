/*
 * Exercises creatures made by a fixture's world from small rigs, checking what reaches the body,
 * the player and the game's handlers through the creature's interface. Most tests make a creature,
 * call it and then read the fields of its body or player directly. Callbacks are observed through
 * small log structs handed over as the context pointer, whose answer the test can change between
 * calls. Several tests also cover the refusing side: unknown handles, indices out of range and a
 * creature whose body has gone.
 */
#include "animation/runtime/creatures/AnimatedCreature.h"

#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "animation/runtime/tests/support/WorldFixtures.h"

#include <gtest/gtest.h>

namespace {

using AnimatedCreatureTest = WorldTest;

// The game's handlers: what they were handed, and their answer.
struct cHandlerLog
{
    int32_t mFootsteps = 0;
    ICreatureAnimTracks* mFootCreature = nullptr;
    float mFootWidth = 0.0f;
    ICreatureAnimTracks* mEventCreature = nullptr;
    uint32_t mAsset = 0;
    // The start value -1 differs from the 0 that a test passes as kind, so an expected 0 proves
    // that the handler ran.
    float mKind = -1.0f, mDamage = -1.0f;
    bool mAnswer = true;
};
// The context is the pointer given when the handler was set; here it must be a cHandlerLog.
bool LogFootstep(void* context, cCreatureFootstep& footstep)
{
    auto* log = static_cast<cHandlerLog*>(context);
    ++log->mFootsteps;
    log->mFootCreature = footstep.mCreature;
    log->mFootWidth = footstep.mFootWidth;
    return log->mAnswer;
}
bool LogAnimEvent(void* context, ICreatureAnimTracks* creature, uint32_t asset, float kind, float damage)
{
    auto* log = static_cast<cHandlerLog*>(context);
    log->mEventCreature = creature;
    log->mAsset = asset;
    log->mKind = kind;
    log->mDamage = damage;
    return log->mAnswer;
}

// Covers the three states of a handler: not set, set, and cleared again.
TEST_F(AnimatedCreatureTest, FootstepsAndAnimEventsReachTheGamesHandlers)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    cCreatureFootstep step;
    // Only the width is filled in. The creature seen by the handler below is therefore put there
    // by ReportFootstep itself.
    step.mFootWidth = 0.25f;
    // No handler: not handled.
    EXPECT_FALSE(creature->ReportFootstep(step));
    EXPECT_FALSE(creature->ReportAnimEvent(7, 1.0f, 0.0f));
    cHandlerLog log;
    // Handlers receive the creature as this interface, so the logged pointers are compared with
    // the converted one.
    ICreatureAnimTracks* tracks = creature;
    tracks->SetFootstepHandler(&LogFootstep, &log);
    tracks->SetAnimEventHandler(&LogAnimEvent, &log);
    EXPECT_TRUE(creature->ReportFootstep(step));
    EXPECT_EQ(log.mFootsteps, 1);
    EXPECT_EQ(log.mFootCreature, tracks);
    EXPECT_EQ(log.mFootWidth, 0.25f);
    // A false answer comes back to the caller just as a missing handler does; the logged values
    // show that the handler was called all the same.
    log.mAnswer = false;
    EXPECT_FALSE(creature->ReportAnimEvent(0x1234, 0.0f, 3.0f));
    EXPECT_EQ(log.mEventCreature, tracks);
    EXPECT_EQ(log.mAsset, 0x1234u);
    EXPECT_EQ(log.mKind, 0.0f);
    EXPECT_EQ(log.mDamage, 3.0f);
    // Cleared handlers are not called.
    tracks->SetFootstepHandler(nullptr, nullptr);
    EXPECT_FALSE(creature->ReportFootstep(step));
    EXPECT_EQ(log.mFootsteps, 1);
}

// What the foot-step handler saw of the step, and what it writes back.
struct cStepLog
{
    int32_t mCalls = 0;
    cCreatureFootstep mSeen;
    // -1 stands for no surface.
    int32_t mSurface = -1;
    bool mAnswer = true;
};
bool LogStep(void* context, cCreatureFootstep& footstep)
{
    auto* log = static_cast<cStepLog*>(context);
    ++log->mCalls;
    // The copy is taken before the surface kind is written, so mSeen holds the step as the body
    // reported it.
    log->mSeen = footstep;
    footstep.mSurfaceKind = log->mSurface;
    return log->mAnswer;
}

// Calls the body's two callbacks by hand, as a running body would, and follows them to the
// handlers set on the creature.
TEST_F(AnimatedCreatureTest, TheWorldsBodiesReportFootStepsAndCallbackEventsToTheCreaturesHandlers)
{
    cAnimatedCreature* creature = FromRig("quadruped");
    ASSERT_TRUE(creature);
    cCreatureInstance& body = *creature->mInstance;
    // Making a creature in a world installs its static callbacks on the body; without them the
    // calls below would not reach the creature.
    ASSERT_EQ(body.eventCallback, &cAnimatedCreature::BodyFootStep);
    ASSERT_EQ(body.gameplayCallback, &cAnimatedCreature::BodyGameplayEvent);
    // Joint 4 is the front left foot, its box 0.2 by 0.2 by 0.1.
    ASSERT_GT(body.joints.size(), 4u);
    CreatureJoint& foot = body.joints[4];
    // The values are distinct on each axis so that a swapped component would show. They are
    // expected back unscaled although the body's scale is 2, which travels separately in mScale.
    foot.position[0] = 0.4f, foot.position[1] = -0.8f, foot.position[2] = 0.05f;
    body.scale = 2.0f;
    uint32_t effect = 0;
    int32_t footValue = -1;
    // No handler: the body's default step.
    EXPECT_FALSE(body.eventCallback(&body, 4, -1.0f, 1, 0, &effect, &footValue));

    cStepLog log;
    creature->SetFootstepHandler(&LogStep, &log);
    struct Case
    {
        int32_t surface;
        bool answer;
        bool chose;
        int32_t footValue;
    };
    // Taken over: no effect, the surface kind as the sound value (0 without a surface).
    for (const Case& c : {Case{3, true, true, 3}, Case{-1, true, true, 0}, Case{5, false, false, -1}})
    {
        // With surface 3 and a true answer the callback returns true and the sound value is 3.
        // With surface 5 and a false answer it returns false, and the value stays at -1 although
        // the handler wrote a surface.
        log.mSurface = c.surface;
        log.mAnswer = c.answer;
        // Both outputs are reset for each case, so a value left by the case before cannot pass for
        // a result.
        effect = 0;
        footValue = -1;
        EXPECT_EQ(body.eventCallback(&body, 4, -1.0f, 1, 1, &effect, &footValue), c.chose);
        EXPECT_EQ(effect, 0u);
        EXPECT_EQ(footValue, c.footValue);
    }
    // One call for each case; the step reported before the handler was set is not among them.
    EXPECT_EQ(log.mCalls, 3);
    EXPECT_EQ(log.mSeen.mCreature, static_cast<ICreatureAnimTracks*>(creature));
    EXPECT_EQ(log.mSeen.mFootOffset[0], 0.4f);
    EXPECT_EQ(log.mSeen.mFootOffset[1], -0.8f);
    EXPECT_EQ(log.mSeen.mFootOffset[2], 0.05f);
    // Width and length come out of float arithmetic on the foot's box, hence the tolerance; the
    // offsets are plain copies and compared exactly.
    EXPECT_NEAR(log.mSeen.mFootWidth, 0.2f, 1e-6f);
    EXPECT_NEAR(log.mSeen.mFootLength, 0.2f, 1e-6f);
    EXPECT_EQ(log.mSeen.mScale, 2.0f);
    EXPECT_TRUE(log.mSeen.mPlanted);
    EXPECT_FALSE(log.mSeen.mInWater);
    // A joint the body does not have reaches no handler.
    EXPECT_FALSE(body.eventCallback(&body, int32_t(body.joints.size()), -1.0f, 1, 0, &effect, &footValue));
    // The index used was one past the last joint, and the unchanged count shows that it was turned
    // away before the handler.
    EXPECT_EQ(log.mCalls, 3);

    cHandlerLog events;
    creature->SetAnimEventHandler(&LogAnimEvent, &events);
    body.gameplayCallback(&body, 0x51u, 1.0f, 4.0f);
    EXPECT_EQ(events.mEventCreature, static_cast<ICreatureAnimTracks*>(creature));
    EXPECT_EQ(events.mAsset, 0x51u);
    EXPECT_EQ(events.mKind, 1.0f);
    EXPECT_EQ(events.mDamage, 4.0f);
}

// Follows a destroyed creature's entry in the world's list from the Release to the next
// preparation.
TEST_F(AnimatedCreatureTest, ReleaseAtACountOfZeroDestroysTheCreatureAndLeavesANullEntry)
{
    cAnimatedCreature* first = FromRig("plant");
    cAnimatedCreature* second = FromRig("plant");
    ASSERT_TRUE(first && second);
    // A creature is handed out with one reference, which belongs to the caller.
    EXPECT_EQ(first->mRefCount, 1);
    EXPECT_EQ(second->mWorldIndex, 1);
    first->mRefCount = 0; // behaves like a count of 1
    Forget(first);
    // This Release destroys the creature, so the pointer must not be used afterwards.
    EXPECT_EQ(first->Release(), 0);
    // The entry becomes null instead of being erased, so the size stays 2 and the second creature
    // keeps its index until the list is next prepared.
    ASSERT_EQ(mWorld->GetCreatureList()->size(), 2u);
    EXPECT_EQ((*mWorld->GetCreatureList())[0], nullptr);
    // The next preparation drops the entry and renumbers the rest.
    mWorld->PrepareCreatures(0.033f, nullptr);
    ASSERT_EQ(mWorld->GetCreatureList()->size(), 1u);
    EXPECT_EQ((*mWorld->GetCreatureList())[0], second);
    EXPECT_EQ(second->mWorldIndex, 0);
}

// Handles are the only link between a request and its slot, so the test checks both good ones and
// ones that name nothing.
TEST_F(AnimatedCreatureTest, PlayRequestsGoToTheCreaturesPlayer)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    // An unknown list gives no handle and triggers nothing.
    EXPECT_EQ(creature->PlayAnimation(0x99, nullptr), 0u);
    EXPECT_EQ(creature->mPlayer->CountActive(), 0);
    EXPECT_EQ(creature->mPlayer->GetPrimarySlot(), nullptr);

    const uint32_t handle = creature->PlayAnimation(0x10, nullptr);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(creature->GetListCurrentTrack(), handle);
    // The slot has its animation instance right after the request, before any world frame has run.
    ASSERT_NE(creature->mPlayer->ResolveHandle(handle)->mAnimInstance, nullptr);
    // Endless only for a loop count of exactly -1.
    const struct
    {
        float loops;
        bool endless;
    } cases[] = {{-1.0f, true}, {-2.0f, false}, {-0.999f, false}, {1.0f, false}};
    // The neighbours -2 and -0.999 are there to catch a test for negative values or a rounding
    // one.
    for (const auto& c : cases)
    {
        EXPECT_TRUE(creature->SetLoopCount(handle, c.loops));
        EXPECT_EQ(creature->LoopsForever(handle), c.endless) << c.loops;
    }
    // Adding 256 leaves the low eight bits of the handle as they were and changes only the part
    // above them.
    EXPECT_FALSE(creature->LoopsForever(handle + 256)); // a stale generation names nothing
    EXPECT_FALSE(creature->SetLoopCount(0, 1.0f));
}

// A list without exactly one group, or an unknown one, has no single duration and reports 0.
TEST_F(AnimatedCreatureTest, ListDurationNeedsExactlyOneChoiceGroup)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    // The resident animation has eleven frames of 0.1 s.
    const struct
    {
        uint32_t list;
        float seconds;
    } cases[] = {{0x10, 1.0f}, {0x11, 1.5f}, {0x30, 0.0f}, {0x99, 0.0f}};
    // Eleven frames enclose ten intervals of 0.1 s, which makes the 1.0 s expected for list 0x10.
    for (const auto& c : cases)
        EXPECT_NEAR(creature->GetListAnimationDuration(c.list), c.seconds, 1e-5f) << std::hex << c.list;
}

// The body may stand apart from its creature, for example by an animated offset, and a move must
// carry that distance along.
TEST_F(AnimatedCreatureTest, MoveToKeepsTheBodysOffset)
{
    const float start[3] = {1, 2, 0};
    cAnimatedCreature* creature = FromRig("plant", false, start);
    ASSERT_TRUE(creature);
    cCreatureInstance* body = creature->mInstance;
    // The body now stands (0.5, 0, 0.25) from the creature, so a move to (4, -1, 2) must bring it
    // to (4.5, -1, 2.25).
    body->position[0] += 0.5f;
    body->position[2] += 0.25f;
    const float target[3] = {4, -1, 2};
    creature->MoveTo(target, true);
    EXPECT_FLOAT_EQ(creature->mPosition[0], 4);
    EXPECT_FLOAT_EQ(body->position[0], 4.5f);
    EXPECT_FLOAT_EQ(body->position[1], -1);
    EXPECT_FLOAT_EQ(body->position[2], 2.25f);
    EXPECT_FLOAT_EQ(body->setPosition[0], 4.5f);
    // The last-step position moves along as well, so the jump does not look like a distance
    // covered in one step.
    EXPECT_FLOAT_EQ(body->lastStepPosition[0], 4.5f);
}

// Checks each setter against the body's own field, then calls setters again once the body has
// gone.
TEST_F(AnimatedCreatureTest, BodySettersReachTheBodyAndNeedOne)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    cCreatureInstance& body = *creature->mInstance;
    // The defaults are checked first, so the values read after the call are known to come from it.
    EXPECT_EQ(body.footStepSound.id, -1);
    EXPECT_EQ(body.footStepSound.enabled, 1);
    creature->SetFootStepSound(5, 1, 0, 77, 1);
    EXPECT_EQ(body.footStepSound.id, 5);
    EXPECT_EQ(body.footStepSound.value, 77);
    creature->SetFollowGround(0);
    creature->SetGroundFeet(0);
    creature->SetEventCallback(nullptr);
    creature->SetGameplayCallback(nullptr);
    EXPECT_EQ(body.followGround, 0);
    EXPECT_EQ(body.groundFeet, 0);
    EXPECT_EQ(body.eventCallback, nullptr);
    EXPECT_EQ(body.gameplayCallback, nullptr);
    creature->SetGaitEnabled(false);
    EXPECT_EQ(body.mGaitEnabled, 0);
    const float red[3] = {1, 0, 0};
    creature->SetCreatureColor(2, red);
    creature->SetCreatureColor(3, red); // no fourth colour
    EXPECT_EQ(body.GetRig()->colors[2][1], 0.0f);

    // A creature whose world has gone keeps no body: every setter does nothing.
    mWorld->Shutdown();
    // The creature itself outlives the shutdown and may still be called; only its body has been
    // let go.
    EXPECT_EQ(creature->mInstance, nullptr);
    creature->SetFootStepSound(1, 1, 1, 1, 1);
    creature->SetFollowGround(1);
    creature->SetEventCallback(&cAnimatedCreature::BodyFootStep);
    creature->SetCreatureColor(0, red);
    EXPECT_FALSE(creature->LoadGaitRows("run"));
    EXPECT_EQ(creature->GetInstancePosition(), nullptr);
    EXPECT_EQ(creature->PlayAnimation(0x10, nullptr), 0u);
    // Without a body there is nothing left to play, so the primary animation counts as finished
    // and a caller waiting for it is not held up.
    EXPECT_TRUE(creature->IsPrimaryFinished());
}

TEST_F(AnimatedCreatureTest, LevelColoursAreRedMagentaAndBlue)
{
    const struct
    {
        int32_t level;
        float rgba[4];
    } cases[] = {{0, {1, 0, 0, 1}}, {1, {1, 0, 1, 1}}, {2, {0, 0, 1, 1}}, {3, {0.5f, 0.5f, 0.5f, 0.5f}},
                 {-1, {0.5f, 0.5f, 0.5f, 0.5f}}};
    for (const auto& c : cases)
    {
        // Filled with 0.5 beforehand, so levels 3 and -1 can be seen to leave the colour
        // untouched, alpha included.
        float colour[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        cAnimatedCreature::LevelColor(c.level, colour);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(colour[i], c.rgba[i]) << c.level << " " << i;
    }
}

// The mask has 64 bits, so higher flag numbers must not change it, yet they still have to clear
// the dirty bit of the parts.
TEST_F(AnimatedCreatureTest, ModelFlagsBelow64SetTheMaskAndEveryBitClearsThePartsDirtyBit)
{
    FakeModelFactory& factory = mFactory;
    mWorld->SetModelFactory(&factory, true, 0, true, false);
    // A creature of a rig file gets no binding of its own: the test gives it one by key.
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    auto* binding = new cCreatureModelInstance();
    ASSERT_TRUE(binding->InitFromKey(creature->mInstance, &factory, 7, 8, 9, false));
    creature->mInstance->modelInstance = binding;
    // The creature's reference to its present model is given up first; with the pointer null,
    // EnsureModel takes the model from the new binding.
    if (creature->mModel)
        creature->mModel->Release();
    creature->mModel = nullptr;
    creature->EnsureModel();
    ASSERT_EQ(creature->mModel, binding->model);
    FakeFactoryModel* part = factory.Make();
    binding->parts.resize(1);
    binding->parts[0].model = part;

    // The cases build on each other: setting bit 3 gives 8, bit 63 adds the top bit, 64 and 200
    // change nothing, and clearing bit 3 leaves the top bit alone. Their order matters.
    const struct
    {
        uint32_t bit;
        bool on;
        uint64_t mask;
    } cases[] = {{3, true, 8}, {63, true, 8 | (uint64_t(1) << 63)}, {64, true, 8 | (uint64_t(1) << 63)},
                 {200, false, 8 | (uint64_t(1) << 63)}, {3, false, uint64_t(1) << 63}};
    for (const auto& c : cases)
    {
        // Each call clears the dirty bit, so it is set again for every case. The ready bit beside
        // it must survive.
        part->flags = kModelFlagPartDirty | kModelFlagReady;
        creature->SetModelFlag(c.bit, c.on);
        EXPECT_EQ(creature->mModel->GetMask(), c.mask) << c.bit;
        EXPECT_EQ(part->mask, c.mask) << c.bit;
        EXPECT_EQ(part->flags, kModelFlagReady) << c.bit;
    }
}

// The suffix is joined to the gait's name with an underscore: gait index 2 and "run" are looked up
// as "gait2_run".
TEST_F(AnimatedCreatureTest, TheGaitSuffixIsKeptForTheRowsTheBodyLoadsLater)
{
    ProceduralAnim::DriverRow row;
    row.gaitIndex = 2;
    mFake.mDriverRows = {row};
    // Only the plain name is known to the fake. Rows and names are set up before the creature is
    // made.
    mFake.mGaits["gait2"] = 0;
    cAnimatedCreature* creature = FromRig("quadruped");
    ASSERT_TRUE(creature);
    EXPECT_TRUE(creature->LoadGaitRows("run"));
    FakeGaitMixer& state = *mFake.mLastGaitMixer;
    // The first lookup is checked because the name with the suffix has to be tried before any
    // other.
    EXPECT_EQ(state.mLookedUp.front(), "gait2_run");
    // The body's first gait frame with no rows in use loads them with the creature's suffix.
    state.UsedRows() = 0;
    // Cleared so that the front entry can only come from the load that BeginGaitFrame starts.
    state.mLookedUp.clear();
    creature->mInstance->BeginGaitFrame();
    ASSERT_FALSE(state.mLookedUp.empty());
    EXPECT_EQ(state.mLookedUp.front(), "gait2_run");
    // An empty suffix is none.
    EXPECT_TRUE(creature->LoadGaitRows(""));
    EXPECT_EQ(state.mLookedUp.back(), "gait2");
    EXPECT_EQ(creature->mInstance->GaitSuffix(), nullptr);
}

// Goes through a track's life, from creation over its first frame to its stop, and checks the slot
// field behind each call.
TEST_F(AnimatedCreatureTest, TheClientsTrackCallsReachTheSlotInItsOrder)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    ICreatureAnimTracks& tracks = *creature;
    // The client's order: stop others, create, kind, blend times, play, tag, clear flags, time.
    tracks.StopOtherTracks();
    const uint32_t track = tracks.CreateTrack(0x10);
    ASSERT_NE(track, 0u);
    EXPECT_TRUE(tracks.IsTrackKnown(track));
    // A created track is known at once but starts only with a world frame, which leaves room for
    // the settings that follow.
    EXPECT_FALSE(tracks.HasTrackStarted(track));
    tracks.SetTrackKind(track, ICreatureAnimTracks::kTrackBase);
    tracks.SetTrackBlendIn(track, 0.25f);
    tracks.SetTrackBlendOut(track, 0.5f);
    tracks.PlayTrack(track);
    tracks.SetTrackTag(track, 0x10);
    tracks.ClearTrackFlags(track);
    tracks.SetTrackStartTime(track, 0.1f);
    // The slot is looked up after all the calls, so each expectation below also shows that no
    // later call undid an earlier one.
    const AnimSlot* slot = creature->mPlayer->ResolveHandle(track);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->mPlayMode, ICreatureAnimTracks::kTrackBase);
    EXPECT_EQ(slot->mBlendInTime, 0.25f);
    EXPECT_EQ(slot->mBlendOutTime, 0.5f);
    EXPECT_EQ(slot->mTriggered, 1);
    EXPECT_EQ(slot->mRequestId, 0x10u);
    EXPECT_EQ(slot->mStartFlags, 0u);
    EXPECT_EQ(slot->mStartTime, 0.1f);
    EXPECT_EQ(tracks.GetTrackAnimId(track), 0x10u);
    EXPECT_EQ(tracks.GetListCurrentTrack(), track);

    // A frame starts it; its played fraction follows the instance.
    mWorld->Update(0.1f, nullptr);
    EXPECT_TRUE(tracks.HasTrackStarted(track));
    EXPECT_FALSE(tracks.HasTrackEnded(track));
    EXPECT_GE(tracks.GetPlayedFraction(track), 0.0f);
    // The gait tracks are the player's moving and standing handles.
    tracks.SetGaitOverlayTrack(track);
    EXPECT_EQ(creature->mPlayer->mMoveHandle, track);
    // The handle plus one only serves as a different value: it is stored as given, without a track
    // behind it.
    tracks.SetGaitBaseTrack(track + 1);
    EXPECT_EQ(creature->mPlayer->mIdleHandle, track + 1);
    // The flag works in reverse: true switches the body's gait off and false switches it on.
    tracks.SetInstanceFlag(true);
    EXPECT_EQ(creature->mInstance->mGaitEnabled, 0);
    tracks.SetInstanceFlag(false);
    EXPECT_EQ(creature->mInstance->mGaitEnabled, 1);
    // The first rate is the speed factor, the second the scale; two different values would show
    // them swapped.
    tracks.SetRates(2.0f, 0.5f);
    EXPECT_EQ(creature->mSpeedFactor, 2.0f);
    EXPECT_EQ(creature->mScale, 0.5f);
    // The start callback and its words reach the slot.
    EXPECT_TRUE(creature->SetStartCallbackArgs(track, 7, 9));
    // Index 1 holds the second of the two words.
    EXPECT_EQ(creature->mPlayer->ResolveHandle(track)->mOnStartData[1], 9u);
    EXPECT_EQ(cAnimatedCreature::GetPrimarySlot(creature->mPlayer), creature->mPlayer->ResolveHandle(track));
    EXPECT_EQ(cAnimatedCreature::GetPrimarySlot(nullptr), nullptr);
    // Stopping starts the blend-out set above instead of ending the track on the spot.
    tracks.StopTrack(track);
    EXPECT_TRUE(creature->IsBlendingOut(track));
    EXPECT_FALSE(tracks.IsTrackKnown(0));
}

} // namespace
