#pragma once
// Tag-field text: small sets of named values kept as text in a bounded buffer. An entry is
// key=value followed by the separator '\n'. A key begins at the start of the text or after
// any character at or below ' ', and keys compare ignoring the case of letters.
//
// A written value is put in double quotes when it holds a space or ','; control
// characters, '"', '%', '=' and 0x7F are written as '%' and two lower-case hexadecimal
// digits. A value read in double quotes runs to the next double quote, otherwise to the
// first space or control character; "%hh" (either case) gives that byte and "%%" gives '%'.

#include <cstdint>

// Removes the key's old entry and appends key=value with the separator; a null value only
// removes. The new text length, or -1 when it does not fit (the text is then left without
// the key, and otherwise unchanged).
int KeldTagFieldSetString(char* text, int size, const char* key, const char* value);
// As KeldTagFieldSetString, but the value is copied as it stands, up to its first space or
// control character outside double quotes.
int KeldTagFieldSetRaw(char* text, int size, const char* key, const char* value);
// Removes the key's entry; 0, or -1 when absent.
int KeldTagFieldDelete(char* text, const char* key);
// The position of the key's value, or null.
const char* KeldTagFieldFind(const char* text, const char* key);
// Decodes the value at position into output (at most size - 1 characters, terminated) and
// returns its length; with a null output only the decoded length. With a null position
// the default is copied instead (its length; -1 when it is null too).
int KeldTagFieldGetString(const char* position, char* output, int size, const char* fallback);
// "-123" negative decimal, "$1f" hexadecimal, "+12" or "12" decimal; reading stops at the
// first character that is not a digit of the base. Null gives the default.
int KeldTagFieldToInt(const char* position, int fallback);
// Dotted decimal, each '.' shifting the value left 8 bits. Null gives the default.
uint32_t KeldTagFieldToAddr(const char* position, uint32_t fallback);
// Every run of control characters becomes one replacement character; a run at the very
// end is dropped unless the replacement is '\n'.
void KeldTagFieldFlatten(char* text, char replacement);

// Removes the key's entry, then checks that key, '=', room value bytes and the separator
// fit, adds a separator when the text does not end in one and writes key and '='. The
// position after '=', or null when it does not fit. A null key empties the text.
char* KeldTagFieldPrepare(char* text, int size, const char* key, int room);
// Cuts back a partly written last entry that starts at entry.
void KeldTagFieldUndo(char* text, char* entry);
