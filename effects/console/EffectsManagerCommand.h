#pragma once
// The developer console's "effectsManager" command: statistics, worlds and the effects playing
// in them, where effects come from, killing effects, the debug switches, global wind and sun,
// application flags, world creation, removal and state, memory statistics, the versions, and
// loading and unloading effect collections. Also the maker of the effects manager itself.

#include <cstdint>

namespace LineScript
{
class Command;
}

namespace Plexa
{

class cEffectsManager;

// A new effects manager with one reference for the caller (the App's start-up publishes it).
cEffectsManager* CreateEffectsManager();
// The command over manager (not owned; null: the command says there is none), not yet held.
LineScript::Command* CreateEffectsManagerCommand(cEffectsManager* manager);

inline constexpr const char* kEffectsManagerCommandName = "effectsManager";

} // namespace Plexa
