#pragma once
// The game's own effect component types and the order they enter the effects system's
// registration tables: game model (37), volume (40), split controller (41), text (47), beam
// (48), the resource description "splitter" (16) and the run-time object of the effects
// system's light descriptions (entry 10).
//
// Each registration function only stores into the tables; RegisterGameEffectComponents runs the
// twelve once, in order: the description sides (game model, splitter and split controller,
// volume, text, the effects system's light description hooks, beam), then the run-time sides
// (game model, split controller, volume, text, light, beam). The game renderers' own light
// registration runs after it and replaces entry 10's factory.

#include "graphics/objects/game_components/GameComponentCodes.h"

#include <cstdint>

namespace GameComponents
{

void RegisterGameModelScript();
void RegisterSplitterScript();
void RegisterVolumeScript();
void RegisterTextScript();
// The effects system's light description hooks (entry 10's script, reader and writer).
void RegisterLightDescriptionScript();
void RegisterBeamScript();
void RegisterGameModelRuntime();
void RegisterSplitControllerRuntime();
void RegisterVolumeRuntime();
void RegisterTextRuntime();
void RegisterLightRuntime();
void RegisterBeamRuntime();

// The twelve functions in their order (for the kernel's start-up hook).
inline constexpr uint32_t kGameEffectRegistrationCount = 12;
using GameEffectRegistration = void (*)();
const GameEffectRegistration* GameEffectRegistrations();

// Runs the twelve in order, once per process.
void RegisterGameEffectComponents();

} // namespace GameComponents
