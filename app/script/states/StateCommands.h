#pragma once
// The state language of the application-states file:
//   state <name> [-id <expr>] ... end        a state; consecutive states form a chain
//   transition <from> <to> ... end           actions of going from one state to another
//   chain <name>, endChain                   extend or close the chain by hand
//   loadResource <key> | <type> <group> <instance> [<extra>]
// and inside the two blocks the action lines entry, exit, gotoState, message, effect,
// killEffect, effectFlag, mode, description, cheat, loadResource, lighting, camera,
// boolProp, intProp and floatProp (every action but effectFlag and description takes the
// flag -onExit). The parser's command context must be the AppStateManager.

class AppStateManager;

namespace LineScript {
class Command;
class Parser;
}

void RegisterStateCommands(LineScript::Parser& parser);
// The console command "state" of the manager.
LineScript::Command* CreateStateConsoleCommand(AppStateManager* manager);
