#pragma once
// The console commands of the property manager:
//   "prop name [value...]" shows, sets (-fromVar var) or removes (-remove, -clear) one
//     property of the App property list; -toVar var stores the shown value in a console
//     variable; every change sends the property-list-changed message;
//   "listProps [pattern]" lists the App list's properties, or another list's (-list key),
//     with their ids (-ids), or the declared property names (-propNames);
//   "propGroups [group]" lists the property groups, or the members of one.
// Output goes to the console through the command's parser.

class CheatManager;
class cPropertyManager;

namespace LineScript {
class Command;
}

inline constexpr const char* kPropCommandName = "prop";
inline constexpr const char* kListPropsCommandName = "listProps";
inline constexpr const char* kPropGroupCommandName = "propGroups";

LineScript::Command* CreatePropCommand(cPropertyManager* manager);
LineScript::Command* CreateListPropsCommand(cPropertyManager* manager);
LineScript::Command* CreatePropGroupCommand(cPropertyManager* manager);

// Registers the three commands with the cheat manager (none as a cheat).
void RegisterPropertyConsoleCommands(cPropertyManager* manager, CheatManager* cheats);
// Removes the three names from the cheat manager.
void UnregisterPropertyConsoleCommands(CheatManager* cheats);
