#pragma once
// The game's effect component types in the effects system's table: "tarnModel" (49),
// "tarnCreature" (50) and "tarnAura" (51), each entered by its description side (script
// commands, reader, writer, versions, name) and then its run-time side; and the effect
// lights' run-time factory on the light entry (10).

namespace GameEffects
{

// The six registrations in order: model, creature, aura, description side before run-time
// side for each; then the effect lights' factory.
void RegisterGameEffectTypes();

} // namespace GameEffects
