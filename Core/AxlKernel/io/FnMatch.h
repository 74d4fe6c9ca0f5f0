#pragma once
// Shell-style wildcard matching of 16-bit texts, as the directory readers use it for
// name patterns.

#include <cstdint>

// Letters match without regard to ASCII case.
constexpr int32_t kFnMatchCaseFold = 0x20;
// The separator is '\' instead of '/'.
constexpr int32_t kFnMatchBackslashSeparator = 0x40;

// '*' matches any run of characters, '?' one character, "[...]" one character of a set
// (ranges a-z, a leading '!' or '^' negates, a ']' first in the set is literal). None of
// them matches the separator. A '\' escapes the next character unless '\' is the
// separator. An unclosed '[' is an ordinary character. Runs in time bounded by the
// product of the two lengths.
bool FnMatchWide(const char16_t* pattern, const char16_t* text, int32_t flags);
