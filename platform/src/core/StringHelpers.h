#pragma once
// TzWare's memory and text helpers: the contracts of the standard functions they
// resemble, with the differences noted.

#include <cstddef>

namespace tz::core {

void* MemCopy(void* destination, const void* source, size_t count);
void* MemFill(void* destination, int byte, size_t count);
void* MemZero(void* destination, size_t count);

char* StrCopy(char* destination, const char* source);
// Copies up to n characters; terminates only when the source ends before n.
char* StrCopyN(char* destination, const char* source, size_t n);
// 1, -1 or 0 by the first differing byte, compared as signed characters.
int StrCompare(const char* a, const char* b);
// The same with ASCII letters folded to lower case.
int StrCompareNoCase(const char* a, const char* b);
size_t StrLength(const char* text);
// Searching for 0 finds the terminator.
const char* StrFindChar(const char* text, int c);
// Each byte becomes one 16-bit unit; terminated.
char16_t* StrWiden(char16_t* destination, const char* text);
// Appends text and "," to the zero-terminated text in destination (size bytes); false,
// leaving destination unchanged, when they do not fit.
bool StrAppendComma(const char* text, char* destination, size_t size);

} // namespace tz::core
