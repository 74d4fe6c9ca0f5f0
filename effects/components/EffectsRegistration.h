#pragma once
// The effects system's start-up registration: the readers, writers and script commands of its
// component and resource-description types (lights, materials, emitters and the small
// descriptions) go into the registration tables, and the collection factory's maker into the
// graphics host's slot, so the renderer's start-up registers the factory for 0xEA5118B0. Runs
// once; the game's own types (audio, graphics) register after it.

namespace Plexa
{

void RegisterEffectsTypes();

} // namespace Plexa
