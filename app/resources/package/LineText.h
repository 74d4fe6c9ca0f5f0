#pragma once
// Line and token scanning over 8-bit text given as [text, end).

// The first carriage return or line feed before end (or end). next, when given, receives
// the start of the following line: behind the break, or behind both characters of a CR LF
// or LF CR pair; end at the end.
const char* FindLineEnd(const char* text, const char* end, const char** next);

// Skips blanks and tabs, then takes the token up to the first separator outside double
// quotes (a blank separator also splits at tabs) or to end. With any other separator the
// blanks and tabs before it are trimmed off the token. A token in double quotes loses them.
// rest, when given, starts behind the separator (end when there is none). False when no
// token is left.
bool SplitToken(const char* text, const char* end, char separator, const char** tokenStart, const char** tokenEnd,
                const char** rest);
