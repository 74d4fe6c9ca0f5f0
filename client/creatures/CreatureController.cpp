#include "client/creatures/CreatureController.h"

#include "animation/runtime/AnimatedCreature.h"

namespace CreatureAnimationLayer {

bool Play(cCreatureController& controller, uint32_t animationId, int32_t mode, float speed)
{
    cAnimatedCreature* creature = controller.mCreature;
    if (!creature || animationId == 0)
        return false;
    const uint32_t track = creature->CreateTrack(animationId);
    if (track == 0)
        return false;
    creature->SetTrackKind(track, cAnimatedCreature::kTrackMain);
    creature->SetRates(speed, 1.0f);
    if (mode == 1)
        creature->ClearTrackFlags(track);
    creature->PlayTrack(track);
    return true;
}

bool Stop(cCreatureController& controller, uint32_t animationId)
{
    cAnimatedCreature* creature = controller.mCreature;
    if (!creature)
        return false;
    const uint32_t track = creature->GetListCurrentTrack();
    if (track == 0 || creature->GetTrackAnimId(track) != animationId)
        return false;
    creature->StopTrack(track);
    return true;
}

} // namespace CreatureAnimationLayer
