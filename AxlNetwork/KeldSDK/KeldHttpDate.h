#pragma once
// Calendar times of the network library and the parser of HTTP date texts (the RFC 1123,
// RFC 850 and asctime forms, and numeric month/day forms). Times are seconds since 1970
// (UTC) in 32 bits, unsigned: 0 to 2^32 - 1.

#include <cstdint>

struct KeldTimeParts
{
    int32_t mSecond = 0;
    int32_t mMinute = 0;
    int32_t mHour = 0;
    int32_t mDay = 0;   // day of the month, from 1
    int32_t mMonth = 0; // 0 to 11
    int32_t mYear = 0;  // years since 1900
    int32_t mYearDay = 0;
    int32_t mDaylight = 0;
};

// Seconds since 1970 of the text, or 0 when no valid time matches.
uint32_t KeldHttpDateParse(const char* text);
// Splits seconds since 1970 into calendar parts.
void KeldTimeToParts(KeldTimeParts* parts, uint32_t seconds);
// The seconds whose parts equal the given year, month, day, hour, minute and second
// exactly, or 0 when there are none (out-of-range parts, times before 1970 or after the
// 32-bit range).
uint32_t KeldTimeFromParts(const KeldTimeParts& parts);
