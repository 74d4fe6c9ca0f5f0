#pragma once
// TimeValue: a signed 64-bit count of microseconds, read from texts like "1d:2h", "90s" or
// "500ms": numbers each followed by a unit (d, h, m, s, ms), optionally separated by ':'.

#include <cstdint>

struct TimeValue
{
    int64_t mMicroseconds = 0;

    constexpr TimeValue() = default;
    constexpr TimeValue(int64_t microseconds) : mMicroseconds(microseconds) {}
    constexpr operator int64_t() const { return mMicroseconds; }

    // False (out unchanged) for an empty text, a number without a unit, an unknown unit or
    // character, a number above 4294967295, or a total beyond the 64-bit range.
    static bool parse(const char* text, TimeValue& out);
};
