#pragma once
// Reading atoms and turning them into text. Floats print as the C library's "%g" (six significant
// digits), built on the core's locale-independent digit generator; symbols print as patch text, with a backslash before every
// ",", ";" and "\" and before a leading "$" followed by a digit. Text that does not fit its
// buffer is cut and marked with a final "*"; nothing is ever written past a buffer.

#include "audio/patches/PdTypes.h"

#include <cstddef>
#include <cstdint>

namespace ZoPd {

// The value of a float atom, 0 otherwise.
float AtomGetFloat(const t_atom* atom);
// The value of a float atom truncated toward zero (held inside 32 bits), 0 otherwise.
int32_t AtomGetInt(const t_atom* atom);
// f truncated toward zero and held inside 32 bits (NaN gives 0).
int32_t FloatToInt(float f);
// The symbol of a symbol atom; the symbol "float" for any other atom.
t_symbol AtomGetSymbol(const t_atom* atom);
// atoms[index] when index < count and it is a float atom, else 0.
float AtomGetFloatArg(int index, int count, const t_atom* atoms);
int32_t AtomGetIntArg(int index, int count, const t_atom* atoms);
// atoms[index] when index < count and it is a symbol atom, else the empty symbol.
t_symbol AtomGetSymbolArg(int index, int count, const t_atom* atoms);

// A symbol atom's own symbol; a float's "%g" text interned; "???" for any other atom.
t_symbol AtomToSymbol(const t_atom* atom);
// "%g " per float, "%s " per symbol, "??? " otherwise, into at most 999 characters, interned
// with its trailing blank.
t_symbol ListToSymbol(int count, const t_atom* atoms);
// The atom as patch text into buffer (size bytes, NUL included). A text of size - 1 characters
// or more is cut to size - 2 characters followed by "*".
void AtomToText(const t_atom* atom, char* buffer, size_t size);
// The atoms separated by single blanks, each printed into at most 79 characters; appending
// stops when the buffer is full.
void ListToText(int count, const t_atom* atoms, char* buffer, size_t size);
// Bounded formatted output (the core's formatter); returns the length it wanted to write.
int FormatText(char* buffer, size_t size, const char* format, ...);

// The replaceable print function (default: the text to standard output).
using PrintFunction = void (*)(const char* text);
void SetPrintFunction(PrintFunction function);
PrintFunction GetPrintFunction();

} // namespace ZoPd
