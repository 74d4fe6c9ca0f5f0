#pragma once
// Numbers that a Flash movie passes to the game as callback arguments (as text). A movie may
// pass anything, so a number is taken only when the whole text is a finite decimal number
// whose nearest integer (halves away from zero) fits in 32 bits; "NaN", infinities, empty or
// partly numeric texts and huge values are refused.

#include <cstdint>
#include <string>

// True and the nearest integer for a valid number; false (value untouched) otherwise.
bool MovieNumberToInt(const std::u16string& text, int32_t& value);

// A bool a movie passes: "true", or a valid number other than 0; anything else is false.
bool MovieBool(const std::u16string& text);
