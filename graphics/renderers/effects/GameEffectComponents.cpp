/*
 * Registers the game's effect component types in one call: model, creature and aura each register
 * their type and then their runtime, and the effect lights follow last.
 */
#include "graphics/renderers/effects/GameEffectComponents.h"

#include "graphics/renderers/effects/EffectLight.h"
#include "graphics/renderers/effects/TarnAura.h"
#include "graphics/renderers/effects/TarnCreature.h"
#include "graphics/renderers/effects/TarnModel.h"

namespace GameEffects
{

void RegisterGameEffectTypes()
{
    RegisterTarnModelType();
    RegisterTarnModelRuntime();
    RegisterTarnCreatureType();
    RegisterTarnCreatureRuntime();
    RegisterTarnAuraType();
    RegisterTarnAuraRuntime();
    RegisterEffectLights();
}

} // namespace GameEffects
