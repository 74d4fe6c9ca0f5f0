#include "graphics/renderers/effects/GameEffectComponents.h"

#include "graphics/renderers/effects/TarnAura.h"
#include "graphics/renderers/effects/TarnCreature.h"

namespace GameEffects
{

void RegisterGameEffectTypes()
{
    RegisterTarnCreatureType();
    RegisterTarnCreatureRuntime();
    RegisterTarnAuraType();
    RegisterTarnAuraRuntime();
}

} // namespace GameEffects
