#pragma once
// HTTP dates ("Fri, 02 Jan 1970 00:00:00 GMT") and the wall clock the HTTP code reads.

#include <cstdint>
#include <string>

// Seconds since 1970-01-01 00:00:00 UTC on the program's clock seam.
int64_t CurrentTimeSeconds();

// Writes time (seconds since 1970, UTC; 0 means now) as an HTTP date into out.
void FormatHTTPDate(std::string& out, int64_t time);
