#pragma once
// The effects renderer in the running program: the graphics system's creators of the
// EffectsRendererSystem store and of the global effects renderer (App service entry
// GetEffectsRenderer), the renderer's resources over the App service table, and the maker of
// the graphics host's effects models.

namespace Plexa {
class cEffectsRenderer;
}

// Registers both creators with the graphics system and fills the effects model maker slot.
void RegisterEffectsRenderer();
// A new effects renderer of its own (one reference, the caller's) over the program's resources
// and renderer system, initialised without screen filters; null while the renderer system is
// not running.
Plexa::cEffectsRenderer* CreateOwnEffectsRenderer();
// The global renderer while the graphics system runs, else null.
Plexa::cEffectsRenderer* GetGlobalEffectsRenderer();
