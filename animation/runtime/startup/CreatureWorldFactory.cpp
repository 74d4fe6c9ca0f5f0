#include "animation/runtime/startup/CreatureWorldFactory.h"

#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"

ICreatureAnimTracks* cCreatureWorldFactory::CreateCreature(uint32_t instance, uint32_t group, const float position[3],
                                                           const float rotation[4], float scale)
{
    static const float kOrigin[3] = {0, 0, 0};
    static const float kIdentity[4] = {0, 0, 0, 1};
    cAnimatedCreature* creature =
        instance == 0 ? nullptr
                      : mWorld.CreateCreatureFromKey(instance, kCreatureModelResourceType, group, 0,
                                                     position ? position : kOrigin, rotation ? rotation : kIdentity,
                                                     true);
    if (!creature)
    {
        ++mFailed;
        return nullptr;
    }
    // A scale that is not a positive number leaves the creature at its own size.
    if (scale > 0.0f)
        creature->mScale = scale;
    ++mMade;
    return creature; // the world's creature with its one reference, the caller's
}
