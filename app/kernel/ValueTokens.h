#pragma once
// Values from the value tokens of a property line, each token read with the parser's
// expression forms (bool, int, uint, float, vectors and colours "x,y,z"). Scalars take
// exactly one token, except: flags any number (bit numbers; 96 and above, and negative
// numbers, are ignored), text 1 or 2 (the text, then a key whose group is the table id and
// instance the string id), transform 1 to 3 (position, uniform scale, Euler angles in
// radians), bbox exactly 2 (minimum, maximum). With bit 31 of the type each token is one
// element; a text, transform or bbox element is itself a line of tokens as above.

#include <cstdint>

class ZoVariant;

namespace LineScript {
class Parser;
}

// False, value untouched, when the tokens do not fit the type or the type has no token form.
// Malformed expressions throw the parser's LineScript error.
bool ParseValueTokens(uint32_t type, LineScript::Parser& parser, int32_t count, const char* const* tokens,
                      ZoVariant& value);
