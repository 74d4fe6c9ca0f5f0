#include "client/creatures/CreatureController.h"

#include "animation/runtime/CreatureAnimTracks.h"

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
