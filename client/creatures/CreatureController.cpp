/*
 * Routes animation requests for a creature either to the client's state machine or straight to the
 * creature's own tracks. The state path goes through one lazily made record per controller, which
 * requests and the frame update share and ReleaseStates frees. UpdateStates hands that record to
 * the machine and afterwards reads back its phases and tracks to log what was first seen playing.
 * The raw track path does not touch the record.
 */
#include "client/creatures/CreatureController.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "client/animation/AnimationStateMachine.h"
#include "client/animation/CreatureAnimState.h"
#include "client/game/GameClient.h"

#include "app/kernel/AppLog.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameObject.h"

#include <set>
#include <string>

namespace CreatureAnimationLayer {

namespace {

// Refreshes the creature pointer on each call, so a controller given another creature keeps its
// record but drives the new one. Without an owner the record keeps the object it had, such as the
// one UpdateStates stored.
cCreatureAnimState& Record(cCreatureController& controller)
{
    if (!controller.mAnimState)
        controller.mAnimState = new cCreatureAnimState();
    cCreatureAnimState& record = *controller.mAnimState;
    record.creature = controller.mCreature;
    if (controller.mOwner)
        record.object = controller.mOwner;
    return record;
}

bool IsStateOf(const AnimationStateMachine& machine, uint32_t id)
{
    return machine.FindAnimState(id) || machine.FindMetaAnimState(id);
}

AnimationStateMachine* ClientMachine()
{
    cGameClient* client = cGameClient::Get();
    return client ? client->GetAnimationStateMachine() : nullptr;
}

// The first request each creature's noun takes is said once a noun.
void TellRequest(const cCreatureController& controller, uint32_t id, bool overlay)
{
    // Both slots share this set, so a noun that first asked on the overlay slot is not reported
    // again for the main one. Objects without a noun count together as "a creature".
    static std::set<std::string> sTold;
    const cGameObject* object = controller.mOwner;
    const std::string noun = object && object->mNoun ? object->mNoun->mName.c_str() : "a creature";
    if (!sTold.insert(noun).second)
        return;
    AppLog("creature animation: %s asked for state 0x%08X on its %s slot", noun.c_str(), id,
           overlay ? "overlay" : "main");
}

} // namespace

bool RequestState(cCreatureController& controller, AnimationStateMachine& machine, uint32_t id, bool interrupt,
                  float speed)
{
    // The id is checked before Record runs, so a refused request makes no record. Id 0 is let
    // through because it asks for the return to the base state.
    if (!controller.mCreature || (id != 0 && !IsStateOf(machine, id)))
        return false;
    machine.RequestState(Record(controller), id, interrupt, speed);
    if (id != 0)
        TellRequest(controller, id, false);
    return true;
}

bool RequestOverlayState(cCreatureController& controller, AnimationStateMachine& machine, uint32_t id)
{
    if (!controller.mCreature || (id != 0 && !IsStateOf(machine, id)))
        return false;
    machine.RequestOverlayState(Record(controller), id);
    if (id != 0)
        TellRequest(controller, id, true);
    return true;
}

bool Play(cCreatureController& controller, uint32_t id, int32_t mode, float speed)
{
    // Only an id the machine does not know, or a missing machine, falls through to the raw track.
    // Id 0 without a machine ends up there too and gives false, since PlayTrack refuses 0.
    if (AnimationStateMachine* machine = ClientMachine())
        if (id == 0 || IsStateOf(*machine, id))
            return RequestState(controller, *machine, id, mode != 0, speed);
    return PlayTrack(controller, id, mode, speed);
}

bool PlayOverlay(cCreatureController& controller, uint32_t id)
{
    AnimationStateMachine* machine = ClientMachine();
    return machine && RequestOverlayState(controller, *machine, id);
}

bool PlayTrack(cCreatureController& controller, uint32_t animationId, int32_t mode, float speed)
{
    ICreatureAnimTracks* creature = controller.mCreature;
    if (!creature || animationId == 0)
        return false;
    const uint32_t track = creature->CreateTrack(animationId);
    if (track == 0)
        return false;
    // Kind, rates and flags are set before the track is started, so it starts with them in place.
    creature->SetTrackKind(track, ICreatureAnimTracks::kTrackMain);
    creature->SetRates(speed, 1.0f);
    if (mode == 1)
        creature->ClearTrackFlags(track);
    creature->PlayTrack(track);
    return true;
}

bool Stop(cCreatureController& controller, uint32_t animationId)
{
    ICreatureAnimTracks* creature = controller.mCreature;
    if (!creature)
        return false;
    // Only the current track is compared; the same animation on another track keeps running and
    // the call answers false.
    const uint32_t track = creature->GetListCurrentTrack();
    if (track == 0 || creature->GetTrackAnimId(track) != animationId)
        return false;
    creature->StopTrack(track);
    return true;
}

void UpdateStates(cCreatureController& controller, AnimationStateMachine& machine, cGameObject* object)
{
    if (!controller.mCreature || !object)
        return;
    cCreatureAnimState& record = Record(controller);
    // The object passed in takes precedence over the owner that Record has just stored.
    record.object = object;
    // The update must come first: the phases, states and tracks read below are the ones it leaves
    // for this frame.
    machine.Update(record, object);
    // The first base state each way a creature is seen to go (standing, moving) is said once,
    // in the first frame its main slot plays that base state (an asked-for state, such as an
    // attack, may hold the slot while the base state changes).
    static bool sTold[2] = {false, false};
    // Used as the index into sTold as well: 0 for standing, 1 for moving.
    const bool moving = record.mainPhase == cCreatureAnimState::kPhaseMoving;
    const bool based = moving || record.mainPhase == cCreatureAnimState::kPhaseStanding;
    if (based && record.baseState != 0 && !sTold[moving])
    {
        sTold[moving] = true;
        const cCharacterAnimation* character = machine.GetWorld().characterAnimation(object);
        // The animation the runtime took for the state's track (0: it knows none of that id).
        const uint32_t playing = record.mainTrack ? controller.mCreature->GetTrackAnimId(record.mainTrack) : 0;
        AppLog("creature animation: %s %s: base state 0x%08X%s, animation 0x%08X playing",
               object->mNoun ? object->mNoun->mName.c_str() : "a creature", moving ? "moves" : "stands",
               record.baseState,
               character ? " of its character animation" : " (the default: its noun names no character animation)",
               playing);
    }
    // The first asked-for state each creature's noun is seen playing on its main slot is said once,
    // with the animation the runtime took for it.
    static std::set<const void*> sPlaying; // by noun
    const bool playingAsked = record.mainCurrent != 0 && record.mainTrack != 0 &&
                              (record.mainPhase == cCreatureAnimState::kPhaseIntro ||
                               record.mainPhase == cCreatureAnimState::kPhaseMain);
    // The insert stands behind the playing test, so a noun is not used up by a frame in which
    // nothing asked for was playing.
    if (playingAsked && sPlaying.insert(object->mNoun).second)
        AppLog("creature animation: %s plays state 0x%08X on its main slot, animation 0x%08X playing",
               object->mNoun ? object->mNoun->mName.c_str() : "a creature", record.mainCurrent,
               controller.mCreature->GetTrackAnimId(record.mainTrack));
}

void ReleaseStates(cCreatureController& controller)
{
    // Clearing the pointer lets a second release do nothing and makes the next request or update
    // start on a fresh record.
    delete controller.mAnimState;
    controller.mAnimState = nullptr;
}

// The result counts the indices written, not all matches: parts with ids 7, 3, 7, 7 asked for 7
// with max 2 give 0 and 2, and the count 2.
uint32_t SelectPartsById(ICreatureAnimTracks& creature, uint32_t id, int32_t* out, uint32_t max)
{
    uint32_t count = 0;
    const int32_t parts = creature.GetPartCount();
    for (int32_t i = 0; i < parts && count < max; ++i)
    {
        ICreatureAnimTracks::cPartInfo part;
        if (creature.GetPart(i, part) && part.mId == id)
            out[count++] = i;
    }
    return count;
}

} // namespace CreatureAnimationLayer
