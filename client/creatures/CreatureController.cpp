#include "client/creatures/CreatureController.h"

#include "animation/runtime/CreatureAnimTracks.h"
#include "client/animation/AnimationStateMachine.h"
#include "client/animation/CreatureAnimState.h"

#include "app/kernel/AppLog.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameObject.h"

namespace CreatureAnimationLayer {

bool Play(cCreatureController& controller, uint32_t animationId, int32_t mode, float speed)
{
    ICreatureAnimTracks* creature = controller.mCreature;
    if (!creature || animationId == 0)
        return false;
    const uint32_t track = creature->CreateTrack(animationId);
    if (track == 0)
        return false;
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
    if (!controller.mAnimState)
        controller.mAnimState = new cCreatureAnimState();
    cCreatureAnimState& record = *controller.mAnimState;
    record.creature = controller.mCreature;
    record.object = object;
    const uint32_t before = record.baseState;
    machine.Update(record, object);
    // The first base state each way a creature is seen to go (standing, moving) is said once.
    static bool sTold[2] = {false, false};
    const bool moving = record.mainPhase == cCreatureAnimState::kPhaseMoving;
    if (record.baseState != before && record.baseState != 0 && !sTold[moving])
    {
        sTold[moving] = true;
        const cCharacterAnimation* character = machine.GetWorld().characterAnimation(object);
        AppLog("creature animation: %s %s: base state 0x%08X%s", object->mNoun ? object->mNoun->mName.c_str() : "a creature",
               moving ? "moves" : "stands", record.baseState,
               character ? " of its character animation" : " (the default: its noun names no character animation)");
    }
}

void ReleaseStates(cCreatureController& controller)
{
    delete controller.mAnimState;
    controller.mAnimState = nullptr;
}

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
