#pragma once
// Shell-style pattern matching of 8-bit and 16-bit texts with flags: the one wildcard
// matcher of the program (TextUtil's '*'/'?' matchers are its plain mode).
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
// Only '*' and '?' are special (the other flags but case folding are ignored), and each '*' counts
// on its own: a '*' that ends the pattern takes whatever is left, any other '*' needs at least
// one character left to start at, so "a**" does not match "a".
constexpr int32_t kPatternMatchPlain = 0x80;

bool PatternMatch(const char16_t* pattern, const char16_t* string, int32_t flags);
bool PatternMatch(const char* pattern, const char* string, int32_t flags);
