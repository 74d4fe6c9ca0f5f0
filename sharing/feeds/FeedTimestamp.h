#pragma once
// Feed times as Atom writes them: "2008-06-17T21:05:33Z", "2008-06-17T14:05:33-07:00" or
// "...-0700". The date is read as year-month-day, the first 'T' or 't' starts hour:minute:second
// (a fraction after the seconds is ignored), then a 'Z'/'z' or the first '+'/'-' with "hh:mm"
// or "hhmm" gives the zone; the result is UTC. A time with neither zone letter nor sign is
// taken as UTC.

#include "Core/AxlKernel/time/DateTime.h"

// out is always written: the current UTC time unless a date and time were read. True when a
// full date and time and a zone (or none, read as UTC) were understood; false for a text
// without date or time, or with a sign that no offset follows (out then holds the time as
// written, unadjusted). text may be null.
bool ParseFeedTimestamp(const char16_t* text, DateTime& out);
