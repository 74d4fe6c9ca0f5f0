#pragma once
// Message text: a growable list of atoms (t_binbuf), the patch text syntax that fills it,
// the text it prints as, and its evaluation as a sequence of messages.
//
// Syntax: atoms are separated by blanks, tabs, carriage returns and line feeds; ";" and ","
// are atoms of their own wherever they stand; a backslash makes the next character part of
// the token and is not kept. A token is a float when it reads as an optional "-", then digits
// with an optional "." and digits, or "." and digits, then optionally "e"/"E", an optional
// sign and digits; "$" and a digit start a dollar (all digits) or a dollar-symbol (other text
// follows) unless the "$" was escaped; everything else is a symbol. Tokens are cut after 1000
// characters and the rest starts the next token. Parsing never fails.
//
// Printing puts a blank after each atom and a line feed after each semicolon, with no blank
// before a semicolon or comma and none at the end: a, b, comma, c, semicolon prints "a b, c;\n".

#include "audio/patches/PdTypes.h"

#include <cstddef>
#include <cstdint>

namespace ZoPd {

struct t_binbuf
{
    int32_t count;
    t_atom* atoms; // exactly count atoms ("ZoPd/t_binbuf_atoms")
};

inline constexpr int32_t kMaxTokenLength = 1000;
inline constexpr int32_t kMessageStackAtoms = 2048;

// Null when the record cannot be allocated.
t_binbuf* NewBinbuf();
void FreeBinbuf(t_binbuf* b);
void ClearBinbuf(t_binbuf* b);

// Replaces the atoms of b with those of the first length bytes of text (no NUL needed). When
// the atom array cannot grow, the atoms read so far are kept.
void ParseText(t_binbuf* b, const char* text, size_t length);
// The text of b in a new buffer ("ZoPd/char", freed with PdFree by the caller), not
// NUL-terminated. False (text null, length 0) when the buffer cannot be allocated.
bool ToText(const t_binbuf* b, char** text, size_t* length);

// Appends copies; returns the first atom after the copies, or null (b unchanged) when the
// array cannot grow.
t_atom* AppendAtoms(t_binbuf* b, int count, const t_atom* atoms);
// One atom per character: 'f' a float from a double, 'i' a float from an int, 's' a t_symbol,
// ';' a semicolon, ',' a comma; the first other character ends it; at most 100 atoms.
void AppendFormatted(t_binbuf* b, const char* format, ...);
void AppendSemicolon(t_binbuf* b);
// Appends from with separators and dollars turned into the symbols ";", ",", "$n", "$text".
void AppendBinbuf(t_binbuf* to, const t_binbuf* from);
// The reverse of AppendBinbuf's conversion while appending.
void RestoreAtoms(t_binbuf* b, int count, const t_atom* atoms);
// All atoms on one line separated by blanks, cut to fit size bytes.
void PrintAtoms(const t_binbuf* b, char* buffer, size_t size);

// Expands a dollar-symbol (its text starts with the argument number): false when the number
// is past argc and keepUnfilled is not set.
bool RealizeDollarSymbol(t_symbol s, int argc, const t_atom* argv, bool keepUnfilled, t_symbol* result);

// Sends the messages of b. Without a target each message names its receiver (a symbol, a float
// as "float", "$n" of a symbol argument or a dollar-symbol; the first receiver bound to that
// name; nobody: the message is skipped); a semicolon ends the target, a comma keeps it. "$n"
// becomes argument n, "$0" the canvas's "$0" value and any other number 0; a dollar-symbol is
// expanded, and one past argc is kept as written only in creation arguments (target = the
// object maker, where separators also stay, as the symbols ";" and ","); elsewhere it ends the
// evaluation, as does a full message stack. The messages may change or free b.
void Evaluate(const t_binbuf* b, t_receiver* target, int argc, const t_atom* argv);
// Evaluates a whole patch text; returns the canvas it left open (after sending it "pop"), or
// null when it made none. Canvases left open inside it are sent "restore" first.
t_receiver* EvaluateText(const char* text, size_t length);

// The current canvas's "$0" value (the canvases provide it; 0 until they do).
using DollarZeroFunction = int32_t (*)();
void SetDollarZeroFunction(DollarZeroFunction function);

} // namespace ZoPd
