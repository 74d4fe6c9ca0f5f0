#pragma once
// Shell-style pattern matching of 16-bit texts with flags.
//
// '*' matches any run of characters, '?' one character, "[...]" one character of a set
// ('!' or '^' first negates, "a-z" is a range, a '-' before ']' or the end is literal, ']'
// ends the set; a set without its ']' fails the match). A backslash makes the next pattern
// character literal unless escaping is off.

#include <cstdint>

constexpr int32_t kPatternMatchPath = 0x01;         // wildcards never match the separator; "*/" skips to it
constexpr int32_t kPatternMatchNoEscape = 0x02;     // a backslash is an ordinary character
constexpr int32_t kPatternMatchPeriod = 0x04;       // a leading '.' only matches a literal '.'
constexpr int32_t kPatternMatchLeadingDir = 0x08;   // the pattern may end where the string goes on with a separator
constexpr int32_t kPatternMatchSeparatorEnd = 0x10; // a separator left in the pattern at the string's end still matches
constexpr int32_t kPatternMatchCaseFold = 0x20;     // compares lower-cased characters
constexpr int32_t kPatternMatchBackslash = 0x40;    // the separator is '\' (which then never escapes)

bool PatternMatch(const char16_t* pattern, const char16_t* string, int32_t flags);
