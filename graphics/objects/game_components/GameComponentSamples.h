#pragma once
// The game's component types in the sample effect collection: "sample_beam", "sample_text",
// "sample_volume" and "sample_gameModel" (the renderer's default cube cut by one plane splitter,
// with a static split) and a split controller description, added by the data build after the
// effects system's own samples.

namespace Plexa
{
class cEffectCollection;
}

namespace GameComponents
{

void AddSampleEffects(Plexa::cEffectCollection& collection);
// The combat text effects ("combattext_damage" ... "combattext_resurrected"): one text label each.
void AddCombatTextEffects(Plexa::cEffectCollection& collection);

} // namespace GameComponents
