#pragma once
// The developer console's "effect" command: starts, moves, scales, stops and tunes effects by
// name for testing, without any game object, in a table of slots (slot 0 unless "-id" says
// otherwise) so that several test effects can run at once.

#include <cstdint>

namespace LineScript
{
class Command;
}

namespace Plexa
{

class cEffectsManager;

// The command over manager (not owned; null: the command says there is none), not yet held.
LineScript::Command* CreateEffectCommand(cEffectsManager* manager);

inline constexpr const char* kEffectCommandName = "effect";
// "-id" numbers above this are refused: one typed number must not grow the table without bound.
inline constexpr int32_t kMaxEffectSlot = 1023;

} // namespace Plexa
