/*
 * Fills the component type table with the model, creature and aura entries and then the light
 * factory; run it before such effects are read or started, as the entries hold their readers and
 * factories.
 */
#include "graphics/renderers/effects/components/GameEffectComponents.h"

#include "graphics/renderers/effects/components/EffectLight.h"
#include "graphics/renderers/effects/components/TarnAura.h"
#include "graphics/renderers/effects/components/TarnCreature.h"
#include "graphics/renderers/effects/components/TarnModel.h"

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
