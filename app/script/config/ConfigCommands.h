#pragma once
// The commands of the configuration scripts ("Options.txt", "ConfigManager.txt"):
//   option <id> ... end          declares an option; inside: setting <index>, boolProp,
//                                intProp, floatProp, keyProp <property> <value> [-list <key>]
//                                and props <key> [-list <key>]
//   vendor <name> <id>... ... end  identifies the graphics vendor; inside: card <id> <name>
//   setVariables                 publishes the machine facts as variables
//   setOption <id> <index>       the default setting of an option
//   alert <message> [<code>] [-info] [-warning] [-always]
//   setResolution <pixels>       the default resolution closest to the desktop's shape
//   boolProp, intProp, floatProp, keyProp <property> <value>   App properties
// Property and option ids are numbers ("0x" hexadecimal, leading 0 octal, else decimal) or
// property names; an unknown name is a line error. The parser's command context must be the
// ConfigScriptState.

#include <cstdint>

class IPropertyManager;

namespace LineScript {
class Parser;
}

void RegisterConfigCommands(LineScript::Parser& parser);

// The id a script or console text names, or 0xFFFFFFFF when it names no known property.
uint32_t ConfigIdFromText(const char* text);
// The declared name of a property id, or null.
const char* PropertyNameOf(IPropertyManager* manager, uint32_t id);
