#pragma once
// Functions that LineScript expressions can call about properties and names:
//   hasProp(name), boolProp(name), intProp(name), floatProp(name) - a property of the App
//     list, or with (key, name) of the property manager's list (instance, group) of the key;
//   hash(text) - FNV-1 of the lower-cased text; propID(name) - the declared id, or 0;
//   fourCC(abcd) - the four characters as they stand, the first in the lowest byte;
//   guid() - seconds since 1 January 2005 local time, 31 bits.
// Unknown names and missing lists give false or 0; syntax errors throw the LineScript error.

namespace LineScript {
class Parser;
}

// Registers the eight functions on the parser's evaluator (replacing earlier ones).
void RegisterPropertyFunctions(LineScript::Parser* parser);
