#pragma once
// The two response headers a resumable download relies on, read strictly: anything but the
// exact form is refused, so a malformed header never becomes a length or an offset.

#include <cstdint>
#include <string>

// Content-Length: decimal digits only (blanks around them allowed), at most 2^63 - 1. False for
// an empty, signed, fractional, non-decimal or too large value.
bool ParseDownloadLength(const std::string& text, int64_t& length);

// Content-Range of a partial answer: "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*" (total
// -1), with FIRST <= LAST < TOTAL. False for anything else (other units, unsatisfied ranges
// "bytes */TOTAL", signs, blanks inside).
bool ParseContentRange(const std::string& text, int64_t& first, int64_t& last, int64_t& total);
