#pragma once
// The current time as a count since the start of 2005: small enough for identifiers,
// seeds and timestamps. "Now" comes from the clock seam.

#include <cstdint>

// Stores in record the seconds between 1 January 2005 00:00:00 local time and now, masked
// to 31 bits.
void SecondsSince2005(uint32_t* record);

// Stores in *out (when not null) the microseconds between 1 January 2005 00:00:00 UTC and
// now, masked to 60 bits; returns the low 32 bits.
uint32_t MicrosecondsSince2005(uint64_t* out);
