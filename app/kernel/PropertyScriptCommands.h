#pragma once
// The commands of "Properties.txt", registered on the property manager's parser:
//   property <name> <id> <type> [values]   declares a property (values only inside
//                                          appProperties, or with the lenient syntax)
//   propertyGroup <name> <id> ... end      declares a group; properties declared inside
//                                          are its members
//   propertyList <key> ... endList         an inline property list in property text
//   appProperties ... end                  property lines inside set App property values
// Ids are expressions. Errors throw the LineScript error.

class cPropertyManager;

namespace LineScript {
class Parser;
}

// In this order: "property", "propertyGroup", "propertyList", "appProperties".
void RegisterPropertyScriptCommands(LineScript::Parser* parser, cPropertyManager* manager);
